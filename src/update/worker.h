#pragma once
// Running one piece of work on a worker thread while the front end keeps handling events.

#include "image/image_block.h"

#include <cstdint>

namespace qr5820 {

class Updater;

struct WorkerTask {
    Updater* updater = nullptr;  // the link, fastBootTransfer, and the mailbox to report through
    int progressBase = 0;        // in/out: where the worker counts from; the main transfer writes back
    int success = 1;             // the worker sets 0 on failure
    int stopped = 0;             // the worker stopped because the front end asked it to
    BlockList bootBlocks;        // the worker's own copies
    BlockList mainBlocks;
};

using WorkerProcedure = void (*)(WorkerTask&);

// Every worker ends this way on every path: the completion message, then the thread ends.
void FinishWorker(WorkerTask& task);
// Blocking progress report from a worker.
void ReportProgress(WorkerTask& task, int position);
// The same in two halves (see WorkerMailbox::Post): the report goes out, the worker goes on with
// something else, then waits until the report has been handled.
uint64_t PostProgress(WorkerTask& task, int position);
void AwaitProgress(WorkerTask& task, uint64_t ticket);

// Starts procedure(task) on its own thread and returns once the worker has reported completion
// and ended. The front end handles the worker's messages meanwhile.
void RunWorker(Updater& updater, WorkerProcedure procedure, WorkerTask& task);

}  // namespace qr5820
