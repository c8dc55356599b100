#include "winapp/win32_outside_close_requests.h"

namespace qr5820::winapp {
namespace {

// Marks the one window that a posted close request may reach; the hook has no other way to know it.
constexpr wchar_t kAdmitsCloseRequests[] = L"qr5820.AdmitsCloseRequests";

}  // namespace

OutsideCloseRequests::~OutsideCloseRequests() {
    if (hook_) UnhookWindowsHookEx(hook_);
    if (mainWindow_ && IsWindow(mainWindow_)) RemovePropW(mainWindow_, kAdmitsCloseRequests);
}

void OutsideCloseRequests::Admit(HWND mainWindow) {
    mainWindow_ = mainWindow;
    SetPropW(mainWindow, kAdmitsCloseRequests, reinterpret_cast<HANDLE>(1));
    // Every message loop of the thread passes the hook: the dialog's own, a box's and the worker wait.
    if (!hook_) hook_ = SetWindowsHookExW(WH_GETMESSAGE, OnMessageTaken, nullptr, GetCurrentThreadId());
}

LRESULT CALLBACK OutsideCloseRequests::OnMessageTaken(int code, WPARAM removal, LPARAM message) {
    auto* msg = reinterpret_cast<MSG*>(message);
    // A message that a loop takes from the queue was posted; one left for later is looked at again then.
    if (code == HC_ACTION && removal == PM_REMOVE && msg->message == WM_CLOSE && msg->hwnd &&
        !GetPropW(msg->hwnd, kAdmitsCloseRequests))
        msg->message = WM_NULL;
    return CallNextHookEx(nullptr, code, removal, message);
}

}  // namespace qr5820::winapp
