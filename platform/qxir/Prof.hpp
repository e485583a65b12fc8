// The profiler: named profiles with an enabled flag, and a log of start and stop records.
#pragma once

#include <string>
#include <vector>

#include "qxir/SourceLoc.hpp"

namespace CG {

class Prof {
public:
    struct Record {
        enum Event { START, STOP };
        Event event;
        std::string name;  // empty for STOP
    };

    explicit Prof(const char* aName) : fName(aName) {}

    const char* name() const { return fName; }
    bool isEnabled() const { return fEnabled; }
    void setEnabled(bool aEnabled) { fEnabled = aEnabled; }

    // The profile that covers everything; disabled until a host or test enables it.
    static Prof ALL_PROFILES;

    static void RecordStart(const char* aName, const SourceLoc& aLoc, bool aFlag);
    static void RecordStop();

    // Every record since the last clear, in order.
    static const std::vector<Record>& records();
    static void clearRecords();

private:
    const char* fName;
    bool fEnabled = false;
};

// Records a start on construction and the matching stop on destruction when the profile is
// enabled at construction, so every way out of a scope (exceptions included) closes the record.
class FunctionScopeRecorder {
public:
    FunctionScopeRecorder(Prof& aProfile, const char* aName, const SourceLoc& aLoc = SourceLoc());
    ~FunctionScopeRecorder();
    FunctionScopeRecorder(const FunctionScopeRecorder&) = delete;
    FunctionScopeRecorder& operator=(const FunctionScopeRecorder&) = delete;

private:
    bool fStarted;
};

}  // namespace CG
