#pragma once
// `qr5820 write --json`: JSON Lines on stdout, one object per event, each with "schema", "event" and "port"
// (docs/json-schema.md). Nothing else is written to stdout.

#include "cli/common/json_object.h"
#include "cli/write/write_events.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>

namespace qr5820 {

class JsonEvents : public WriteEvents {
public:
    explicit JsonEvents(std::FILE* out) : out_(out) {}

    void Start(const WriteStart& start) override;
    void Notice(const std::string& port, const std::string& text) override;
    void Step(const std::string& port, const std::string& name) override;
    void Box(const std::string& port, const std::string& title, const std::string& text, BoxIcon icon) override;
    void Answer(const std::string& port, BoxAnswer answer, const std::string& how) override;
    void ProgressRange(const std::string& port, int maximum) override;
    void Progress(const std::string& port, int position) override;
    void Detail(const std::string& port, const std::string& text) override;
    void Result(const WriteResult& result) override;
    void Summary(const std::vector<WriteResult>& results) override;
    void EndTypedLine() override;

private:
    struct Bar {
        int maximum = 0;
        int lastPercent = -1;
        bool started = false;
        std::chrono::steady_clock::time_point start{};
    };
    // Writes one object, begun by Event() with "schema", "event" and "port".
    void Emit(const JsonObject& object);

    std::mutex mutex_;
    std::FILE* out_;
    std::map<std::string, Bar> bars_;
};

}  // namespace qr5820
