// A slot's rules as a table: what happened, in order, and where the slot stands and what it does next.

#include "station/slot_machine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace qr5820 {
namespace {

// One value for each SlotMachine call that Apply makes, so a row can list the events as data.
enum class E {
    Appear, AppearAtStart, AppearAtStartIncluded, Vanish, Ignore,
    Arm, Disarm, Stop,
    Identify, Erase, Write, Verify, Done, Fail, Refuse, Cancel, Left,
};

// Appeared takes two flags: whether the device was present at start, and whether such a device is
// included anyway. Erase, Write and Verify all go through Phase with their state, and Done, Fail
// and Refuse all go through Ended.
void Apply(SlotMachine& m, E e) {
    switch (e) {
        case E::Appear: return m.Appeared(false, false);
        case E::AppearAtStart: return m.Appeared(true, false);
        case E::AppearAtStartIncluded: return m.Appeared(true, true);
        case E::Vanish: return m.Vanished();
        case E::Ignore: return m.Ignore();
        case E::Arm: return m.Arm();
        case E::Disarm: return m.Disarm();
        case E::Stop: return m.StopArming();
        case E::Identify: return m.Identifying();
        case E::Erase: return m.Phase(SlotState::Erasing);
        case E::Write: return m.Phase(SlotState::Writing);
        case E::Verify: return m.Phase(SlotState::Verifying);
        case E::Done: return m.Ended(SlotState::Done);
        case E::Fail: return m.Ended(SlotState::Failed);
        case E::Refuse: return m.Ended(SlotState::Refused);
        case E::Cancel: return m.Canceled();
        case E::Left: return m.Left();
    }
}

// A row's events are applied in order to a fresh machine, and the resulting state and next action
// are compared with the row's values.
struct Row {
    const char* name;
    std::vector<E> events;
    SlotState state;
    SlotAction next;
};
// A failing row then prints as its name.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// A whole write, from the loader's answer to its end.
const std::vector<E> kWritten = {E::Appear, E::Identify, E::Erase, E::Write, E::Verify, E::Done};

// Takes the base sequence by value, so kWritten is left unchanged and the extra events are
// appended to the copy.
std::vector<E> Then(std::vector<E> first, std::initializer_list<E> more) {
    first.insert(first.end(), more);
    return first;
}

// Rules shown by the rows: a device present at start waits unless included. A silent round moves
// only a Done slot back to Searching. A device removed mid-write keeps showing the write until it
// ends, then the slot is Empty. Disarming lets a running write finish and then shows Disarmed.
// Rearming after Done does not write again. After StopArming, Arm has no effect. A canceled
// identification is searched again.
const Row kRows[] = {
    {"nothing_plugged_in", {}, SlotState::Empty, SlotAction::Wait},
    {"new_device_is_searched", {E::Appear}, SlotState::Searching, SlotAction::Search},
    {"present_at_start_is_left_alone", {E::AppearAtStart}, SlotState::Waiting, SlotAction::Wait},
    {"present_at_start_included", {E::AppearAtStartIncluded}, SlotState::Searching, SlotAction::Search},
    {"present_at_start_slot_serves_the_next_device", {E::AppearAtStart, E::Vanish, E::Appear},
     SlotState::Searching, SlotAction::Search},
    {"silent_round_leaves_a_device_present_at_start_alone", {E::AppearAtStart, E::Left}, SlotState::Waiting,
     SlotAction::Wait},
    {"loader_answered", {E::Appear, E::Identify}, SlotState::Identifying, SlotAction::Wait},
    {"writing", {E::Appear, E::Identify, E::Erase, E::Write}, SlotState::Writing, SlotAction::Wait},
    {"verifying", {E::Appear, E::Identify, E::Erase, E::Write, E::Verify}, SlotState::Verifying, SlotAction::Wait},
    {"done_waits_for_the_radio_to_leave", kWritten, SlotState::Done, SlotAction::Recheck},
    {"failed_is_never_written_in_a_loop", {E::Appear, E::Identify, E::Erase, E::Fail}, SlotState::Failed,
     SlotAction::Recheck},
    {"refused_waits_too", {E::Appear, E::Identify, E::Refuse}, SlotState::Refused, SlotAction::Recheck},
    {"silent_round_after_done_means_the_radio_left", Then(kWritten, {E::Left}), SlotState::Searching,
     SlotAction::Search},
    {"silent_round_while_searching_changes_nothing", {E::Appear, E::Left}, SlotState::Searching, SlotAction::Search},
    {"adapter_removed_after_done", Then(kWritten, {E::Vanish}), SlotState::Empty, SlotAction::Wait},
    {"replugged_after_done_is_a_new_arrival", Then(kWritten, {E::Vanish, E::Appear}), SlotState::Searching,
     SlotAction::Search},
    {"adapter_removed_mid_write_shows_the_write_until_it_ends",
     {E::Appear, E::Identify, E::Erase, E::Write, E::Vanish}, SlotState::Writing, SlotAction::Wait},
    {"adapter_removed_mid_write_then_failed_is_empty",
     {E::Appear, E::Identify, E::Erase, E::Write, E::Vanish, E::Fail}, SlotState::Empty, SlotAction::Wait},
    {"disarmed_slot_sends_nothing", {E::Appear, E::Disarm}, SlotState::Disarmed, SlotAction::Wait},
    {"disarmed_empty_slot_says_so", {E::Disarm}, SlotState::Disarmed, SlotAction::Wait},
    {"rearmed_slot_searches", {E::Appear, E::Disarm, E::Arm}, SlotState::Searching, SlotAction::Search},
    {"rearming_after_done_does_not_write_again", Then(kWritten, {E::Disarm, E::Arm}), SlotState::Done,
     SlotAction::Recheck},
    {"disarm_during_a_write_lets_it_go_on", {E::Appear, E::Identify, E::Erase, E::Disarm}, SlotState::Erasing,
     SlotAction::Wait},
    {"disarmed_during_a_write_after_its_end", {E::Appear, E::Identify, E::Erase, E::Disarm, E::Done},
     SlotState::Disarmed, SlotAction::Wait},
    {"canceled_identification_is_searched_again", {E::Appear, E::Identify, E::Cancel}, SlotState::Searching,
     SlotAction::Search},
    {"stopping_arms_nothing_new", {E::Appear, E::Stop}, SlotState::Disarmed, SlotAction::Wait},
    {"no_rearming_after_the_stop", {E::Appear, E::Stop, E::Arm}, SlotState::Disarmed, SlotAction::Wait},
    {"write_running_at_the_stop_goes_on", {E::Appear, E::Identify, E::Erase, E::Write, E::Stop}, SlotState::Writing,
     SlotAction::Wait},
    {"no_serial_device", {E::Ignore}, SlotState::Ignored, SlotAction::Wait},
    {"serial_device_in_place_of_an_ignored_entry", {E::Ignore, E::Vanish, E::Appear}, SlotState::Searching,
     SlotAction::Search},
};

class SlotMachineTest : public ::testing::TestWithParam<Row> {};

// The states are compared through SlotStateName so that a mismatch reports readable names.
TEST_P(SlotMachineTest, StateAndNextAction) {
    SlotMachine machine;
    for (E e : GetParam().events) Apply(machine, e);
    EXPECT_STREQ(SlotStateName(machine.State()), SlotStateName(GetParam().state));
    EXPECT_EQ(machine.Next(), GetParam().next);
}

// Each instance is named after its row.
INSTANTIATE_TEST_SUITE_P(Slot, SlotMachineTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qr5820
