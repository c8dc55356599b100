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

bool PrepareImage(FirmwareImage& image, const ImageSource& source, PreparedImage& out) {
    out = PreparedImage{};
    ImageLoader loader(image, source.embeddedFirmware);
    if (loader.Load(source.path, source.useFile) != 0) return Failed(out, loader.LastError());
    if (ReadMainVersion(image, out.mainVersion) != 0) return Failed(out, {ImageFault::kMainSignatureMismatch});
    if (ReadBootVersion(image, out.bootVersion) != 0) return Failed(out, {ImageFault::kBootSignatureMismatch});

    ImageRange range;
    range.first = kMainRangeFirst;
    range.last = kMainRangeLast;
    BuildRange(image, range);
    out.mainBlocks = std::move(range.blocks);
    out.mainChecksum = range.checksum;

    range.first = kBootRangeFirst;
    range.last = kBootRangeLast;
    range.checksum = 0;
    BuildRange(image, range);
    out.bootBlocks = std::move(range.blocks);
    out.bootChecksum = range.checksum;
    return true;
}

}  // namespace qr5820
