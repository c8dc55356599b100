/*
 * Fills the parts of a history record that a front end knows before an attempt starts: who runs
 * it, the port and its USB adapter, and the prepared image's versions and checksum. It also
 * computes the image's SHA-256. For a file, that is the digest of the file's raw bytes. For the
 * embedded firmware, it is the digest of the descrambled copy. ImageSha256Later runs that work on
 * its own thread and hands it to the recorder as a shared future.
 */
#include "history/attempt_facts.h"

#include "image/image_loader.h"
#include "image/sha256.h"
#include "platform/port_details.h"
#include "platform/process_identity.h"
#include "update/image_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace qr5820 {

void DescribeAttemptRunner(HistoryRecord& record, const AttemptRunner& runner) {
    record.host = ThisProcess().host;
    record.program = runner.program;
    record.programVersion = runner.programVersion;
    record.frontEnd = runner.frontEnd;
    // An empty operator name falls back to the login name of the process.
    record.operatorName = runner.operatorName.empty() ? LoginName() : runner.operatorName;
    record.batch = runner.batch;
}

void DescribeAttemptPort(HistoryRecord& record, const std::string& named, const std::string& device) {
    record.portNamed = named;
    record.portDevice = device;
    // With no resolved device, only the names are kept and the adapter lookup is skipped.
    if (device.empty()) return;
    const PortDetails details = DescribePort(device);
    record.usbVendor = details.vendorId;
    record.usbProduct = details.productId;
    record.usbSerial = details.serialNumber;
    // The socket path overrides the slot only when the system reports one; otherwise any slot
    // already in the record stays.
    if (!details.byPathPath.empty()) record.slot = details.byPathPath;  // else the front end's own slot, if any
}

void DescribeAttemptImage(HistoryRecord& record, const UpdaterState& prepared, const std::string& source,
                   const std::string& sha256) {
    record.imageSource = source;
    record.imageSha256 = sha256;
    record.imageChecksum = ChecksumText(prepared.mainChecksum);
    record.imageVersion = VersionText(prepared.mainVersion);
    record.imageBootVersion = VersionText(prepared.bootVersion);
}

std::string FileSha256(const std::string& path, std::string& cause) {
    // The deleter closes the file on every return, including the error returns.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        cause = std::strerror(errno);
        return {};
    }
    Sha256 sha;
    uint8_t buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) sha.Add(std::span(buffer, got));
    // fread returns zero both at the end of the file and on an error, so ferror tells the two
    // apart.
    if (std::ferror(file.get())) {
        cause = std::strerror(errno);
        return {};
    }
    return sha.HexDigest();
}

std::string EmbeddedFirmwareSha256(std::span<const uint8_t> embeddedFirmware) {
    // The bytes are copied because Descramble changes its buffer in place and the embedded bytes
    // are read-only.
    std::vector<uint8_t> text(embeddedFirmware.begin(), embeddedFirmware.end());
    ImageLoader::Descramble(text);
    return Sha256Hex(text);
}

std::shared_future<std::string> ImageSha256Later(const std::string& file, std::span<const uint8_t> embeddedFirmware) {
    // The lambda copies the span, not the bytes it views, so the firmware bytes must outlive the
    // thread.
    return std::async(std::launch::async, [file, embeddedFirmware] {
        std::string cause;
        // A read failure's cause is dropped here, and the digest is then empty.
        return file.empty() ? EmbeddedFirmwareSha256(embeddedFirmware) : FileSha256(file, cause);
    });
}

}  // namespace qr5820
