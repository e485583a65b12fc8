// The coder base: the decisions of lower, the inline path, the call-site helpers and the
// element loops.
#include "math/scalarmathcoder.hpp"

#include <algorithm>

#include "facade/codertools.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/ExprTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"
#include "xform/FcnInline.hpp"

namespace ALG {

namespace {

// A scalar, complex scalar or structure: what an element of a matrix is.
bool isElementType(const CG::Type* aType)
{
    return CG::NumericType::isa(aType) || CG::ComplexType::isa(aType) || CG::StructType::isa(aType);
}

// The actual argument is a matrix (or points to one) where the formal takes one element.
bool isIndexedInput(const CG::Type* aFormal, const CG::Type* aActual)
{
    if (isElementType(aFormal) && CG::MatrixType::isa(aActual)) {
        return true;
    }
    // Operands passed by address are compared through their pointees. A formal that is a pointer
    // to a matrix takes the whole matrix and is therefore not indexed.
    const CG::PointerType* fp = CG::PointerType::cast(aFormal);
    const CG::PointerType* ap = CG::PointerType::cast(aActual);
    return fp != nullptr && ap != nullptr && isElementType(fp->pointee()) && CG::MatrixType::isa(ap->pointee());
}

// Library algorithms whose calls are expanded element by element at the call: the lookups, the
// prelookup function, the interpolations, direct table selection and the random numbers.
bool expandsElementwise(CG::AlgorithmIntrinsic aAlgorithm)
{
    static const CG::AlgorithmIntrinsic ids[] = {
        CG::LOOKUP_1D, CG::LOOKUP_2D, CG::LOOKUP_3D,    CG::LOOKUP_4D,  CG::LOOKUP_5D,   CG::LOOKUP_ND,
        CG::PRELOOKUP_FCN, CG::INTERP_1D, CG::INTERP_2D, CG::INTERP_3D, CG::INTERP_4D,  CG::INTERP_5D,
        CG::INTERP_ND, CG::LOOKUPND_DIRECT, CG::NRANDOM, CG::URANDOM};
    // An algorithm found here may get a loop function in expandLibraryCallElementwise. For one
    // that is absent, that method returns false at once and lower goes on to its other paths.
    for (CG::AlgorithmIntrinsic id : ids) {
        if (id == aAlgorithm) {
            return true;
        }
    }
    return false;
}

}  // namespace

CoderServices::~CoderServices() = default;

// aLowering is dereferenced in the initializer list, before any check runs, so it must not be
// null. The scope and the modes are checked in the body instead.
ScalarMathCoder::ScalarMathCoder(CoderServices* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                                 const CG::MathModes* aMathModes)
    : MathConstructionFacade(aFcn, aLowering->getTypeChecker(), aLowering->getUtilityScope(), aLowering->getPrefix(),
                             aLowering->getNameMap(), aMathModes),
      mLowering(aLowering),
      mLowerFcnCallExpr(aCallExpr),
      mCgDtpForOp(nullptr),
      mUseElementLoop(0),
      moduleScope(aLowering->getModuleScope()),
      mUtilitiesInModuleScope(!aLowering->getUseUtilityScope()),
      mPropagateSizes(aFcn)
{
    CG_ASSERT_TEXT(moduleScope != nullptr, "ScalarMathCoder needs the moduleScope");
    CG_ASSERT_TEXT(aMathModes != nullptr, "ScalarMathCoder needs the mathModes");
    // The outcome is kept because a constructor cannot return a failure. checkOperands reads it
    // first and turns the call away, so lower does nothing with a coder that lacks its scope or
    // modes.
    fUsable = moduleScope != nullptr && aMathModes != nullptr;
    // Wrap is exchanged for portwrap once, here, so the utility name, the callee lookups and the
    // calls this coder builds all see the same replaced mode.
    if (getMathModes().getOverflowMode() == OVERFLOW_MODE_WRAP) {
        CG::MathModes modes = getMathModes();
        modes.setOverflowMode(OVERFLOW_MODE_PORTWRAP);
        setMathModes(modes);
    }
}

ScalarMathCoder::~ScalarMathCoder() = default;

// A null region is the agreed answer for "no body": lowerInline then takes back its changes and
// keeps the call. A derived coder that does lower calls overrides this or one of the kind-specific
// builders.
CG::Region* ScalarMathCoder::buildBodyR(CG::Array<CG::Var*>&, CG::Array<CG::Var*>&) { return nullptr; }

CG::Region* ScalarMathCoder::buildKind1BodyR() { return nullptr; }

CG::Region* ScalarMathCoder::buildKind2BodyR() { return nullptr; }

// Kind 0 shares the path of callees without algorithm info: operands are collected into variables
// and handed to buildBodyR.
CG::Region* ScalarMathCoder::buildKind0BodyR() { return buildInlineBodyR(); }

// lower calls this after checkOperands, which has established that the callee is a CalleeFcn, and
// before checkCall, which may depend on what configure chose.
void ScalarMathCoder::prepare()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    CG_ASSERT_TEXT(CG::CalleeFcn::isa(calleeFcn), "CG::LibraryFcn::isa(calleeFcn)");
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(calleeFcn);
    if (callee != nullptr && callee->getAlgorithmInfo() != nullptr) {
        // Without algorithm info the operation type stays null, as the constructor left it.
        mCgDtpForOp = callee->getAlgorithmInfo()->getOperationType();
    }
    // configure comes last so that an override can already read mCgDtpForOp.
    configure();
}

// Zero means the call is handled as one element. An override that sets 1 makes lower and
// lowerInline build a loop, and a nonzero value makes checkScalarOperands accept matrix operands.
void ScalarMathCoder::configure() { mUseElementLoop = 0; }

void ScalarMathCoder::buildUtilityFcnName(CG::StringBuffer& aName)
{
    aName.reserve(256);
    aName.append("rt_");
    // The modes passed are the coder's own, after the constructor's change, not necessarily those
    // it was created with.
    CoderTools::buildFcnName(aName, mLowerFcnCallExpr->calleeFcn(), getMathModes(), true, mCgDtpForOp,
                             getSupportNonFinites(), nullptr);
}

void ScalarMathCoder::buildUtilityFcnOptions(CG::StringBuffer&) {}

bool ScalarMathCoder::getSupportNonFinites()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(calleeFcn);
    CG_ASSERT_TEXT(callee != nullptr, "CG::LibraryFcn::isa(calleeFcn)");
    return callee != nullptr && callee->getSupportNonFinites();
}

bool ScalarMathCoder::isLower4BXVQ() const
{
    return mLowering->getLowerConfig() == CoderServices::LOWER4BXVQ;
}

bool ScalarMathCoder::isLower4PLC() const { return mLowering->getLowerConfig() == CoderServices::LOWER4PLC; }

// The cast gives null when the call sits in something other than a single-entry, single-exit
// statement, such as the condition of an if. lowerInline uses that null to decide whether the call
// must be hoisted first.
CG::SeseStmt* ScalarMathCoder::callStatement() const { return CG::SeseStmt::cast(mLowerFcnCallExpr->root()); }

