/*
 * Runs one preparation. A fresh loader refills the image, both signature blocks must carry the
 * model signature, and the range sums are taken. PrepareImage then also cuts the main and boot
 * ranges into blocks. Any failure resets the whole result to its defaults with only the error set.
 */
#include "image/image_preparation.h"

#include "image/image_loader.h"
#include "image/image_range.h"

namespace qr5820 {
namespace {

bool Failed(PreparedImage& out, const ImageError& error) {
    out = PreparedImage{};
    out.error = error;
    return false;
}

}  // namespace

bool InspectImage(FirmwareImage& image, const ImageSource& source, PreparedImage& out) {
    out = PreparedImage{};
    // The loader fills the image with 0xFF before reading, so bytes that no record covers read as
    // 0xFF in the signatures, sums and blocks.
    ImageLoader loader(image, source.embeddedFirmware);
    const int loaded = source.useFile ? loader.LoadFile(source.path) : loader.LoadEmbedded();
    if (loaded != 0) return Failed(out, loader.LastError());
    // Main is checked before boot, so an image lacking both signatures reports the main mismatch.
    if (ReadMainVersion(image, out.mainVersion) != 0) return Failed(out, {ImageFault::kMainSignatureMismatch});
    if (ReadBootVersion(image, out.bootVersion) != 0) return Failed(out, {ImageFault::kBootSignatureMismatch});
    out.mainChecksum = RangeChecksum(image, kMainRangeFirst, kMainRangeLast);
    out.bootChecksum = RangeChecksum(image, kBootRangeFirst, kBootRangeLast);
    return true;
}

bool PrepareImage(FirmwareImage& image, const ImageSource& source, PreparedImage& out) {
    if (!InspectImage(image, source, out)) return false;
    ImageRange range;
    range.first = kMainRangeFirst;
    range.last = kMainRangeLast;
    BuildRange(image, range);
    out.mainBlocks = std::move(range.blocks);

    range.first = kBootRangeFirst;
    range.last = kBootRangeLast;
    BuildRange(image, range);
    out.bootBlocks = std::move(range.blocks);
    return true;
}

}  // namespace qr5820
