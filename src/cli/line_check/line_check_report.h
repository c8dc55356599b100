#pragma once
// What `qr5820 line-check` prints on stdout: a heading, one row per speed and the verdict as text for a
// person, or one JSON object per speed and a last "result" object with the verdict (docs/json-schema.md).

#include "cli/common/json_object.h"
#include "cli/line_check/line_probe.h"
#include "cli/line_check/line_verdict.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace qr5820 {

class LineCheckReport {
public:
    // port: as given on the command line, named in every JSON object; device: the device it names.
    LineCheckReport(std::FILE* out, bool json, std::string port, std::string device, int rounds);

    void Heading(const std::string& device, size_t speeds, LowLatency lowLatency);
    void Speed(const SpeedMeasure& m);
    void Verdict(const LineVerdict& verdict, LowLatency lowLatency, int exitStatus);
    // The check ended without a verdict of the line: the port did not open ("failed"), or an interrupt
    // ("canceled"). Only JSON has a record of it here; the text for a person goes to stderr.
    void Ended(const char* outcome, const std::string& detail, int exitStatus);

private:
    void Print(const std::string& text);
    // A JSON object begun with "schema", "event" and "port".
    JsonObject Object(const char* event) const;
    // The result object's members up to its detail.
    JsonObject Result(const char* outcome, int exitStatus, const std::string& detail) const;

    std::FILE* out_;
    bool json_;
    std::string port_;
    std::string device_;
    int rounds_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace qr5820
