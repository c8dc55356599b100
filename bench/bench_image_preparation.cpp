// In-process speed of reading firmware: the S-record reader alone on a file of a full image, and the
// whole image preparation (read, signatures, block cutting, checksums) of that file and of the
// embedded firmware. Shown as srec_MB=…/s: megabytes (10^6) of S-record text per second.

#include "image/image_loader.h"
#include "image/image_preparation.h"
#include "resources/embedded_firmware.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace qr5820 {
namespace {

const std::string kSampleFile = QR5820_EMBEDDED_SREC;

void CountText(benchmark::State& state, size_t textBytes) {
    state.counters["srec_MB"] = benchmark::Counter(static_cast<double>(textBytes) / 1e6 *
                                                       static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void BM_ReadSRecordFile(benchmark::State& state) {
    FirmwareImage image;
    for (auto _ : state) {
        ImageLoader loader(image);
        if (loader.LoadFile(kSampleFile) != 0) {
            state.SkipWithError("the sample firmware file does not load");
            break;
        }
        benchmark::DoNotOptimize(image.At(0x8000));
    }
    CountText(state, std::filesystem::file_size(kSampleFile));
}

void PrepareRepeatedly(benchmark::State& state, const ImageSource& source, size_t textBytes) {
    FirmwareImage image;
    PreparedImage prepared;
    for (auto _ : state) {
        if (!PrepareImage(image, source, prepared)) {
            state.SkipWithError("the firmware does not prepare");
            break;
        }
        benchmark::DoNotOptimize(prepared.mainChecksum);
    }
    CountText(state, textBytes);
}

void BM_PrepareImageFromFile(benchmark::State& state) {
    PrepareRepeatedly(state, ImageSource{{}, kSampleFile, true}, std::filesystem::file_size(kSampleFile));
}

void BM_PrepareEmbeddedImage(benchmark::State& state) {
    PrepareRepeatedly(state, ImageSource{EmbeddedFirmware(), "", false}, EmbeddedFirmware().size());
}

BENCHMARK(BM_ReadSRecordFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareImageFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareEmbeddedImage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qr5820

BENCHMARK_MAIN();