namespace {

// A call that reads its operands and nothing else, changes nothing and cannot fail: a
// non-finite test, or a rounding or absolute value of floating-point operands.
bool isSafeCall(const CG::Expr* aExpr)
{
    // The const_cast is there to call cast and its accessors; nothing in this function modifies
    // the expression.
    const CG::AbstractCallExpr* call = CG::AbstractCallExpr::cast(const_cast<CG::Expr*>(aExpr));
    const CG::IntrinsicFcn* callee = call != nullptr ? CG::IntrinsicFcn::cast(call->calleeFcn()) : nullptr;
    if (callee == nullptr || call->numOutputs() != 1) {
        return false;
    }
    switch (callee->intrinsic()) {
    // The non-finite tests are accepted whatever their operand types are, unlike the rounding
    // calls below.
    case CG::INTRINSIC_ISNAN:
    case CG::INTRINSIC_ISINF:
    case CG::INTRINSIC_ISFINITE:
        return true;
    case CG::INTRINSIC_FLOOR:
    case CG::INTRINSIC_CEIL:
    case CG::INTRINSIC_FIX:
    case CG::INTRINSIC_ROUND:
    case CG::INTRINSIC_ABS:
        // One operand that is neither double nor single is enough to refuse. For abs this matters
        // with signed integers: the lowest value, -128 in 8 bits, has no positive counterpart.
        for (unsigned i = 0; i < call->numInputs(); ++i) {
            const CG::Type* t = call->input(i)->type();
            if (!CG::DoubleType::isa(t) && !CG::SingleType::isa(t)) {
                return false;
            }
        }
        return true;
    default:
        return false;
    }
}

// The expression changes nothing and cannot fail wherever it is evaluated: reads of variables,
// constants, operations that never fail (no division, no element access) and safe calls, on
// such operands.
bool isSafeAnywhere(const CG::Expr* aExpr)
{
    // This is worked out once because it is needed twice: to let the call through the default
    // case, and to skip its callee operand in the loop below.
    bool call = isSafeCall(aExpr);
    switch (aExpr->op()) {
    case CG::OP_CONST:
    case CG::OP_VAR:
        return true;
    case CG::OP_DEREF:
        // Reading through anything but a plain variable, for example a computed address, could
        // fail when it is evaluated earlier than the program intended.
        if (aExpr->operand(0) == nullptr || aExpr->operand(0)->op() != CG::OP_VAR) {
            return false;
        }
        break;
    case CG::OP_ADD:
    case CG::OP_SUB:
    case CG::OP_MUL:
    case CG::OP_NEG:
    case CG::OP_LT:
    case CG::OP_LE:
    case CG::OP_GT:
    case CG::OP_GE:
    case CG::OP_EQ:
    case CG::OP_NE:
    case CG::OP_LAND:
    case CG::OP_LOR:
    case CG::OP_LNOT:
    case CG::OP_COND:
    case CG::OP_REAL:
    case CG::OP_IMAG:
    case CG::OP_CAST:
        break;
    // Any operation not listed above ends up here, division and element access among them. It is
    // accepted only when it is one of the safe calls.
    default:
        if (!call) {
            return false;
        }
    }
    // A call's operand 0 names its callee.
    for (unsigned i = call ? 1 : 0; i < aExpr->numOperands(); ++i) {
        // The test is recursive, so one unsafe operand at any depth makes the whole expression
        // unsafe. Null operands are skipped.
        if (aExpr->operand(i) != nullptr && !isSafeAnywhere(aExpr->operand(i))) {
            return false;
        }
    }
    return true;
}

}  // namespace

// lowerInline asks this when the call has no statement of its own. A yes means the call may be
// computed once, in front of the test, without changing the result.
bool ScalarMathCoder::isHoistableFromCondition() const
{
    CG::IfStmt* test = CG::IfStmt::cast(mLowerFcnCallExpr->root());
    // A while condition is evaluated again on each pass. A call moved in front of it would be
    // computed once and the loop would keep testing an old value.
    if (test == nullptr || test->role() == CG::IfStmt::WHILE_TEST) {
        return false;
    }
    // Every evaluation of the condition evaluates the call: it is no later operand of && or ||
    // and no alternative of a conditional. A safe call may be such an operand when nothing in the
    // condition changes anything or can fail: computing it first, and always, gives the same
    // result.
    for (CG::Expr* e = mLowerFcnCallExpr; e->parentExpr() != nullptr; e = e->parentExpr()) {
        CG::Expr* parent = e->parentExpr();
        CG::OP op = parent->op();
        bool conditional = op == CG::OP_COND || op == CG::OP_LAND || op == CG::OP_LOR;
        // Operand 0 of these operations is evaluated in any case, so the walk continues. In
        // "floor(x) == x && a" the call may move; in "a && floor(x) == x" it sits under operand 1,
        // and the safety of the whole condition decides.
        if (conditional && parent->operand(0) != e) {
            // Answering at the first such parent is enough: isSafeAnywhere looks at the entire
            // condition, including the part above this point.
            return isSafeCall(mLowerFcnCallExpr) && isSafeAnywhere(test->condition());
        }
    }
    return true;
}

namespace {

bool modesInRange(const CG::MathModes& aModes)
{
    int overflow = aModes.getOverflowMode();
    int rounding = aModes.getRoundingMode();
    // The comparison relies on the named constants being the two ends of their enumerations. A
    // mode added outside these ends would be refused by checkCall.
    return overflow >= OVERFLOW_MODE_WRAP && overflow <= OVERFLOW_MODE_PORTWRAP && rounding >= FXP_ROUND_ZERO &&
           rounding <= FXP_ROUND_CONVERGENT;
}

// The sizes of a matrix type as text, for reports.
std::string sizeText(const CG::Type* aType)
{
    const CG::StaticMatrixType* m = CG::StaticMatrixType::cast(aType);
    // A matrix without static sizes is represented by its type name, so two such operands count as
    // equally sized when their names agree.
    return m != nullptr ? m->sizeString() : std::string(aType->name());
}

}  // namespace

bool ScalarMathCoder::isRealNumberType(const CG::Type* aType)
{
    return CG::NumericType::isa(aType) && !CG::BoolType::isa(aType);
}

bool ScalarMathCoder::isUint32Type(const CG::Type* aType)
{
    const CG::FixptType* f = CG::FixptType::cast(aType);
    return f != nullptr && f->isStandardInteger() && !f->isSigned() && f->wordLength() == 32;
}

// The result is always false, which lets a check report and fail in one statement. The text starts
// with the callee's name, or with "call" when there is no callee or it has no name.
bool ScalarMathCoder::refuseCall(const std::string& aReason)
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    std::string text = std::string(callee && callee->name() ? callee->name() : "call") + ": " + aReason;
    client_assertion_failed(__FILE__, __LINE__, text.c_str());
    return false;
}

