// The design-verification index-search lowerer: the index search with one linear scan of fixed
// length in place of every search.
#pragma once

#include "lookup/cg_rtprelookup.hpp"

namespace CG {

// Lowers an index-search call in the design-verification configuration. Reading, naming,
// function lookup and call replacement are the base's; the function always has the inputs
// "u", "bp", "startIndex" and "maxIndex", and its body scans every breakpoint interval in a
// counted loop of maxIndex iterations, whatever the start index and the range flags, so the
// work is the same for every input. A known maximum index of 0 is reported and the call left
// unchanged; a maximum index of 0 at run time skips the scan (index 0).
class CGVQIndexSearchLower : public CGIndexSearchLower {
public:
    using CGIndexSearchLower::CGIndexSearchLower;
    ~CGVQIndexSearchLower() override;

    // The base's sequence, after which a known maximum index of 0 is reported.
    void lower();

    void mCreateIndexInputs(FcnBuilder& aBuilder) override;
    void mGenerateSearchBody(Fcn* aFcn) override;
    uint32_t mNumSearchArgs() override;
    std::vector<Expr*> mGetSearchArgs(uint32_t aNumInputs) override;
    virtual void mGenerateLinearSearchBody(Fcn* aFcn);

protected:
    std::string searchBodyOptions() const override { return "fixed-length scan"; }

private:
    // Search methods 1 and 2; others are reported.
    bool searchMethodKnown() const;
};

}  // namespace CG
