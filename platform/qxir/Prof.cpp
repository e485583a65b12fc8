// Process-wide profile log.
#include "qxir/Prof.hpp"

namespace CG {

namespace {
std::vector<Prof::Record>& recordLog()
{
    // Being local to the function, the log is built at first use, so recording works even during
    // static initialization of another file.
    static std::vector<Prof::Record> log;
    return log;
}
}  // namespace

Prof Prof::ALL_PROFILES("ALL_PROFILES");

void Prof::RecordStart(const char* aName, const SourceLoc& /*aLoc*/, bool /*aFlag*/)
{
    recordLog().push_back(Record{Record::START, aName ? aName : ""});
}

void Prof::RecordStop() { recordLog().push_back(Record{Record::STOP, std::string()}); }

const std::vector<Prof::Record>& Prof::records() { return recordLog(); }

void Prof::clearRecords() { recordLog().clear(); }

FunctionScopeRecorder::FunctionScopeRecorder(Prof& aProfile, const char* aName, const SourceLoc& aLoc)
    : fStarted(aProfile.isEnabled())
{
    if (fStarted) {
        Prof::RecordStart(aName, aLoc, true);
    }
}

FunctionScopeRecorder::~FunctionScopeRecorder()
{
    // This tests the state saved at construction, so disabling the profile inside the scope still
    // gives its start a matching stop.
    if (fStarted) {
        Prof::RecordStop();
    }
}

}  // namespace CG