// False means the coder states no fixed number of operands; the two counts are then left untouched
// and checkOperands skips the comparison.
bool ScalarMathCoder::arity(unsigned&, unsigned&) const { return false; }

bool ScalarMathCoder::checkTypes(std::initializer_list<CG::Type*> aTypes, bool (*aHandled)(const CG::Type* aType),
                                 const std::string& aWhat)
{
    // The first type that is not handled is reported and ends the check, so a call gets one
    // message rather than one per operand.
    for (CG::Type* t : aTypes) {
        if (!aHandled(t)) {
            return refuseCall(aWhat + ", not " + t->name());
        }
    }
    return true;
}

bool ScalarMathCoder::checkComplexResult()
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    bool complexInput = false;
    for (unsigned i = 0; i < callee->numInputs(); ++i) {
        // Matrices are stripped first, so a matrix with complex elements counts as a complex input
        // just like a complex scalar.
        complexInput = complexInput || CG::ComplexType::isa(CG::TypeTools::stripMatrix(callee->inputType(i)));
    }
    // Output 0 is read once a complex input has been found, so a callee with complex inputs must
    // have at least one output when this is called.
    if (complexInput && !CG::ComplexType::isa(CG::TypeTools::stripMatrix(callee->outputType(0)))) {
        return refuseCall("a complex input with a real result");
    }
    return true;
}

// This is the first step of lower. The code after it casts the callee, indexes its operands and
// dereferences pointer types without asking again, and depends on what is established here.
bool ScalarMathCoder::checkOperands()
{
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(mLowerFcnCallExpr->calleeFcn());
    if (!fUsable) {
        return false;  // reported by the constructor
    }
    ALG_CHECK_OR_RETURN(callee != nullptr, "CG::LibraryFcn::isa(calleeFcn)", false);
    CG::IntrinsicFcn* intrinsic = CG::IntrinsicFcn::cast(callee);
    ALG_CHECK_OR_RETURN(intrinsic == nullptr || !intrinsic->isRealizedInIR(), "!iFcn->isRealizedInIR()", false);
    bool multi = CG::MultiOutputCallExpr::isa(mLowerFcnCallExpr);
    unsigned calleeOutputs = callee->numOutputs();
    // A multi-output call must list exactly the callee's outputs. A plain call expression yields
    // at most one value, so a callee with two outputs is refused in that form while one with none
    // is accepted.
    if (mLowerFcnCallExpr->numInputs() != callee->numInputs() ||
        (multi ? mLowerFcnCallExpr->numOutputs() != calleeOutputs : calleeOutputs > 1)) {
        return refuseCall("the call's inputs and outputs differ from the callee's");
    }
    for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
        if (mLowerFcnCallExpr->input(i) == nullptr) {
            return refuseCall("input " + std::to_string(i) + " of the call is missing");
        }
    }
    for (unsigned j = 0; multi && j < mLowerFcnCallExpr->numOutputs(); ++j) {
        CG::Expr* output = mLowerFcnCallExpr->output(j);
        // Outputs are passed by address. checkCall takes the pointee of these types directly, so a
        // type that is no pointer has to be stopped here.
        if (output == nullptr || !CG::PointerType::isa(output->type())) {
            return refuseCall("output " + std::to_string(j) + " of the call is not an address");
        }
    }
    unsigned inputs = 0;
    unsigned outputs = 0;
    // For a coder that declares one input and one output, a callee with two inputs produces "takes
    // 1 input and 1 output, not 2 inputs and 1 output".
    if (arity(inputs, outputs) && (callee->numInputs() != inputs || calleeOutputs != outputs)) {
        auto count = [](unsigned aN, const char* aWhat) {
            return std::to_string(aN) + " " + aWhat + (aN == 1 ? "" : "s");
        };
        return refuseCall("takes " + count(inputs, "input") + " and " + count(outputs, "output") + ", not " +
                          count(callee->numInputs(), "input") + " and " + count(calleeOutputs, "output"));
    }
    return true;
}

// This base version checks what holds for any coder. Overrides such as the one for ceil and floor
// call it first and then add their own operand rules.
bool ScalarMathCoder::checkCall()
{
    // No null test is needed at this point: lower reaches this after checkOperands, which has
    // refused other callees.
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(mLowerFcnCallExpr->calleeFcn());
    if (!modesInRange(getMathModes())) {
        return refuseCall("math modes out of range (overflow " + std::to_string(getMathModes().getOverflowMode()) +
                          ", rounding " + std::to_string(getMathModes().getRoundingMode()) + ")");
    }
    // Matrices where the callee takes elements: one size for all of them and for the result.
    std::string elementwiseSize;
    auto sameSize = [&](CG::Type* aFormal, CG::Type* aActual) {
        // An operand takes part only when a matrix meets an element formal. Scalars beside it are
        // reused for each element, and a matrix formal takes its matrix whole.
        if (CG::MatrixType::isa(aFormal) || !CG::MatrixType::isa(aActual)) {
            return true;
        }
        std::string size = sizeText(aActual);
        // The first matrix sets the size and the later ones are compared with it. With a 3-by-4
        // matrix, a scalar and a 4-by-3 matrix, the scalar passes and the third operand is
        // refused.
        if (elementwiseSize.empty()) {
            elementwiseSize = size;
        }
        return size == elementwiseSize;
    };
    for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
        if (!sameSize(callee->inputType(i), mLowerFcnCallExpr->input(i)->type())) {
            return refuseCall("matrix operands of different sizes");
        }
    }
    if (CG::MultiOutputCallExpr::isa(mLowerFcnCallExpr)) {
        for (unsigned j = 0; j < mLowerFcnCallExpr->numOutputs(); ++j) {
            CG::Type* target = CG::PointerType::cast(mLowerFcnCallExpr->output(j)->type())->pointee();
            if (!sameSize(callee->outputType(j), target)) {
                return refuseCall("matrix operands of different sizes");
            }
        }
    } else if (callee->numOutputs() == 1 && !elementwiseSize.empty()) {
        // The result is compared only if some input was a matrix in an element position; otherwise
        // there is no size to compare with.
        if (!sameSize(callee->outputType(0), mLowerFcnCallExpr->type())) {
            return refuseCall("matrix operands of different sizes");
        }
        // sameSize lets a scalar through, so a matrix input whose result is a scalar needs this
        // test of its own.
        if (!CG::MatrixType::isa(mLowerFcnCallExpr->type())) {
            return refuseCall("a matrix input with a scalar result");
        }
    }
    return true;
}

