#include "cli/write/text_events.h"

#include "cli/terminal/terminal_width.h"

#include <vector>

namespace qr5820 {
namespace {

constexpr auto kBoardRedrawInterval = std::chrono::milliseconds(100);

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// One line per port at the bottom of the terminal, redrawn in place at most every kBoardRedrawInterval.
struct TextEvents::Board {
    struct Row {
        std::string port;
        std::string label = "waiting";
        int maximum = 0;
        int position = -1;
        std::chrono::steady_clock::time_point start{};
        double seconds = 0;  // from the first block to the latest position: the rate stays put once done
    };
    std::vector<Row> rows;
    int drawn = 0;
    std::chrono::steady_clock::time_point lastDraw{};

    Row& RowOf(const std::string& port) {
        for (Row& row : rows)
            if (row.port == port) return row;
        rows.push_back({port});
        return rows.back();
    }
    void Clear(std::FILE* to) {
        if (drawn > 0) std::fprintf(to, "\033[%dF\033[J", drawn);
        drawn = 0;
    }
    void Draw(std::FILE* to) {
        // A row that wrapped would move every row the next redraw climbs back over.
        const int columns = TerminalColumns(to);
        for (const Row& row : rows) {
            std::string line = row.port + ": " + row.label + " ";
            const int room = columns > 0 ? columns - 1 - static_cast<int>(line.size()) : 0;
            if (row.position >= 0 && row.maximum > 0 && (columns == 0 || room > 0))
                line += ProgressDisplay::BarText(row.position, row.maximum, row.seconds, room);
            if (columns > 0 && line.size() >= static_cast<size_t>(columns))
                line.resize(static_cast<size_t>(columns) - 1);
            std::fprintf(to, "%s\n", line.c_str());
        }
        drawn = static_cast<int>(rows.size());
        lastDraw = std::chrono::steady_clock::now();
        std::fflush(to);
    }
};

TextEvents::TextEvents(std::FILE* out, std::FILE* err, ProgressStyle progress, const std::vector<std::string>& ports)
    : out_(out), err_(err), several_(ports.size() > 1) {
    if (several_ && progress == ProgressStyle::Live) {
        board_ = std::make_unique<Board>();
        for (const auto& port : ports) board_->RowOf(port);
        return;
    }
    for (const auto& port : ports)
        bars_[port] = std::make_unique<ProgressDisplay>(err, progress, several_ ? Prefix(port) : std::string());
}

TextEvents::~TextEvents() = default;

std::string TextEvents::Prefix(const std::string& port) const {
    return several_ && !port.empty() ? port + ": " : std::string();
}

void TextEvents::Line(std::FILE* to, const std::string& text) {
    if (board_) board_->Clear(err_);
    for (auto& [port, bar] : bars_) bar->BreakLine();
    std::fflush(to == out_ ? err_ : out_);
    std::fputs(text.c_str(), to);
    std::fflush(to);
    if (board_) board_->Draw(err_);
}

void TextEvents::Start(const WriteStart& start) {
    std::lock_guard lock(mutex_);
    // Every radio gets the same firmware: people need to read it once.
    if (started_) return;
    started_ = true;
    Line(out_, start.title + "\nChecksum: " + start.checksum + "\n");
}

void TextEvents::Notice(const std::string& port, const std::string& text) {
    std::lock_guard lock(mutex_);
    Line(err_, Prefix(port) + text + "\n");
}

void TextEvents::Step(const std::string& port, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (board_) {
        board_->RowOf(port).label = name;
        return;
    }
    // The erases take up to seconds each with nothing else to show; the other steps are quick or say so.
    if (name.rfind("erase sector", 0) == 0) Line(err_, Prefix(port) + "Erasing sector " + name.substr(13) + "...\n");
}

void TextEvents::Box(const std::string& port, const std::string& title, const std::string& text, BoxIcon icon) {
    std::lock_guard lock(mutex_);
    // Errors go to stderr; some error boxes carry no icon, only their title.
    std::FILE* to = icon == BoxIcon::Error || title == "Error" ? err_ : out_;
    if (!several_) {
        Line(to, "\n" + title + "\n" + text + "\n");
        return;
    }
    std::string lines;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines += Prefix(port) + "  " + text.substr(at, end - at) + "\n";
        at = end + 1;
    }
    Line(to, Prefix(port) + title + "\n" + lines);
}

void TextEvents::Answer(const std::string& port, BoxAnswer, const std::string& how) {
    std::lock_guard lock(mutex_);
    Line(out_, Prefix(port) + how + "\n");
}

void TextEvents::ProgressRange(const std::string& port, int maximum) {
    std::lock_guard lock(mutex_);
    if (board_) {
        auto& row = board_->RowOf(port);
        row.maximum = maximum;
        row.position = -1;
        return;
    }
    bars_.at(port)->SetRange(maximum);
}

void TextEvents::Progress(const std::string& port, int position) {
    std::lock_guard lock(mutex_);
    if (!board_) {
        bars_.at(port)->SetPosition(position);
        return;
    }
    auto& row = board_->RowOf(port);
    if (position < 0 || position > row.maximum) return;  // the bar keeps its last position until the result
    if (row.position < 0) row.start = std::chrono::steady_clock::now();
    row.position = position;
    row.seconds = SecondsSince(row.start);
    row.label = "writing";
    if (position == row.maximum || std::chrono::steady_clock::now() - board_->lastDraw >= kBoardRedrawInterval) {
        board_->Clear(err_);
        board_->Draw(err_);
    }
}

void TextEvents::Detail(const std::string& port, const std::string& text) {
    std::lock_guard lock(mutex_);
    Line(err_, Prefix(port) + text + "\n");
}

void TextEvents::Result(const WriteResult& result) {
    std::lock_guard lock(mutex_);
    if (!board_) return;
    board_->RowOf(result.port).label = result.outcome;
    board_->Clear(err_);
    board_->Draw(err_);
}

void TextEvents::Summary(const std::vector<WriteResult>& results) {
    std::lock_guard lock(mutex_);
    if (!several_) return;
    if (board_) board_->drawn = 0;  // the bars stay on screen above the table
    std::string table = "\nPort                      Result      Time\n";
    for (const auto& r : results) {
        char row[512];
        std::snprintf(row, sizeof row, "%-25s %-11s %5.1f s\n", r.port.c_str(), r.outcome.c_str(), r.seconds);
        table += row;
    }
    std::fputs(table.c_str(), out_);
    std::fflush(out_);
}

void TextEvents::EndTypedLine() {
    std::lock_guard lock(mutex_);
    for (auto& [port, bar] : bars_) {
        if (bar->LineOpen()) {
            bar->BreakLine();
            return;
        }
    }
    std::fputs("\n", err_);
    std::fflush(err_);
    // The ^C stands below the live bars now: one more line to climb over at the next redraw.
    if (board_ && board_->drawn > 0) ++board_->drawn;
}

}  // namespace qr5820
