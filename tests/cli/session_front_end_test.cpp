/*
 * These tests cover the terminal side of a write session. SessionFrontEnd turns message boxes into
 * printed text and typed answers according to QuestionPolicy. InterruptRule decides what each
 * interrupt press does before and during a flash, and ProgressDisplay and TextEvents draw progress
 * either as lines or as one live bar that is redrawn in place. Input comes from a temporary file
 * or a pipe, and Contents rewinds an output file to read everything written to it. The live-bar
 * tests set a global column count, read through TestColumns, so each redraw can be checked against
 * the width in force at that moment.
 */
#include "cli/common/interrupt_rule.h"
#include "cli/write/session_front_end.h"
#include "cli/write/text_events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace qr5820 {
namespace {

// A FILE* holding `text`, for answers typed on the terminal.
std::FILE* Input(const std::string& text) {
    // The file is rewound after writing so the reader starts at the typed text. Empty text gives
    // end of input at once.
    std::FILE* f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    return f;
}

std::string Contents(std::FILE* f) {
    // Rewinding first lets the same file be read more than once, as the interrupt test does with
    // out.
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
}

// AnswerOk answers Ok and AnswerCancel answers Cancel, even when "ok" is typed. Under Ask, "ok",
// "OK" and "yes" mean Ok, and anything else, end of input included, means Cancel. In every case
// the title and the text are printed to out.
TEST(TerminalQuestions, AnswersFollowThePolicyAndNeverAssumeOk) {
    const struct {
        const char* name;
        QuestionPolicy policy;
        const char* typed;
        BoxAnswer answer;
    } cases[] = {
        {"--yes", QuestionPolicy::AnswerOk, "", BoxAnswer::Ok},
        {"no terminal", QuestionPolicy::AnswerCancel, "ok\n", BoxAnswer::Cancel},
        {"typed ok", QuestionPolicy::Ask, "ok\n", BoxAnswer::Ok},
        {"typed OK in capitals", QuestionPolicy::Ask, "OK\n", BoxAnswer::Ok},
        {"typed yes", QuestionPolicy::Ask, "yes\n", BoxAnswer::Ok},
        {"typed cancel", QuestionPolicy::Ask, "cancel\n", BoxAnswer::Cancel},
        {"typed something else", QuestionPolicy::Ask, "maybe\n", BoxAnswer::Cancel},
        {"end of input", QuestionPolicy::Ask, "", BoxAnswer::Cancel},
    };
    for (const auto& c : cases) {
        std::FILE* in = Input(c.typed);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        TextEvents events(out, err, ProgressStyle::Lines, {"/dev/radio"});
        // The pair {in, out} serves as the terminal. The last argument is the interrupt check, and
        // here it never reports one.
        SessionFrontEnd ui("/dev/radio", c.policy, events, {in, out}, [] { return false; });
        EXPECT_EQ(ui.ShowMessageBox("Do it?", "Trelmar Updater", BoxIcon::Warning, BoxButtons::OkCancel), c.answer)
            << c.name;
        EXPECT_NE(Contents(out).find("Trelmar Updater\nDo it?\n"), std::string::npos) << c.name;
        std::fclose(in);
        std::fclose(out);
        std::fclose(err);
    }
}

TEST(TerminalBoxes, ErrorsGoToStderrWithTitleAndText) {
    std::FILE* in = Input("");
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    TextEvents events(out, err, ProgressStyle::Lines, {"/dev/radio"});
    SessionFrontEnd ui("/dev/radio", QuestionPolicy::AnswerCancel, events, {in, out}, [] { return false; });
    ui.ShowMessageBox("The COM port cannot be opened.", "Error", BoxIcon::Error, BoxButtons::Ok);
    ui.ShowMessageBox("The firmware file selected is not valid for this model.", "Error", BoxIcon::None, BoxButtons::Ok);
    ui.ShowMessageBox("Writing completed.", "Updater for QR-5820", BoxIcon::Information, BoxButtons::Ok);
    // Both boxes titled Error go to stderr, the first with the Error icon and the second with no
    // icon. The Information box goes to stdout. Each box prints an empty line, then its title,
    // then its text.
    EXPECT_EQ(Contents(err),
              "\nError\nThe COM port cannot be opened.\n\nError\nThe firmware file selected is not valid for this model.\n");
    EXPECT_EQ(Contents(out), "\nUpdater for QR-5820\nWriting completed.\n");
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
}

TEST(TerminalQuestions, AnInterruptWhileWaitingForTheAnswerAnswersCancel) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The write end stays open until the answer is back, so reading blocks instead of meeting end
    // of input. Only the interrupt flag, set from another thread after 200 ms, can end the wait.
    // If the write end were closed earlier, end of input would answer Cancel for another reason.
    std::FILE* in = fdopen(fds[0], "r");  // nothing is ever typed
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    std::atomic<bool> interrupted{false};
    TextEvents events(out, err, ProgressStyle::Lines, {"/dev/radio"});
    SessionFrontEnd ui("/dev/radio", QuestionPolicy::Ask, events, {in, out}, [&] { return interrupted.load(); });
    std::thread press([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        interrupted = true;
    });
    EXPECT_EQ(ui.ShowMessageBox("Do it?", "Trelmar Updater", BoxIcon::Warning, BoxButtons::OkCancel), BoxAnswer::Cancel);
    press.join();
    EXPECT_NE(Contents(out).find("Cancel (interrupted)"), std::string::npos) << Contents(out);
    std::fclose(in);
    close(fds[1]);
    std::fclose(out);
    std::fclose(err);
}

