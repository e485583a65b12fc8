// The coder base: the decisions of lower, the inline path, the call-site helpers and the
// element loops.
#include "math/scalarmathcoder.hpp"

#include "facade/codertools.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/ExprTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeFactory.hpp"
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
    for (CG::AlgorithmIntrinsic id : ids) {
        if (id == aAlgorithm) {
            return true;
        }
    }
    return false;
}

}  // namespace

CoderServices::~CoderServices() = default;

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
    if (getMathModes().getOverflowMode() == OVERFLOW_MODE_WRAP) {
        CG::MathModes modes = getMathModes();
        modes.setOverflowMode(OVERFLOW_MODE_PORTWRAP);
        setMathModes(modes);
    }
}

ScalarMathCoder::~ScalarMathCoder() = default;

CG::Region* ScalarMathCoder::buildBodyR(CG::Array<CG::Var*>&, CG::Array<CG::Var*>&) { return nullptr; }

CG::Region* ScalarMathCoder::buildKind1BodyR() { return nullptr; }

CG::Region* ScalarMathCoder::buildKind2BodyR() { return nullptr; }

CG::Region* ScalarMathCoder::buildKind0BodyR() { return buildInlineBodyR(); }

void ScalarMathCoder::prepare()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    CG_ASSERT_TEXT(CG::CalleeFcn::isa(calleeFcn), "CG::LibraryFcn::isa(calleeFcn)");
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(calleeFcn);
    if (callee != nullptr && callee->getAlgorithmInfo() != nullptr) {
        mCgDtpForOp = callee->getAlgorithmInfo()->getOperationType();
    }
    configure();
}

void ScalarMathCoder::configure() { mUseElementLoop = 0; }

void ScalarMathCoder::buildUtilityFcnName(CG::StringBuffer& aName)
{
    aName.reserve(256);
    aName.append("rt_");
    CoderTools::buildFcnName(aName, mLowerFcnCallExpr->calleeFcn(), getMathModes(), true, mCgDtpForOp,
                             getSupportNonFinites(), nullptr);
}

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

CG::SeseStmt* ScalarMathCoder::callStatement() const { return CG::SeseStmt::cast(mLowerFcnCallExpr->root()); }

int ScalarMathCoder::lower()
{
    prepare();
    CG::SourceLocPropagator located(context(), mLowerFcnCallExpr);
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    if (CG::IntrinsicFcn* iFcn = CG::IntrinsicFcn::cast(calleeFcn)) {
        CG_ASSERT(!iFcn->isRealizedInIR());
        if (CoderTools::hasTflImpl(calleeFcn) && !CoderTools::isLoweredByOZT(calleeFcn)) {
            if (mUseElementLoop == 1) {
                CG::Region* loop = buildElementLoopCallR(calleeFcn, false);
                if (loop != nullptr && callStatement() != nullptr) {
                    replaceStmtWithRegion(callStatement(), loop);
                }
            }
            return 0;
        }
    } else {
        CG_ASSERT(CG::LibraryFcn::isa(calleeFcn));
        CG::LibraryFcn* library = CG::LibraryFcn::cast(calleeFcn);
        if (library == nullptr) {
            return 0;
        }
        bool keep = CoderTools::hasTflImpl(calleeFcn) && !CoderTools::isLoweredByOZT(calleeFcn);
        bool expanded = expandLibraryCallElementwise(library);
        if (keep) {
            return 0;
        }
        if (expanded) {
            return 1;
        }
    }
    if (!CoderTools::isLoweredByCore(calleeFcn) && !CoderTools::isLoweredByOZT(calleeFcn) &&
        !CoderTools::isElementwiseCall(mLowerFcnCallExpr) && CoderTools::getGenerateInlinedCode(calleeFcn)) {
        return lowerInline();
    }
    return lowerToImplementationCall();
}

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
        needsLoop = (!CG::MatrixType::isa(formal) && CG::MatrixType::isa(actual)) ||
                    (fp != nullptr && ap != nullptr && !CG::MatrixType::isa(fp->pointee()) &&
                     CG::MatrixType::isa(ap->pointee()));
    }
    if (!needsLoop) {
        return false;
    }
    CG::Fcn* loopFcn = buildIntrinsicLoopFcn(moduleScope, aCallee);
    if (loopFcn == nullptr) {
        return false;
    }
    if (aCallee->getAlgorithmInfo() != nullptr) {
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
            outputs.push_back(mLowerFcnCallExpr->output(j)->clone());
        }
        loopCall = nodeFactory().multiOutputCallExpr(loopFcn, inputs, outputs, getMathModes());
    } else {
        loopCall = nodeFactory().callExpr(loopFcn, inputs, getMathModes(), mLowerFcnCallExpr->type());
    }
    mPropagateSizes.propNode(loopCall);
    CG::cg_node_mark_for_deletion(mLowerFcnCallExpr);
    CG::Expr::swap(mLowerFcnCallExpr, loopCall);
    inlineCall(loopCall);
    CG::cg_fcn_destroy(loopFcn);
    return true;
}

