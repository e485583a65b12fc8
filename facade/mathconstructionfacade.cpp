// The math construction facade.
#include "facade/mathconstructionfacade.hpp"

#include <cstring>
#include <limits>

#include "facade/lvalueexpr.hpp"
#include "fxp/DataValue.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CallExprBuilder.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/ExprTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"
#include "tfl/CoreTflFacade.hpp"

namespace ALG {

// Builds expression trees and calls for the coders on top of CG::FixptConstructionFacade, which
// receives the constructor arguments unchanged. The call builders end in two places:
// getIntrinsicFcnCall for intrinsics and algorithms, and the vector form of getConceptualFcnCall
// for named functions. The conceptualCallE forms add the facade's math modes afterwards, while the
// getConceptualFcnCall forms leave them to the caller. Helpers that use an operand twice clone it
// for the second use. LvalueExpr, at the end, wraps an address expression and gives back the value
// or type behind it.
MathConstructionFacade::MathConstructionFacade(CG::Fcn* aFcn, CG::TypeChecker* aTypeChecker, CG::Scope* aUtilityScope,
                                               const char* aPrefix, CG_Prop* aNameMap, const CG::MathModes* aMathModes)
    : CG::FixptConstructionFacade(aFcn, aTypeChecker, aUtilityScope, aPrefix, aNameMap, aMathModes)
{
}

MathConstructionFacade::~MathConstructionFacade() = default;

CG::Expr* MathConstructionFacade::complexE(CG::Expr* aRe, CG::Expr* aIm, CG::Type* aType)
{
    // The scalar bases are compared, not the full types, so each part keeps its own shape and a
    // cast is built just for a part whose base differs from that of aType.
    CG::Type* aRealBT = CG::TypeTools::scalarBase(aRe->type());
    CG::Type* aImagBT = CG::TypeTools::scalarBase(aIm->type());
    CG::Expr* re = aRe;
    CG::Expr* im = aIm;
    if (aType != nullptr) {
        CG::Type* base = CG::TypeTools::scalarBase(aType);
        if (!aRealBT->equals(base, 0, 0, 0)) {
            re = castE(aRe, CG::TypeTools::replacePrimitiveBase(aRe->type(), base));
        }
        if (!aImagBT->equals(base, 0, 0, 0)) {
            im = castE(aIm, CG::TypeTools::replacePrimitiveBase(aIm->type(), base));
        }
    } else {
        // Without a target type nothing is cast, so both parts must already share one scalar base.
        CG_ASSERT_TEXT(aRealBT->equals(aImagBT, 0, 0, 0), "CG::TypeEquality().equal(aRealBT, aImagBT)");
    }
    return nodeFactory().complexExpr(re, im, aType, getMathModes());
}

CG::Type* MathConstructionFacade::getCgDtpForOp(CG::Type* aType1, CG::Type* aType2)
{
    // The base of the first operand is the answer unless a rule below replaces it; two different
    // fixed-point operands therefore give the first one's base, and the order of the arguments
    // matters.
    CG::Type* r = CG::TypeTools::scalarBase(aType1);
    CG::Type* s = CG::TypeTools::scalarBase(aType2);
    // Applies when a floating operand is present and the bases differ: double wins over single,
    // and single wins over the rest. An int32 first operand with a single second gives single; a
    // double first operand with a single second stays double.
    if ((aType1->containsRealOrSingle() || aType2->containsRealOrSingle()) && !s->equals(r, 0, 0, 0)) {
        if (CG::DoubleType::isa(s)) {
            r = doubleT();
        } else if (CG::SingleType::isa(s) && !CG::DoubleType::isa(r)) {
            r = singleT();
        }
    }
    // A scaled double is computed in true double, so neither kind keeps its own type as the
    // operation type.
    fxpDataTypeProp prop = fxpDtProp(r);
    if (prop.kind == FXP_KIND_SCALED_DOUBLE || prop.kind == FXP_KIND_DOUBLE) {
        return doubleT();
    }
    return r;
}

CG::AlgorithmFcnInfo* MathConstructionFacade::getAlgorithmInfo(CG::Fcn* aFcn)
{
    // Functions that are not a CalleeFcn carry no record; the null returned for them must be
    // tested by the caller.
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(aFcn);
    if (callee == nullptr) {
        CG_ASSERT(0);
        return nullptr;
    }
    return callee->getAlgorithmInfo();
}

CG::AbstractCallExpr* MathConstructionFacade::getConceptualFcnCall(const char* aName, const std::vector<CG::Type*>& aInTypes,
                                                                   const std::vector<CG::Expr*>& aInputs,
                                                                   const std::vector<CG::Type*>& aOutTypes)
{
    CG::CoreTflFacade tfl(cfg(), pool());
    // The target is asked with the full name first. For "raw_exp" the prefix is removed only after
    // that lookup has failed, and the call then goes to the extern function "exp".
    CG::Fcn* callee = tfl.getConceptualFcn(aName, aInTypes, aOutTypes, 1, nullptr);
    if (callee == nullptr) {
        const char* name = aName ? aName : "";
        if (std::strncmp(name, "raw_", 4) == 0) {
            name += 4;
        }
        callee = CG::ConstFactory(context()).externFcn(name, aInTypes, aOutTypes);
    }
    CG::CallExprBuilder builder(pool(), nodeFactory());
    builder.setCallee(callee);
    if (!aInputs.empty()) {
        // The counts are compared only when inputs are given; an empty list makes a call whose
        // single input is the nil expression, whatever aInTypes holds.
        CG_ASSERT_TEXT(aInTypes.size() == aInputs.size(), "inTypes.size() == aInputs.size()");
        for (CG::Expr* input : aInputs) {
            builder.addInput(input);
        }
    } else {
        builder.addInput(nodeFactory().nilExpr());
    }
    return builder.build();
}

CG::AbstractCallExpr* MathConstructionFacade::getConceptualFcnCall(const char* aName, CG::Type* aType, CG::Expr* aInput1,
                                                                   CG::Expr* aInput2)
{
    return getConceptualFcnCall(aName, {aType, aType}, {aInput1, aInput2}, {aType});
}

CG::AbstractCallExpr* MathConstructionFacade::getConceptualFcnCall(const char* aName, CG::Type* aType, CG::Expr* aInput)
{
    return getConceptualFcnCall(aName, {aType}, {aInput}, {aType});
}

CG::AbstractCallExpr* MathConstructionFacade::intrinsicCallE(CG::Intrinsic aIntrinsic, const std::vector<CG::Type*>& aInTypes,
                                                             const std::vector<CG::Type*>& aOutTypes,
                                                             const std::vector<CG::Expr*>& aInputs)
{
    return getIntrinsicFcnCall(aIntrinsic, aInTypes, aOutTypes, aInputs, &getMathModes());
}

CG::AbstractCallExpr* MathConstructionFacade::intrinsicCallE(CG::Intrinsic aIntrinsic, const std::vector<CG::Type*>& aInTypes,
                                                             const std::vector<CG::Type*>& aOutTypes,
                                                             const std::vector<CG::Expr*>& aInputs,
                                                             const CG::MathModes* aModes)
{
    return getIntrinsicFcnCall(aIntrinsic, aInTypes, aOutTypes, aInputs, aModes);
}

CG::AbstractCallExpr* MathConstructionFacade::intrinsicCallE(CG::Intrinsic aIntrinsic, CG::Type* aIn, CG::Type* aOut,
                                                             CG::Expr* aInput)
{
    return getIntrinsicFcnCall(aIntrinsic, aIn, aOut, aInput, &getMathModes());
}

CG::AbstractCallExpr* MathConstructionFacade::algorithmCallE(CG::AlgorithmIntrinsic aAlgorithm,
                                                             const std::vector<CG::Type*>& aInTypes,
                                                             const std::vector<CG::Type*>& aOutTypes,
                                                             const std::vector<CG::Expr*>& aInputs,
                                                             const CG::AlgorithmFcnInfo* aInfo)
{
    return getIntrinsicFcnCall(aAlgorithm, aInTypes, aOutTypes, aInputs, &getMathModes(), aInfo);
}

CG::AbstractCallExpr* MathConstructionFacade::conceptualCallE(const char* aName, CG::Type* aType, CG::Expr* aInput)
{
    CG::AbstractCallExpr* call = getConceptualFcnCall(aName, aType, aInput);
    // getConceptualFcnCall sets no math modes, so they are put on the finished call here.
    call->setMathModes(getMathModes());
    return call;
}

CG::AbstractCallExpr* MathConstructionFacade::conceptualCallE(const char* aName, CG::Type* aType, CG::Expr* aInput1,
                                                              CG::Expr* aInput2)
{
    CG::AbstractCallExpr* call = getConceptualFcnCall(aName, aType, aInput1, aInput2);
    call->setMathModes(getMathModes());
    return call;
}

CG::Expr* MathConstructionFacade::getNonFiniteE(CG::Intrinsic aIntrinsic, CG::Type* aType)
{
    // Wrap and floor, no break-on switches.
    CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false);
    // Types without a real or single part, and scaled doubles, cannot take the intrinsic's result
    // directly: it is produced in double and then cast to aType.
    bool viaDouble = !aType->containsRealOrSingle() || fxpDtProp(aType).kind == FXP_KIND_SCALED_DOUBLE;
    CG::AbstractCallExpr* getNonFiniteE = intrinsicCallE(aIntrinsic, {}, {viaDouble ? doubleT() : aType}, {}, &modes);
    ALG_REQUIRE(getNonFiniteE != 0);
    return viaDouble ? castE(getNonFiniteE, aType) : getNonFiniteE;
}

