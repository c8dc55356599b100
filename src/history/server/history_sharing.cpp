#include "history/history_sharing.h"

#include "history/server/server_sender.h"
#include "history/server/server_settings.h"

#include <chrono>

namespace qr5820 {
namespace {

// At the end, a server that answers gets this long for the last updates; one that does not is not waited for.
constexpr std::chrono::seconds kLastSendingTime{2};

class ServerOutbox : public HistoryOutbox {
public:
    ServerOutbox(HistoryStore& store, const std::string& conninfo, std::function<void(const std::string&)> tell)
        : sender_(store, conninfo, std::move(tell)) {}

    void Written() override { sender_.Notify(); }
    void Finish() override {
        const bool reachable = sender_.status().failedInRow == 0;
        sender_.Stop(ServerClock::now() + (reachable ? kLastSendingTime : std::chrono::seconds(0)));
    }

private:
    ServerSender sender_;
};

}  // namespace

bool ShareHistory(HistoryLog& log, const std::string& option, std::function<void(const std::string&)> tell,
                  std::string& error) {
    ServerChoice choice;
    if (!ChooseHistoryServer(option, choice, error)) return false;
    if (!choice.conninfo.empty())
        log.SetOutbox(std::make_unique<ServerOutbox>(log.store(), choice.conninfo, std::move(tell)));
    return true;
}

}  // namespace qr5820