int ScalarMathCoder::lowerInline()
{
    CG::Fcn* calleeFcn = mLowerFcnCallExpr->calleeFcn();
    CG_ASSERT_TEXT(CoderTools::getGenerateInlinedCode(calleeFcn), "getGenerateInlinedCode(calleeFcn)");
    CG_ASSERT(!ALG::CoderTools::isLoweredByOZT(calleeFcn));
    if (mUseElementLoop == 1) {
        CG::Fcn* implFcn = createImplementationFcn("inlined intrinsic fcn", moduleScope);
        ALG_CHECK_OR_RETURN(implFcn != 0, "implFcn != 0", 0);
        CG::Region* bodyR = buildElementLoopCallR(implFcn, false);
        CG_ASSERT(bodyR != 0);
        if (bodyR == nullptr || callStatement() == nullptr) {
            return 0;
        }
        replaceStmtWithRegion(callStatement(), bodyR);
        std::vector<CG::AbstractCallExpr*> calls;
        for (CG::Node* n : bodyR->nodesInOrder()) {
            if (CG::AbstractCallExpr* c = CG::AbstractCallExpr::cast(n)) {
                calls.push_back(c);
            }
        }
        bool hasCurrent = !calls.empty();
        CG_ASSERT_TEXT(hasCurrent, "exprIter.hasCurrent()");
        CG_ASSERT_TEXT(calls.size() <= 1, "!exprIter.hasCurrent()");
        if (hasCurrent) {
            inlineCall(calls[0]);
        }
        return 1;
    }
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(calleeFcn);
    CG::AlgorithmFcnInfo* info = callee ? callee->getAlgorithmInfo() : nullptr;
    CG::Region* bodyR = nullptr;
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
    CG_ASSERT(bodyR != 0);
    if (bodyR == nullptr || callStatement() == nullptr) {
        return 0;
    }
    replaceStmtWithRegion(callStatement(), bodyR);
    return 1;
}

CG::Region* ScalarMathCoder::buildInlineBodyR()
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    CG::Array<CG::Var*> inputs(pool(), static_cast<int>(callee->numInputs()));
    for (unsigned i = 0; i < callee->numInputs(); ++i) {
        inputs.set(static_cast<int>(i), getInputVar(static_cast<int>(i)));
    }
    CG::Array<CG::Var*> outputs(pool(), static_cast<int>(callee->numOutputs()));
    if (callee->numOutputs() == 1) {
        CG::Var* y = nullptr;
        getOutputVar(y);
        outputs.set(0, y);
    } else {
        for (unsigned j = 0; j < callee->numOutputs(); ++j) {
            CG::VarExpr* v = CG::VarExpr::cast(mLowerFcnCallExpr->output(j));
            outputs.set(static_cast<int>(j), v ? v->var() : makeTempOutputVar(static_cast<int>(j)));
        }
    }
    return buildBodyR(inputs, outputs);
}

