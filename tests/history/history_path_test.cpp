// Where the history lives when no --history option names it.

#include "history/history_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace qr5820::test {
namespace {

// Sets (or, with nullopt, removes) one environment variable for a case and puts it back afterwards.
class EnvironmentValue {
public:
    // The earlier value is read before Set changes it; when the variable was unset, saved_ stays
    // empty and the destructor removes the variable again.
    EnvironmentValue(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* was = std::getenv(name)) saved_ = was;
        Set(value);
    }
    ~EnvironmentValue() { Set(saved_); }

private:
    void Set(const std::optional<std::string>& value) {
        if (value) {
            setenv(name_, value->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(HistoryPath, ComesFromTheEnvironmentOrTheDataFolder) {
    struct Case {
        const char* name;
        std::optional<std::string> chosen, xdg, home;
        std::string path;
    };
    // The cases show the order of choice: a nonempty QR5820_HISTORY as given, else an absolute
    // XDG_DATA_HOME plus qr5820/history.sqlite, else HOME plus .local/share/qr5820/history.sqlite.
    const Case cases[] = {
        {"chosen by QR5820_HISTORY",     "/srv/bench.sqlite", "/x", "/home/a", "/srv/bench.sqlite"},
        {"an empty choice is no choice", "",                  "/x", "/home/a", "/x/qr5820/history.sqlite"},
        {"XDG_DATA_HOME",                std::nullopt,        "/x", "/home/a", "/x/qr5820/history.sqlite"},
        {"a relative XDG_DATA_HOME",     std::nullopt,        "x",  "/home/a", "/home/a/.local/share/qr5820/history.sqlite"},
        {"the home folder",              std::nullopt, std::nullopt, "/home/a", "/home/a/.local/share/qr5820/history.sqlite"},
    };
    for (const Case& c : cases) {
        // All three are set on every pass and restored in reverse order at its end, so no case
        // sees another's environment.
        EnvironmentValue chosen("QR5820_HISTORY", c.chosen), xdg("XDG_DATA_HOME", c.xdg), home("HOME", c.home);
        EXPECT_EQ(DefaultHistoryPath(), c.path) << c.name;
    }
}

}  // namespace
}  // namespace qr5820::test
