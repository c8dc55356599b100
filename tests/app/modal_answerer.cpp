/*
 * Polls for the active modal widget every 5 ms and answers each new one once. A message box is
 * recorded, passed to onBox and clicked later; any other dialog gets the next scripted action, or
 * is rejected and counted.
 */
#include "modal_answerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>

namespace qr5820::test {

ModalAnswerer::ModalAnswerer() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalAnswerer::Look);
    timer_.start();
}

std::vector<QString> ModalAnswerer::Texts() const {
    std::vector<QString> texts;
    for (const SeenBox& box : boxes) texts.push_back(box.text);
    return texts;
}

void ModalAnswerer::Look() {
    QWidget* modal = QApplication::activeModalWidget();
    // lastSeen_ keeps a window whose queued click or reject has not run yet from being answered
    // again on the next tick.
    if (!modal || modal == lastSeen_ || !modal->isVisible()) return;
    lastSeen_ = modal;

    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        const SeenBox seen{box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
        boxes.push_back(seen);
        if (onBox) onBox(seen);
        QMessageBox::StandardButton answer = QMessageBox::Ok;
        // Only a box that offers Cancel takes a scripted answer, so OK-only boxes leave the queue
        // alone.
        if (seen.buttons.testFlag(QMessageBox::Cancel) && !answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        ClickLater(box->button(answer));
        return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog) return;
    if (dialogActions.empty()) {
        ++unexpectedDialogs;
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    const auto action = std::move(dialogActions.front());
    dialogActions.pop_front();
    action(*dialog);
}

void ClickLater(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

}  // namespace qr5820::test