CG::Var* ScalarMathCoder::getInputVar(int aIdx)
{
    CG::Expr* inExpr = mLowerFcnCallExpr->input(static_cast<unsigned>(aIdx));
    ALG_REQUIRE(inExpr != 0);
    if (CG::VarExpr::isa(inExpr) || CG::DerefExpr::isa(inExpr)) {
        CG::Var* v = CG::ExprTools::canBeFcnInput(inExpr, true);
        if (v != nullptr && v->isReadOnly()) {
            return v;
        }
    }
    CG::Expr* derefExpr = CG::ExprTools::hoistExpr(inExpr);
    CG_ASSERT(CG::DerefExpr::isa(derefExpr));
    CG_ASSERT(CG::VarExpr::isa(CG::DerefExpr::cast(derefExpr)->expr()));
    CG::DerefExpr* d = CG::DerefExpr::cast(derefExpr);
    CG::VarExpr* v = d ? CG::VarExpr::cast(d->expr()) : nullptr;
    return v ? v->var() : nullptr;
}

void ScalarMathCoder::getOutputVar(CG::Var*& aVar)
{
    unsigned numOutputs = mLowerFcnCallExpr->numOutputs();
    CG_ASSERT(numOutputs == 1);
    if (CG::AssignExpr* assign = CG::AssignExpr::cast(mLowerFcnCallExpr->parent())) {
        CG::Var* v = CG::ExprTools::canBeOnLHSOfAssignExpr(assign->lhs());
        if (v != nullptr) {
            // One element of a matrix written through a pointer is not the matrix.
            CG::PointerType* lhsType = CG::PointerType::cast(assign->lhs()->type());
            bool elementWrite = CG::MatrixType::isa(v->type()) && lhsType != nullptr &&
                                (CG::NumericType::isa(lhsType->pointee()) || CG::ComplexType::isa(lhsType->pointee()));
            if (!elementWrite) {
                aVar = v;
                return;
            }
        }
    }
    CG::Stmt* root = mLowerFcnCallExpr->root();
    if (CG::ExprStmt::isa(root) && CG::ExprStmt::cast(root)->expr() == mLowerFcnCallExpr) {
        return;
    }
    CG::Expr* derefVarExpr = CG::ExprTools::hoistExpr(mLowerFcnCallExpr);
    CG_ASSERT(CG::DerefExpr::isa(derefVarExpr));
    CG_ASSERT(CG::VarExpr::isa(CG::DerefExpr::cast(derefVarExpr)->expr()));
    CG::Node* parent = mLowerFcnCallExpr->parent();
    CG_ASSERT(CG::AssignExpr::isa(parent));
    CG::AssignExpr* assign = CG::AssignExpr::cast(parent);
    CG::VarExpr* lhs = assign ? CG::VarExpr::cast(assign->lhs()) : nullptr;
    aVar = lhs ? lhs->var() : nullptr;
}