bool ScalarMathCoder::checkScalarOperands(bool (*aHandled)(const CG::Type* aType), const char* aWhat)
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    // The operand's name is spelled out only for a refusal.
    auto check = [&](CG::Type* aType, const char* aKind, unsigned aIndex) {
        auto operand = [&] { return aKind + std::to_string(aIndex); };
        // The callee's formal types are examined here, not the actual arguments. A matrix formal
        // is acceptable once configure has chosen an element loop, which hands over one element at
        // a time.
        if (CG::MatrixType::isa(aType) && mUseElementLoop == 0) {
            return refuseCall(operand() + " is a matrix (" + aType->name() + ") where an element is handled");
        }
        CG::Type* element = CG::TypeTools::stripMatrix(aType);
        // Structures and other types fail before aHandled is asked, so the predicate can assume a
        // numeric or complex element type.
        if (!(CG::NumericType::isa(element) || CG::ComplexType::isa(element)) || !aHandled(element)) {
            return refuseCall(operand() + " has type " + aType->name() + "; handled: " + aWhat);
        }
        return true;
    };
    for (unsigned i = 0; i < callee->numInputs(); ++i) {
        if (!check(callee->inputType(i), "input ", i)) {
            return false;
        }
    }
    for (unsigned j = 0; j < callee->numOutputs(); ++j) {
        if (!check(callee->outputType(j), "output ", j)) {
            return false;
        }
    }
    return true;
}

// Tries the ways of lowering from least to most intrusive and returns 1 when the call was replaced
// by its own expansion. A 0 does not prove that nothing changed: branches that keep a
// target-library call return 0 even after wrapping it in a loop.
int ScalarMathCoder::lower()
{
    if (!checkOperands()) {
        return 0;
    }
    // The order matters: prepare indexes into the callee that checkOperands has validated, and
    // checkCall may read the element-loop choice that prepare makes through configure.
    prepare();
    if (!checkCall()) {
        return 0;
    }
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    if (!CoderTools::isLoweredByOZT(calleeFcn) && leavesCallToTarget()) {
        return 0;
    }
    CG::SourceLocPropagator located(context(), mLowerFcnCallExpr);
    if (CG::IntrinsicFcn::isa(calleeFcn)) {
        if (CoderTools::hasTflImpl(calleeFcn) && !CoderTools::isLoweredByOZT(calleeFcn)) {
            // The target's function stays, but it takes elements. When the coder asked for a loop,
            // the same callee is called once per element inside it.
            if (mUseElementLoop == 1) {
                CG::Region* loop = buildElementLoopCallR(calleeFcn, false);
                // Replacement needs a statement to replace, so without one the loop is not put in
                // and the call stays.
                if (loop != nullptr && callStatement() != nullptr) {
                    replaceStmtWithRegion(callStatement(), loop);
                }
            }
            return 0;
        }
    } else {
        CG::LibraryFcn* library = CG::LibraryFcn::cast(calleeFcn);
        ALG_CHECK_OR_RETURN(library != nullptr, "CG::LibraryFcn::isa(calleeFcn)", 0);
        // This is decided before the expansion, because a successful expansion swaps the call out
        // of its place and marks it for deletion.
        bool keep = CoderTools::hasTflImpl(calleeFcn) && !CoderTools::isLoweredByOZT(calleeFcn);
        bool expanded = expandLibraryCallElementwise(library);
        // A kept library call has now been expanded where that was needed, and its element calls
        // are left to the target, so no body is built for it.
        if (keep) {
            return 0;
        }
        if (expanded) {
            return 1;
        }
    }
    // Inlining requires that neither the core nor the script compiler lowers the callee, that the
    // call is not elementwise, and that the callee asks for inlined code. The remaining calls go
    // to an implementation function.
    if (!CoderTools::isLoweredByCore(calleeFcn) && !CoderTools::isLoweredByOZT(calleeFcn) &&
        !CoderTools::isElementwiseCall(mLowerFcnCallExpr) && CoderTools::getGenerateInlinedCode(calleeFcn)) {
        return lowerInline();
    }
    return lowerToImplementationCall();
}

// False means the call is still in place: the algorithm is not listed, no input needs indexing, or
// no loop function could be built. True means the loop has replaced it.
bool ScalarMathCoder::expandLibraryCallElementwise(CG::LibraryFcn* aCallee)
{
    if (!expandsElementwise(aCallee->intrinsic())) {
        return false;
    }
    bool needsLoop = false;
    for (unsigned i = 0; !needsLoop && i < mLowerFcnCallExpr->numInputs() && i < aCallee->numInputs(); ++i) {
        CG::Type* formal = aCallee->inputType(i);
        CG::Type* actual = mLowerFcnCallExpr->input(i)->type();
        const CG::PointerType* fp = CG::PointerType::cast(formal);
        const CG::PointerType* ap = CG::PointerType::cast(actual);
        // An input needs the loop when its formal is not a matrix but the actual is one, either
        // directly or behind a pointer on both sides. Outputs are not consulted.
        needsLoop = (!CG::MatrixType::isa(formal) && CG::MatrixType::isa(actual)) ||
                    (fp != nullptr && ap != nullptr && !CG::MatrixType::isa(fp->pointee()) &&
                     CG::MatrixType::isa(ap->pointee()));
    }
    if (!needsLoop) {
        return false;
    }
    // The loop function is a temporary vehicle. Its call is put in place of the original and
    // inlined, after which the guard destroys the function on return.
    FcnUnderConstruction loop(buildIntrinsicLoopFcn(moduleScope, aCallee));
    CG::Fcn* loopFcn = loop.get();
    if (loopFcn == nullptr) {
        return false;
    }
    if (aCallee->getAlgorithmInfo() != nullptr) {
        // The mark is set on the callee's algorithm info rather than on this call, and only after
        // the loop function exists, so a failed attempt does not leave it behind.
        aCallee->getAlgorithmInfo()->setHasBeenScalarized(true);
    }
    copyInputReadOnlyFlags(loopFcn);
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
        inputs.push_back(mLowerFcnCallExpr->input(i));
    }
    CG::AbstractCallExpr* loopCall = nullptr;
    if (CG::MultiOutputCallExpr::isa(mLowerFcnCallExpr)) {
        std::vector<CG::Expr*> outputs;
        for (unsigned j = 0; j < mLowerFcnCallExpr->numOutputs(); ++j) {
            // The outputs are cloned, so the new call has address expressions of its own and the
            // old call keeps its outputs until it is deleted.
            outputs.push_back(mLowerFcnCallExpr->output(j)->clone());
        }
        loopCall = nodeFactory().multiOutputCallExpr(loopFcn, inputs, outputs, getMathModes());
    } else {
        loopCall = nodeFactory().callExpr(loopFcn, inputs, getMathModes(), mLowerFcnCallExpr->type());
    }
    mPropagateSizes.propNode(loopCall);
    CG::cg_node_mark_for_deletion(mLowerFcnCallExpr);
    // The swap puts the new call where the old one stood. It must come before inlineCall, which
    // asks the call for the function that contains it.
    CG::Expr::swap(mLowerFcnCallExpr, loopCall);
    inlineCall(loopCall);
    return true;  // the loop function is destroyed with its guard
}

