/*
 * Wires the `history` subcommand and its `sync` child into CLI11 and runs them. AddHistoryCommand
 * binds every option to one HistoryCommandOptions, and CheckTimeBound and CheckOutcome reject bad
 * times and outcomes while the command line is parsed. RunHistoryCommand turns those options into
 * a HistoryFilter with FilterOf, then reads either the shared server or the local store that
 * OpenStore opens. Records go to PrintRecords and summaries are printed in place. Every read
 * failure goes through Refused to stderr with exit status 1, and RunHistorySync opens the same
 * store and hands it to SyncSharedHistory.
 */
#include "cli/history/history_command.h"

#include "cli/common/exit_status.h"
#include "cli/common/shared_history.h"
#include "cli/history/history_export.h"
#include "cli/history/history_table.h"
#include "cli/history/history_times.h"
#include "cli/terminal/terminal_width.h"
#include "history/history_store.h"
#include "platform/utc_time.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace qr5820 {
namespace {

// The table's default page: with no --limit, FilterOf asks for the 20 newest records when the
// output is a table.
constexpr int kTableLimit = 20;

// A CLI11 validator, where an empty string passes and any other text is the error shown. Only
// whether the text parses matters here, so the bound is computed against the current time and then
// dropped; FilterOf computes it again.
std::string CheckTimeBound(const std::string& text) {
    return TimeBound(text, UtcNowMs(), false) ? std::string()
                                              : "a time is YYYY-MM-DD, today, yesterday, Nd or Nh (days or hours ago)";
}

// On an unknown outcome the error lists every accepted name, built with RecordOutcomeName for the
// seven outcomes, so the message uses the same names the records carry.
std::string CheckOutcome(const std::string& text) {
    if (RecordOutcomeNamed(text)) return {};
    std::string names;
    for (RecordOutcome outcome : {RecordOutcome::Running, RecordOutcome::Completed, RecordOutcome::Failed,
                                  RecordOutcome::Canceled, RecordOutcome::Abandoned, RecordOutcome::Refused,
                                  RecordOutcome::Interrupted})
        names += std::string(names.empty() ? "" : ", ") + RecordOutcomeName(outcome);
    return "an outcome is one of " + names;
}

// One clock reading serves both bounds, so --since 7d and --until today are measured from the same
// now; --until passes true so that a day given to it counts whole.
HistoryFilter FilterOf(const HistoryCommandOptions& options) {
    const int64_t now = UtcNowMs();
    HistoryFilter filter;
    if (!options.since.empty()) filter.sinceMs = TimeBound(options.since, now, false);
    if (!options.until.empty()) filter.untilMs = TimeBound(options.until, now, true);
    if (!options.outcome.empty()) filter.outcome = RecordOutcomeNamed(options.outcome);
    filter.port = options.port;
    filter.operatorName = options.operatorName;
    filter.batch = options.batch;
    const bool table = !options.csv && !options.json;
    // An explicit --limit wins, 0 included, which the option's help calls all. Otherwise the limit
    // is 20 for the table and 0 for --csv or --json. For example, `history` gives 20, `history
    // --json` gives 0, and `history --limit 5 --csv` gives 5.
    filter.limit = options.limit >= 0 ? options.limit : table ? kTableLimit : 0;
    return filter;
}

void Print(const std::string& text) { std::fputs(text.c_str(), stdout); }

// Prints the reason under the command's name on stderr and yields exit status 1, so callers can
// return it directly.
int Refused(const std::string& text) {
    std::fprintf(stderr, "qr5820 history: %s\n", text.c_str());
    return kExitError;
}

// The file, its running records of processes that are gone marked interrupted as it opens.
std::unique_ptr<HistoryStore> OpenStore(const HistoryCommandOptions& options, std::string& error) {
    // An empty path from HistoryPath is reported as a missing home folder, and the message points
    // the user to --history.
    const std::string path = HistoryPath(options.history.file);
    if (path.empty()) {
        error = "the system names no home folder; give the file with --history FILE";
        return nullptr;
    }
    HistoryProblem problem;
    // On failure the store is null and `problem` says why; the null is returned as is, so the
    // caller checks one pointer.
    std::unique_ptr<HistoryStore> store = HistoryStore::Open(path, problem);
    if (!store) error = HistoryProblemText(problem);
    return store;
}

// Plain records use the same three formats whether they came from the server or the file; the
// table is fitted to stdout's width.
void PrintRecords(const HistoryCommandOptions& options, const std::vector<HistoryRecord>& records) {
    if (options.csv) Print(RecordsCsv(records));
    else if (options.json) for (const HistoryRecord& record : records) Print(RecordJson(record));
    else Print(RecordTable(records, TerminalColumns(stdout)));
}

}  // namespace

