// The fixture of the project model tests: a host window with the driver and graph-slot check
// boxes registered as the panes register them, and every model module put back to the state
// of a new project. The layer destroys all windows between tests, but the modules' statics
// live on in the process, so each test starts by resetting them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "include/baffle.h"
#include "include/test_hooks.h"
#include "model/model.h"
#include "platform/platform.h"
#include "platform/seams.h"
#include "platform/windows.h"

namespace modeltest {

inline LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return DefWindowProc(h, m, w, l);
}

// A POSIX regular expression that matches Text literally, for the assertion messages.
inline std::string Literally(const std::string& Text) {
    std::string Pattern;
    for (char c : Text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) Pattern += '\\';
        Pattern += c;
    }
    return Pattern;
}

// "Assertion failed: <expr>, file <module>, line <n>" as the layer prints it.
inline std::string AssertionText(const std::string& Expr, const std::string& Module) {
    return Literally("Assertion failed: " + Expr + ", file " + Module + ", line ") + "[0-9]+";
}

class ModelTest : public testing::Test {
protected:
    void SetUp() override {
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        WNDCLASS wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = HostProc;
        wc.hInstance = PLATFORM_HINSTANCE;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "ModelHost";
        ASSERT_NE(RegisterClass(&wc), 0);
        hHost = CreateWindow("ModelHost", "Model", WS_OVERLAPPEDWINDOW, 0, 0, 400, 600, 0, 0,
                             PLATFORM_HINSTANCE, nullptr);
        ASSERT_NE(hHost, 0);
        for (unsigned d = 1; d <= DRIVERS; ++d) {
            hDriverBox[d] = CreateWindow("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX, 2,
                                         static_cast<int>(20 * d), 16, 16, hHost, 100,
                                         PLATFORM_HINSTANCE, nullptr);
            ASSERT_NE(hDriverBox[d], 0);
            ASSERT_EQ(SetDriverCheckBoxWndHndl(hDriverBox[d], d), 0);
        }
        for (UINT k = 0; k <= MAXOVERLAYS; ++k) {
            hOLayBox[k] = CreateWindow("BUTTON", "", WS_CHILD | BS_AUTOCHECKBOX, 200,
                                       20 * k, 16, 16, hHost, 100, PLATFORM_HINSTANCE, nullptr);
            ASSERT_NE(hOLayBox[k], 0);
            ASSERT_EQ(SetOLayCheckBoxWndHndl(hOLayBox[k], k), 0);
        }
        ResetModel();
        BlocksAtStart = KernelLiveBlockCount();
    }

    void TearDown() override {
        FailNthGlobalAlloc(0);
        FailNthGlobalLock(0);
        EXPECT_EQ(KernelLockedBlockCount(), 0) << "a block was left locked";
        ResetModel();
        EXPECT_EQ(KernelLiveBlockCount(), BlocksAtStart) << "blocks leaked";
    }

    // A program start and New Project, the current graph's slot off.
    static void ResetModel() {
        ASSERT_EQ(ResetProjectState(RESET_PROGRAMSTART), 0);
        ASSERT_EQ(ResetProjectState(RESET_NEWPROJECT), 0);
        SetOLayCheckBoxStatus(0, 0);
    }

    HWND hHost = 0;
    HWND hDriverBox[DRIVERS + 1] = {};
    HWND hOLayBox[MAXOVERLAYS + 1] = {};
    int BlocksAtStart = 0;
};

// Locks a record for a look inside and unlocks it when the scope ends.
template <typename RECORD>
class Locked {
public:
    explicit Locked(HGLOBAL h) : h_(h), p_(static_cast<RECORD*>(GlobalLock(h))) {}
    ~Locked() {
        if (p_) GlobalUnlock(h_);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    RECORD* operator->() const { return p_; }
    RECORD& operator*() const { return *p_; }
    RECORD* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    HGLOBAL h_;
    RECORD* p_;
};

}  // namespace modeltest
