#pragma once
// The columns of the `attempts` table and the record fields they hold, listed once: the local file and a
// shared server both walk this one list, so a field cannot go missing on one of the ways.

#include "history/history_record.h"

namespace qr5820 {

// Calls visit(columnName, field) for every stored field, in the table's column order. `Record` is
// HistoryRecord or const HistoryRecord.
template <typename Record, typename Visit>
void VisitColumns(Record& record, Visit&& visit) {
    visit("id", record.id);
    visit("kind", record.kind);
    visit("started_ms", record.startedMs);
    visit("ended_ms", record.endedMs);
    visit("host", record.host);
    visit("program", record.program);
    visit("program_version", record.programVersion);
    visit("front_end", record.frontEnd);
    visit("operator_name", record.operatorName);
    visit("batch", record.batch);
    visit("port_named", record.portNamed);
    visit("port_device", record.portDevice);
    visit("usb_vendor", record.usbVendor);
    visit("usb_product", record.usbProduct);
    visit("usb_serial", record.usbSerial);
    visit("slot", record.slot);
    visit("model", record.model);
    visit("identity_hex", record.identityHex);
    visit("radio_boot_version", record.radioBootVersion);
    visit("firmware_type_before", record.firmwareTypeBefore);
    visit("firmware_version_before", record.firmwareVersionBefore);
    visit("written_firmware_type", record.writtenFirmwareType);
    visit("written_firmware_version", record.writtenFirmwareVersion);
    visit("written_boot_version", record.writtenBootVersion);
    visit("image_source", record.imageSource);
    visit("image_sha256", record.imageSha256);
    visit("image_checksum", record.imageChecksum);
    visit("image_version", record.imageVersion);
    visit("image_boot_version", record.imageBootVersion);
    visit("loader_baud", record.loaderBaud);
    visit("transfer_baud", record.transferBaud);
    visit("outcome", record.outcome);
    visit("message", record.message);
    visit("failed_step", record.failedStep);
    visit("cancel_question", record.cancelQuestion);
    visit("refusal_reason", record.refusalReason);
    visit("flash_touched", record.flashTouched);
    visit("blocks_sent", record.blocksSent);
    visit("block_count", record.blockCount);
    visit("last_block", record.lastBlock);
    visit("retries", record.retries);
    visit("erases", record.erases);
    visit("owner_host", record.owner.host);
    visit("owner_pid", record.owner.pid);
    visit("owner_start_time", record.owner.startTime);
    visit("revision", record.revision);
}

}  // namespace qr5820
