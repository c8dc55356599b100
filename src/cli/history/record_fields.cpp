/*
 * Passes a record's fields, with their export names and typed values, to a FieldVisitor in one
 * fixed order. The CSV header, the CSV rows and the JSON keys all come from this one walk, so
 * their order and names match. RecordSeconds derives the attempt's length, which serves both the
 * exports and the table's Took column.
 */
#include "cli/history/record_fields.h"

#include "cli/history/history_times.h"

namespace qr5820 {

double RecordSeconds(const HistoryRecord& r) {
    // An end that is not after the start, endedMs 0 included, gives 0 rather than a negative
    // length; started 1000 and ended 9400 give 8.4.
    return r.endedMs > r.startedMs ? static_cast<double>(r.endedMs - r.startedMs) / 1000.0 : 0.0;
}

void VisitRecordFields(const HistoryRecord& r, FieldVisitor& v) {
    // The order of these calls is the CSV column order and the JSON key order, so moving a line
    // changes both at once.
    v.Text("id", r.id);
    v.Text("kind", RecordKindName(r.kind));
    v.Text("started", UtcTimeText(r.startedMs));
    // An attempt that never ended has endedMs 0 and gets an empty text rather than the formatted
    // epoch.
    v.Text("ended", r.endedMs ? UtcTimeText(r.endedMs) : "");
    v.Seconds("seconds", RecordSeconds(r));
    v.Text("outcome", RecordOutcomeName(r.outcome));
    v.Text("message", r.message);
    v.Text("step", r.failedStep);
    v.Text("cancel_question", r.cancelQuestion);
    v.Text("refusal_reason", r.refusalReason);
    v.Flag("flash_touched", r.flashTouched);

    v.Text("host", r.host);
    v.Text("program", r.program);
    v.Text("program_version", r.programVersion);
    v.Text("front_end", r.frontEnd);
    v.Text("operator", r.operatorName);
    v.Text("batch", r.batch);
    v.Text("port", r.portNamed);
    v.Text("device", r.portDevice);
    v.Text("usb_vendor", r.usbVendor);
    v.Text("usb_product", r.usbProduct);
    v.Text("usb_serial", r.usbSerial);
    v.Text("slot", r.slot);

    v.Text("model", r.model);
    v.Text("identity", r.identityHex);
    v.Text("boot_version", r.radioBootVersion);
    v.Text("firmware_type", r.firmwareTypeBefore);
    v.Text("firmware_version", r.firmwareVersionBefore);
    v.Text("written_firmware_type", r.writtenFirmwareType);
    v.Text("written_firmware_version", r.writtenFirmwareVersion);
    v.Text("written_boot_version", r.writtenBootVersion);

    v.Text("image_source", r.imageSource);
    v.Text("image_sha256", r.imageSha256);
    v.Text("checksum", r.imageChecksum);
    v.Text("image_version", r.imageVersion);
    v.Text("image_boot_version", r.imageBootVersion);

    v.Integer("loader_baud", r.loaderBaud);
    v.Integer("transfer_baud", r.transferBaud);
    v.Integer("blocks_sent", r.blocksSent);
    v.Integer("block_count", r.blockCount);
    v.Integer("last_block", r.lastBlock);
    v.Integer("retries", r.retries);
    v.Integer("erases", r.erases);

    v.Integer("owner_pid", r.owner.pid);
    v.Integer("owner_start", r.owner.startTime);
    v.Integer("revision", r.revision);
}

}  // namespace qr5820
