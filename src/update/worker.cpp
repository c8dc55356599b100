/*
 * Runs one transfer procedure on its own thread and routes its reports through the mailbox. The
 * caller stays in the front end's wait loop until the completion message sets workerDone.
 */
#include "update/worker.h"

#include "update/updater.h"

#include <thread>

namespace qr5820 {

void FinishWorker(WorkerTask& task) {
    task.updater->mailbox.Send({WorkerMessageKind::WorkerDone, 0});
}

void ReportProgress(WorkerTask& task, int position) { AwaitProgress(task, PostProgress(task, position)); }

uint64_t PostProgress(WorkerTask& task, int position) {
    return task.updater->mailbox.Post({WorkerMessageKind::ProgressPosition, position});
}

void AwaitProgress(WorkerTask& task, uint64_t ticket) { task.updater->mailbox.AwaitHandled(ticket); }

void RunWorker(Updater& updater, WorkerProcedure procedure, WorkerTask& task) {
    // Reset first, or a workerDone of 1 from the last worker would end the wait at once.
    updater.state.workerDone = 0;
    task.updater = &updater;
    task.success = 1;
    task.stopped = 0;
    std::thread worker(procedure, std::ref(task));
    updater.ui.WaitForWorker(updater.mailbox, [&] { return updater.state.workerDone == 1; });
    // The completion message is the worker's last act; joining only reaps the thread.
    worker.join();
}

}  // namespace qr5820
