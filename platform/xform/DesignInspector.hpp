// The design inspector: findings that lowering reports about a call (a non-finite test folded to
// a constant, for example), for the code generator's design reports.
#pragma once

#include <string>
#include <vector>

namespace CG {

class AbstractCallExpr;

namespace analysis {

// One finding: two codes, the call it is about and ten texts (name and value pairs).
struct DesignNotice {
    int kind;
    int severity;
    const AbstractCallExpr* call;
    std::vector<std::string> texts;
};

class DesignInspector {
public:
    // Hands the finding to the innermost DesignNoticeRecorder; without one it goes nowhere.
    // Null texts are empty.
    static void notify(int aKind, int aSeverity, const AbstractCallExpr* aCall, const char* aText0, const char* aText1,
                       const char* aText2, const char* aText3, const char* aText4, const char* aText5,
                       const char* aText6, const char* aText7, const char* aText8, const char* aText9);
};

// Records every finding while it lives (tests). Recorders nest: the innermost one receives them.
class DesignNoticeRecorder {
public:
    DesignNoticeRecorder();
    ~DesignNoticeRecorder();
    DesignNoticeRecorder(const DesignNoticeRecorder&) = delete;
    DesignNoticeRecorder& operator=(const DesignNoticeRecorder&) = delete;

    const std::vector<DesignNotice>& notices() const { return fNotices; }
    void clear() { fNotices.clear(); }

private:
    friend class DesignInspector;
    std::vector<DesignNotice> fNotices;
    DesignNoticeRecorder* fOuter;
};

}  // namespace analysis
}  // namespace CG
