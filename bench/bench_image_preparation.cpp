// The full image preparation of the embedded firmware, as every front end runs it at start-up.

#include "image/image_preparation.h"
#include "resources/embedded_firmware.h"

#include <benchmark/benchmark.h>

namespace qr5820 {
namespace {

void BM_PrepareEmbeddedImage(benchmark::State& state) {
    FirmwareImage image;
    const ImageSource source{EmbeddedFirmware(), "", false};
    PreparedImage prepared;
    for (auto _ : state) {
        if (!PrepareImage(image, source, prepared)) {
            state.SkipWithError("the embedded firmware does not prepare");
            break;
        }
        benchmark::DoNotOptimize(prepared.mainChecksum);
    }
    // Shown as srec_MB=…/s: megabytes (10^6) of S-record text prepared per second.
    const double textMegabytes = static_cast<double>(source.embeddedFirmware.size()) / 1e6;
    state.counters["srec_MB"] = benchmark::Counter(textMegabytes * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PrepareEmbeddedImage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qr5820

BENCHMARK_MAIN();
