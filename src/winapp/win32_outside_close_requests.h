#pragma once
// Close requests that another program sends: a polite request to end (taskkill without /f) is a
// WM_CLOSE posted to each top-level window of the program. The main window answers it as it answers
// any close request (it asks, or refuses while a Write runs). Any other window of ours would take it
// for itself: a box would answer its question with Cancel, a drop-down list would be destroyed and
// its list left blank. So a posted WM_CLOSE reaches the main window only. The person's own Close (the
// Close box, Alt+F4, the system menu) is a system command whose WM_CLOSE is sent, not posted, and
// stays as it is.

#include <windows.h>

namespace qr5820::winapp {

class OutsideCloseRequests {
public:
    OutsideCloseRequests() = default;
    ~OutsideCloseRequests();
    OutsideCloseRequests(const OutsideCloseRequests&) = delete;
    OutsideCloseRequests& operator=(const OutsideCloseRequests&) = delete;

    // From now on, on the calling thread, a posted WM_CLOSE reaches mainWindow and no other window.
    void Admit(HWND mainWindow);

private:
    static LRESULT CALLBACK OnMessageTaken(int code, WPARAM removal, LPARAM message);

    HHOOK hook_ = nullptr;
    HWND mainWindow_ = nullptr;
};

}  // namespace qr5820::winapp
