#pragma once
// Where the history will hear each attempt of the station: one hook per attempt at a radio, told all that
// the attempt's observers hear (steps, blocks, every exchange, the moment before the first erase), when a
// radio answered (the record begins), what it said and what the policy decided, and how it ended. A search
// round that found no radio calls Began and Ended on none: it is no attempt. Without hooks (null), nothing
// is recorded and every attempt runs the same.

#include "cli/station/station_events.h"
#include "protocol/exchange_observer.h"
#include "station/write_policy.h"
#include "update/radio_survey.h"
#include "update/write_observer.h"

#include <memory>
#include <string>

namespace qr5820 {

struct AttemptStart {
    std::string slot;
    std::string port;          // as opened
    std::string operatorName;  // --operator
    std::string batch;         // --batch
};

class AttemptHook : public WriteObserver, public ExchangeObserver {
public:
    // A radio's loader answered: the attempt is one to record. Exchanges before it (the search) were heard.
    virtual void Began(const AttemptStart& start) { (void)start; }
    virtual void Identified(const RadioFacts& facts, const PolicyDecision& decision) { (void)facts, (void)decision; }
    virtual void Ended(const AttemptEnd& end) { (void)end; }
};

class AttemptHooks {
public:
    virtual ~AttemptHooks() = default;
    // A hook for the next attempt at the slot; null: this attempt is not recorded.
    virtual std::unique_ptr<AttemptHook> ForAttempt(const std::string& slot) = 0;
};

}  // namespace qr5820