TEST(InterruptRule, CancelsBeforeTheFlashWarnsDuringItAbandonsOnASecondWithinThreeSeconds) {
    using namespace std::chrono_literals;
    const auto t0 = InterruptRule::Clock::time_point{} + 100s;
    const struct {
        const char* name;
        bool flashStarted;
        std::vector<InterruptRule::Clock::duration> presses;  // after t0
        std::vector<InterruptEffect> effects;
        bool stops;
    } cases[] = {
        {"before the flash: one press cancels", false, {0s}, {InterruptEffect::Cancel}, true},
        {"before the flash: a second press changes nothing", false, {0s, 1s},
         {InterruptEffect::Cancel, InterruptEffect::None}, true},
        {"flash: one press only warns", true, {0s}, {InterruptEffect::Warn}, false},
        {"flash: second press within 3 s abandons", true, {0s, 2900ms},
         {InterruptEffect::Warn, InterruptEffect::Abandon}, true},
        {"flash: second press after 3 s warns again", true, {0s, 3100ms},
         {InterruptEffect::Warn, InterruptEffect::Warn}, false},
        {"flash: a late pair still abandons", true, {0s, 5s, 6s},
         {InterruptEffect::Warn, InterruptEffect::Warn, InterruptEffect::Abandon}, true},
    };
    // Before the flash, the first press cancels and later presses do nothing. During the flash, a
    // press warns, and a second press within 3 s of the previous one abandons: 2900 ms abandons
    // while 3100 ms warns again. The window counts from the previous press, so presses at 0, 5 and
    // 6 s give warn, warn, abandon.
    for (const auto& c : cases) {
        InterruptRule rule;
        if (c.flashStarted) {
            // Calling MayTouchFlash on a fresh rule is what moves it into the flash phase, as the
            // Warn effects that follow show.
            ASSERT_TRUE(rule.MayTouchFlash()) << c.name;
        }
        for (size_t i = 0; i < c.presses.size(); ++i)
            EXPECT_EQ(rule.OnInterrupt(t0 + c.presses[i]), c.effects[i]) << c.name << " press " << i;
        EXPECT_EQ(rule.StopRequested(), c.stops) << c.name;
    }
}

TEST(InterruptRule, APendingCancelKeepsTheFlashUntouchedAndAnEndedWriteIgnoresInterrupts) {
    InterruptRule canceled;
    // Once a cancel is pending, MayTouchFlash refuses the flash. After Finished, an interrupt has
    // no effect and requests no stop.
    EXPECT_EQ(canceled.OnInterrupt(InterruptRule::Clock::now()), InterruptEffect::Cancel);
    EXPECT_FALSE(canceled.MayTouchFlash());

    InterruptRule ended;
    ended.Finished();
    EXPECT_EQ(ended.OnInterrupt(InterruptRule::Clock::now()), InterruptEffect::None);
    EXPECT_FALSE(ended.StopRequested());
}

TEST(PlainProgress, OneLinePerTenthAndNothingAfterTheBarIsEmptied) {
    std::FILE* err = std::tmpfile();
    ProgressDisplay progress(err, ProgressStyle::Lines);
    progress.SetRange(7936);
    // Positions 0 to 7936 print a line at each tenth, 0% through 100%, which makes 11 lines. The
    // 50% line is at 3968, half of 7936. Position -1 empties the bar and adds no line.
    for (int position = 0; position <= 7936; ++position) progress.SetPosition(position);
    progress.SetPosition(-1);
    const std::string text = Contents(err);
    std::fclose(err);
    EXPECT_EQ(text.find("Progress:   0% (0 of 7936 blocks)\n"), 0u) << text;
    EXPECT_NE(text.find("Progress:  50% (3968 of 7936 blocks)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Progress: 100% (7936 of 7936 blocks)\n"), std::string::npos) << text;
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 11u) << text;
}

