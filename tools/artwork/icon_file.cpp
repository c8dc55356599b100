#include "icon_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include <cstdint>

namespace {

constexpr int kHeaderBytes = 6;
constexpr int kEntryBytes = 16;
constexpr uint16_t kTypeIcon = 1;

void PutLe(QByteArray& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool SaveIconFile(const std::vector<QImage>& sizes, const QString& path) {
    std::vector<QByteArray> pictures;
    for (const QImage& image : sizes) {
        QByteArray png;
        QBuffer buffer(&png);
        if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
        pictures.push_back(png);
    }

    // The directory: a header, then one entry per picture; the pictures follow in the same order.
    QByteArray file;
    PutLe(file, 0, 2);
    PutLe(file, kTypeIcon, 2);
    PutLe(file, static_cast<uint32_t>(pictures.size()), 2);
    uint32_t offset = kHeaderBytes + kEntryBytes * static_cast<uint32_t>(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i) {
        // A side of 256 does not fit the byte and is written as 0.
        const int side = sizes[i].width();
        PutLe(file, side >= 256 ? 0 : static_cast<uint32_t>(side), 1);
        PutLe(file, side >= 256 ? 0 : static_cast<uint32_t>(sizes[i].height()), 1);
        PutLe(file, 0, 1);   // no palette
        PutLe(file, 0, 1);   // reserved
        PutLe(file, 1, 2);   // colour planes
        PutLe(file, 32, 2);  // bits per pixel
        PutLe(file, static_cast<uint32_t>(pictures[i].size()), 4);
        PutLe(file, offset, 4);
        offset += static_cast<uint32_t>(pictures[i].size());
    }
    for (const QByteArray& png : pictures) file.append(png);

    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(file) == file.size() && out.flush();
}
