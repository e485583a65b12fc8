// What the rounding coders share: the magnitude from which a floating type holds only
// integers, operand checks, the end of the expansion of fix, ceil and floor into each other in
// configuration 2, and the body of ceil and floor there.
#pragma once

#include "math/scalarmathcoder.hpp"

namespace ALG {

// LIM: from this magnitude on every value of the floating type is an integer; 2^52 for double,
// 2^23 for any other floating type.
double integerMagnitude(const CG::Type* aFloatType);

// A number a rounding body reads or writes: numeric or complex, not boolean.
bool isNumberType(const CG::Type* aType);
// A floating type, real or complex.
bool isFloatingType(const CG::Type* aType);

// The driver does not expand a call of aIntrinsic in aType (inputs and output) any further:
// the target library keeps it, or the script compiler builds it.
bool isLeafCall(ScalarMathCoder& aCoder, CG::Intrinsic aIntrinsic, CG::Type* aType);
// In configuration 2 fix expands into ceil and floor, and ceil and floor into fix: lowering any
// of them in aType ends only when fix, or both ceil and floor, of aType are leaf calls (or the
// coder's own call stays for the target library).
bool fixCeilFloorExpansionEnds(ScalarMathCoder& aCoder, CG::Type* aType);
// Why a call is left as it is when that expansion would not end.
std::string endlessExpansionText(CG::Type* aType);

// "strict rounding" for a callee that asks for the exact rounding forms, nothing otherwise.
void appendRoundingForm(CG::Fcn* aCallee, CG::StringBuffer& aOptions);

// The configuration-2 body of ceil (aCeil) or floor: t = fix(u); then, cast to y's type,
//   ceil:  u == t ? u : (u < 0 ? t : t + 1),   floor: u == t ? u : (u < 0 ? t - 1 : t).
CG::Region* buildCeilOrFloorBodyR(ScalarMathCoder& aCoder, CG::Array<CG::Var*>& aInputs,
                                  CG::Array<CG::Var*>& aOutputs, bool aCeil);

// Ceil and floor: in lowering configuration 2 they round through fix; in any other
// configuration they build nothing and the call stays for the target's own function.
class CeilOrFloorCoder : public ScalarMathCoder {
public:
    using ScalarMathCoder::ScalarMathCoder;
    CG::Region* buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs) override;
    bool arity(unsigned& aInputs, unsigned& aOutputs) const override
    {
        aInputs = 1;
        aOutputs = 1;
        return true;
    }
    bool checkCall() override;

protected:
    // Ceil rounds toward +inf, floor toward -inf.
    virtual bool roundsUp() const = 0;
};

}  // namespace ALG