// Builds the body directly at the call. Collecting operands already changes the surrounding
// function, so the changes are recorded as they are made and undone if no body results.
int ScalarMathCoder::lowerInline()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    ALG_CHECK_OR_RETURN(CoderTools::getGenerateInlinedCode(calleeFcn), "getGenerateInlinedCode(calleeFcn)", 0);
    ALG_CHECK_OR_RETURN(!ALG::CoderTools::isLoweredByOZT(calleeFcn), "!ALG::CoderTools::isLoweredByOZT(calleeFcn)", 0);
    // What collecting the call's Vars changes at the call is taken back when no body comes of it.
    unsigned localsBefore = fcn()->localScope()->numSymbols();
    // The record must start empty, or an undo would replay the changes of an earlier attempt.
    fCallSiteChanges.clear();
    if (callStatement() == nullptr && isHoistableFromCondition()) {
        CG::Expr* read = CG::ExprTools::hoistExpr(mLowerFcnCallExpr);
        // callStatement is read after the hoist, so it now names the new statement that holds the
        // call. The index -1 marks a change that is undone by swapping expressions.
        fCallSiteChanges.push_back({mLowerFcnCallExpr, read, callStatement(), -1});
    }
    // From here on a statement is needed, because the finished region replaces it as a whole.
    ALG_CHECK_OR_RETURN(callStatement() != nullptr, "the call is not the expression of a statement", 0);
    if (mUseElementLoop == 1) {
        // The guard owns the new function until keep is called, so the early returns below destroy
        // a function that ended up without a caller.
        FcnUnderConstruction implFcn(createImplementationFcn("inlined intrinsic fcn", moduleScope));
        // A null body leaves the call unchanged (failures were reported while it was built).
        if (implFcn.get() == nullptr) {
            undoCallSiteChanges(localsBefore);
            return 0;
        }
        CG::Region* bodyR = buildElementLoopCallR(implFcn.get(), false);
        ALG_CHECK_OR_RETURN(bodyR != 0, "bodyR != 0", 0);
        std::vector<CG::AbstractCallExpr*> calls;
        for (CG::Node* n : bodyR->nodesInOrder()) {
            if (CG::AbstractCallExpr* c = CG::AbstractCallExpr::cast(n)) {
                calls.push_back(c);
            }
        }
        ALG_CHECK_OR_RETURN(!calls.empty(), "exprIter.hasCurrent()", 0);
        // The region must contain exactly one call, the one to the implementation function,
        // because calls[0] is what gets inlined.
        ALG_CHECK_OR_RETURN(calls.size() == 1, "!exprIter.hasCurrent()", 0);
        // The region goes into the function before the call is inlined, since inlineCall needs a
        // call that already belongs to a function.
        replaceStmtWithRegion(callStatement(), bodyR);
        inlineCall(calls[0]);
        implFcn.keep();  // it stays where it was made
        return 1;
    }
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(calleeFcn);
    CG::AlgorithmFcnInfo* info = callee ? callee->getAlgorithmInfo() : nullptr;
    CG::Region* bodyR = nullptr;
    // Without algorithm info there is no kind to choose by. The general builder is used, as it is
    // for a kind other than 0, 1 or 2.
    if (info == nullptr) {
        bodyR = buildInlineBodyR();
    } else {
        switch (info->getFcnKind()) {
        case 0:
            bodyR = buildKind0BodyR();
            break;
        case 1:
            bodyR = buildKind1BodyR();
            break;
        case 2:
            bodyR = buildKind2BodyR();
            break;
        default:
            bodyR = buildInlineBodyR();
            break;
        }
    }
    // A coder that cannot lower the call builds no body, as on the utility path: the call stays
    // as it was, without the Vars hoisted for the body (failures were reported while it was built).
    if (bodyR == nullptr) {
        undoCallSiteChanges(localsBefore);
        return 0;
    }
    // The whole statement goes, including an assignment around the call, so the body itself must
    // have written the output variable.
    replaceStmtWithRegion(callStatement(), bodyR);
    return 1;
}

void ScalarMathCoder::undoCallSiteChanges(unsigned aLocalsBefore)
{
    // Changes are undone last first, because a later one may build on an earlier one. For "x = a +
    // f(b * c)" the input b * c is hoisted first and the call second, so the call goes back before
    // its input does.
    for (auto change = fCallSiteChanges.rbegin(); change != fCallSiteChanges.rend(); ++change) {
        // An index of 0 or more marks an output that makeTempOutputVar redirected; the original
        // address is put back. Otherwise the moved expression trades places with the placeholder
        // that was read instead of it.
        if (change->output >= 0) {
            mLowerFcnCallExpr->setOutput(static_cast<unsigned>(change->output), change->moved);
        } else {
            CG::Expr::swap(change->placeholder, change->moved);
        }
        // The statement is removed after the expression has left it. Removing it first would take
        // the original expression along.
        fcn()->cfg()->removeStmt(change->stmt);
    }
    fCallSiteChanges.clear();
    // This pointed to a copy statement that may just have been removed; keeping it would make the
    // next temporary output attach to a dead statement.
    fLastCopyBack = nullptr;
    CG::Scope* locals = fcn()->localScope();
    // This relies on new symbols being appended: with 5 locals before and 8 now, the last three
    // are removed. They are copied out first because removeSymbol changes the list being read.
    std::vector<CG::Symbol*> made(locals->symbols().begin() + std::min<size_t>(aLocalsBefore, locals->numSymbols()),
                                  locals->symbols().end());
    for (CG::Symbol* s : made) {
        locals->removeSymbol(s);
    }
}

// Gives buildBodyR one variable per operand of the callee. Inputs are collected before outputs,
// and a null from either step ends the attempt; lowerInline then undoes what was already hoisted.
CG::Region* ScalarMathCoder::buildInlineBodyR()
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    int numInputs = static_cast<int>(callee->numInputs());
    int numOutputs = static_cast<int>(callee->numOutputs());
    CG::Array<CG::Var*> inputs(pool(), numInputs);
    CG::Array<CG::Var*> outputs(pool(), numOutputs);
    // The arrays come from a pool, and a size short of the request is how a failed allocation
    // shows.
    ALG_REQUIRE_TEXT(inputs.size() == numInputs && outputs.size() == numOutputs, "out of memory");
    for (int i = 0; i < numInputs; ++i) {
        CG::Var* u = getInputVar(i);
        if (u == nullptr) {
            return nullptr;  // reported
        }
        inputs.set(i, u);
    }
    if (numOutputs == 1) {
        // The null start value matters: getOutputVar leaves the variable untouched when the result
        // is unused or a check fails, and the next line tells the two cases apart.
        CG::Var* y = nullptr;
        getOutputVar(y);
        // Only a call whose result is unused leaves its body without an output.
        ALG_REQUIRE_TEXT(y != nullptr || isResultUnused(), "the output of the call has no variable");
        outputs.set(0, y);
    } else {
        for (int j = 0; j < numOutputs; ++j) {
            CG::VarExpr* v = CG::VarExpr::cast(mLowerFcnCallExpr->output(static_cast<unsigned>(j)));
            // An output that is already the address of a variable is written directly. Any other
            // address, such as a matrix element, gets a temporary that is copied back after the
            // call.
            CG::Var* y = v ? v->var() : makeTempOutputVar(j);
            if (y == nullptr) {
                return nullptr;  // reported
            }
            outputs.set(j, y);
        }
    }
    return buildBodyR(inputs, outputs);
}

