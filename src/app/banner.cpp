#include "app/banner.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace qr5820::app {
namespace {

// Where the texts stand on the picture, in its pixels.
constexpr int kTitleTop = 107;
constexpr int kStatusTop = 130;
constexpr int kSmallRight = 410;
constexpr int kSmallTops[kBannerTextCount] = {0, 0, 195, 208, 221, 0, 247};
constexpr int kExposeWaitMs = 2000;

QFont BannerFont(int pixelHeight) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelHeight);
    font.setWeight(QFont::Medium);
    return font;
}

// Horizontally centred on x, or right-aligned to it, with the top of the text at top.
void DrawAt(QPainter& painter, const QString& text, int x, int top, bool centred) {
    if (text.isEmpty()) return;
    const QFontMetrics metrics(painter.font());
    const int width = metrics.horizontalAdvance(text);
    const int left = centred ? x - width / 2 : x - width;
    painter.drawText(left, top + metrics.ascent(), text);
}

// A window can be drawn only once it is exposed, and under a window manager that happens when the
// manager has mapped it, in its own time. Handles events other than input until then, for at most
// kExposeWaitMs: a banner that never shows must not hold up the start.
void WaitUntilExposed(QWidget& window) {
    QWindow* handle = window.windowHandle();
    if (!handle) return;
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(kExposeWaitMs);
    while (!handle->isExposed() && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace

BannerWindow::BannerWindow(const QPixmap& picture, const BannerTexts& texts, QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint), picture_(picture) {
    setObjectName("bannerWindow");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(picture_.size());
    DrawTexts(texts);
    QTimer::singleShot(kSelfCloseMs, this, &QWidget::close);
}

void BannerWindow::DrawTexts(const BannerTexts& texts) {
    QPainter painter(&picture_);
    painter.setPen(Qt::black);
    const int centre = picture_.width() / 2;
    painter.setFont(BannerFont(16));
    DrawAt(painter, texts[0], centre, kTitleTop, true);
    DrawAt(painter, texts[1], centre, kStatusTop, true);
    painter.setFont(BannerFont(15));
    // Texts 3, 4, 5 and 7 stand right-aligned in the corner; text 6 is never drawn.
    for (int i : {2, 3, 4, 6}) DrawAt(painter, texts[i], kSmallRight, kSmallTops[i], false);
}

void BannerWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, picture_);
}

Banner::Banner(QString picturePath) : picturePath_(std::move(picturePath)) {}

void Banner::Show(QWidget* owner) {
    if (!enabled_ || window_) return;
    const QPixmap picture(picturePath_);
    if (picture.isNull()) return;
    owner_ = owner;
    window_ = new BannerWindow(picture, texts_, owner);
    // Over a visible owner, otherwise over the screen's work area.
    const QRect area = owner && owner->isVisible() ? owner->frameGeometry()
                                                   : QGuiApplication::primaryScreen()->availableGeometry();
    window_->move(area.center() - window_->rect().center());
    window_->show();
    // The probe that follows runs no event loop: the banner must be on the screen before it starts.
    WaitUntilExposed(*window_);
    window_->repaint();
}

void Banner::Hide() {
    if (!enabled_ || !window_) return;
    window_->close();
    window_ = nullptr;
    if (owner_) owner_->update();
}

}  // namespace qr5820::app
