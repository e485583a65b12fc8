// Runs any number of random differential calls from any seed, with a progress line and a
// summary table; or one call alone, from its reproducer.
//
//   qxalg_differential [--seed S] [--calls N] [--first I] [--identity NAME] [--list]
//   qxalg_differential --identity NAME --call CALLSEED
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Differential.hpp"

namespace {

// Base 0 takes the radix from the prefix: "16" and "0x10" both give 16, while "010" is octal and
// gives 8. Text without a leading number gives 0.
uint64_t number(const char* aText) { return std::strtoull(aText, nullptr, 0); }

int usage()
{
    std::fprintf(stderr,
                 "usage: qxalg_differential [--seed S] [--calls N] [--first I] [--identity NAME] [--list]\n"
                 "       qxalg_differential --identity NAME --call CALLSEED\n");
    // Exit code 2 stands for a command line that cannot be run, apart from 1, which main returns
    // when a call failed.
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // The sweep in differential_test.cpp uses the same seed and start, so --calls 20000 asks
    // runMany for the same seed, first call and count.
    uint64_t seed = 20260101;
    uint64_t calls = 10000;
    uint64_t first = 0;
    bool oneCall = false;
    uint64_t callSeed = 0;
    const qxdiff::Identity* only = nullptr;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // An option that is the last argument has no value; it matches none of the branches that
        // need one and ends in usage().
        bool hasValue = i + 1 < argc;
        if (a == "--list") {
            for (const qxdiff::Identity& id : qxdiff::identities()) {
                std::printf("%s\n", id.name);
            }
            return 0;
        } else if (a == "--seed" && hasValue) {
            seed = number(argv[++i]);
        } else if (a == "--calls" && hasValue) {
            calls = number(argv[++i]);
        } else if (a == "--first" && hasValue) {
            first = number(argv[++i]);
        } else if (a == "--call" && hasValue) {
            oneCall = true;
            callSeed = number(argv[++i]);
        } else if (a == "--identity" && hasValue) {
            // The index moves before the lookup, so argv[i] in the message below is the identity's
            // name.
            only = qxdiff::findIdentity(argv[++i]);
            if (!only) {
                std::fprintf(stderr, "no identity %s (--list names them)\n", argv[i]);
                return 2;
            }
        } else {
            return usage();
        }
    }
    // Decided only after the whole command line is read, so --call and --identity can stand in
    // either order.
    if (oneCall) {
        if (!only) {
            return usage();
        }
        qxdiff::Result r = qxdiff::runCall(*only, callSeed);
        // Indexed by the outcome's numeric value, so the order here has to follow that of the
        // enumerators.
        static const char* outcomes[] = {"passed", "MISMATCH", "CRASH", "VERIFIER FAILURE"};
        std::printf("%s %s [%s] %u inputs%s%s\n", outcomes[r.outcome], only->name, r.description.c_str(), r.inputsRun,
                    r.message.empty() ? "" : ": ", r.message.c_str());
        return r.outcome == qxdiff::PASSED ? 0 : 1;
    }
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    // Counts the failures already written; the callback keeps it between calls and prints only
    // what was added since.
    size_t printed = 0;
    auto seconds = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double>(t - start).count();
    };
    qxdiff::RunSummary summary =
        qxdiff::runMany(seed, first, calls, only, [&](uint64_t aDone, const qxdiff::RunSummary& aSummary) {
            // Failures as they come, so a long run shows them at once.
            for (; printed < aSummary.failures.size(); ++printed) {
                std::fprintf(stderr, "\n%s\n", aSummary.failures[printed].c_str());
            }
            auto now = std::chrono::steady_clock::now();
            // The last call always reports, so the line ends at the full count even in a run
            // shorter than two seconds.
            if (aDone == calls || now - last > std::chrono::seconds(2)) {
                last = now;
                // The carriage return rewrites one line in place. Progress goes to stderr, which
                // leaves stdout to the failures and the table.
                std::fprintf(stderr, "\r%llu / %llu calls, %llu failed, %.1f s", (unsigned long long)aDone,
                             (unsigned long long)calls, (unsigned long long)aSummary.failed(), seconds(now));
                std::fflush(stderr);
            }
        });
    std::fprintf(stderr, "\n");
    for (const std::string& f : summary.failures) {
        std::printf("%s\n", f.c_str());
    }
    std::printf("seed %llu, calls %llu from %llu, %.1f s\n%s", (unsigned long long)seed, (unsigned long long)calls,
                (unsigned long long)first, seconds(std::chrono::steady_clock::now()),
                qxdiff::summaryTable(summary).c_str());
    return summary.failed() == 0 ? 0 : 1;
}
