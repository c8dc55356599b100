/*
 * Maps each BoxIcon to its lowercase JSON event name, and falls back to "none" for any value
 * outside the enumerators.
 */
#include "cli/common/icon_name.h"

namespace qr5820 {

const char* IconName(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None: return "none";
        case BoxIcon::Information: return "information";
        case BoxIcon::Warning: return "warning";
        case BoxIcon::Error: return "error";
        case BoxIcon::Question: return "question";
    }
    return "none";
}

}  // namespace qr5820
