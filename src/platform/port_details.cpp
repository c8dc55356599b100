/*
 * Builds one readable line for a port: the path alone for a device that is not USB, otherwise the
 * path, a dash, the maker's text and the vendor:product ids.
 */
#include "platform/port_details.h"

namespace qr5820 {

std::string PortDetailsText(const PortDetails& details) {
    std::string text = details.devicePath;
    if (!details.IsUsb()) return text;
    std::string maker = details.manufacturer;
    // With no manufacturer the product stands alone, so "FT232R USB UART" gets no leading space.
    if (!details.product.empty()) maker += (maker.empty() ? "" : " ") + details.product;
    text += " \u2014 ";
    if (!maker.empty()) text += maker + " ";
    text += "(" + details.vendorId + ":" + details.productId + ")";
    return text;
}

}  // namespace qr5820
