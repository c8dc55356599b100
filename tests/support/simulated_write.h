#pragma once
// One whole Write on an in-process line with a simulated clock: a scripted radio answers, the record of
// the line shows what went out, and an observer (when given) hears every exchange.

#include "support/fake_serial_line.h"
#include "support/line_review.h"
#include "support/recording_front_end.h"
#include "support/simulated_clock.h"
#include "support/test_firmware.h"
#include "update/updater.h"
#include "update/write_operation.h"

#include <cstdint>
#include <vector>

namespace qr5820::test {

struct SimulatedWrite {
    SimulatedWrite(TestFirmware shortFirmware, std::vector<uint8_t> answers, uint8_t bootCheck,
                   ExchangeObserver* observer = nullptr)
        : firmware(std::move(shortFirmware)),
          state(firmware.State()),
          script(std::move(answers)),
          line(script, clock),
          link(line, clock),
          updater(state, link, ui) {
        state.bootCheck = bootCheck;
        (void)link.SetPortPath("fake");
        link.SetObserver(observer);
        report = OnWrite(updater);
        review = ReviewLine(line.Events());
    }

    TestFirmware firmware;
    UpdaterState state;
    std::vector<uint8_t> script;
    SimulatedClock clock;
    FakeSerialLine line;
    LoaderLink link;
    RecordingFrontEnd ui;
    Updater updater;
    WriteReport report{};
    LineReview review;
};

}  // namespace qr5820::test
