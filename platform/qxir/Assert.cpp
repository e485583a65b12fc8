// The assertion handler: one process-wide slot, a printing default and the test recorder.
#include "qxir/Assert.hpp"
#include "qxir/QXIR_Exception.hpp"

#include <cstdio>
#include <cstdlib>

namespace {

// The default handler ends the process, so code after a failed check does not run on while it is
// installed. Null file or text is replaced before printing.
void printAndAbort(const char* aFile, int aLine, const char* aText)
{
    std::fprintf(stderr, "%s:%d: assertion failed: %s\n", aFile ? aFile : "?", aLine, aText ? aText : "");
    std::fflush(stderr);
    std::abort();
}

// This is never null, because setAssertionHandler puts the default in place of null.
// client_assertion_failed can therefore call it without a test.
CG::AssertionHandler gHandler = &printAndAbort;
CG::AssertionRecorder* gRecorder = nullptr;

}  // namespace

void client_assertion_failed(const char* aFile, int aLine, const char* aText)
{
    gHandler(aFile, aLine, aText);
}

namespace CG {

AssertionHandler setAssertionHandler(AssertionHandler aHandler)
{
    AssertionHandler previous = gHandler;
    gHandler = aHandler ? aHandler : &printAndAbort;
    return previous;
}

AssertionFailure::AssertionFailure(AssertionReport aReport)
    : fReport(std::move(aReport)),
      fMessage(fReport.file + ":" + std::to_string(fReport.line) + ": " + fReport.text)
{
}

AssertionFailure::~AssertionFailure() = default;

QXIR_Exception::~QXIR_Exception() = default;

// fOuter saves the enclosing recorder before the body replaces gRecorder.
AssertionRecorder::AssertionRecorder(Mode aMode) : fMode(aMode), fOuter(gRecorder), fPreviousHandler(nullptr)
{
    gRecorder = this;
    fPreviousHandler = setAssertionHandler(&AssertionRecorder::handle);
}

AssertionRecorder::~AssertionRecorder()
{
    // Both saved values are put back, so nested recorders must be destroyed in the reverse order
    // of their creation.
    gRecorder = fOuter;
    setAssertionHandler(fPreviousHandler);
}

std::vector<std::string> AssertionRecorder::texts() const
{
    std::vector<std::string> result;
    for (const AssertionReport& r : fReports) {
        result.push_back(r.text);
    }
    return result;
}

void AssertionRecorder::handle(const char* aFile, int aLine, const char* aText)
{
    // A handler is a plain function without an object, so the innermost recorder is found through
    // gRecorder.
    AssertionRecorder* recorder = gRecorder;
    AssertionReport report{aFile ? aFile : "", aLine, aText ? aText : ""};
    // The report is stored before the throw, so reports() still holds it after the exception is
    // caught.
    recorder->fReports.push_back(report);
    if (recorder->fMode == RECORD_AND_THROW) {
        throw AssertionFailure(report);
    }
}

}  // namespace CG
