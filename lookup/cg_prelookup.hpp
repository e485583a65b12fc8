// The coder of the per-dimension prelookup call (library 15): it re-emits the call as a
// prelookup call (library 14), which the facade pass of the next pass lowers.
#pragma once

#include "lookup/cg_lookupid.hpp"

namespace ALG {

class PreLookupCoder : public LookupIDCoder {
public:
    using LookupIDCoder::LookupIDCoder;
    ~PreLookupCoder() override;

    // The prelookup call with the same inputs, outputs and algorithm record, under the callee's
    // overflow and rounding modes; null (reported) for a call of another shape.
    CG::Region* buildInlineBodyR() override;
};

}  // namespace ALG
