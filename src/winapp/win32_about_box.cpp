/*
 * Shows the About dialog modally with a caption and product line given as UTF-8. The wide copies
 * live on RunAboutBox's stack and reach AboutProc through the dialog's creation parameter.
 */
#include "winapp/win32_about_box.h"

#include "resources/windows/resource_ids.h"
#include "platform/win32_text.h"

namespace qr5820::winapp {
namespace {

struct AboutTexts {
    std::wstring title;
    std::wstring productLine;
};

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // The pointer stays valid because DialogBoxParamW returns only after the dialog has ended.
        const auto* texts = reinterpret_cast<const AboutTexts*>(lParam);
        SetWindowTextW(dialog, texts->title.c_str());
        SetDlgItemTextW(dialog, IDC_ABOUT_PRODUCT, texts->productLine.c_str());
        return TRUE;
    }
    // Escape and the close box also arrive as IDCANCEL, so both of them end the box too.
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

}  // namespace

void RunAboutBox(HINSTANCE instance, HWND owner, const std::string& title, const std::string& productLine) {
    const AboutTexts texts{Utf8ToWide(title), Utf8ToWide(productLine)};
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutProc, reinterpret_cast<LPARAM>(&texts));
}

}  // namespace qr5820::winapp
