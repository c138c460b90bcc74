// The named results: every shown message reaches the error box with its own text, no two share
// a number, and the results that are never shown have no text and take no message's number.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/windows.h"
#include "resources/messages.h"
#include "resources/strings.h"
#include "resources/tables.h"

namespace {

struct NAMEDRESULT {
    const char* name;
    ERR number;
    const char* text;  // nullptr: never shown
};

#define QV_LIST_SILENT(Name, Number) {#Name, Name, nullptr},
#define QV_LIST_MESSAGE(Name, Number, Text) {#Name, Name, Text},
const NAMEDRESULT kResults[] = {QV_MESSAGES(QV_LIST_SILENT, QV_LIST_MESSAGE)};
#undef QV_LIST_SILENT
#undef QV_LIST_MESSAGE

class Messages : public testing::Test {
protected:
    void SetUp() override { RegisterQuorvelResources(); }

    // What the error box would show for the number: the catalogue's text, "" when it has none.
    static std::string Loaded(ERR Number) {
        char Text[512];
        const int Length = LoadString(PLATFORM_HINSTANCE, Number, Text, sizeof Text);
        return Length > 0 ? std::string(Text, Length) : std::string();
    }
};

TEST_F(Messages, EveryShownNameLoadsItsOwnTextWhole) {
    size_t Shown = 0;
    for (const NAMEDRESULT& r : kResults) {
        if (r.text == nullptr) continue;
        SCOPED_TRACE(r.name);
        ++Shown;
        ASSERT_LT(std::strlen(r.text), 512u) << "the error box reads at most 511 characters";
        EXPECT_EQ(Loaded(r.number), r.text);
    }
    // Nothing in the catalogue that the list does not name.
    EXPECT_EQ(static_cast<size_t>(g_StringResources.cStrings), Shown);
}

TEST_F(Messages, ShownNumbersAreUniqueAndSilentOnesNeverShow) {
    std::map<ERR, std::vector<std::string>> Shown;
    std::set<ERR> Silent;
    for (const NAMEDRESULT& r : kResults) {
        if (r.text != nullptr) Shown[r.number].push_back(r.name);
        else Silent.insert(r.number);
    }
    for (const auto& [Number, Names] : Shown)
        EXPECT_EQ(Names.size(), 1u) << "message " << Number << " is named " << Names.size()
                                    << " times, first as " << Names.front();
    EXPECT_EQ(Shown.count(0), 0u) << "0 is success";
    for (ERR Number : Silent) {
        SCOPED_TRACE(Number);
        EXPECT_NE(Number, 0) << "a silent result still stops its caller";
        EXPECT_EQ(Shown.count(Number), 0u) << "a silent result would show a message's text";
        EXPECT_EQ(Loaded(Number), "");
    }
}

}  // namespace