bool ScalarMathCoder::isResultUnused() const
{
    CG::Stmt* root = mLowerFcnCallExpr->root();
    // The call must be the entire expression of the statement. One nested in a larger expression
    // has a reader, so it does not count as unused.
    return CG::ExprStmt::isa(root) && CG::ExprStmt::cast(root)->expr() == mLowerFcnCallExpr;
}

CG::Var* ScalarMathCoder::getInputVar(int aIdx)
{
    CG::Expr* inExpr = mLowerFcnCallExpr->input(static_cast<unsigned>(aIdx));
    ALG_REQUIRE(inExpr != 0);
    if (CG::VarExpr::isa(inExpr) || CG::DerefExpr::isa(inExpr)) {
        CG::Var* v = CG::ExprTools::canBeFcnInput(inExpr, true);
        // A variable is used directly only if it is read-only. In "y = ceil(y)" the body writes y,
        // so the input has to be copied first for the body to keep reading the old value.
        if (v != nullptr && v->isReadOnly()) {
            return v;
        }
    }
    CG::Expr* derefExpr = CG::ExprTools::hoistExpr(inExpr);
    ALG_REQUIRE(CG::DerefExpr::isa(derefExpr));
    // After the hoist, the root of the original expression is the new assignment in front of the
    // call, which is the statement an undo has to remove.
    fCallSiteChanges.push_back({inExpr, derefExpr, CG::SeseStmt::cast(inExpr->root()), -1});
    ALG_REQUIRE(CG::VarExpr::isa(CG::DerefExpr::cast(derefExpr)->expr()));
    return CG::VarExpr::cast(CG::DerefExpr::cast(derefExpr)->expr())->var();
}

void ScalarMathCoder::getOutputVar(CG::Var*& aVar)
{
    unsigned numOutputs = mLowerFcnCallExpr->numOutputs();
    ALG_CHECK_OR_RETURN(numOutputs == 1, "numOutputs == 1", );
    // When the call is the whole right-hand side of an assignment to a variable, that variable
    // becomes the output and no temporary is made.
    if (CG::AssignExpr* assign = CG::AssignExpr::cast(mLowerFcnCallExpr->parent())) {
        CG::Var* v = CG::ExprTools::canBeOnLHSOfAssignExpr(assign->lhs());
        if (v != nullptr) {
            // One element of a matrix written through a pointer is not the matrix.
            CG::PointerType* lhsType = CG::PointerType::cast(assign->lhs()->type());
            bool elementWrite = CG::MatrixType::isa(v->type()) && lhsType != nullptr &&
                                (CG::NumericType::isa(lhsType->pointee()) || CG::ComplexType::isa(lhsType->pointee()));
            // For a write such as "A(3) = f(x)" the code falls through to the hoist. Using A
            // itself would let the body assign one element's value to the whole matrix.
            if (!elementWrite) {
                aVar = v;
                return;
            }
        }
    }
    if (isResultUnused()) {
        // aVar is left as the caller set it, so a caller must start it as null to recognise an
        // unused result.
        return;
    }
    // A call nested in an expression gets a temporary: "y = 1 + f(x)" becomes "t = f(x)" followed
    // by "y = 1 + t", and t is the output.
    CG::Expr* derefVarExpr = CG::ExprTools::hoistExpr(mLowerFcnCallExpr);
    ALG_CHECK_OR_RETURN(CG::DerefExpr::isa(derefVarExpr), "CG::DerefExpr::isa(derefVarExpr)", );
    // The change is recorded before the checks that follow, so it can be undone even if one of
    // them fails.
    fCallSiteChanges.push_back({mLowerFcnCallExpr, derefVarExpr, callStatement(), -1});
    ALG_CHECK_OR_RETURN(CG::VarExpr::isa(CG::DerefExpr::cast(derefVarExpr)->expr()),
                        "CG::VarExpr::isa(CG::DerefExpr::cast(derefVarExpr)->expr())", );
    // The parent is read again because the hoist has moved the call under a new assignment, whose
    // left side names the temporary.
    CG::Node* parent = mLowerFcnCallExpr->parent();
    ALG_CHECK_OR_RETURN(CG::AssignExpr::isa(parent), "CG::AssignExpr::isa(parent)", );
    CG::VarExpr* lhs = CG::VarExpr::cast(CG::AssignExpr::cast(parent)->lhs());
    ALG_CHECK_OR_RETURN(lhs != nullptr, "CG::VarExpr::isa(CG::AssignExpr::cast(parent)->lhs())", );
    aVar = lhs->var();
}

// Used for multi-output calls whose output is not simply a variable. The body writes the
// temporary, and a statement placed behind the call stores it at the original address.
CG::Var* ScalarMathCoder::makeTempOutputVar(int aIdx)
{
    int idx = aIdx;
    unsigned numOutputs = mLowerFcnCallExpr->numOutputs();
    ALG_REQUIRE(idx >= 0);
    ALG_REQUIRE(numOutputs > 1);
    CG::Expr* former = mLowerFcnCallExpr->output(static_cast<unsigned>(aIdx));
    CG::Type* callsiteType = former ? former->type() : nullptr;
    ALG_REQUIRE(CG::PointerType::isa(callsiteType));
    CG::Type* tmpVarType = CG::PointerType::cast(callsiteType)->pointee();
    CG::Var* fcnOutputVar = mLowerFcnCallExpr->calleeFcn()->outputVar(static_cast<unsigned>(aIdx));
    // The body writes values of the callee's output type, so the temporary must have an equal
    // type; differences in enums, scopes and names are allowed.
    ALG_REQUIRE_TEXT(fcnOutputVar != nullptr && tmpVarType->equals(fcnOutputVar->type(), CG::Type::IGNORE_ENUMS,
                                                                   CG::Type::IGNORE_SCOPES, CG::Type::IGNORE_NAMES),
                     "tmpVarType->equals(fcnOutputVar->type(), CG::Type::IGNORE_ENUMS, CG::Type::IGNORE_SCOPES, "
                     "CG::Type::IGNORE_NAMES)");
    // The first temporary is named y and the later ones carry their index: y, y1, y2.
    std::string name = aIdx == 0 ? std::string("y") : "y" + std::to_string(aIdx);
    CG::Var* tmp = localV(tmpVarType, name.c_str());
    // The first copy is placed after the call's statement and later ones after the previous copy,
    // so the outputs are stored in the order in which they were redirected.
    CG::Stmt* after = fLastCopyBack != nullptr ? fLastCopyBack : mLowerFcnCallExpr->root();
    // The copy uses a clone of the address, because the original node is kept in the change record
    // for putting it back.
    CG::SeseStmt* copyBack = assignS(former->clone(), derefE(tmp));
    currentCfg()->insertStmt(after->outEdge(0), copyBack);
    fLastCopyBack = copyBack;
    // The call now names the temporary. If lowering fails, undoCallSiteChanges restores the
    // original through the index recorded below.
    mLowerFcnCallExpr->setOutput(static_cast<unsigned>(aIdx), varE(tmp));
    fCallSiteChanges.push_back({former, nullptr, copyBack, aIdx});
    return tmp;
}

