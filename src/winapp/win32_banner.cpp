#include "winapp/win32_banner.h"

#include "resources/windows/resource_ids.h"
#include "platform/win32_text.h"

namespace qr5820::winapp {
namespace {

constexpr wchar_t kClassName[] = L"QR5820Banner";
constexpr UINT_PTR kCloseTimer = 1;
constexpr UINT kCloseAfterMs = 5000;

// Where the texts go on the 438 x 270 picture, at 96 dots per inch: two lines centred on its
// middle, and a column of small lines ending at x = 410 (text 6 has no place).
constexpr int kTitleY = 107;
constexpr int kStatusY = 130;
constexpr int kSmallRight = 410;
struct SmallLine {
    int text;  // index into the seven texts
    int y;
};
constexpr SmallLine kSmallLines[] = {{2, 195}, {3, 208}, {4, 221}, {6, 247}};

HFONT ArialFont(int height) {
    return CreateFontW(height, 0, 0, 0, 500, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Arial");
}

void TextAt(HDC dc, int x, int y, const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    TextOutW(dc, x, y, wide.c_str(), static_cast<int>(wide.size()));
}

// The picture at the window's resolution: a copy stretched with averaging, or the resource itself at 96.
HBITMAP PictureAt(HBITMAP resource, SIZE natural, SIZE scaled) {
    if (natural.cx == scaled.cx && natural.cy == scaled.cy) return resource;
    HDC screen = GetDC(nullptr);
    HDC from = CreateCompatibleDC(screen);
    HDC to = CreateCompatibleDC(screen);
    HBITMAP stretched = CreateCompatibleBitmap(screen, scaled.cx, scaled.cy);
    HGDIOBJ oldFrom = SelectObject(from, resource);
    HGDIOBJ oldTo = SelectObject(to, stretched);
    SetStretchBltMode(to, HALFTONE);
    SetBrushOrgEx(to, 0, 0, nullptr);
    StretchBlt(to, 0, 0, scaled.cx, scaled.cy, from, 0, 0, natural.cx, natural.cy, SRCCOPY);
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ReleaseDC(nullptr, screen);
    DeleteObject(resource);
    return stretched;
}

// Over the owner while it is on the screen, otherwise over the work area of the window's monitor.
RECT CentreArea(HWND window, HWND owner) {
    RECT area{};
    if (owner && IsWindowVisible(owner)) {
        GetWindowRect(owner, &area);
        return area;
    }
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

}  // namespace

void Banner::Show(HWND owner, const desktop::BannerTexts& texts) {
    if (window_) return;
    picture_ = static_cast<HBITMAP>(
        LoadImageW(instance_, MAKEINTRESOURCEW(IDB_BANNER), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!picture_) return;
    texts_ = texts;
    owner_ = owner;

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);  // fails harmlessly when the class is there from an earlier banner

    BITMAP bitmap{};
    GetObjectW(picture_, sizeof bitmap, &bitmap);
    size_ = {bitmap.bmWidth, bitmap.bmHeight};
    window_ = CreateWindowExW(0, kClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0, size_.cx, size_.cy, owner, nullptr,
                              instance_, this);
    if (!window_) {
        DeleteObject(picture_);
        picture_ = nullptr;
        return;
    }
    // Drawn now: the probe that follows holds the thread, and no message runs until it ends.
    UpdateWindow(window_);
}

void Banner::Hide() {
    if (!window_) return;
    DestroyWindow(window_);
    window_ = nullptr;
    DeleteObject(picture_);
    picture_ = nullptr;
    if (owner_) UpdateWindow(owner_);
}

void Banner::OnCreate(HWND window) {
    // The size follows the resolution of the monitor the window is on.
    dpi_ = GetDpiForWindow(window);
    const SIZE natural = size_;
    size_ = {Scaled(natural.cx), Scaled(natural.cy)};
    picture_ = PictureAt(picture_, natural, size_);
    const RECT area = CentreArea(window, owner_);
    const int x = area.left + (area.right - area.left - size_.cx) / 2;
    const int y = area.top + (area.bottom - area.top - size_.cy) / 2;
    SetWindowPos(window, nullptr, x, y, size_.cx, size_.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    SetTimer(window, kCloseTimer, kCloseAfterMs, nullptr);
}

void Banner::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window_, &paint);
    HDC memory = CreateCompatibleDC(dc);
    if (memory) {
        HFONT titleFont = ArialFont(Scaled(16));
        HFONT statusFont = ArialFont(Scaled(16));
        HFONT smallFont = ArialFont(Scaled(15));
        // The texts go into the picture itself; drawn the same each time, they look the same.
        HGDIOBJ oldPicture = SelectObject(memory, picture_);
        HGDIOBJ oldFont = SelectObject(memory, titleFont);
        SetTextAlign(memory, TA_CENTER | TA_TOP);
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, RGB(0, 0, 0));
        TextAt(memory, size_.cx / 2, Scaled(kTitleY), texts_[0]);
        SelectObject(memory, statusFont);
        TextAt(memory, size_.cx / 2, Scaled(kStatusY), texts_[1]);
        SelectObject(memory, smallFont);
        SetTextAlign(memory, TA_RIGHT | TA_TOP);
        for (const SmallLine& line : kSmallLines)
            TextAt(memory, Scaled(kSmallRight), Scaled(line.y), texts_[line.text]);
        BitBlt(dc, 0, 0, size_.cx, size_.cy, memory, 0, 0, SRCCOPY);
        SelectObject(memory, oldPicture);
        SelectObject(memory, oldFont);
        DeleteDC(memory);
        for (HFONT font : {titleFont, statusFont, smallFont}) DeleteObject(font);
    }
    EndPaint(window_, &paint);
}

LRESULT CALLBACK Banner::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* banner = reinterpret_cast<Banner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        case WM_CREATE:
            banner->OnCreate(window);
            return 0;
        case WM_PAINT:
            banner->Paint();
            return 0;
        case WM_TIMER:
            banner->Hide();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace qr5820::winapp
