/*
 * Builds the one-line text for a server problem: the prefix, the masked connection string when
 * there is one, fixed words for the error, and then the cause when one was given.
 */
#include "history/server/server_problem.h"

namespace qr5820 {
namespace {

const char* WhatFailed(ServerError error) {
    switch (error) {
        case ServerError::None: return "no problem";
        case ServerError::BadSetting: return "the connection string cannot be read";
        case ServerError::CannotConnect: return "cannot connect";
        case ServerError::NewerSchema: return "its tables were made by a newer version of this program";
        case ServerError::Refused: return "the server refused the records";
        case ServerError::TimedOut: return "no answer in time";
        case ServerError::LocalHistory: return "the local history cannot be read";
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return "unknown problem";
}

}  // namespace

std::string ServerProblemText(const ServerProblem& problem, const std::string& where) {
    std::string text = "history server";
    // With `where` empty and no cause, a timeout reads "history server: no answer in time".
    if (!where.empty()) text += " " + where;
    text += ": ";
    text += WhatFailed(problem.error);
    if (!problem.cause.empty()) text += ": " + problem.cause;
    return text;
}

}  // namespace qr5820
