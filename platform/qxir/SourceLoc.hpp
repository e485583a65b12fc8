// Source locations that nodes carry, and the propagator that stamps them on new nodes.
#pragma once

class CG_Ctx;

namespace CG {

class Node;

// A position in the modelled source; the default is "no location".
struct SourceLoc {
    const char* file = nullptr;
    int line = 0;
    int column = 0;

    bool isValid() const { return file != nullptr || line != 0; }
    bool operator==(const SourceLoc& aOther) const;
    bool operator!=(const SourceLoc& aOther) const { return !(*this == aOther); }
};

// While it lives, every node created in the context carries the location of aFrom (none when
// aFrom is null). Propagators nest: the innermost one decides, and while it is disabled new
// nodes carry no location.
class SourceLocPropagator {
public:
    SourceLocPropagator(CG_Ctx* aCtx, const Node* aFrom);
    ~SourceLocPropagator();
    SourceLocPropagator(const SourceLocPropagator&) = delete;
    SourceLocPropagator& operator=(const SourceLocPropagator&) = delete;

    void enable();
    void disable();

private:
    CG_Ctx* fCtx;
    SourceLoc fLoc;
    bool fEnabled;
    SourceLocPropagator* fOuter;

    friend class ::CG_Ctx;
};

}  // namespace CG
