#pragma once
// The requests to end that come from outside the window: SIGTERM (shutdown, kill), SIGHUP (the
// terminal that started the program has gone) and SIGINT (Ctrl+C there). Left to their default
// they end the process on the spot, and what the program would put away on its way out stays
// behind, such as its scratch folder. While a QuitSignals lives they end the event loops instead,
// so that the program returns from main. A Write that runs is not broken off: its questions count
// as Cancel, and the program ends when it is over.

#include <QObject>

class QSocketNotifier;

namespace qr5820::app {

class QuitSignals : public QObject {
public:
    // Needs the application object.
    QuitSignals();
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // A request has come: the event loops were told to end, and the application's own must not
    // start (a request during start-up arrives before it runs).
    bool Requested() const { return requested_; }

private:
    void OnRequest();

    int readFd_ = -1;
    int writeFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    bool requested_ = false;
};

}  // namespace qr5820::app
