/*
 * Builds the Updater, whose mailbox handler runs on the front end's thread, forwarding progress
 * messages to the front end and marking completion in the state.
 */
#include "update/updater.h"

namespace qr5820 {

Updater::Updater(UpdaterState& state, LoaderLink& link, FrontEnd& ui)
    : state(state), link(link), ui(ui), mailbox([this](const WorkerMessage& message) {
          switch (message.kind) {
              case WorkerMessageKind::ProgressRange: this->ui.SetProgressRange(message.value); break;
              case WorkerMessageKind::ProgressPosition: this->ui.SetProgressPosition(message.value); break;
              case WorkerMessageKind::WorkerDone: OnWorkerDone(); break;
          }
      }) {}

}  // namespace qr5820
