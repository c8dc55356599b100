#pragma once
// What `qr5820 doctor` says of a bench: one line per check, each with its verdict and, where something is
// wrong, the fix. Judged from the facts the platform gathers (platform/bench_facts.h), so that every case
// is a table row in the tests.

#include "platform/bench_facts.h"

#include <string>
#include <vector>

namespace qr5820 {

enum class Verdict { Ok, Note, Problem };

struct DoctorLine {
    Verdict verdict = Verdict::Ok;
    std::string text;
    std::string fix;  // empty when nothing is to be done

    bool operator==(const DoctorLine&) const = default;
};

// "ok", "note", "problem".
const char* VerdictWord(Verdict verdict);

std::vector<DoctorLine> CheckBench(const BenchFacts& facts);

}  // namespace qr5820
