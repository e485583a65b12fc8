// Callee predicates, type codes and utility-function names.
#include "facade/codertools.hpp"

#include <charconv>
#include <string>
#include <system_error>

#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace {

// The callee behind a function, reporting a function of any other kind.
CG::CalleeFcn* calleeOf(CG::Fcn* aFcn)
{
    // The cast gives null for a function of another kind. That is reported here and null is still
    // passed on when the handler returns, so callers of this helper test the result before using
    // it.
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(aFcn);
    CG_ASSERT_TEXT(callee != nullptr, "CG::LibraryFcn::isa(aFcn)");
    return callee;
}

// The short pieces of a type code, gathered and appended at once.
class CodePieces {
public:
    // Keeps a reference to the name, so the name must outlive this object. Text gathered but not
    // yet flushed is missing from the name until name() is called or the object is destroyed.
    explicit CodePieces(CG::StringBuffer& aName) : fName(aName) {}
    ~CodePieces() { flush(); }
    void add(const char* aText)
    {
        // The buffer carries no terminator; fLength alone says how much of it is valid.
        while (*aText != '\0' && fLength < sizeof fText) {
            fText[fLength++] = *aText++;
        }
    }
    void addNumber(long long aValue)
    {
        std::to_chars_result r = std::to_chars(fText + fLength, fText + sizeof fText, aValue);
        // The length moves on only after a successful conversion, so digits of a failed one never
        // reach the name.
        if (r.ec == std::errc()) {
            fLength = static_cast<size_t>(r.ptr - fText);
        }
    }
    // Pieces of any length go straight to the name, after those gathered.
    CG::StringBuffer& name()
    {
        // Flushing first keeps the order: after add("s"), text appended through name() lands
        // behind the "s", not in front of it.
        flush();
        return fName;
    }

private:
    void flush()
    {
        fName.append(fText, fLength);
        // The reset keeps the destructor from appending the same pieces a second time.
        fLength = 0;
    }
    CG::StringBuffer& fName;
    char fText[64];
    size_t fLength = 0;
};

// Appends the scaling part of a type code and leaves out whatever is neutral: exponent 0, slope
// 1.0 and bias 0 add nothing. Exponent 3 gives "E3", exponent -10 gives "En10".
void appendExponentSlopeBias(CodePieces& aCode, const fxpDataTypeProp& aProp)
{
    int e = aProp.fixedExponent;
    if (e != 0) {
        aCode.add(e > 0 ? "E" : "En");
        // Widened before negating, because the negation of the smallest int does not fit in an
        // int.
        aCode.addNumber(e > 0 ? e : -static_cast<long long>(e));
    }
    // Types that differ only in slope must not share a utility function.
    if (aProp.slopeAdjustmentFactor != 1.0) {
        aCode.name().appendFormat("S%f", aProp.slopeAdjustmentFactor);
    }
    double b = aProp.bias;
    if (b > 0) {
        aCode.name().appendFormat("B%f", b);
    } else if (b < 0) {
        // The sign is spelled "n" and the magnitude printed, so a bias of -3 gives "Bn3.000000".
        aCode.name().appendFormat("Bn%f", -b);
    }
}

// Compares every type with the first one, through an accessor so that inputs and outputs share the
// loop. An empty list answers false, which keeps callers from reading type 0 of a list that has
// none.
bool allTypesSame(unsigned aCount, CG::Type* (*aTypeAt)(CG::Fcn*, unsigned), CG::Fcn* aFcn)
{
    if (aCount == 0) {
        return false;
    }
    CG::Type* first = aTypeAt(aFcn, 0);
    for (unsigned i = 1; i < aCount; ++i) {
        if (!aTypeAt(aFcn, i)->equals(first, 0, 0, 0)) {
            return false;
        }
    }
    return true;
}

CG::Type* inputTypeAt(CG::Fcn* aFcn, unsigned aIndex) { return aFcn->inputType(aIndex); }
CG::Type* outputTypeAt(CG::Fcn* aFcn, unsigned aIndex) { return aFcn->outputType(aIndex); }

}  // namespace

FixptShape CoderTools::fixptShape(const fxpDataTypeProp& aProp)
{
    // The fraction length is the negated exponent. A signed 16-bit type with exponent -10 becomes
    // {16, 1, 10}, for which integerBits() gives 16 - 1 - 10 = 5; a positive exponent gives a
    // negative fraction length.
    return FixptShape{static_cast<int>(aProp.wordLength), aProp.isSigned ? 1 : 0, -aProp.fixedExponent};
}

