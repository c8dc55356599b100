// qr5820-artwork: draws the desktop program's banner picture and application icon.
// The artwork is ours and made at build time, so the repository holds no binary pictures.
//   qr5820-artwork OUTPUT_FOLDER
// writes banner.png (438 x 270) and icon-N.png for the icon theme sizes, and for the Windows programs
// banner.bmp (the same picture, 24-bit) and qr5820-updater.ico (every size in one file).

#include "icon_file.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <vector>

namespace {

constexpr int kBannerWidth = 438;
constexpr int kBannerHeight = 270;
constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

const QColor kDeepBlue(11, 45, 105);
const QColor kBlue(25, 101, 192);
const QColor kPanel(244, 247, 252);
const QColor kAccent(255, 176, 32);

// A handheld radio standing in a square of side `size` at `origin`.
void DrawRadio(QPainter& p, QPointF origin, qreal size) {
    const qreal u = size / 16.0;
    p.save();
    p.translate(origin);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 34, 40));
    p.drawRoundedRect(QRectF(10.2 * u, 0.6 * u, 1.4 * u, 5.0 * u), 0.6 * u, 0.6 * u);  // antenna
    p.setBrush(QColor(45, 50, 58));
    p.drawRoundedRect(QRectF(4.0 * u, 4.2 * u, 8.6 * u, 11.2 * u), 1.6 * u, 1.6 * u);  // body
    p.setBrush(QColor(140, 214, 255));
    p.drawRoundedRect(QRectF(5.3 * u, 5.6 * u, 6.0 * u, 3.0 * u), 0.5 * u, 0.5 * u);  // display
    p.setBrush(QColor(90, 96, 106));
    for (int row = 0; row < 3; ++row)  // speaker grille
        p.drawRoundedRect(QRectF(5.5 * u, (9.8 + 1.5 * row) * u, 5.6 * u, 0.7 * u), 0.35 * u, 0.35 * u);
    p.setBrush(QColor(30, 34, 40));
    p.drawRoundedRect(QRectF(5.4 * u, 2.7 * u, 2.0 * u, 1.7 * u), 0.4 * u, 0.4 * u);  // channel knob
    p.setBrush(kAccent);
    p.drawEllipse(QRectF(9.9 * u, 4.7 * u, 0.8 * u, 0.8 * u));  // the transmit light
    p.restore();
}

// Arcs spreading from the antenna's tip.
void DrawWaves(QPainter& p, QPointF tip, qreal step, int count, QColor colour) {
    p.save();
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= count; ++i) {
        colour.setAlphaF(1.0 - 0.22 * (i - 1));
        p.setPen(QPen(colour, step * 0.28, Qt::SolidLine, Qt::RoundCap));
        const qreal r = step * i;
        p.drawArc(QRectF(tip.x() - r, tip.y() - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
    p.restore();
}

QImage Banner() {
    QImage image(kBannerWidth, kBannerHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kBannerHeight);
    sky.setColorAt(0.0, kDeepBlue);
    sky.setColorAt(1.0, kBlue);
    p.fillRect(image.rect(), sky);

    DrawRadio(p, QPointF(24, 8), 84);
    DrawWaves(p, QPointF(81, 14), 13, 4, kAccent);

    QFont heading("DejaVu Sans");
    heading.setPixelSize(30);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(Qt::white);
    p.drawText(QRectF(140, 22, 280, 40), Qt::AlignLeft | Qt::AlignVCenter, "QR-5820");
    QFont sub("DejaVu Sans");
    sub.setPixelSize(14);
    p.setFont(sub);
    p.setPen(QColor(200, 220, 250));
    p.drawText(QRectF(142, 58, 280, 20), Qt::AlignLeft | Qt::AlignVCenter, "Firmware Updater");

    // The light band under the two centred lines that the program draws at y = 107 and 130.
    p.setPen(Qt::NoPen);
    p.setBrush(kPanel);
    p.drawRoundedRect(QRectF(14, 96, kBannerWidth - 28, 66), 8, 8);
    p.setBrush(kAccent);
    p.drawRect(QRectF(14, 176, kBannerWidth - 28, 3));
    return image;
}

QImage Icon(int size) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, size);
    tile.setColorAt(0.0, kBlue);
    tile.setColorAt(1.0, kDeepBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    DrawRadio(p, QPointF(size * 0.02, size * 0.04), size * 0.94);
    if (size >= 32) DrawWaves(p, QPointF(size * 0.66, size * 0.09), size * 0.09, 3, kAccent);
    return image;
}

bool Saved(bool ok, const QString& path) {
    if (!ok) std::fprintf(stderr, "qr5820-artwork: cannot write %s\n", qPrintable(path));
    return ok;
}

bool Save(const QImage& image, const QString& path, const char* format) {
    return Saved(image.save(path, format), path);
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qr5820-artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.mkpath(".")) return 1;
    const QImage banner = Banner();
    bool ok = Save(banner, out.filePath("banner.png"), "PNG");
    // A resource bitmap of three bytes a pixel, without the alpha channel of the drawing surface.
    ok = Save(banner.convertToFormat(QImage::Format_RGB888), out.filePath("banner.bmp"), "BMP") && ok;
    std::vector<QImage> icons;
    for (int size : kIconSizes) {
        icons.push_back(Icon(size));
        ok = Save(icons.back(), out.filePath(QString("icon-%1.png").arg(size)), "PNG") && ok;
    }
    const QString iconFile = out.filePath("qr5820-updater.ico");
    ok = Saved(SaveIconFile(icons, iconFile), iconFile) && ok;
    return ok ? 0 : 1;
}
