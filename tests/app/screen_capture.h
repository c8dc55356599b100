#pragma once
// What a person sees: the pixels on the screen where a window stands, read back from the display
// (not the window's own rendering, which shows its content whether it reached the screen or not).

#include <QImage>
#include <QRect>

class QWidget;

namespace qr5820::test {

// area in screen coordinates.
QImage OnScreen(const QRect& area);
// Where the window's inside stands on the screen.
QRect ScreenArea(const QWidget& window);
// The share of pixels, 0 to 1, in which the two images look alike; 0 when their sizes differ.
double LikeShare(const QImage& a, const QImage& b);

}  // namespace qr5820::test
