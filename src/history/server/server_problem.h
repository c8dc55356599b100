#pragma once
// Why the shared history server could not be used: a small closed set, the cause in the server's or libpq's
// words (never holding a password), and one text function.

#include <string>

namespace qr5820 {

enum class ServerError {
    None,
    BadSetting,     // the connection string cannot be read
    CannotConnect,  // down, unreachable, wrong password, unknown database, too slow to answer
    NewerSchema,    // made by a newer version of this program that older ones may not write to
    Refused,        // a statement failed (permissions, a value the server would not take)
    TimedOut,       // a statement took longer than allowed; the connection was dropped
    LocalHistory,   // the local file could not be read or marked
};

struct ServerProblem {
    ServerError error = ServerError::None;
    std::string cause;
    std::string sqlState;  // the server's five-character code where it gave one
};

// "history server dbname=history host=/srv user=bench: cannot connect: FATAL:  password authentication
// failed for user "bench"". `where` is the masked connection string (MaskedConninfo).
std::string ServerProblemText(const ServerProblem& problem, const std::string& where);

}  // namespace qr5820
