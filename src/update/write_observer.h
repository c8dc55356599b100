#pragma once
// An optional watcher of one Write, for front ends that name the failing step or let a person stop
// the Write. Every call has a harmless default: a Write without an observer runs exactly as before.

#include <string>

namespace qr5820 {

class WriteObserver {
public:
    virtual ~WriteObserver() = default;

    // A step begins ("loader search", "erase sector 11", "checksum check", ...). Called on the thread
    // that runs it.
    virtual void OnStep(const std::string& name) { (void)name; }
    // Block `number` (from 1) of `count` of a transfer ("main" or "boot") is about to go out. Called on
    // the worker thread; blocks before it have been acknowledged.
    virtual void OnBlock(const char* transfer, int number, int count) {
        (void)transfer, (void)number, (void)count;
    }
    // Asked once, just before the first erase command: false cancels while the flash is still untouched.
    virtual bool MayTouchFlash() { return true; }
    // Asked before each step until the flash is touched, during the loader search, and between erases and
    // blocks afterwards, from the thread running them. true stops the Write: a cancel before the flash is
    // touched, an abandon after. Once true it stays true.
    virtual bool StopRequested() { return false; }
};

}  // namespace qr5820