// Builds a function with the call's operand types whose body loops over the elements and calls
// aCallee for each. The caller owns the result; null means that nothing was kept.
CG::Fcn* ScalarMathCoder::buildIntrinsicLoopFcn(CG::Scope* aScope, CG::Fcn* aCallee)
{
    std::vector<CG::Type*> inTypes;
    std::vector<CG::Type*> outTypes;
    if (CG::MultiOutputCallExpr::isa(mLowerFcnCallExpr)) {
        for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
            inTypes.push_back(mLowerFcnCallExpr->input(i)->type());
        }
        for (unsigned j = 0; j < mLowerFcnCallExpr->numOutputs(); ++j) {
            CG::PointerType* p = CG::PointerType::cast(mLowerFcnCallExpr->output(j)->type());
            CG::Type* t = p ? p->pointee() : nullptr;
            ALG_REQUIRE(t != 0);
            outTypes.push_back(t);
        }
    } else {
        for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
            CG::Type* formal = aCallee->inputType(i);
            // A formal matrix whose static size is unknown keeps its own type here; other inputs
            // take the type found at the call.
            inTypes.push_back(isStaticUnknownSizeMatrix(formal) ? formal : mLowerFcnCallExpr->input(i)->type());
        }
        outTypes.push_back(mLowerFcnCallExpr->type());
    }
    FcnUnderConstruction loopFcn(createShell(aScope, "intrinsic loop fcn", inTypes, outTypes));
    // While this object lives, fcn() and the construction helpers work on the loop function. It is
    // declared after the guard, so it is destroyed first and the coder is switched back before the
    // guard can delete that function.
    ConstructionFcnSwitch building(*this, loopFcn.get());
    std::vector<CG::Expr*> outputs;
    for (unsigned j = 0; j < loopFcn.get()->numOutputs(); ++j) {
        outputs.push_back(varE(loopFcn.get()->outputVar(j)));
    }
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < loopFcn.get()->numInputs(); ++i) {
        inputs.push_back(derefE(loopFcn.get()->inputVar(i)));
    }
    ALG_REQUIRE(loopFcn.get()->numOutputs() > 0);
    // The number of iterations comes from output 0, which is why a loop function without outputs
    // is refused just above.
    CG::Expr* numel = nodeFactory().matrixNumelValExpr(derefE(loopFcn.get()->outputVar(0)), indexT());
    CG::Expr* upperBoundExpr = numel ? castE(numel, indexT()) : nullptr;
    ALG_REQUIRE(upperBoundExpr != 0);
    CG::Region* body = buildElementLoopR(aCallee, false, upperBoundExpr, outputs, inputs, fcn()->localScope());
    // Returning here leaves the half-built function to its guard, which destroys it.
    if (body == nullptr) {
        return nullptr;
    }
    loopFcn.get()->cfg()->insertRegion(loopFcn.get()->cfg()->startEdge(), body);
    loopFcn.get()->cfg()->makeCompact();
    return loopFcn.keep();
}

// Builds the loop for use at the call itself, not in a separate function. With aUseInputVars the
// inputs are first put into variables; otherwise their expressions are passed on directly.
CG::Region* ScalarMathCoder::buildElementLoopCallR(CG::Fcn* aFcn, bool aUseInputVars)
{
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
        if (!aUseInputVars) {
            inputs.push_back(mLowerFcnCallExpr->input(i));
            continue;
        }
        CG::Var* u = getInputVar(static_cast<int>(i));
        if (u == nullptr) {
            return nullptr;  // reported
        }
        inputs.push_back(derefE(u));
    }
    std::vector<CG::Expr*> outputs;
    CG::Expr* bound = nullptr;
    if (CG::MultiOutputCallExpr::isa(mLowerFcnCallExpr)) {
        for (unsigned j = 0; j < mLowerFcnCallExpr->numOutputs(); ++j) {
            outputs.push_back(mLowerFcnCallExpr->output(j));
        }
        // The bound needs its own copy of the address, since outputs[0] itself goes into the call
        // inside the loop.
        bound = outputs.empty() ? nullptr : derefE(outputs[0]->clone());
    } else {
        CG::Var* yVar = nullptr;
        getOutputVar(yVar);
        // A call whose result is unused has no output to loop over.
        ALG_REQUIRE(yVar != 0);
        outputs.push_back(varE(yVar));
        bound = derefE(yVar);
    }
    CG::Expr* numel = bound ? nodeFactory().matrixNumelValExpr(bound, indexT()) : nullptr;
    CG::Expr* upperBoundExpr = numel ? castE(numel, indexT()) : nullptr;
    ALG_REQUIRE(upperBoundExpr != 0);
    return buildElementLoopR(aFcn, aUseInputVars, upperBoundExpr, outputs, inputs, nullptr);
}

