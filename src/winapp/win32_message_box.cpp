/*
 * Shows a Windows message box from UTF-8 texts and folds its answer into the two BoxAnswer values.
 */
#include "winapp/win32_message_box.h"

#include "platform/win32_text.h"

namespace qr5820::winapp {
namespace {

UINT IconStyle(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None: return 0;
        case BoxIcon::Information: return MB_ICONINFORMATION;
        case BoxIcon::Warning: return MB_ICONWARNING;
        case BoxIcon::Error: return MB_ICONERROR;
        case BoxIcon::Question: return MB_ICONQUESTION;
    }
    // A BoxIcon value outside the listed ones gets no icon.
    return 0;
}

}  // namespace

BoxAnswer ShowMessageBox(HWND owner, const std::string& text, const std::string& title, BoxIcon icon,
                         BoxButtons buttons) {
    const UINT style = IconStyle(icon) | (buttons == BoxButtons::OkCancel ? MB_OKCANCEL : MB_OK);
    // Closing a question counts as Cancel, which is what the box answers then.
    const int answer = MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(title).c_str(), style);
    // Anything other than IDOK counts as Cancel, including a failed call, which returns 0. A box
    // with only OK answers IDOK even when it is closed with Escape.
    return answer == IDOK ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

}  // namespace qr5820::winapp
