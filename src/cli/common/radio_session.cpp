#include "cli/common/radio_session.h"

#include "cli/common/port_arguments.h"
#include "update/prewrite_steps.h"
#include "update/step_names.h"

namespace qr5820 {

RadioSession::RadioSession(std::string port, uint32_t entryBaud, const UpdaterState& prepared, std::string verb,
                           PortTable& table)
    : port_(std::move(port)),
      devicePath_(PortArgumentPath(table, port_)),
      entryBaud_(entryBaud),
      state_(prepared),
      table_(table),
      verb_(std::move(verb)) {}

RadioSession::Radio::Radio(RadioSession& session, FrontEnd& ui, Clock& clock)
    : link(SystemSerialDevices(), clock), updater(session.state_, link, ui) {
    SetPortArgument(session.table_, link, session.port_);
    // The options accepted only trial speeds (or none).
    (void)link.SetFirstTrialBaud(session.entryBaud_);
    link.SetObserver(&session);
    updater.observer = &session;
}

void RadioSession::OnStep(const std::string& name) {
    notes_.OnStep(name);
    // The port has opened; the search at the trial speeds shows nothing else for up to about 20 s.
    if (name == StepName(StepEnterLoader))
        Notice(verb_ + " through " + devicePath_ + "; finding the radio's loader can take up to 20 s.");
    StepBegins(name);
}

void RadioSession::OnTransfer(const WireTransfer& transfer) {
    if (transfer.direction == WireDirection::FromRadio) notes_.OnReply(transfer.reply);
    if (transferListener_) transferListener_->OnTransfer(transfer);
}

}  // namespace qr5820
