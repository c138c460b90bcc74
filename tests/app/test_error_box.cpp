// The error box shows each catalogue text exactly, captioned "ERROR!", OK/Cancel, no icon.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "include/baffle.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"
#include "resources/strings.h"

namespace {

struct CatalogueCase {
    UINT number;
    const char* text;
};

// Spot checks of the spellings and doubled spaces users and files know the texts by, and
// the longest text, which must not be cut. By number, not by name: the numbers are what users
// and files know, so these tables catch a renumbered message.
const CatalogueCase kCases[] = {
    {5, "Not a NULL handle.  This driver is not free!!"},
    {40, "Baffle dimensons out of range! Must be within 0.01 and 5.0 meters."},
    {52, "Start and End degree error! Both must be between -90 and 90. Start must be less than "
         "end. The difference betweem the start and end must be at least 5 deg."},
    {62, "Bandwith out of range! Must be between 1 Hz and 19980 Hz."},
    {64, "End Frequency (Starting Freq. + Bandwidth) Out of Range! Must be lower than 20000 hZ."},
    {201, "Not a NULL handle. GRAPHINFO handle is not free.  Unable to create new graph!!!"},
    {202, "Unable to allocate memory for new new graph!! -> GRAPHINFO"},
    {205, "No drivers are ON!! At least one driver must be on in order to do calculations and "
          "graph."},
    {504, "Unable to allocate tempory storage for response import! Try freeing some memory."},
    {506, "This file is not in the right format! The file must have two lines of header "
          "information followed by resonse data in the form:  Hz,dB,Degrees"},
    {600, "Unable to load printer driver."},
};

const UINT kAllNumbers[] = {2,   3,   4,   5,   6,   7,   20,  21,  40,  50,  51,  52,  60,  61,
                            62,  63,  64,  65,  70,  71,  72,  100, 101, 200, 201, 202, 203, 204,
                            205, 220, 221, 222, 223, 400, 500, 501, 502, 503, 504, 505, 506, 600,
                            // Bounds the design left open, a failed write, too many overlays,
                            // a result that is not finite, a print or picture not written, the
                            // cabinet depth and edge diffraction's refusals, a recent
                            // project that has gone.
                            73,  74,  75,  76,  77,  78,  507, 508, 509, 110, 111, 401, 402,
                            41,  112, 113, 114};

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

class ErrorBox : public testing::Test {
protected:
    void SetUp() override {
        RegisterQuorvelResources();
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.lpszClassName = "ErrorBoxOwner";
        ASSERT_NE(RegisterClass(&wc), 0);
        owner = CreateWindow("ErrorBoxOwner", "Owner", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0,
                             PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(owner, 0);
    }
    HWND owner = 0;
};

TEST_F(ErrorBox, ShowsEachTextCharacterForCharacter) {
    for (const CatalogueCase& c : kCases) {
        ClearShownModals();
        ScriptMessageBoxAnswer(IDOK);
        EXPECT_EQ(StdErr(owner, c.number), IDOK);
        ASSERT_EQ(ShownModals().size(), 1u);
        const SHOWNMODAL& box = ShownModals()[0];
        EXPECT_EQ(box.kind, "MessageBox");
        EXPECT_EQ(box.caption, "ERROR!");
        EXPECT_EQ(box.text, c.text) << "message " << c.number;
        EXPECT_EQ(box.style, static_cast<UINT>(MB_OKCANCEL)) << "OK and Cancel, no icon";
    }
}

TEST_F(ErrorBox, EveryCatalogueNumberHasATextAndNoOtherDoes) {
    char text[512];
    for (UINT n : kAllNumbers) {
        EXPECT_GT(LoadString(PLATFORM_HINSTANCE, n, text, sizeof text), 0) << "message " << n;
        EXPECT_LE(std::strlen(text), 511u);
    }
    for (UINT n : {0u, 1u, 8u, 22u, 79u, 102u, 224u, 510u, 601u})
        EXPECT_EQ(LoadString(PLATFORM_HINSTANCE, n, text, sizeof text), 0) << "message " << n;
}

// Where a failure happened follows the catalogue text on lines of its own, in the box of its own
// message only, once.
TEST_F(ErrorBox, TheDetailFollowsItsMessagesTextOnce) {
    SetErrDetail(ERR_FILEFORMAT, "File: /tmp/a.prj\nLine 5, RELEFFICIENCY: 1000 is out of range: 0 to 200");
    ScriptMessageBoxAnswer(IDOK);
    StdErr(owner, ERR_FILEFORMAT);
    ScriptMessageBoxAnswer(IDOK);
    StdErr(owner, ERR_FILEFORMAT);
    SetErrDetail(ERR_FILEOPEN, "File: /tmp/b.prj");
    ScriptMessageBoxAnswer(IDOK);
    StdErr(owner, ERR_FILEFORMAT);
    ScriptMessageBoxAnswer(IDOK);
    StdErr(owner, ERR_FILEOPEN);
    ASSERT_EQ(ShownModals().size(), 4u);
    EXPECT_EQ(ShownModals()[0].text, "Bad file format!!\nFile: /tmp/a.prj\nLine 5, RELEFFICIENCY: "
                                     "1000 is out of range: 0 to 200");
    EXPECT_EQ(ShownModals()[1].text, "Bad file format!!");
    EXPECT_EQ(ShownModals()[2].text, "Bad file format!!") << "another message's detail";
    EXPECT_EQ(ShownModals()[3].text, "Unable to open file!!!") << "forgotten by the box before";
}

TEST_F(ErrorBox, UnknownNumberShowsAnEmptyBoxAndCancelIsReturned) {
    ScriptMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(StdErr(owner, 999), IDCANCEL);
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(ShownModals()[0].caption, "ERROR!");
    EXPECT_EQ(ShownModals()[0].text, "");
}

}  // namespace
