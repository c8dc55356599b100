#pragma once
// `qr5820 write` for people: boxes as title and text (errors on stderr), progress on stderr.
// One port: exactly the single-radio output. Several: every line names its port, a terminal gets one
// live bar per port, a log one line per port per tenth, and a closing table.

#include "cli/terminal/progress_display.h"
#include "cli/write/write_events.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

namespace qr5820 {

class TextEvents : public WriteEvents {
public:
    // progress: Live when stderr is a terminal. ports: every port that will report, in order.
    TextEvents(std::FILE* out, std::FILE* err, ProgressStyle progress, const std::vector<std::string>& ports);
    ~TextEvents() override;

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
    struct Board;  // the live bars of several ports

    std::string Prefix(const std::string& port) const;
    // Prints a whole line to `to`, keeping the live bars below it.
    void Line(std::FILE* to, const std::string& text);

    std::mutex mutex_;
    std::FILE* out_;
    std::FILE* err_;
    bool several_;
    bool started_ = false;
    std::map<std::string, std::unique_ptr<ProgressDisplay>> bars_;  // one port, or several without a terminal
    std::unique_ptr<Board> board_;                                  // several ports on a terminal
};

}  // namespace qr5820
