// Stay-on-top is SetWindowPos with HWND_TOPMOST, which Qt calls for the
// widget both from the menu's toggle and from the settings dialog's
// "前面表示" box. While the modal dialog is open the widget is disabled and
// owns the active dialog; these tests pin what the system then does.
// Windows makes the owner topmost (its owned windows follow it). Wine 8 does
// not: it makes only the owned dialog topmost and leaves the owner as it was,
// so under Wine the box leaves the widget without WS_EX_TOPMOST while the
// menu's toggle sets it. The program calls the same function in both cases;
// the difference is Wine's.

#include "WindowsApi.h"

#include <gtest/gtest.h>

namespace perchlet {
namespace {

bool runsUnderWine()
{
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    return ntdll && ::GetProcAddress(ntdll, "wine_get_version");
}

bool isTopmost(HWND window)
{
    return (::GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void pumpMessages()
{
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
}

struct Window
{
    HWND handle = nullptr;
    Window(DWORD exStyle, DWORD style, HWND owner)
        : handle(::CreateWindowExW(exStyle, L"STATIC", L"Perchlet stacking test", style, 10, 10,
                                   200, 200, owner, nullptr, nullptr, nullptr))
    {}
    ~Window()
    {
        if (handle)
            ::DestroyWindow(handle);
    }
    Window(const Window &) = delete;
    Window &operator=(const Window &) = delete;
};

// What Qt does for WindowStaysOnTopHint on a shown window.
void makeTopmostAsQtDoes(HWND window)
{
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
}

TEST(Stacking, AWidgetAloneBecomesTopmost)
{
    const Window widget(WS_EX_LAYERED, WS_POPUP | WS_VISIBLE, nullptr);
    ASSERT_TRUE(widget.handle) << "no window could be made (is there a display?)";
    makeTopmostAsQtDoes(widget.handle);
    EXPECT_TRUE(isTopmost(widget.handle));
}

TEST(Stacking, AWidgetOwningTheActiveModalDialog)
{
    const Window widget(WS_EX_LAYERED, WS_POPUP | WS_VISIBLE, nullptr);
    ASSERT_TRUE(widget.handle) << "no window could be made (is there a display?)";
    const Window dialog(WS_EX_TOOLWINDOW, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU,
                        widget.handle);
    ASSERT_TRUE(dialog.handle);
    // A modal dialog: the widget disabled, the dialog active.
    ::EnableWindow(widget.handle, FALSE);
    ::SetActiveWindow(dialog.handle);
    pumpMessages();

    makeTopmostAsQtDoes(widget.handle);
    EXPECT_TRUE(isTopmost(dialog.handle));
    if (runsUnderWine()) {
        // Wine differs from Windows here: the owner stays as it was.
        EXPECT_FALSE(isTopmost(widget.handle));
    } else {
        EXPECT_TRUE(isTopmost(widget.handle));
    }
}

} // namespace
} // namespace perchlet