CG::Var* ScalarMathCoder::makeTempOutputVar(int aIdx)
{
    int idx = aIdx;
    unsigned numOutputs = mLowerFcnCallExpr->numOutputs();
    CG_ASSERT(idx >= 0);
    CG_ASSERT(numOutputs > 1);
    CG::Expr* former = mLowerFcnCallExpr->output(static_cast<unsigned>(aIdx));
    CG::Type* callsiteType = former ? former->type() : nullptr;
    CG_ASSERT(CG::PointerType::isa(callsiteType));
    CG::Type* tmpVarType = CG::PointerType::isa(callsiteType) ? CG::PointerType::cast(callsiteType)->pointee() : nullptr;
    CG::Var* fcnOutputVar = mLowerFcnCallExpr->calleeFcn()->outputVar(static_cast<unsigned>(aIdx));
    CG_ASSERT_TEXT(tmpVarType != nullptr && fcnOutputVar != nullptr &&
                       tmpVarType->equals(fcnOutputVar->type(), CG::Type::IGNORE_ENUMS, CG::Type::IGNORE_SCOPES,
                                          CG::Type::IGNORE_NAMES),
                   "tmpVarType->equals(fcnOutputVar->type(), CG::Type::IGNORE_ENUMS, CG::Type::IGNORE_SCOPES, "
                   "CG::Type::IGNORE_NAMES)");
    if (tmpVarType == nullptr) {
        return nullptr;
    }
    std::string name = aIdx == 0 ? std::string("y") : "y" + std::to_string(aIdx);
    CG::Var* tmp = localV(tmpVarType, name.c_str());
    CG::Stmt* after = fLastCopyBack != nullptr ? fLastCopyBack : mLowerFcnCallExpr->root();
    CG::SeseStmt* copyBack = assignS(former->clone(), derefE(tmp));
    currentCfg()->insertStmt(after->outEdge(0), copyBack);
    fLastCopyBack = copyBack;
    mLowerFcnCallExpr->setOutput(static_cast<unsigned>(aIdx), varE(tmp));
    return tmp;
}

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
            inTypes.push_back(isStaticUnknownSizeMatrix(formal) ? formal : mLowerFcnCallExpr->input(i)->type());
        }
        outTypes.push_back(mLowerFcnCallExpr->type());
    }
    CG::Fcn* loopFcn = createShell(aScope, "intrinsic loop fcn", inTypes, outTypes);
    CG::Fcn* previous = setCurrentConstructionFcn(loopFcn);
    std::vector<CG::Expr*> outputs;
    for (unsigned j = 0; j < loopFcn->numOutputs(); ++j) {
        outputs.push_back(varE(loopFcn->outputVar(j)));
    }
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < loopFcn->numInputs(); ++i) {
        inputs.push_back(derefE(loopFcn->inputVar(i)));
    }
    CG::Expr* numel = nodeFactory().matrixNumelValExpr(derefE(loopFcn->outputVar(0)), indexT());
    CG::Expr* upperBoundExpr = numel ? castE(numel, indexT()) : nullptr;
    CG_ASSERT(upperBoundExpr != 0);
    CG::Region* body = upperBoundExpr ? buildElementLoopR(aCallee, false, upperBoundExpr, outputs, inputs,
                                                          fcn()->localScope())
                                      : nullptr;
    if (body != nullptr) {
        loopFcn->cfg()->insertRegion(loopFcn->cfg()->startEdge(), body);
        loopFcn->cfg()->makeCompact();
    }
    setCurrentConstructionFcn(previous);
    if (body == nullptr) {
        CG::cg_fcn_destroy(loopFcn);
        return nullptr;
    }
    return loopFcn;
}

