/*
 * Builds the byte stream a cooperative radio sends during one whole Write, in the order the Write
 * asks, and records where each named answer starts so that a test can spoil it. ScriptWriter adds
 * each answer as a plain length byte followed by the bytes XORed with the current key. The key is
 * zero until the identity is answered and is then taken from the identity's key digits, so it must
 * be set after the identity and before every later answer.
 */
#include "support/radio_script.h"

#include "protocol/protocol_constants.h"
#include "update/prewrite_steps.h"
#include "update/write_procedures.h"

#include <algorithm>
#include <stdexcept>

namespace qr5820::test {
namespace {

class ScriptWriter {
public:
    explicit ScriptWriter(RadioScript& script) : script_(script) {}

    // The recorded offset is that of the length byte, so a one-byte answer's content sits at
    // offset + 1, which is where tests flip it.
    void Answer(const std::string& name, const std::vector<uint8_t>& bytes) {
        script_.answers.emplace_back(name, script_.bytes.size());
        script_.bytes.push_back(static_cast<uint8_t>(bytes.size()));
        for (uint8_t b : bytes) script_.bytes.push_back(b ^ key_);
    }
    void Ack(const std::string& name) { Answer(name, {kAck}); }
    void SetKey(uint8_t key) { key_ = key; }

private:
    RadioScript& script_;
    uint8_t key_ = 0;
};

std::vector<uint8_t> Identity() {
    std::vector<uint8_t> identity(kIdentitySize, 0x20);
    std::copy(kExpectedModelRecord.begin(), kExpectedModelRecord.end(), identity.begin());
    // Each key position holds the last decimal digit of its own index (index 12 holds '2'), so the
    // sum below depends only on the key bounds.
    for (int i = kIdentityKeyFirst; i <= kIdentityKeyLast; ++i) identity[i] = static_cast<uint8_t>('0' + i % 10);
    return identity;
}

std::vector<uint8_t> Padded(const Version& version, uint8_t pad) {
    std::vector<uint8_t> record(version.begin(), version.end());
    // resize pads a short version up to kFirmwareInfoSize with pad, and it cuts a longer one to
    // that size.
    record.resize(kFirmwareInfoSize, pad);
    return record;
}

}  // namespace

// The first answer with this name wins; an unknown name throws instead of giving back a wrong
// offset.
size_t RadioScript::OffsetOf(const std::string& name) const {
    for (const auto& [answerName, offset] : answers)
        if (answerName == name) return offset;
    throw std::invalid_argument("no answer named " + name);
}

RadioScript GoodSessionScript(const UpdaterState& state, RadioBootVersion radioBoot) {
    const bool updateBoot = radioBoot == RadioBootVersion::Other;
    RadioScript script;
    ScriptWriter radio(script);
    radio.Answer("syn", {kSyn});
    radio.Ack("entry ack");

    const std::vector<uint8_t> identity = Identity();
    radio.Answer("identity", identity);
    radio.Ack("identity ack");
    unsigned sum = 0;
    for (int i = kIdentityKeyFirst; i <= kIdentityKeyLast; ++i) sum += identity[i];
    radio.SetKey(static_cast<uint8_t>(sum) ^ kSimulatedClockSeed);

    Version bootVersion = state.bootVersion;
    // Flipping the low bit of the first byte (for example 'B' to 'C') makes the reported boot
    // version differ from the state's.
    if (updateBoot) bootVersion[0] ^= 0x01;
    radio.Answer("boot version", Padded(bootVersion, 0xFF));
    radio.Ack("boot version ack");
    for (const char* step : {"firmware type", "version"}) {
        radio.Answer(step, Padded(state.mainVersion, 0x00));
        radio.Ack(std::string(step) + " ack");
    }
    radio.Ack("speed");
    radio.Ack("speed confirmation 1");
    radio.Ack("speed confirmation 2");

    for (int sector : kMainSectorEraseOrder) radio.Ack("erase " + std::to_string(sector));
    for (size_t i = 0; i < state.mainBlocks.size(); ++i) radio.Ack("block " + std::to_string(i));
    radio.Ack("verify");
    radio.Ack("finish");
    // The boot program answers are scripted only when the boot version differs and the boot check
    // is 1; otherwise the session goes straight to end.
    if (updateBoot && state.bootCheck == 1) {
        radio.Ack("boot prepare");
        radio.Ack("erase 1");
        radio.Ack("boot speed");
        for (size_t i = 0; i < state.bootBlocks.size(); ++i) radio.Ack("boot block " + std::to_string(i));
        radio.Ack("boot finish");
    }
    radio.Ack("end");
    return script;
}

}  // namespace qr5820::test
