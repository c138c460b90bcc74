// Message boxes through the scripted user: the answer given back, what the user was shown, and
// boxes a test did not answer (or answered with a button the box does not have).
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace {

// The tests queue an answer with ScriptMessageBoxAnswer or leave the box unanswered, call
// MessageBox, then check the returned button and what was recorded or reported. Boxes that get no
// usable answer go to the handler set by SetUnscriptedModalHandler. Two tests install
// CountUnscripted, which keeps a count and the last message in these globals instead of failing,
// so that the report itself can be checked. SetUp clears the globals before each test.
int g_unscripted = 0;
std::string g_what;
void CountUnscripted(const char* what) {
    ++g_unscripted;
    g_what = what;
}
void FailUnscripted(const char* what) {
    ADD_FAILURE() << "a modal was shown that the test did not script: " << what;
}

class MessageBoxes : public testing::Test {
protected:
    void SetUp() override {
        g_unscripted = 0;
        g_what.clear();
    }
    // FailUnscripted goes back in even after a failed assertion, so a box left unanswered in a
    // later test fails that test instead of being counted silently.
    void TearDown() override { SetUnscriptedModalHandler(FailUnscripted); }
};

TEST_F(MessageBoxes, ScriptedAnswerIsReturnedAndTheBoxRecorded) {
    struct Case {
        const char* text;
        const char* caption;
        UINT style;
        int answer;
    } cases[] = {
        {"Do you want to save the current project before closing?", "Save Project?",
         MB_YESNOCANCEL | MB_ICONQUESTION, IDNO},
        {"Are you sure you want to delete the selected driver?", "Delete Driver",
         MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {"Not a NULL handle.  This driver is not free!!", "ERROR!", MB_OKCANCEL, IDCANCEL},
        {"GetOpenFileName returned Error #12291", "WARNING", MB_OK | MB_ICONSTOP, IDOK},
        {"Replace?", "", MB_YESNO | MB_DEFBUTTON2, IDYES},
    };
    for (const Case& c : cases) {
        ScriptMessageBoxAnswer(c.answer);
        EXPECT_EQ(MessageBox(0, c.text, c.caption, c.style), c.answer) << c.caption;
    }
    // The loop below indexes ShownModals by case number, so a size mismatch has to stop the test
    // here.
    ASSERT_EQ(ShownModals().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ShownModals()[i].kind, "MessageBox");
        EXPECT_EQ(ShownModals()[i].caption, cases[i].caption);
        EXPECT_EQ(ShownModals()[i].text, cases[i].text) << "texts stay character for character";
        EXPECT_EQ(ShownModals()[i].style, cases[i].style);
    }
}

TEST_F(MessageBoxes, UnansweredBoxIsReportedAndAnsweredAsIfClosed) {
    SetUnscriptedModalHandler(CountUnscripted);
    struct Case {
        UINT style;
        int answer;
    } cases[] = {
        {MB_OK, IDOK}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}, {MB_YESNO, IDNO},
        {MB_RETRYCANCEL, IDCANCEL},
    };
    int n = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(MessageBox(0, "text", "Print Graph", c.style), c.answer) << c.style;
        // One report per box: n runs from 1 to 5, so a missed or doubled report shows at the case
        // that caused it.
        EXPECT_EQ(g_unscripted, ++n);
    }
    EXPECT_NE(g_what.find("Print Graph"), std::string::npos) << g_what;
    EXPECT_EQ(ShownModals().size(), std::size(cases)) << "shown even when not answered";
}

TEST_F(MessageBoxes, AnswerTheBoxHasNoButtonForIsAMistake) {
    SetUnscriptedModalHandler(CountUnscripted);
    // IDYES does not fit an OK/Cancel box, so it counts as no answer: one report, the cancel
    // result, and the entry is used up.
    ScriptMessageBoxAnswer(IDYES);
    EXPECT_EQ(MessageBox(0, "Are you sure you want to delete the selected driver?",
                         "Delete Driver", MB_OKCANCEL | MB_ICONQUESTION),
              IDCANCEL);
    EXPECT_EQ(g_unscripted, 1);
    EXPECT_EQ(ScriptedEntriesLeft(), 0);
}

}  // namespace
