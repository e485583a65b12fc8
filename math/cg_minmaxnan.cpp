// The NaN-propagating minimum and maximum coder.
#include "math/cg_minmaxnan.hpp"

#include "qxir/Fcn.hpp"

namespace ALG {

// MINNAN: if a >= b (or isnan(b)) then b else a; MAXNAN: if a <= b (or isnan(b)) then b else a.
// A NaN a fails the comparison and is chosen; a NaN b sets the condition and is chosen.
CG::Region* MinMaxWithNanCoder::buildBodyR(CG::Array<CG::Var*>& aInputs, CG::Array<CG::Var*>& aOutputs)
{
    CG::LibraryFcn* callee = CG::LibraryFcn::cast(lowerFcnCallExpr()->calleeFcn());
    ALG_REQUIRE_TEXT(callee != nullptr &&
                         (callee->intrinsic() == CG::AlgorithmIntrinsic::MINNAN ||
                          callee->intrinsic() == CG::AlgorithmIntrinsic::MAXNAN),
                     "(CG::LibraryFcn::cast(lowerFcnCallExpr()->calleeFcn())->intrinsic() == "
                     "CG::AlgorithmIntrinsic::MINNAN) || "
                     "(CG::LibraryFcn::cast(lowerFcnCallExpr()->calleeFcn())->intrinsic() == "
                     "CG::AlgorithmIntrinsic::MAXNAN)");
    return buildSelectionR(aInputs, aOutputs, callee->intrinsic() == CG::AlgorithmIntrinsic::MAXNAN, false);
}

}  // namespace ALG
