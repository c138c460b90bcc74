// The user guide in docs/, shown by Help: every link between its pages leads somewhere, every
// page can be reached from the contents, and every command of the open-project menu is
// explained under the menu's own text, with its key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/resource.h"

namespace {

namespace fs = std::filesystem;

const fs::path Docs = fs::path(QUORVEL_SOURCE_DIR) / "docs";

// Every page of the guide by file name, with its text.
std::map<std::string, std::string> Pages() {
    std::map<std::string, std::string> Found;
    for (const fs::directory_entry& Entry : fs::directory_iterator(Docs)) {
        if (Entry.path().extension() != ".md") continue;
        std::ifstream File(Entry.path(), std::ios::binary);
        std::ostringstream Text;
        Text << File.rdbuf();
        Found[Entry.path().filename().string()] = Text.str();
    }
    return Found;
}

// The targets of the [text](target) links of a page that name a file of the guide: no
// scheme, no page-internal anchor; an anchor after a file name is dropped.
std::vector<std::string> RelativeLinks(const std::string& Text) {
    static const std::regex Link(R"(\]\(([^)\s]+)\))");
    std::vector<std::string> Targets;
    for (auto It = std::sregex_iterator(Text.begin(), Text.end(), Link);
         It != std::sregex_iterator(); ++It) {
        std::string Target = (*It)[1].str();
        if (Target.find(':') != std::string::npos) continue;
        Target = Target.substr(0, Target.find('#'));
        if (!Target.empty()) Targets.push_back(Target);
    }
    return Targets;
}

TEST(Guide, EveryLinkLeadsToAFileAndEveryPageIsReachedFromTheContents) {
    const std::map<std::string, std::string> Guide = Pages();
    // The two pages that Help opens.
    ASSERT_EQ(Guide.count("index.md"), 1u);
    ASSERT_EQ(Guide.count("help-on-help.md"), 1u);

    for (const auto& [Page, Text] : Guide)
        for (const std::string& Target : RelativeLinks(Text))
            EXPECT_TRUE(fs::is_regular_file(Docs / Target)) << Page << " links to " << Target;

    std::set<std::string> Reached = {"index.md"};
    std::vector<std::string> ToVisit = {"index.md"};
    while (!ToVisit.empty()) {
        const std::string Page = ToVisit.back();
        ToVisit.pop_back();
        for (const std::string& Target : RelativeLinks(Guide.at(Page)))
            if (Guide.count(Target) == 1 && Reached.insert(Target).second)
                ToVisit.push_back(Target);
    }
    for (const auto& Entry : Guide)
        EXPECT_EQ(Reached.count(Entry.first), 1u)
            << Entry.first << " cannot be reached from the contents";
}

TEST(Guide, ExplainsEveryCommandOfTheOpenProjectMenuWithItsKey) {
    std::string Guide;
    for (const auto& Entry : Pages()) Guide += Entry.second;
    const MENUTEMPLATE* Menu = FindMenuTemplate("MainWndOpenPrjMenu");
    ASSERT_NE(Menu, nullptr);
    int Commands = 0;
    for (int i = 0; i < Menu->cItems; ++i) {
        const MENUITEMTEMPLATE& Item = Menu->items[i];
        if (Item.mtID == 0 || Item.mtString == nullptr) continue;  // pop-ups and separators
        ++Commands;
        // The text as the menu shows it: no mnemonic marks, the key after the tab apart; the
        // guide may leave off the dots that announce a dialog.
        std::string Text, Key;
        bool AfterTab = false;
        for (const char* p = Item.mtString; *p != '\0'; ++p) {
            if (*p == '\t') AfterTab = true;
            else if (AfterTab) Key += *p;
            else if (*p != '&') Text += *p;
        }
        while (!Text.empty() && (Text.back() == '.' || Text.back() == ' ')) Text.pop_back();
        EXPECT_NE(Guide.find(Text), std::string::npos)
            << "command " << Item.mtID << " \"" << Text << "\"";
        if (!Key.empty()) {
            EXPECT_NE(Guide.find(Key), std::string::npos) << Text << " and its key " << Key;
        }
    }
    EXPECT_GT(Commands, 0) << "no command read from the menu";
}

}  // namespace