bool CoderTools::mayRoundUp(int aRoundingMode)
{
    return aRoundingMode == FXP_ROUND_CEIL || roundsToNearest(aRoundingMode);
}

bool CoderTools::roundsToNearest(int aRoundingMode)
{
    return aRoundingMode == FXP_ROUND_NEAREST || aRoundingMode == FXP_ROUND_ROUND ||
           aRoundingMode == FXP_ROUND_CONVERGENT;
}

bool CoderTools::isRealNumber(const CG::Type* aType)
{
    return CG::NumericType::isa(aType) && !CG::BoolType::isa(aType);
}

bool CoderTools::isRealOrComplexNumber(const CG::Type* aType)
{
    // The test is on the scalar base, so a matrix or complex type is judged by its elements. The
    // const_cast is there because scalarBase takes a non-const type.
    return !CG::BoolType::isa(CG::TypeTools::scalarBase(const_cast<CG::Type*>(aType)));
}

bool CoderTools::isFloatingPoint(const CG::Type* aType)
{
    return CG::DoubleType::isa(aType) || CG::SingleType::isa(aType);
}

bool CoderTools::isRealOrComplexFloatingPoint(const CG::Type* aType)
{
    const CG::ComplexType* c = CG::ComplexType::cast(aType);
    return isFloatingPoint(c != nullptr ? c->baseType() : aType);
}

bool CoderTools::isLoweredByOZT(CG::Fcn* aFcn)
{
    CG::CalleeFcn* c = calleeOf(aFcn);
    return c != nullptr && c->isLoweredByOZT();
}

bool CoderTools::isLoweredByCore(CG::Fcn* aFcn)
{
    // Unlike its neighbours this does not go through calleeOf: a function that is not an intrinsic
    // simply answers false, without that helper's report.
    CG::IntrinsicFcn* i = CG::IntrinsicFcn::cast(aFcn);
    return i != nullptr && i->loweredByCore();
}

bool CoderTools::getGenerateInlinedCode(CG::Fcn* aFcn)
{
    CG::CalleeFcn* c = calleeOf(aFcn);
    return c != nullptr && c->getGenerateInlinedCode();
}

bool CoderTools::isStrictRounding(CG::Fcn* aFcn)
{
    CG::CalleeFcn* c = calleeOf(aFcn);
    return c != nullptr && c->isStrictRounding();
}

bool CoderTools::hasTflImpl(CG::Fcn* aFcn)
{
    CG::CalleeFcn* c = calleeOf(aFcn);
    return c != nullptr && c->hasTflImpl();
}

CG::Fcn* CoderTools::getTflImplFcn(CG::Fcn* aFcn)
{
    CG::CalleeFcn* c = calleeOf(aFcn);
    const CG::ImplementationRecord* record = c ? c->getImplementation() : nullptr;
    // Null covers three cases alike: no callee, no implementation record, or a record without such
    // a function.
    return record ? record->tflImplFcn : nullptr;
}

const char* CoderTools::getImplementationPath(CG::Fcn* aFcn)
{
    CG::CalleeFcn* c = calleeOf(aFcn);
    const CG::ImplementationRecord* record = c ? c->getImplementation() : nullptr;
    const char* implStr = record ? record->scriptPath : nullptr;
    // A missing path is reported, yet null is still returned if the handler comes back, so the
    // result needs a test before use.
    CG_ASSERT(implStr != 0);
    return implStr;
}

const CG::CGAlgorithmInternals* CoderTools::getAlgorithmInternals(CG::AbstractCallExpr* lowerFcnCallE)
{
    // The call itself must not be null, as it is read before any check. A callee of another kind
    // or one without a record is reported and yields null.
    CG_ASSERT(CG::LibraryFcn::isa(lowerFcnCallE->calleeFcn()));
    CG::LibraryFcn* callee = CG::LibraryFcn::cast(lowerFcnCallE->calleeFcn());
    CG::AlgorithmFcnInfo* algInfo = callee ? callee->getAlgorithmInfo() : nullptr;
    CG_ASSERT(algInfo!=0);
    return algInfo ? &algInfo->internals() : nullptr;
}

