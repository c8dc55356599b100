/*
 * Keeps one tooltip tool over a whole drop-down list and swaps its text. Text given before Attach
 * is kept in text_ and used when the tool is added.
 */
#include "winapp/win32_list_tooltip.h"

#include "platform/win32_text.h"

#include <commctrl.h>

namespace qr5820::winapp {
namespace {

// Attach and SetText must build the same dialog and list pair, because the tooltip finds the tool
// to update by that pair.
TOOLINFOW ToolFor(HWND dialog, HWND list, std::wstring& text) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The whole list is the tool; the tip watches the mouse over it by itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = dialog;
    tool.uId = reinterpret_cast<UINT_PTR>(list);
    tool.lpszText = text.data();
    return tool;
}

}  // namespace

ListToolTip::~ListToolTip() {
    if (tip_) DestroyWindow(tip_);
}

void ListToolTip::Attach(HWND dialog, HWND list) {
    dialog_ = dialog;
    list_ = list;
    // The tip is owned by the dialog and takes the dialog's module handle.
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr,
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), nullptr);
    // Without a tip, SetText still records the text but shows nothing.
    if (!tip_) return;
    TOOLINFOW tool = ToolFor(dialog_, list_, text_);
    SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void ListToolTip::SetText(const std::string& text) {
    text_ = Utf8ToWide(text);
    if (!tip_) return;
    TOOLINFOW tool = ToolFor(dialog_, list_, text_);
    SendMessageW(tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace qr5820::winapp
