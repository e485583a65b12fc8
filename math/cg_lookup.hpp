// The coder of the table lookup algorithm (library identity 33). Its body always comes from the
// script compiler; the coder names the utility function after the variant of the lookup.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

class LookupCoder : public BasicOztBody {
public:
    using BasicOztBody::BasicOztBody;
    // The base name, then "_D%d" of the record's integer after the iteration count and "_A%d" of
    // its algorithm id; the base name alone without a record.
    void buildUtilityFcnName(CG::StringBuffer& aName) override;
    // A call with constant inputs gets a body compiled for its constants (the tables), which no
    // other call may share.
    bool sharesUtilityFcn() override;
};

}  // namespace ALG