// Tells whether a call works element by element: either it is marked so, or a matrix is passed
// where the callee declares a non-matrix input. A callee taking a scalar and called with a 2x3
// matrix answers true. Null calls, multi-output calls and other expression kinds answer false.
bool CoderTools::isElementwiseCall(CG::AbstractCallExpr* aCallExpr)
{
    if (aCallExpr == nullptr || CG::MultiOutputCallExpr::isa(aCallExpr) || !CG::CallExpr::isa(aCallExpr)) {
        return false;
    }
    if (aCallExpr->isElementwise()) {
        return true;
    }
    CG::Fcn* callee = aCallExpr->calleeFcn();
    if (callee == nullptr) {
        return false;
    }
    // Bounded by both counts, so neither the call nor the callee is read past its last input when
    // they differ.
    for (unsigned i = 0; i < aCallExpr->numInputs() && i < callee->numInputs(); ++i) {
        if (!CG::MatrixType::isa(callee->inputType(i)) && CG::MatrixType::isa(aCallExpr->input(i)->type())) {
            return true;
        }
    }
    return false;
}

void CoderTools::setScalarKernel(CG::Fcn* aFcn)
{
    CG_ASSERT(aFcn != 0 && aFcn->cfg() != 0);
    // The condition is tested again because the assertion may return; the function is then left
    // unmarked.
    if (aFcn != nullptr && aFcn->cfg() != nullptr) {
        aFcn->setScalarKernel(true);
    }
}

// Looks at inputs, then outputs, then the operation type of the algorithm record, so a function
// with integer inputs and outputs that computes in floating point still answers true.
bool CoderTools::hasFloatTypes(CG::Fcn* aFcn)
{
    for (unsigned i = 0; i < aFcn->numInputs(); ++i) {
        if (aFcn->inputType(i)->containsRealOrSingle()) {
            return true;
        }
    }
    for (unsigned j = 0; j < aFcn->numOutputs(); ++j) {
        if (aFcn->outputType(j)->containsRealOrSingle()) {
            return true;
        }
    }
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(aFcn);
    CG::AlgorithmFcnInfo* info = callee ? callee->getAlgorithmInfo() : nullptr;
    return info != nullptr && info->getOperationType() != nullptr && info->getOperationType()->containsRealOrSingle();
}

void CoderTools::getTypeCode(CG::StringBuffer& aName, CG::Type* aType, bool aAppend)
{
    CG_ASSERT(aType != 0);
    // Returns before the name is cleared, so a null type leaves the caller's name as it was, even
    // when aAppend is false.
    if (aType == nullptr) {
        return;
    }
    CG::PointerType* pointer = CG::PointerType::cast(aType);
    // A pointer is coded as "p" followed by the code of what it points to.
    CG::Type* t = pointer ? pointer->pointee() : aType;
    CG::Type* s = CG::TypeTools::scalarBase(t);
    CG_ASSERT_TEXT(s != 0, "t != 0");
    if (s == nullptr) {
        return;
    }
    if (!aAppend) {
        aName.clear();
        aName.reserve(128);
    }
    CodePieces code(aName);
    if (pointer != nullptr) {
        code.add("p");
    }
    // Complexity is asked of the whole type, since the scalar base used below no longer shows it.
    if (t->containsComplexHigh()) {
        code.add("c");
    }
    if (CG::EnumType* e = CG::EnumType::cast(s)) {
        code.add("E");
        // name() flushes the gathered prefix, so the tag follows the "E".
        code.name().append(e->tag());
        return;
    }
    fxpDataTypeProp prop = CG::CoreAnalysisFacade::fxpDtProp(s);
    switch (prop.kind) {
    case FXP_KIND_DOUBLE:
        code.add("d");
        break;
    case FXP_KIND_SINGLE:
        code.add("f");
        break;
    case FXP_KIND_BOOLEAN:
        code.add("b");
        break;
    case FXP_KIND_SCALED_DOUBLE:
        code.add("flt");
        // Scaled doubles carry their scaling too: exponent -10 gives "fltEn10", distinct from
        // plain "d".
        appendExponentSlopeBias(code, prop);
        break;
    default:
        // Every remaining kind is coded by sign and word length, then scaling: signed, 16 bits,
        // exponent -10 gives "s16En10".
        code.add(prop.isSigned ? "s" : "u");
        code.addNumber(prop.wordLength);
        appendExponentSlopeBias(code, prop);
        break;
    }
    if (CG::StaticMatrixType* m = CG::StaticMatrixType::cast(aType)) {
        code.name().append(m->sizeString());
    }
}

