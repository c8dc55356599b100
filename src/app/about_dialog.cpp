/*
 * Builds the About box: the application icon, the caller's product line, a build line carrying the
 * compile-time version, and a default OK button that accepts the dialog, all laid out on a grid
 * that fixes the dialog at its layout size.
 */
#include "app/about_dialog.h"

#include "app/app_icon.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qr5820::app {

AboutDialog::AboutDialog(QWidget* parent, const QString& title, const QString& productLine)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("aboutDialog");
    setWindowTitle(title);

    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* product = new QLabel(productLine, this);
    product->setObjectName("productText");
    // QR5820_VERSION must expand to a string literal, since QStringLiteral takes it as one.
    auto* build = new QLabel(QStringLiteral("qr5820-updater %1").arg(QStringLiteral(QR5820_VERSION)), this);
    build->setObjectName("buildText");
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The icon spans both text rows, and OK sits to the right of the first row.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(product, 0, 1);
    grid->addWidget(build, 1, 1);
    grid->addWidget(ok, 0, 2, Qt::AlignTop);
    grid->setColumnMinimumWidth(1, 240);
    grid->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace qr5820::app
