/*
 * Renders records and summary rows as aligned text tables. RecordTable and SummaryTable build each
 * row from cells already escaped by ShownText, with helpers that turn a record's port, versions
 * and outcome into short phrases. They pass the rows to Layout with a column list, and Layout
 * sizes, shrinks and pads the columns to the terminal width. RecordTable also appends a warning
 * that counts interrupted writes which touched the flash.
 */
#include "cli/history/history_table.h"

#include "cli/history/history_times.h"
#include "cli/history/record_fields.h"
#include "cli/history/shown_text.h"

#include <algorithm>
#include <numeric>

namespace qr5820 {
namespace {

constexpr size_t kGap = 2;  // spaces between columns

struct Column {
    const char* title;
    size_t shrinkTo;  // the narrowest it may become when the terminal is narrow; 0: never shrinks
    // Right-aligned columns get their padding before the cell; the numbers and durations use this.
    bool right = false;
};

// Lays out rows of shown cells: each column as wide as its widest cell, then, while the line is wider than the
// terminal, the widest shrinkable column gives up a column of its own.
std::string Layout(const std::vector<Column>& columns, const std::vector<std::vector<std::string>>& rows,
                   int terminalColumns) {
    // Each column starts as wide as its title or its widest cell, counted in shown columns, since
    // the cells are already escaped.
    std::vector<size_t> widths(columns.size());
    for (size_t c = 0; c < columns.size(); ++c) {
        widths[c] = ShownWidth(columns[c].title);
        for (const auto& row : rows) widths[c] = std::max(widths[c], ShownWidth(row[c]));
    }
    // Line width is all column widths plus two spaces between each pair: widths 4, 6 and 5 give 15
    // + 4 = 19.
    const auto total = [&] { return std::accumulate(widths.begin(), widths.end(), size_t{0}) + kGap * (widths.size() - 1); };
    while (terminalColumns > 0 && total() > static_cast<size_t>(terminalColumns)) {
        size_t widest = columns.size();
        for (size_t c = 0; c < columns.size(); ++c)
            if (columns[c].shrinkTo && widths[c] > columns[c].shrinkTo && (widest == columns.size() || widths[c] > widths[widest]))
                widest = c;
        if (widest == columns.size()) break;  // as narrow as it gets; the terminal wraps the rest
        --widths[widest];
    }
    const auto line = [&](const std::vector<std::string>& cells) {
        std::string text;
        for (size_t c = 0; c < cells.size(); ++c) {
            // ShownFit cuts a cell wider than its column and adds an ellipsis, so the pad computed
            // below is never negative.
            const std::string cell = ShownFit(cells[c], widths[c]);
            const std::string pad(widths[c] - ShownWidth(cell), ' ');
            const bool last = c + 1 == cells.size();
            // A left-aligned last column gets no trailing spaces.
            text += columns[c].right ? pad + cell : cell + (last ? "" : pad);
            if (!last) text += std::string(kGap, ' ');
        }
        return text + "\n";
    };
    std::vector<std::string> titles;
    for (const auto& column : columns) titles.push_back(column.title);
    std::string table = line(titles);
    for (const auto& row : rows) table += line(row);
    return table;
}

std::string Or(const std::string& text, const char* otherwise) { return text.empty() ? otherwise : text; }

std::string PortText(const HistoryRecord& r) {
    // The port shows as named, or "-", plus the slot's last path part after '/' or '\'. With no
    // separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole slot is kept;
    // "a/b/c" shows as "c".
    std::string port = ShownText(Or(r.portNamed, "-"));
    if (!r.slot.empty()) port += " @ " + ShownText(r.slot.substr(r.slot.find_last_of("/\\") + 1));
    return port;
}

// Before -> after for a write; what the radio held for a reading.
std::string VersionsText(const HistoryRecord& r) {
    // A read shows only what the radio held. A write reads like "1.2 -> 1.3, boot ? -> 2", and a
    // write that touched the flash but recorded no written version ends in "-> incomplete".
    const std::string before = ShownText(Or(r.firmwareVersionBefore, "?"));
    if (r.kind != RecordKind::Write) return before;
    std::string text = before;
    if (!r.writtenFirmwareVersion.empty()) text += " -> " + ShownText(r.writtenFirmwareVersion);
    else if (r.flashTouched) text += " -> incomplete";
    if (!r.writtenBootVersion.empty())
        text += ", boot " + ShownText(Or(r.radioBootVersion, "?")) + " -> " + ShownText(r.writtenBootVersion);
    return text;
}

std::string InterruptedText(const HistoryRecord& r) {
    // There are three cases, by how far the write got: the flash untouched; a block number above
    // 0; or the flash touched with no block yet, which is reported as erasing.
    if (!r.flashTouched) return "interrupted before the flash was touched";
    if (r.lastBlock > 0)
        return "interrupted at block " + std::to_string(r.lastBlock) + ": the radio may be half-written";
    return "interrupted while erasing: the radio may be half-written";
}

}  // namespace

std::string OutcomeText(const HistoryRecord& r) {
    // The step is escaped once and reused by the three cases that name it.
    const std::string step = ShownText(r.failedStep);
    switch (r.outcome) {
        case RecordOutcome::Running: return "running";
        case RecordOutcome::Completed: return r.kind == RecordKind::Info ? "read" : "completed";
        case RecordOutcome::Failed: return step.empty() ? "failed" : "failed at " + step;
        case RecordOutcome::Canceled: return step.empty() ? "canceled" : "canceled at " + step;
        case RecordOutcome::Abandoned: return step.empty() ? "abandoned" : "abandoned at " + step;
        case RecordOutcome::Refused: return "refused: " + ShownText(Or(r.refusalReason, "-"));
        case RecordOutcome::Interrupted: return InterruptedText(r);
    }
    // Reached only for a value outside the listed enumerators, which shows under the name
    // RecordOutcomeName gives it.
    return RecordOutcomeName(r.outcome);
}

std::string RecordTable(const std::vector<HistoryRecord>& records, int columns) {
    if (records.empty()) return "No records.\n";
    // Time and Took never shrink; Outcome shrinks no lower than 24 columns, Versions no lower than
    // 12, and the others no lower than 8.
    const std::vector<Column> layout = {{"Time", 0},    {"Port", 8},     {"Model", 8},         {"Versions", 12},
                                        {"Outcome", 24}, {"Took", 0, true}, {"Operator", 8}};
    std::vector<std::vector<std::string>> rows;
    int interrupted = 0;
    for (const HistoryRecord& r : records) {
        // An endedMs of 0 marks an attempt that never ended, and its Took cell shows "-" rather
        // than a length of 0.
        const bool ended = r.endedMs != 0;
        rows.push_back({LocalTimeText(r.startedMs), PortText(r), ShownText(Or(r.model, "-")), VersionsText(r),
                        OutcomeText(r), ended ? DurationText(RecordSeconds(r)) : "-", ShownText(r.operatorName)});
        // Only interrupted attempts that touched the flash count toward the warning, the same
        // cases InterruptedText calls half-written.
        if (r.outcome == RecordOutcome::Interrupted && r.flashTouched) ++interrupted;
    }
    std::string table = Layout(layout, rows, columns);
    if (interrupted)
        table += "\n" + std::to_string(interrupted) +
                 (interrupted == 1 ? " write was" : " writes were") +
                 " interrupted after the flash was touched: write those radios again before they are used.\n";
    return table;
}

std::string SummaryTable(const std::vector<SummaryRow>& rows, SummaryBy by, int columns) {
    // An empty row list gives the same line as an empty record list.
    if (rows.empty()) return "No records.\n";
    const std::vector<Column> layout = {{by == SummaryBy::Day ? "Day" : "Batch", 10}, {"Attempts", 0, true},
                                        {"Completed", 0, true}, {"Failed", 0, true}, {"Interrupted", 0, true},
                                        {"Median", 0, true}, {"Versions written", 16}};
    std::vector<std::vector<std::string>> cells;
    // An empty key shows as "(none)" and an empty version list as "-".
    for (const SummaryRow& row : rows)
        cells.push_back({ShownText(Or(row.key, "(none)")), std::to_string(row.attempts), std::to_string(row.completed),
                         std::to_string(row.failed), std::to_string(row.interrupted), DurationText(row.medianSeconds),
                         ShownText(Or(row.versionsWritten, "-"))});
    return Layout(layout, cells, columns);
}

}  // namespace qr5820
