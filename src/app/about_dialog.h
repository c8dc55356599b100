#pragma once
// The About box, reached from the main window's context menu or F1.

#include <QDialog>

namespace qr5820::app {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    AboutDialog(QWidget* parent, const QString& title, const QString& productLine);
};

}  // namespace qr5820::app
