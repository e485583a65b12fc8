// The design inspector and its recorder: one process-wide slot for the innermost recorder.
#include "xform/DesignInspector.hpp"

namespace CG {
namespace analysis {

namespace {

// Delivers findings through one process-wide pointer. Constructing a recorder saves the current
// pointer and installs itself, and destroying it puts the saved one back, so recorders have to go
// in the reverse order of their construction. A finding reaches the innermost recorder alone;
// outer ones do not see it.
DesignNoticeRecorder* gRecorder = nullptr;

}  // namespace

void DesignInspector::notify(int aKind, int aSeverity, const AbstractCallExpr* aCall, const char* aText0,
                             const char* aText1, const char* aText2, const char* aText3, const char* aText4,
                             const char* aText5, const char* aText6, const char* aText7, const char* aText8,
                             const char* aText9)
{
    if (gRecorder == nullptr) {
        return;
    }
    DesignNotice notice{aKind, aSeverity, aCall, {}};
    for (const char* text : {aText0, aText1, aText2, aText3, aText4, aText5, aText6, aText7, aText8, aText9}) {
        // An entry is added for a null text too, so a text keeps its position among the ten.
        notice.texts.push_back(text != nullptr ? text : "");
    }
    gRecorder->fNotices.push_back(notice);
}

DesignNoticeRecorder::DesignNoticeRecorder() : fOuter(gRecorder) { gRecorder = this; }

DesignNoticeRecorder::~DesignNoticeRecorder() { gRecorder = fOuter; }

}  // namespace analysis
}  // namespace CG