// Builds the name from a base, the type codes, the modes and an optional suffix, so that functions
// with different types or modes get different names. Identical types throughout are written once;
// otherwise inputs, outputs and operation type get "_U", "_Y" and "_I" parts. A null function
// leaves the name untouched.
void CoderTools::buildFcnName(CG::StringBuffer& aName, CG::Fcn* aFcn, const CG::MathModes& aMathModes, bool aAppend,
                              CG::Type* aOpType, bool aSupportNonFinites, const char* aBase)
{
    if (aFcn == nullptr) {
        return;
    }
    if (!aAppend) {
        aName.clear();
        aName.reserve(256);
    }
    aName.append(aBase != nullptr ? aBase : aFcn->name());
    unsigned numInputs = aFcn->numInputs();
    unsigned numOutputs = aFcn->numOutputs();
    CG_ASSERT(numInputs > 0 || numOutputs > 0);
    bool allInputsSame = allTypesSame(numInputs, &inputTypeAt, aFcn);
    bool allOutputsSame = allTypesSame(numOutputs, &outputTypeAt, aFcn);
    // Needs both sides, so a function without inputs or without outputs takes the long form, where
    // the empty side adds nothing.
    bool uniform = allInputsSame && allOutputsSame;
    if (uniform && numInputs > 0 && numOutputs > 0) {
        uniform = aFcn->inputType(0)->equals(aFcn->outputType(0), 0, 0, 0);
    }
    if (uniform && aOpType != nullptr) {
        // An operation type that differs from the inputs must show in the name, so it rules out
        // the short form.
        uniform = CG::TypeTools::stripMatrix(aOpType)->equals(aFcn->inputType(0), 0, 0, 0);
    }
    if (uniform) {
        getTypeCode(aName, numInputs > 0 ? aFcn->inputType(0) : aFcn->outputType(0), true);
    } else {
        // Each side is shortened on its own. Two "s16" inputs and a double output give "_Us16_Yd";
        // inputs "s16" and "u8" give "_U1s16_U2u8_Yd", counted from 1.
        if (allInputsSame) {
            aName.append("_U");
            getTypeCode(aName, aFcn->inputType(0), true);
        } else {
            for (unsigned i = 0; i < numInputs; ++i) {
                aName.append("_U");
                aName.appendNumber(i + 1);
                getTypeCode(aName, aFcn->inputType(i), true);
            }
        }
        if (allOutputsSame) {
            aName.append("_Y");
            getTypeCode(aName, aFcn->outputType(0), true);
        } else {
            for (unsigned j = 0; j < numOutputs; ++j) {
                aName.append("_Y");
                aName.appendNumber(j + 1);
                getTypeCode(aName, aFcn->outputType(j), true);
            }
        }
        if (aOpType != nullptr) {
            aName.append("_I");
            getTypeCode(aName, aOpType, true);
        }
    }
    if (!CG::isFloatingFcn(aFcn)) {
        aName.append("_");
        aName.append(CG::FixptConstructionFacade::roundingModeShortName(aMathModes));
        const char* overflow = CG::FixptConstructionFacade::overflowModeShortName(aMathModes);
        // An empty overflow name adds no part, which avoids a trailing underscore.
        if (overflow != nullptr && overflow[0] != '\0') {
            aName.append("_");
            aName.append(overflow);
        }
    }
    // The suffix appears only when floating-point types are involved, so purely fixed-point
    // functions keep one name whichever way the flag is set.
    if (aSupportNonFinites && hasFloatTypes(aFcn)) {
        aName.append("_snf");
    }
}

CG::Fcn* CoderTools::createFcn(CG::StringBuffer& aName, const CG::Array<CG::Type*>& aInTypes,
                               const CG::Array<CG::Type*>& aOutTypes, CG::Scope* aScope, CG_Ctx* aCtx, MemPool* aPool)
{
    CG::FcnBuilder builder(aScope, cg_string_create(aCtx, aName.c_str()), aPool, 0, false, 1);
    builder.addParameters(std::vector<CG::Type*>(aInTypes.begin(), aInTypes.end()),
                          std::vector<CG::Type*>(aOutTypes.begin(), aOutTypes.end()));
    CG::Fcn* aFcn = builder.create();
    // A failed creation is reported, but null is still returned when the handler comes back.
    CG_ASSERT(aFcn != 0);
    return aFcn;
}

}  // namespace ALG