HistoryCommand AddHistoryCommand(CLI::App& app, HistoryCommandOptions& options) {
    CLI::App* history = app.add_subcommand(
        "history", "Show the recorded attempts (writes and readings), newest first, or sum them up per day or batch");
    AddHistoryOptions(*history, options.history, /*recording=*/false);
    // One validator serves both bounds because it only checks the form, so --until's whole-day
    // rule plays no part here.
    const CLI::Validator time(CheckTimeBound, "TIME");
    history->add_option("--since", options.since, "Only attempts started at or after: YYYY-MM-DD, today, yesterday, 7d, 12h")
        ->check(time);
    history->add_option("--until", options.until, "Only attempts started before the end of this day, or before 7d, 12h ago")
        ->check(time);
    history->add_option("--outcome", options.outcome, "Only this outcome (completed, failed, interrupted, ...)")
        ->check(CLI::Validator(CheckOutcome, "OUTCOME"));
    history->add_option("--port", options.port, "Only this port (as named, its device, or the slot)");
    history->add_option("--operator", options.operatorName, "Only this operator");
    history->add_option("--batch", options.batch, "Only this batch");
    // NonNegativeNumber keeps typed values at 0 or above, so the -1 default can only mean the
    // option was not given.
    history->add_option("--limit", options.limit,
                        "At most N records (default: 20 in the table, all with --csv or --json; 0: all)")
        ->check(CLI::NonNegativeNumber);
    CLI::Option* csv = history->add_flag("--csv", options.csv, "Every field as CSV (RFC 4180, a header line)");
    // --json excludes --csv, so FilterOf and PrintRecords never see both of them set.
    history->add_flag("--json", options.json, "One JSON object per record (JSON Lines; see the README)")->excludes(csv);
    CLI::Option* summary =
        history->add_flag("--summary", options.summary, "Per day: attempts, completed, failed, interrupted, median time, versions written");
    // --by is accepted only with --summary, and IsMember limits it to the two values
    // RunHistoryCommand tells apart.
    history->add_option("--by", options.by, "With --summary: per day (default) or per batch")
        ->check(CLI::IsMember({"day", "batch"}))
        ->needs(summary);
    // --server cannot be combined with --summary, so the server path in RunHistoryCommand only
    // prints records.
    history->add_flag("--server", options.server,
                      "Read the shared history on the server (see --history-server) in place of this machine's")
        ->excludes(summary);
    CLI::App* sync = history->add_subcommand(
        "sync", "Send the records that wait for the shared history server now, and say how many went");
    // sync gets the same history options, bound to the same HistoryOptions, so --history and
    // --history-server work after either subcommand.
    AddHistoryOptions(*sync, options.history, /*recording=*/false);
    history->footer(
        "Opening the history first marks the attempts of processes that no longer run as interrupted: those radios "
        "may be half-written.\nExit status: 0 shown, 1 the history cannot be read, 2 bad usage.");
    // Both subcommand pointers are returned so the caller can tell which of them was parsed.
    return {history, sync};
}

int RunHistoryCommand(const HistoryCommandOptions& options) {
    // The filter is built before a source is chosen, so the server and the file get the same
    // bounds and the same limit.
    const HistoryFilter filter = FilterOf(options);
    std::string error;
    std::vector<HistoryRecord> records;
    // This path never opens the local file, so it skips the interrupted-marking that opening the
    // store does.
    if (options.server) {
        if (!ReadSharedHistory(options.history.server, filter, records, error)) return Refused(error);
        PrintRecords(options, records);
        return kExitCompleted;
    }
    const std::unique_ptr<HistoryStore> store = OpenStore(options, error);
    if (!store) return Refused(error);
    HistoryProblem problem;
    if (options.summary) {
        // Anything but "batch" means per day; IsMember has already rejected any other value.
        const SummaryBy by = options.by == "batch" ? SummaryBy::Batch : SummaryBy::Day;
        std::vector<SummaryRow> rows;
        // Summaries have their own three formats; as with records, JSON is one line per row.
        if (!store->Summarize(filter, by, rows, problem)) return Refused(HistoryProblemText(problem));
        if (options.csv) Print(SummaryCsv(rows, by));
        else if (options.json) for (const SummaryRow& row : rows) Print(SummaryJson(row, by));
        else Print(SummaryTable(rows, by, TerminalColumns(stdout)));
        return kExitCompleted;
    }
    if (!store->Query(filter, records, problem)) return Refused(HistoryProblemText(problem));
    PrintRecords(options, records);
    return kExitCompleted;
}

int RunHistorySync(const HistoryCommandOptions& options) {
    std::string error;
    const std::unique_ptr<HistoryStore> store = OpenStore(options, error);
    if (!store) return Refused(error);
    // The count and the error are reported separately because both may come back set.
    const int sent = SyncSharedHistory(*store, options.history.server, error);
    if (sent >= 0) std::printf("%d %s sent to the history server\n", sent, sent == 1 ? "record" : "records");
    if (!error.empty()) std::fprintf(stderr, "qr5820 history sync: %s\n", error.c_str());
    // Exit 0 needs both a count and no error. For example, 3 sent followed by an error prints "3
    // records sent to the history server", then the error, and exits with 1.
    return sent >= 0 && error.empty() ? kExitCompleted : kExitError;
}

}  // namespace qr5820
