/*
 * Shows a modal QMessageBox parented to the given window. The program's icon and button choice are
 * mapped to the toolkit's, and the pressed button is mapped back to Ok or Cancel.
 */
#include "app/qt_message_box.h"

#include <QMessageBox>

namespace qr5820::app {
namespace {

QMessageBox::Icon IconFor(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None: return QMessageBox::NoIcon;
        case BoxIcon::Information: return QMessageBox::Information;
        case BoxIcon::Warning: return QMessageBox::Warning;
        case BoxIcon::Error: return QMessageBox::Critical;
        case BoxIcon::Question: return QMessageBox::Question;
    }
    // Only a value outside the listed enumerators falls through to here.
    return QMessageBox::NoIcon;
}

}  // namespace

BoxAnswer ShowQtMessageBox(QWidget& owner, const std::string& text, const std::string& title, BoxIcon icon,
                           BoxButtons buttons) {
    const bool question = buttons == BoxButtons::OkCancel;
    QMessageBox box(IconFor(icon), QString::fromStdString(title), QString::fromStdString(text),
                    question ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, &owner);
    box.setObjectName("messageBox");
    if (question) box.setEscapeButton(QMessageBox::Cancel);
    // Any result but Ok, Escape on an OkCancel box included, maps to Cancel.
    return box.exec() == QMessageBox::Ok ? BoxAnswer::Ok : BoxAnswer::Cancel;
}

}  // namespace qr5820::app
