#include "screen_capture.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <cstdlib>

namespace qr5820::test {
namespace {

// Grey levels closer than this are the same to the eye; it absorbs colour rounding on the way.
constexpr int kAlikeGreyDistance = 16;

}  // namespace

QImage OnScreen(const QRect& area) {
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

QRect ScreenArea(const QWidget& window) { return QRect(window.mapToGlobal(QPoint(0, 0)), window.size()); }

double LikeShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 0;
    long alike = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) < kAlikeGreyDistance) ++alike;
    return static_cast<double>(alike) / (static_cast<double>(a.width()) * a.height());
}

}  // namespace qr5820::test
