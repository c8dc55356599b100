#pragma once
// What `qr5820 line-check` prints on stdout: a heading, one row per speed and the verdict as text for a
// person, or one JSON object per speed and a last one with the verdict.

#include "cli/common/json_object.h"
#include "cli/line_check/line_probe.h"
#include "cli/line_check/line_verdict.h"

#include <cstdio>
#include <string>

namespace qr5820 {

class LineCheckReport {
public:
    // port: as given on the command line, named in every JSON object.
    LineCheckReport(std::FILE* out, bool json, std::string port, int rounds);

    void Heading(const std::string& device, size_t speeds, LowLatency lowLatency);
    void Speed(const SpeedMeasure& m);
    void Verdict(const LineVerdict& verdict, LowLatency lowLatency, int exitStatus);
    // The check ended without a verdict of the line: the port did not open, or an interrupt. Only JSON has a
    // record of it here; the text for a person goes to stderr.
    void Ended(const char* verdict, const std::string& text, int exitStatus);

private:
    void Print(const std::string& text);
    // A JSON object begun with "port", for the members of one line.
    JsonObject Object() const;

    std::FILE* out_;
    bool json_;
    std::string port_;
    int rounds_;
};

}  // namespace qr5820
