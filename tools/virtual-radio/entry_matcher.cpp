#include "virtual-radio/entry_matcher.h"

namespace qr5820::virtual_radio {

std::optional<std::int64_t> EntryMatcher::Feed(std::uint8_t byte, std::int64_t arrivalMs) {
    window_[next_] = Heard{byte, arrivalMs};
    next_ = (next_ + 1) % window_.size();
    if (filled_ < window_.size()) ++filled_;
    if (filled_ < window_.size()) return std::nullopt;

    for (std::size_t i = 0; i < window_.size(); ++i) {
        if (window_[(next_ + i) % window_.size()].value != kEntryCommand[i]) return std::nullopt;
    }
    filled_ = 0;  // a byte of this command never starts the next one
    return window_[next_].arrivalMs;
}

}  // namespace qr5820::virtual_radio