TEST(LiveProgress, RedrawsOneLineAndEndsIt) {
    std::FILE* err = std::tmpfile();
    ProgressDisplay progress(err, ProgressStyle::Live);
    progress.SetRange(10);
    // Each of the 11 positions from 0 to 10 redraws after a carriage return. Position -1 ends the
    // bar with a newline instead of another redraw.
    for (int position = 0; position <= 10; ++position) progress.SetPosition(position);
    progress.SetPosition(-1);
    const std::string text = Contents(err);
    std::fclose(err);
    EXPECT_NE(text.find("10/10 blocks 100%"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '\n');
    size_t redraws = 0;
    for (char c : text) redraws += c == '\r';
    EXPECT_EQ(redraws, 11u);
}

// The terminal's width as a test sets it, read at each redraw as a real terminal's would be.
int testColumns = 0;
// The FILE* is ignored, and the width is whatever the test last set in testColumns.
int TestColumns(std::FILE*) { return testColumns; }

// The lines a live bar drew: the text between one carriage return and the next.
std::vector<std::string> Redraws(const std::string& text) {
    std::vector<std::string> lines;
    // Each redraw is the text after a carriage return, up to the next carriage return or newline.
    // The last redraw may run to the end of the text.
    for (size_t at = text.find('\r'); at != std::string::npos; at = text.find('\r', at + 1)) {
        const size_t end = text.find_first_of("\r\n", at + 1);
        lines.push_back(text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1));
    }
    return lines;
}

size_t VisibleLength(const std::string& line) {
    // The erase-to-end-of-line sequence takes no column, so it is left out of the visible length.
    const std::string eraseToEnd = "\033[K";
    return line.size() >= eraseToEnd.size() && line.ends_with(eraseToEnd) ? line.size() - eraseToEnd.size()
                                                                          : line.size();
}

TEST(LiveProgress, EveryRedrawFitsTheTerminalAsItIsThen) {
    const struct {
        const char* name;
        int columns;
    } widths[] = {{"wide", 120}, {"eighty", 80}, {"narrow", 40}, {"tiny", 12}, {"resized wide again", 100}};
    std::FILE* err = std::tmpfile();
    ProgressDisplay progress(err, ProgressStyle::Live, "/dev/ttyUSB0: ", TestColumns);
    progress.SetRange(7936);
    int position = 0;
    for (const auto& width : widths) {
        testColumns = width.columns;
        for (int i = 0; i < 10; ++i) progress.SetPosition(++position);
    }
    const std::vector<std::string> lines = Redraws(Contents(err));
    std::fclose(err);
    ASSERT_EQ(lines.size(), std::size(widths) * 10);
    // Each width gets 10 redraws, and every visible length must stay strictly below that width's
    // columns. Redraw 0 is drawn at 120 columns and shows the bar, while redraw 20 is the first at
    // 40 columns and must still show the block counts.
    for (size_t i = 0; i < lines.size(); ++i) {
        const auto& width = widths[i / 10];
        EXPECT_LT(VisibleLength(lines[i]), static_cast<size_t>(width.columns)) << width.name << ": " << lines[i];
        EXPECT_TRUE(lines[i].ends_with("\033[K")) << "a shorter line must erase what a longer one left";
    }
    EXPECT_NE(lines.front().find("...] 1/7936 blocks"), std::string::npos)
        << "a wide terminal shows the bar: " << lines.front();
    EXPECT_NE(lines[20].find("/7936 blocks"), std::string::npos) << "a narrow one keeps the figures: " << lines[20];
}

TEST(LiveProgress, AMessageStartsOnALineOfItsOwn) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    TextEvents events(out, err, ProgressStyle::Live, {"/dev/radio"});
    events.ProgressRange("/dev/radio", 100);
    events.Progress("/dev/radio", 40);
    // A notice during a live bar starts with a newline so the bar's line is ended first. The next
    // redraw then begins with a carriage return on a fresh line below the notice.
    events.Notice("", "Interrupt again within 3 s to abandon the write.");
    events.Progress("/dev/radio", 41);
    const std::string text = Contents(err);
    std::fclose(out);
    std::fclose(err);
    EXPECT_NE(text.find("\nInterrupt again"), std::string::npos) << text;
    EXPECT_NE(text.find("abandon the write.\n\r"), std::string::npos) << "the bar goes on below: " << text;
}

TEST(TerminalQuestions, TheQuestionReachesTheTerminalWhenTheEventsGoElsewhere) {
    for (bool showQuestion : {false, true}) {
        std::FILE* in = Input("cancel\n");
        std::FILE* out = std::tmpfile();
        std::FILE* terminal = std::tmpfile();
        // Events and log both go to out, while the questions use a separate terminal file. The
        // third member of the terminal argument decides whether the question's text is repeated
        // there. The "OK or Cancel?" prompt reaches the terminal in both runs, and the log keeps
        // the question either way.
        TextEvents events(out, out, ProgressStyle::Lines, {"/dev/radio"});
        SessionFrontEnd ui("/dev/radio", QuestionPolicy::Ask, events, {in, terminal, showQuestion},
                           [] { return false; });
        EXPECT_EQ(ui.ShowMessageBox(" Please confirm the version change: ", "Version", BoxIcon::Question,
                                    BoxButtons::OkCancel),
                  BoxAnswer::Cancel);
        const std::string shown = Contents(terminal);
        EXPECT_NE(shown.find("OK or Cancel?"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Please confirm the version change") != std::string::npos, showQuestion) << shown;
        EXPECT_NE(Contents(out).find("Please confirm the version change"), std::string::npos) << "the log keeps it";
        for (std::FILE* f : {in, out, terminal}) std::fclose(f);
    }
}

}  // namespace
}  // namespace qr5820