CG::Region* ScalarMathCoder::buildElementLoopR(CG::Fcn* aFcn, bool aUseInputVars, CG::Expr* aUpperBound,
                                               const std::vector<CG::Expr*>& aOutputs,
                                               const std::vector<CG::Expr*>& aInputs, CG::Scope* aScope)
{
    CG::Var* iU = nullptr;
    // With a scope given, the index variable is created for the function that owns that scope;
    // without one it becomes a local of the function under construction.
    if (aScope != nullptr) {
        iU = context()->newVar(context()->intern("iU"), indexT(), CG::Var::LOCAL, 0, aScope->ownerFcn());
        aScope->addSymbol(iU);
    } else {
        iU = localV(indexT(), "iU");
    }
    // The loop takes its last index rather than a count, so a matrix of 6 elements gives 5.
    CG::Expr* last = minusE(aUpperBound, numericConstE(indexT(), 1), indexT());

    std::vector<CG::Expr*> inputs;
    bool anyIndexed = false;
    std::vector<bool> indexed;
    for (unsigned i = 0; i < aInputs.size(); ++i) {
        CG::Expr* actual = aInputs[i];
        // Indexing is decided per input, so a scalar next to a matrix is passed unchanged in each
        // iteration. An input beyond the callee's formals has no type to compare with and is also
        // passed whole.
        bool isIndexed = i < aFcn->numInputs() && isIndexedInput(aFcn->inputType(i), actual->type());
        indexed.push_back(isIndexed);
        anyIndexed = anyIndexed || isIndexed;
        if (!isIndexed) {
            inputs.push_back(actual);
        } else if (CG::PointerType::isa(actual->type())) {
            inputs.push_back(elementRefE(actual, derefE(iU)));
        } else {
            inputs.push_back(matrixElementE(actual, derefE(iU)));
        }
    }

    CG::Region* body = basicBlockR();
    if (aOutputs.size() == 1 && !CG::MultiOutputCallExpr::isa(mLowerFcnCallExpr)) {
        CG::Expr* call = callE(aFcn, inputs, aFcn->numOutputs() > 0 ? aFcn->outputType(0) : voidT());
        mPropagateSizes.propNode(call);
        // The target is indexed only when some input was. If the callee takes its operands whole,
        // its result is assigned whole as well.
        CG::Expr* target = anyIndexed ? matrixElementRefE(aOutputs[0], derefE(iU)) : aOutputs[0];
        body->append(assignS(target, call));
    } else if (!aUseInputVars) {
        std::vector<CG::Expr*> outputs;
        for (unsigned j = 0; j < aOutputs.size(); ++j) {
            CG::PointerType* p = CG::PointerType::cast(aOutputs[j]->type());
            // An output address of a matrix is narrowed to one element unless the callee itself
            // produces a matrix there.
            bool intoElement = p != nullptr && CG::MatrixType::isa(p->pointee()) &&
                               !(j < aFcn->numOutputs() && CG::MatrixType::isa(aFcn->outputType(j)));
            outputs.push_back(intoElement ? matrixElementRefE(aOutputs[j], derefE(iU)) : aOutputs[j]);
        }
        CG::Expr* call = multiOutputCallE(aFcn, inputs, outputs);
        mPropagateSizes.propNode(call);
        body->append(exprS(call));
    } else {
        // Matrix inputs pass their element through a local, matrix outputs are written into a
        // local and copied into their element after the call.
        std::vector<CG::Expr*> byValue;
        for (unsigned i = 0; i < inputs.size(); ++i) {
            if (indexed[i]) {
                // The local has the callee's formal type, so the call reads a plain variable
                // instead of a matrix element.
                CG::Var* element = localV(aFcn->inputType(i));
                body->append(assignS(element, inputs[i]));
                byValue.push_back(derefE(element));
            } else {
                byValue.push_back(inputs[i]);
            }
        }
        std::vector<CG::Expr*> outputs;
        std::vector<std::pair<CG::Var*, CG::Expr*>> copies;
        for (unsigned j = 0; j < aOutputs.size(); ++j) {
            CG::PointerType* p = CG::PointerType::cast(aOutputs[j]->type());
            if (p != nullptr && CG::MatrixType::isa(p->pointee()) && j < aFcn->numOutputs() &&
                !CG::MatrixType::isa(aFcn->outputType(j))) {
                CG::Var* element = localV(aFcn->outputType(j));
                outputs.push_back(varE(element));
                // The pair remembers which matrix the local belongs to, because the copy can be
                // written only once the call has filled the local.
                copies.emplace_back(element, aOutputs[j]);
            } else {
                outputs.push_back(aOutputs[j]);
            }
        }
        CG::Expr* call = multiOutputCallE(aFcn, byValue, outputs);
        mPropagateSizes.propNode(call);
        body->append(exprS(call));
        // The copies stay inside the loop body, behind the call, since both the local's value and
        // iU change with the next iteration.
        for (auto& copy : copies) {
            body->append(assignS(matrixElementRefE(copy.second, derefE(iU)), derefE(copy.first)));
        }
    }
    return forLoopR(iU, last, body);
}

void ScalarMathCoder::copyInputReadOnlyFlags(CG::Fcn* aDstFcn)
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    unsigned numInputs = callee->numInputs();
    unsigned dstFcnNumInputs = aDstFcn->numInputs();
    // Inputs are matched by position, so with different counts no flag is changed.
    ALG_CHECK_OR_RETURN(numInputs == dstFcnNumInputs, "numInputs == dstFcnNumInputs", );
    for (unsigned i = 0; i < numInputs && i < mLowerFcnCallExpr->numInputs(); ++i) {
        CG::Expr* inExpr = mLowerFcnCallExpr->input(i);
        // Other expressions, such as a sum or a constant, name no variable that a flag could be
        // taken from.
        if (!(CG::VarExpr::isa(inExpr) || CG::DerefExpr::isa(inExpr))) {
            continue;
        }
        CG::Var* v = CG::ExprTools::canBeFcnInput(inExpr, true);
        if (v == nullptr) {
            continue;
        }
        // The flag is overwritten in both directions: a writable variable at this call clears an
        // earlier read-only mark. Callee and destination get the same value so that they agree.
        callee->inputVar(i)->setReadOnly(v->isReadOnly());
        aDstFcn->inputVar(i)->setReadOnly(v->isReadOnly());
    }
}

void ScalarMathCoder::inlineCall(CG::AbstractCallExpr* aCall)
{
    // The containing function is looked up before inlining and kept, because it is still needed
    // after the call has been marked for deletion. The call must already be part of a function.
    CG::Fcn* holder = aCall->fcn();
    CG::FcnInline inliner(holder, aCall);
    inliner.set_sweep_mode(false);
    bool inlined = inliner.do_inline_with_no_sanity_checking();
    CG::cg_node_mark_for_deletion(aCall);
    if (inlined) {
        holder->cfg()->makeCompact();
    }
}

// ---------------------------------------------------------------------------------------------

void MathNRCoder::configure() { ScalarMathCoder::configure(); }

void MathNRCoder::buildUtilityFcnName(CG::StringBuffer& aName)
{
    ScalarMathCoder::buildUtilityFcnName(aName);
    // The iteration count becomes part of the name, for example "_NR2", so versions with different
    // counts do not share one utility function. It is asked for only here because getNumIterations
    // expects algorithm info.
    if (isNRAlgorithm()) {
        aName.appendFormat("_NR%u", getNumIterations());
    }
}

uint32_t MathNRCoder::getAlgorithmId()
{
    CG_ASSERT(CG::LibraryFcn::isa(lowerFcnCallExpr()->calleeFcn()));
    CG::CalleeFcn* iFcn = CG::CalleeFcn::cast(lowerFcnCallExpr()->calleeFcn());
    // Zero stands for a callee that carries no algorithm info, so a caller cannot tell it from an
    // actual id of 0.
    return (iFcn && iFcn->getAlgorithmInfo()) ? iFcn->getAlgorithmInfo()->getAlgorithmId() : 0;
}

uint32_t MathNRCoder::getNumIterations()
{
    CG_ASSERT(CG::LibraryFcn::isa(lowerFcnCallExpr()->calleeFcn()));
    CG::CalleeFcn* iFcn = CG::CalleeFcn::cast(lowerFcnCallExpr()->calleeFcn());
    // Unlike getAlgorithmId, this treats missing algorithm info as an error; the 0 below is what a
    // caller gets if the assertion does not stop execution.
    CG_ASSERT_TEXT(iFcn != nullptr && iFcn->getAlgorithmInfo() != nullptr, "iFcn->getAlgorithmInfo() != 0");
    return (iFcn && iFcn->getAlgorithmInfo()) ? iFcn->getAlgorithmInfo()->getNumIterations() : 0;
}

// No body is built for these calls, so an attempt to inline one ends with the call restored.
CG::Region* BasicOztBody::buildBodyR(CG::Array<CG::Var*>&, CG::Array<CG::Var*>&) { return nullptr; }

}  // namespace ALG
