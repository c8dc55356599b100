/*
 * finished is checked before each wait, so an already finished worker returns at once.
 */
#include "update/front_end.h"

#include "update/worker_mailbox.h"

namespace qr5820 {

void FrontEnd::WaitForWorker(WorkerMailbox& mailbox, const std::function<bool()>& finished) {
    while (!finished()) mailbox.WaitAndProcess();
}

}  // namespace qr5820
