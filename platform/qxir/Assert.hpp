// Reports of failed internal checks and the replaceable handler that decides what follows them.
#pragma once

#include <exception>
#include <string>
#include <vector>

// Reports a failed check: the source file relative to the project root, the line and the
// condition text as written. What follows is the installed handler's decision.
void client_assertion_failed(const char* aFile, int aLine, const char* aText);

// Checks a condition and reports its text when it fails.
#define CG_ASSERT(aCondition) ((aCondition) ? (void)0 : client_assertion_failed(__FILE__, __LINE__, #aCondition))
// Checks a condition and reports the given text when it fails.
#define CG_ASSERT_TEXT(aCondition, aText) ((aCondition) ? (void)0 : client_assertion_failed(__FILE__, __LINE__, aText))

namespace CG {

using AssertionHandler = void (*)(const char* aFile, int aLine, const char* aText);

// Installs a handler and returns the one it replaces; null restores the default, which prints
// the report to standard error and aborts.
AssertionHandler setAssertionHandler(AssertionHandler aHandler);

struct AssertionReport {
    std::string file;
    int line = 0;
    std::string text;
};

// Thrown by an AssertionRecorder in its throwing mode, so nothing runs on after the report.
class AssertionFailure : public std::exception {
public:
    explicit AssertionFailure(AssertionReport aReport);
    ~AssertionFailure() override;
    const char* what() const noexcept override { return fMessage.c_str(); }
    const AssertionReport& report() const { return fReport; }

private:
    AssertionReport fReport;
    std::string fMessage;
};

// Records every report while it lives (tests). In RECORD_AND_THROW mode the report throws an
// AssertionFailure; in RECORD_AND_RETURN mode the reporting code carries on. Recorders nest:
// the innermost one receives the reports.
class AssertionRecorder {
public:
    enum Mode { RECORD_AND_THROW, RECORD_AND_RETURN };

    explicit AssertionRecorder(Mode aMode = RECORD_AND_THROW);
    ~AssertionRecorder();
    AssertionRecorder(const AssertionRecorder&) = delete;
    AssertionRecorder& operator=(const AssertionRecorder&) = delete;

    void setMode(Mode aMode) { fMode = aMode; }
    Mode mode() const { return fMode; }
    const std::vector<AssertionReport>& reports() const { return fReports; }
    std::vector<std::string> texts() const;
    void clear() { fReports.clear(); }

private:
    static void handle(const char* aFile, int aLine, const char* aText);

    Mode fMode;
    std::vector<AssertionReport> fReports;
    AssertionRecorder* fOuter;
    AssertionHandler fPreviousHandler;
};

}  // namespace CG