CG::Region* ScalarMathCoder::buildElementLoopCallR(CG::Fcn* aFcn, bool aUseInputVars)
{
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < mLowerFcnCallExpr->numInputs(); ++i) {
        inputs.push_back(aUseInputVars ? derefE(getInputVar(static_cast<int>(i))) : mLowerFcnCallExpr->input(i));
    }
    std::vector<CG::Expr*> outputs;
    CG::Expr* bound = nullptr;
    if (CG::MultiOutputCallExpr::isa(mLowerFcnCallExpr)) {
        for (unsigned j = 0; j < mLowerFcnCallExpr->numOutputs(); ++j) {
            outputs.push_back(mLowerFcnCallExpr->output(j));
        }
        bound = outputs.empty() ? nullptr : derefE(outputs[0]->clone());
    } else {
        CG::Var* yVar = nullptr;
        getOutputVar(yVar);
        CG_ASSERT(yVar != 0);
        // A call whose result is unused has no output to loop over.
        if (yVar == nullptr) {
            return nullptr;
        }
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
    if (aScope != nullptr) {
        iU = context()->newVar(context()->intern("iU"), indexT(), CG::Var::LOCAL, 0, aScope->ownerFcn());
        aScope->addSymbol(iU);
    } else {
        iU = localV(indexT(), "iU");
    }
    CG::Expr* last = minusE(aUpperBound, numericConstE(indexT(), 1), indexT());

    std::vector<CG::Expr*> inputs;
    bool anyIndexed = false;
    std::vector<bool> indexed;
    for (unsigned i = 0; i < aInputs.size(); ++i) {
        CG::Expr* actual = aInputs[i];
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
        CG::Expr* target = anyIndexed ? matrixElementRefE(aOutputs[0], derefE(iU)) : aOutputs[0];
        body->append(assignS(target, call));
    } else if (!aUseInputVars) {
        std::vector<CG::Expr*> outputs;
        for (unsigned j = 0; j < aOutputs.size(); ++j) {
            CG::PointerType* p = CG::PointerType::cast(aOutputs[j]->type());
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
                copies.emplace_back(element, aOutputs[j]);
            } else {
                outputs.push_back(aOutputs[j]);
            }
        }
        CG::Expr* call = multiOutputCallE(aFcn, byValue, outputs);
        mPropagateSizes.propNode(call);
        body->append(exprS(call));
        for (auto& copy : copies) {
            body->append(assignS(matrixElementRefE(copy.second, derefE(iU)), derefE(copy.first)));
        }
    }
    CG::Region* forR = forLoopR(iU, last, body);
    CG_ASSERT(CG::Region::isa(forR));
    return forR;
}

void ScalarMathCoder::copyInputReadOnlyFlags(CG::Fcn* aDstFcn)
{
    CG::Fcn* callee = mLowerFcnCallExpr->calleeFcn();
    unsigned numInputs = callee->numInputs();
    unsigned dstFcnNumInputs = aDstFcn->numInputs();
    CG_ASSERT(numInputs == dstFcnNumInputs);
    for (unsigned i = 0; i < numInputs && i < dstFcnNumInputs && i < mLowerFcnCallExpr->numInputs(); ++i) {
        CG::Expr* inExpr = mLowerFcnCallExpr->input(i);
        CG_ASSERT(inExpr != 0);
        if (!(CG::VarExpr::isa(inExpr) || CG::DerefExpr::isa(inExpr))) {
            continue;
        }
        CG::Var* v = CG::ExprTools::canBeFcnInput(inExpr, true);
        if (v == nullptr) {
            continue;
        }
        callee->inputVar(i)->setReadOnly(v->isReadOnly());
        aDstFcn->inputVar(i)->setReadOnly(v->isReadOnly());
    }
}

void ScalarMathCoder::inlineCall(CG::AbstractCallExpr* aCall)
{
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
    if (isNRAlgorithm()) {
        aName.appendFormat("_NR%u", getNumIterations());
    }
}

uint32_t MathNRCoder::getAlgorithmId()
{
    CG_ASSERT(CG::LibraryFcn::isa(lowerFcnCallExpr()->calleeFcn()));
    CG::CalleeFcn* iFcn = CG::CalleeFcn::cast(lowerFcnCallExpr()->calleeFcn());
    return (iFcn && iFcn->getAlgorithmInfo()) ? iFcn->getAlgorithmInfo()->getAlgorithmId() : 0;
}

uint32_t MathNRCoder::getNumIterations()
{
    CG_ASSERT(CG::LibraryFcn::isa(lowerFcnCallExpr()->calleeFcn()));
    CG::CalleeFcn* iFcn = CG::CalleeFcn::cast(lowerFcnCallExpr()->calleeFcn());
    CG_ASSERT_TEXT(iFcn != nullptr && iFcn->getAlgorithmInfo() != nullptr, "iFcn->getAlgorithmInfo() != 0");
    return (iFcn && iFcn->getAlgorithmInfo()) ? iFcn->getAlgorithmInfo()->getNumIterations() : 0;
}

CG::Region* BasicOztBody::buildBodyR(CG::Array<CG::Var*>&, CG::Array<CG::Var*>&) { return nullptr; }

}  // namespace ALG