CG::Var* MathConstructionFacade::getTflConstantVar(int aIntrinsic, CG::Type* aType)
{
    CG::CoreTflFacade tfl(cfg(), pool());
    return tfl.getConstantVar(aIntrinsic, aType);
}

void MathConstructionFacade::initFixptBlockProperties(const char* aName, fxpBlockProperties& aProperties)
{
    // The general initialization has to come first, because the hardware description is then read
    // back, changed in one field and stored again. In the reverse order it could overwrite the
    // rounding mode.
    initializeFixptBlockProperties(aProperties, aName);
    fxpProdHardware hardware = aProperties.prodHardware;
    hardware.intDivRoundingMode = CG::CoreAnalysisFacade::CGFlags2FxpHWRounding(current_SignedDivRounding());
    aProperties.prodHardware = hardware;
}

CG::Expr* MathConstructionFacade::withinFiniteRangeE(CG::Expr* aValue, CG::Type* aType)
{
    // The lower bound is the negated maximum, since numeric_limits::min() is the smallest positive
    // normal value for a floating type. A comparison with NaN is false, so NaN fails the first
    // test already.
    double max = CG::SingleType::isa(aType) ? std::numeric_limits<float>::max() : std::numeric_limits<double>::max();
    CG::Expr* aboveMin = greaterThanEqualE(aValue, numericConstE(aType, -max));
    // The first comparison already holds aValue in its tree, so the second takes a clone.
    return logicalAndE(aboveMin, lessThanEqualE(aValue->clone(), numericConstE(aType, max)));
}

