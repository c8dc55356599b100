#pragma once
// Answers the modal windows that the desktop program opens, as a person would: it looks for the
// active modal widget every few milliseconds (never a fixed sleep), records each message box and
// clicks the scripted button, and hands every other modal dialog to the next scripted action.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

namespace qr5820::test {

struct SeenBox {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

class ModalAnswerer : public QObject {
public:
    ModalAnswerer();

    // Buttons for boxes that offer Cancel, in order; OK once they run out.
    std::deque<QMessageBox::StandardButton> answers;
    // Actions for other modal dialogs (the settings dialog, the file dialog), in order of appearance.
    // A dialog that turns up with no action left is rejected and counted in unexpectedDialogs.
    std::deque<std::function<void(QDialog&)>> dialogActions;
    // Called with each box before it is answered, e.g. to look at the main window meanwhile.
    std::function<void(const SeenBox&)> onBox;

    std::vector<SeenBox> boxes;
    int unexpectedDialogs = 0;

    std::vector<QString> Texts() const;

private:
    void Look();

    QTimer timer_;
    QPointer<QWidget> lastSeen_;
};

// Clicks a button once the current event has been handled; for clicks that open a modal window.
void ClickLater(QAbstractButton* button);

}  // namespace qr5820::test
