#pragma once
// Every field of a record under the name that `--csv` and `--json` give it: the names of write's JSON events
// where the same fact is meant (port, outcome, step, seconds, checksum; info's model, loader_baud,
// boot_version, firmware_type, firmware_version for what the radio said), in one table so both agree.

#include "history/history_record.h"

#include <string_view>

namespace qr5820 {

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Text(std::string_view name, std::string_view value) = 0;
    virtual void Integer(std::string_view name, long long value) = 0;
    virtual void Flag(std::string_view name, bool value) = 0;
    virtual void Seconds(std::string_view name, double value) = 0;
};

// The fields in their fixed order.
void VisitRecordFields(const HistoryRecord& record, FieldVisitor& visitor);

// The attempt's length in seconds; 0 while it runs or when it never ended (interrupted).
double RecordSeconds(const HistoryRecord& record);

}  // namespace qr5820
