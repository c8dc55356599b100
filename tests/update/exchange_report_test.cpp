// What the exchanges tell an observer during whole Writes on the simulated line: every exchange of the
// session in order, named with its fields, from the observer alone (as the trace, the events and the
// records hear them), and a spoiled answer told as the answer that ended its exchange.

#include "support/radio_script.h"
#include "support/simulated_write.h"
#include "protocol/exchange_observer.h"
#include "protocol/protocol_constants.h"
#include "protocol/speed_codes.h"
#include "update/prewrite_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace qr5820 {
namespace {

constexpr int kMainBlocks = 4;
constexpr int kBootBlocks = 2;

struct HeardExchange {
    std::string line;  // "erase: sector 11 -> ok"
    ExchangeReport report;
};

class RecordingExchanges : public ExchangeObserver {
public:
    void OnTransfer(const WireTransfer& transfer) override { transfers.push_back(transfer.meaning); }
    void OnExchange(const ExchangeReport& report) override {
        std::string line = ExchangeName(report.kind);
        if (!report.fields.empty()) line += ": " + report.fields;
        heard.push_back({line + (report.succeeded ? " -> ok" : " -> failed"), report});
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& h : heard) lines.push_back(h.line);
        return lines;
    }

    std::vector<HeardExchange> heard;
    std::vector<std::string> transfers;
};

std::string Hex(const char* pattern, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// The exchanges of a good Write of `state`, main and boot program, in the order they must come.
std::vector<std::string> ExpectedExchanges(const UpdaterState& state) {
    std::vector<std::string> lines = {
        "entry: at 9600 baud -> ok",
        "identity read -> ok",
        "boot version read -> ok",
        "firmware info read -> ok",  // the firmware type question
        "firmware info read -> ok",  // the version question
        "speed change: code " + std::to_string(state.highSpeedCode) + ", confirmed 2 of 2 -> ok",
    };
    for (int sector : kMainSectorEraseOrder) lines.push_back("erase: sector " + Hex("%02u", sector) + " -> ok");
    for (size_t i = 0; i < state.mainBlocks.size(); ++i)
        lines.push_back("block: block " + std::to_string(i + 1) + " at " + Hex("0x%08X", state.mainBlocks[i].address) +
                        " (" + std::to_string(state.mainBlocks[i].length) + " bytes) -> ok");
    lines.push_back("checksum check: checksum " + Hex("0x%04X", state.mainChecksum) + " -> ok");
    lines.push_back("finish -> ok");
    lines.push_back("boot preparation -> ok");
    lines.push_back("erase: sector 01 -> ok");
    lines.push_back("boot speed change: code 4 -> ok");
    for (size_t i = 0; i < state.bootBlocks.size(); ++i)
        lines.push_back("block: boot block " + std::to_string(i + 1) + " at " +
                        Hex("0x%08X", state.bootBlocks[i].address) + " (" +
                        std::to_string(state.bootBlocks[i].length) + " bytes) -> ok");
    lines.push_back("boot finish -> ok");
    lines.push_back("end -> ok");
    return lines;
}

// A Write of main and boot program against the scripted answers, heard by `exchanges`.
struct ObservedWrite {
    explicit ObservedWrite(std::vector<uint8_t> answers)
        : write(test::TestFirmware::Short(kMainBlocks, kBootBlocks), std::move(answers), 1, &exchanges) {}

    RecordingExchanges exchanges;
    test::SimulatedWrite write;
};

UpdaterState ScriptedState() {
    UpdaterState state = test::TestFirmware::Short(kMainBlocks, kBootBlocks).State();
    state.bootCheck = 1;
    return state;
}

TEST(ExchangeReports, AFullWriteTellsEveryExchangeInOrder) {
    const UpdaterState planned = ScriptedState();
    ObservedWrite observed(test::GoodSessionScript(planned, test::RadioBootVersion::Other).bytes);
    const auto& write = observed.write;
    const auto& exchanges = observed.exchanges;

    ASSERT_EQ(write.report.outcome, WriteOutcome::Completed);
    EXPECT_EQ(exchanges.Lines(), ExpectedExchanges(planned));
    // The entry waits for the line to settle twice; the observer hears the time it took.
    EXPECT_GE(exchanges.heard.front().report.durationMs, 2u * kEntrySettleMs);
    for (const auto& h : exchanges.heard)
        EXPECT_TRUE(h.report.answer == Reply::Ack || h.report.answer == Reply::Data) << h.line;
    // Every transfer was named by the exchange that made it.
    for (const auto& meaning : exchanges.transfers) EXPECT_FALSE(meaning.empty());

    // The records read whole reach the observer as the radio sent them, and each exchange its line speed.
    const auto told = [&](ExchangeKind kind) {
        return *std::find_if(exchanges.heard.begin(), exchanges.heard.end(),
                             [&](const auto& h) { return h.report.kind == kind; });
    };
    const auto identity = told(ExchangeKind::Identity).report.record;
    ASSERT_EQ(identity.size(), static_cast<size_t>(kIdentitySize));
    EXPECT_TRUE(std::equal(kExpectedModelRecord.begin(), kExpectedModelRecord.end(), identity.begin()));
    EXPECT_EQ(told(ExchangeKind::FirmwareInfo).report.record.size(), static_cast<size_t>(kFirmwareInfoSize));
    EXPECT_FALSE(told(ExchangeKind::BootVersion).report.record.empty());
    EXPECT_TRUE(told(ExchangeKind::Erase).report.record.empty());
    EXPECT_FALSE(told(ExchangeKind::Entry).report.baud.empty());
    EXPECT_EQ(told(ExchangeKind::SpeedChange).report.baud, std::to_string(BaudForSpeedCode(planned.highSpeedCode)));
}

TEST(ExchangeReports, ASpoiledAnswerIsToldAsTheAnswerThatEndedItsExchange) {
    const struct {
        const char* answer;
        bool silence;
        std::string failedExchange;
        Reply reply;
        std::string after;  // the exchange told after the failed one; empty: none
    } cases[] = {
        {"block 2", false, "block: block 3 at", Reply::Nak, ""},
        {"identity", true, "identity read", Reply::None, ""},
        {"verify", false, "checksum check", Reply::Nak, "erase: sector 11 -> ok"},  // the recovery erase
        {"end", false, "end", Reply::Nak, ""},
    };
    for (const auto& c : cases) {
        const test::RadioScript good = test::GoodSessionScript(ScriptedState(), test::RadioBootVersion::Other);
        std::vector<uint8_t> script = good.bytes;
        const size_t at = good.OffsetOf(c.answer);
        if (c.silence) script.resize(at);
        else script[at + 1] ^= kAck ^ kNak;  // a one-byte answer: the NAK replaces it, still scrambled
        ObservedWrite observed(script);

        EXPECT_EQ(observed.write.report.outcome, WriteOutcome::Failed) << c.answer;
        const auto& heard = observed.exchanges.heard;
        const auto failed = std::find_if(heard.begin(), heard.end(), [](const auto& h) { return !h.report.succeeded; });
        ASSERT_NE(failed, heard.end()) << c.answer;
        EXPECT_EQ(failed->line.rfind(c.failedExchange, 0), 0u) << failed->line;
        EXPECT_EQ(failed->report.answer, c.reply) << c.answer;
        const std::string after = failed + 1 == heard.end() ? "" : (failed + 1)->line;
        EXPECT_EQ(after, c.after) << c.answer;
    }
}

}  // namespace
}  // namespace qr5820
