/*
 * Bench commands reach the radio through a FIFO, read on a thread of their own. Open makes or
 * reuses the FIFO, opens it, and creates a wake pipe. The constructor starts Read, which polls
 * both descriptors, splits the input into lines and hands each line to Apply. Apply acts on
 * Presence or StopSignal and logs each accepted command to the transcript. The destructor wakes
 * the thread through the pipe, joins it, and only then closes the descriptors and removes a FIFO
 * that Open made.
 */
#include "virtual-radio/bench_control.h"

#include "virtual-radio/line_speeds.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>

namespace qr5820::virtual_radio {

std::unique_ptr<BenchControl> BenchControl::Open(const std::string& fifoPath, Presence& presence,
                                                 const StopSignal& stop, Transcript& transcript,
                                                 std::string& error) {
    bool made = false;
    // An existing path (EEXIST) is reused; made records whether the FIFO is this call's to remove
    // at the end.
    if (mkfifo(fifoPath.c_str(), 0600) == 0) {
        made = true;
    } else if (errno != EEXIST) {
        error = "--control " + fifoPath + ": " + std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    // stat follows links, so a link to a FIFO is accepted; a regular file or directory is refused.
    if (stat(fifoPath.c_str(), &status) != 0 || !S_ISFIFO(status.st_mode)) {
        error = "--control " + fifoPath + ": not a FIFO";
        return nullptr;
    }
    // Read and write: the radio holds a writer itself, so the FIFO never reads as ended between two
    // commands of different writers, and opening it never waits for one.
    const int fifo = open(fifoPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    int wake[2];
    // The wake pipe is what lets the destructor interrupt a poll that waits with no timeout.
    if (fifo < 0 || pipe2(wake, O_CLOEXEC) != 0) {
        error = "--control " + fifoPath + ": " + std::strerror(errno);
        if (fifo >= 0) close(fifo);
        // Undo only what this call did: a FIFO found already there is left in place.
        if (made) unlink(fifoPath.c_str());
        return nullptr;
    }
    return std::unique_ptr<BenchControl>(
        new BenchControl(fifoPath, made, fifo, wake[0], wake[1], presence, stop, transcript));
}

BenchControl::BenchControl(std::string fifoPath, bool madeFifo, int fifo, int wake, int wakeWriter,
                           Presence& presence, const StopSignal& stop, Transcript& transcript)
    : fifoPath_(std::move(fifoPath)),
      madeFifo_(madeFifo),
      fifo_(fifo),
      wake_(wake),
      wakeWriter_(wakeWriter),
      presence_(presence),
      stop_(stop),
      transcript_(transcript),
      reader_([this] { Read(); }) {}

BenchControl::~BenchControl() {
    const char byte = 1;
    // One byte makes wake_ readable, and Read returns. The descriptors are closed only after join,
    // so the thread never polls a closed descriptor.
    [[maybe_unused]] ssize_t ignored = write(wakeWriter_, &byte, 1);
    reader_.join();
    close(fifo_);
    close(wake_);
    close(wakeWriter_);
    if (madeFifo_) unlink(fifoPath_.c_str());
}

std::string BenchControl::Help() {
    return "  arrive [BAUD]  the radio is in its loader, answering at BAUD (default: where it answered last)\n"
           "  leave          the radio is switched off: its loader hears and says nothing; the adapter stays\n"
           "  pull           the cable is pulled: the device and its --link vanish, the dump is written, the\n"
           "                 program exits\n";
}

void BenchControl::Read() {
    std::string pending;
    std::array<char, 256> chunk;
    for (;;) {
        pollfd fds[2] = {{fifo_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // A signal interrupting poll just retries; any other poll error ends the thread and no
        // more commands are read.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // The wake pipe wins even when commands are waiting, so shutdown is not delayed by input.
        if (fds[1].revents != 0) return;
        const ssize_t got = read(fifo_, chunk.data(), chunk.size());
        // The FIFO is non-blocking, so a read that yields nothing simply goes back to poll.
        if (got <= 0) continue;
        pending.append(chunk.data(), static_cast<std::size_t>(got));
        // A line split across reads waits in pending until its newline arrives. For example, reads
        // "arr" then "ive\nleave" apply "arrive" and keep "leave" pending.
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            Apply(pending.substr(0, end));
            pending.erase(0, end + 1);
        }
    }
}

void BenchControl::Apply(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    // Blank lines are ignored and not logged.
    if (!(words >> command)) return;
    if (command == "arrive") {
        unsigned baud = 0;  // none given: where it answered last
        // With no number given, baud stays 0 and is passed to Arrive as is.
        if (words >> baud && !IsKnownBaud(baud)) {
            std::cerr << "qr5820-virtual-radio: --control: " << baud << " is not a baud rate of the radio's line\n";
            return;
        }
        presence_.Arrive(baud);
    } else if (command == "leave") {
        presence_.Leave();
    } else if (command == "pull") {
        // The pulled flag is set before the stop is requested.
        pulled_.store(true);
        stop_.Request();
    } else {
        std::cerr << "qr5820-virtual-radio: --control: unknown command '" << line << "' (arrive [BAUD], leave, pull)\n";
        return;
    }
    // Only accepted commands reach the transcript; rejected ones are reported on stderr alone.
    transcript_.Log(transcript_.Now(), Event::kControl, line, "none");
}

}  // namespace qr5820::virtual_radio
