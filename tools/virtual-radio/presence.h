#pragma once

#include <atomic>

namespace qr5820::virtual_radio {

// Whether the radio is in its loader at the end of the line. On a bench the adapter stays plugged in while
// radios come and go: a radio that leaves hears nothing and answers nothing, and one that arrives starts
// from the loader's idle state, perhaps at another speed. Changed by the bench control's thread, read by
// the radio's.
class Presence {
public:
    Presence(bool present, unsigned answerBaud) : present_(present), answerBaud_(answerBaud) {}

    bool Present() const { return present_.load(); }
    // Rises at every arrival and departure, so that a session can tell that its radio is no longer the same.
    unsigned Generation() const { return generation_.load(); }
    // Where the loader answers the entry command.
    unsigned AnswerBaud() const { return answerBaud_.load(); }

    // baud: where the arriving radio's loader answers; 0 keeps the last speed.
    void Arrive(unsigned baud) {
        if (baud != 0) answerBaud_.store(baud);
        present_.store(true);
        ++generation_;
    }
    void Leave() {
        present_.store(false);
        ++generation_;
    }

private:
    std::atomic<bool> present_;
    std::atomic<unsigned> answerBaud_;
    std::atomic<unsigned> generation_{0};
};

}  // namespace qr5820::virtual_radio
