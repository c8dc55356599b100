#pragma once
// The banner shown while the ports are probed: bitmap resource 17 with the title and the status
// line drawn on it, in a borderless window centred over its owner or the screen, which closes
// itself after five seconds of running messages.

#include "desktop/main_view.h"

#include <windows.h>

namespace qr5820::winapp {

class Banner {
public:
    explicit Banner(HINSTANCE instance) : instance_(instance) {}
    ~Banner() { Hide(); }
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    // Drawn when this returns; nothing when a banner is up already or the picture is missing.
    void Show(HWND owner, const desktop::BannerTexts& texts);
    // Closes the banner and has the owner repaint the place it covered.
    void Hide();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnCreate(HWND window);
    void Paint();
    // Pixels at 96 dots per inch to pixels at the window's resolution.
    int Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    HBITMAP picture_ = nullptr;  // the resource, stretched to the window's resolution
    SIZE size_{};
    UINT dpi_ = 96;
    desktop::BannerTexts texts_;
};

}  // namespace qr5820::winapp
