#pragma once
// A tooltip over a drop-down list. The list has no tooltip per entry, so the tip shows the text
// of the selected entry, and the face changes it with the selection.

#include <windows.h>

#include <string>

namespace qr5820::winapp {

class ListToolTip {
public:
    ListToolTip() = default;
    ~ListToolTip();
    ListToolTip(const ListToolTip&) = delete;
    ListToolTip& operator=(const ListToolTip&) = delete;

    void Attach(HWND dialog, HWND list);
    // An empty text shows no tip.
    void SetText(const std::string& text);

private:
    HWND tip_ = nullptr;
    HWND dialog_ = nullptr;
    HWND list_ = nullptr;
    std::wstring text_;
};

}  // namespace qr5820::winapp
