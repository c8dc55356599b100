/*
 * Parses "--only VID:PID" text and checks a device against the parsed list. HexId accepts exactly
 * four hex digits and lower-cases them, and both the list and the device ids pass through it, so
 * the match ignores case.
 */
#include "station/adapter_filter.h"

#include <algorithm>
#include <cctype>

namespace qr5820 {
namespace {

constexpr size_t kIdDigits = 4;

std::optional<std::string> HexId(const std::string& text) {
    // The argument is taken as unsigned char so that bytes above 0x7F stay valid for isxdigit.
    const auto hex = [](unsigned char c) { return std::isxdigit(c) != 0; };
    if (text.size() != kIdDigits || !std::all_of(text.begin(), text.end(), hex)) return std::nullopt;
    std::string id = text;
    std::transform(id.begin(), id.end(), id.begin(), [](unsigned char c) { return std::tolower(c); });
    return id;
}

}  // namespace

std::optional<UsbId> ParseUsbId(const std::string& text) {
    // Splits at the first colon, so "0403:6001:1" leaves "6001:1" as the product, which fails the
    // four-digit check.
    const size_t colon = text.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const auto vendor = HexId(text.substr(0, colon));
    const auto product = HexId(text.substr(colon + 1));
    if (!vendor || !product) return std::nullopt;
    return UsbId{*vendor, *product};
}

std::string OnlyRefusal(const std::vector<UsbId>& only, const PortDetails& device) {
    if (only.empty()) return {};
    if (!device.IsUsb()) return "no USB adapter (--only)";
    const auto vendor = HexId(device.vendorId);
    const auto product = HexId(device.productId);
    // An id that is not four hex digits is kept as given, so it can still be quoted in the refusal
    // text.
    const UsbId id{vendor.value_or(device.vendorId), product.value_or(device.productId)};
    if (std::find(only.begin(), only.end(), id) != only.end()) return {};
    return "adapter " + id.vendor + ":" + id.product + " is not one of --only";
}

}  // namespace qr5820