CG::Expr* MathConstructionFacade::comparisonZeroE(CG::Type* aType)
{
    fxpDataTypeProp prop = fxpDtProp(aType);
    // With a zero bias the stored integer 0 means zero. Otherwise one stored value is converted
    // and tested: slope 2 with bias 1 yields odd numbers only, so the comparison uses a sint32
    // zero instead.
    bool holdsZero = !prop.isFixptOrScaledDouble() || prop.bias == 0.0 ||
                     FXP::DataValue::fromStored(FXP::DataType(prop), fxpDataTypeGetGround(prop)).isZero();
    return numericConstE(holdsZero ? aType : sint32T(), 0);
}

bool MathConstructionFacade::isBuiltInInteger(const CG::Type* aType)
{
    const CG::FixptType* f = CG::FixptType::cast(aType);
    return (f != nullptr && f->isStandardInteger()) || CG::IntegerType::isa(aType);
}

bool MathConstructionFacade::isFloatType(const CG::Type* aType)
{
    return CG::DoubleType::isa(aType) || CG::SingleType::isa(aType);
}

// ---------------------------------------------------------------------------------------------

LvalueExpr::LvalueExpr(CG::Expr* aExpr) : fExpr(aExpr)
{
    // The type is read at once, so aExpr must not be null; an empty LvalueExpr comes from the
    // default constructor.
    CG_ASSERT(CG::PointerType::isa(aExpr->type()));
}

CG::Expr* LvalueExpr::rvalue(CG::NodeFactory& /*aFactory*/, bool aClone) const
{
    if (fExpr == nullptr) {
        return nullptr;
    }
    // Without aClone the held expression itself is handed out, so a caller that places it in a
    // tree and needs the place again should ask for a clone.
    return CG::ExprTools::deepDerefExpr(aClone ? fExpr->clone() : fExpr);
}

CG::Type* LvalueExpr::pointeeType() const
{
    // An empty LvalueExpr has no type to point to and gives null.
    CG::PointerType* p = fExpr ? CG::PointerType::cast(fExpr->type()) : nullptr;
    return p ? p->pointee() : nullptr;
}

}  // namespace ALG
