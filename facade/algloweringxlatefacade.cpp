// Translation of "BxLibQXIRZCFcn" into the zero-crossing algorithm (with its state and event
// copies) and of "BxLibQXIRInlineSignFcn" into the sign intrinsic. A call of a shape that cannot
// be translated is reported and left unchanged.
#include "facade/algloweringxlatefacade.hpp"

#include <cstring>

#include "facade/checks.hpp"
#include "math/coderservices.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/Tags.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/TypeTools.hpp"

namespace CG {

namespace {

// The check looks one level into a matrix, so a matrix whose element type is unresolved counts as
// unknown just as an unresolved scalar does.
bool hasUnknownType(const Expr* aExpr)
{
    Type* type = aExpr ? aExpr->type() : nullptr;
    const MatrixType* matrix = MatrixType::cast(type);
    return UnknownType::isa(type) || (matrix != nullptr && UnknownType::isa(matrix->elementType()));
}

// A static matrix of aElement with the dimensions of aShape.
Type* shapedLike(TypeFactory& aTypes, Type* aElement, Type* aShape)
{
    return aTypes.staticMatrixType(aElement, MatrixType::cast(aShape)->dimensions());
}

}  // namespace

AlgLoweringXlateFacade::AlgLoweringXlateFacade(Fcn* aFcn, TypeChecker* aTypeChecker, uint32_t aLowerConfig)
    : CoreConstructionFacade(aFcn, aTypeChecker), fLowerConfig(aLowerConfig)
{
}

AlgLoweringXlateFacade::~AlgLoweringXlateFacade() = default;

void AlgLoweringXlateFacade::translate(Fcn* aFcn)
{
    ALG_CHECK_OR_RETURN(fLowerConfig == ALG::CoderServices::LOWER4BXVQ || fLowerConfig == ALG::CoderServices::LOWER4PLC,
                        "fLowerConfig==ALG::AlgorithmLoweringInterface::LOWER4BXVQ || "
                        "fLowerConfig==ALG::AlgorithmLoweringInterface::LOWER4PLC", );
    Cfg* cfg = aFcn->cfg();
    // The graph is edited while this loop walks it, since a translation swaps a call out of its
    // tree or replaces its whole statement; the isAttached test below passes over calls that are
    // no longer part of the graph.
    for (Node* n = cfg->firstNode(); n != nullptr; n = n->nextNode()) {
        AbstractCallExpr* call = AbstractCallExpr::cast(n);
        if (call != nullptr && call->isAttached()) {
            translateCall(call->calleeFcn(), call);
        }
    }
    cfg->makeCompact();
}

void AlgLoweringXlateFacade::translateCall(Fcn* aCallee, AbstractCallExpr* aCallExpr)
{
    const char* name = aCallee ? aCallee->name() : nullptr;
    if (name == nullptr) {
        return;
    }
    bool zeroCrossing = std::strcmp(name, "BxLibQXIRZCFcn") == 0;
    bool sign = std::strcmp(name, "BxLibQXIRInlineSignFcn") == 0;
    if (!zeroCrossing && !sign) {
        return;
    }
    // Calls whose types are not known yet stay for a later pass.
    for (unsigned i = 0; i < aCallExpr->numInputs(); ++i) {
        // One unresolved input is enough to leave the call as it is, without a report, because the
        // translations choose between matrix and scalar handling from these types.
        if (hasUnknownType(aCallExpr->input(i))) {
            return;
        }
    }
    if (zeroCrossing) {
        translateZeroCrossing(aCallExpr);
    } else {
        translateSign(aCallExpr);
    }
}

// The direction may be a number or one of three names, and both forms end in the same -1, 0 or 1.
// On failure algId keeps the value the caller gave it.
bool AlgLoweringXlateFacade::zeroCrossingDirection(Expr* zcFcnTypeExpr, int& algId)
{
    ALG_CHECK_OR_RETURN(ConstExpr::isa(zcFcnTypeExpr), "ConstExpr::isa(zcFcnTypeExpr)", false);
    Const* value = zcFcnTypeExpr->constant();
    if (NumericConst* number = NumericConst::cast(value)) {
        double d = number->doubleValue();
        // The test is made on the double before it is narrowed, so 0.5 is reported instead of
        // being cut down to 0.
        ALG_CHECK_OR_RETURN(d == -1 || d == 0 || d == 1, "algId==-1 || algId==0 || algId==1", false);
        algId = static_cast<int>(d);
        return true;
    }
    StringConst* text = StringConst::cast(value);
    ALG_CHECK_OR_RETURN(text != nullptr, "false", false);
    const char* zcFcnTypeStr = text->value();
    ALG_CHECK_OR_RETURN(zcFcnTypeStr, "zcFcnTypeStr", false);
    if (std::strcmp(zcFcnTypeStr, "FALLING_ZERO_CROSSING") == 0) {
        algId = -1;
    } else if (std::strcmp(zcFcnTypeStr, "RISING_ZERO_CROSSING") == 0) {
        algId = 1;
    } else if (std::strcmp(zcFcnTypeStr, "ANY_ZERO_CROSSING") == 0) {
        algId = 0;
    } else {
        ALG_CHECK_OR_RETURN(false, "false", false);
    }
    return true;
}

Var* AlgLoweringXlateFacade::readVariable(Expr* inExpr, const char* aWhat)
{
    // One cast is peeled off and no more; below it there must be a read of a plain variable, so a
    // cast of a cast or a read through a computed address is refused.
    if (inExpr != nullptr && inExpr->op() == OP_CAST) {
        inExpr = inExpr->operand(0);
    }
    ALG_REQUIRE(DerefExpr::isa(inExpr));
    DerefExpr* deref = DerefExpr::cast(inExpr);
    ALG_REQUIRE_TEXT(VarExpr::isa(deref->expr()), aWhat);
    return deref->expr()->var();
}

bool AlgLoweringXlateFacade::canHoist(AbstractCallExpr* aCallExpr)
{
    // An operand that its parent evaluates only sometimes cannot hold the call: hoisted, the
    // detector would run (and update its state) when the original did not.
    for (Expr* e = aCallExpr; e->parentExpr() != nullptr; e = e->parentExpr()) {
        Expr* parent = e->parentExpr();
        // In a && b only b is conditional, and in c ? x : y only the two arms are. The loop climbs
        // to the top of the tree because the condition may sit higher up: in a && (call + 1) the
        // call's parent is the sum, and the second step finds the &&.
        bool conditional = ((parent->op() == OP_LAND || parent->op() == OP_LOR) && parent->operand(1) == e) ||
                           (parent->op() == OP_COND && parent->operand(0) != e);
        ALG_CHECK_OR_RETURN(!conditional, "a zero-crossing call in an operand evaluated only sometimes is not hoisted",
                            false);
    }
    // The region goes on the statement's first in-edge: that runs it each time the statement
    // runs only when there is one in-edge, or for a counted loop's last value, which is read
    // once as the loop is entered through that edge.
    Stmt* root = aCallExpr->root();
    ALG_CHECK_OR_RETURN(root->numInEdges() == 1 || ForEntryStmt::isa(root),
                        "a zero-crossing call in a statement with several in-edges is not hoisted", false);
    return true;
}

bool AlgLoweringXlateFacade::bitsCopyable(Type* aFrom, Type* aTo)
{
    // Types are compared by identity, so two distinct matrix types are refused while two distinct
    // non-matrix types pass.
    return aFrom == aTo || (!MatrixType::isa(aFrom) && !MatrixType::isa(aTo));
}

SeseStmt* AlgLoweringXlateFacade::assignBitsS(Var* aDst, Expr* aSrc)
{
    Type* to = aDst->type();
    Type* from = aSrc->type();
    if (from == to) {
        return assignS(aDst, aSrc);
    }
    ALG_REQUIRE_TEXT(bitsCopyable(from, to), "a matrix is copied only into a matrix of its own element type");
    const FixptType* a = FixptType::cast(from);
    const FixptType* b = FixptType::cast(to);
    // Two fixed-point types of different word length need the container form: a 12-bit value
    // stored into a 16-bit variable takes OP_REINTERPRET_CONTAINER, while two 16-bit types with
    // different scaling take OP_REINTERPRET, as does a pair in which one side is not fixed-point.
    OP op = (a != nullptr && b != nullptr && a->wordLength() != b->wordLength()) ? OP_REINTERPRET_CONTAINER
                                                                                   : OP_REINTERPRET;
    return assignS(aDst, nodeFactory().opExpr(op, to, getMathModes(), {aSrc}));
}

// Input 0 is the direction, input 1 a read of the state and input 2 the signal. Three uses are
// told apart: the bare call, whose event is dropped; v = call, which is replaced as a whole and
// writes v; and a call deeper in an expression, such as v = call + 1, where the new code is
// hoisted in front of the statement and the call becomes a read of a new variable.
void AlgLoweringXlateFacade::translateZeroCrossing(AbstractCallExpr* aCallExpr)
{
    ALG_CHECK_OR_RETURN(aCallExpr->numInputs() == 3, "a zero-crossing call has 3 inputs", );
    bool bxvq = fLowerConfig == ALG::CoderServices::LOWER4BXVQ;

    // Everything is checked before anything is built, so a call that is reported stays as it was.
    int algId = 0;
    if (!zeroCrossingDirection(aCallExpr->input(0), algId)) {
        return;
    }
    Var* stateVar = readVariable(aCallExpr->input(1), "VarExpr::isa(inStateDerefExpr->expr())");
    if (stateVar == nullptr) {
        return;
    }
    Stmt* callRootStmt = aCallExpr->root();
    Var* eventVar = nullptr;
    bool hoist = true;
    bool bareCall = false;
    // A statement of this kind must be the call itself or an assignment to a plain variable; other
    // statements, such as a loop entry, keep hoist set and go straight to canHoist.
    if (SeseStmt::isa(callRootStmt)) {
        ExprStmt* callStmt = ExprStmt::cast(callRootStmt);
        ALG_CHECK_OR_RETURN(callStmt != nullptr, "ExprStmt::isa(callStmt)", );
        Expr* callExpr = callStmt->expr();
        if (callExpr == aCallExpr) {
            hoist = false;
            bareCall = true;
        } else {
            AssignExpr* callAssignExpr = AssignExpr::cast(callExpr);
            ALG_CHECK_OR_RETURN(callAssignExpr != nullptr, "AssignExpr::isa(callExpr)", );
            ALG_CHECK_OR_RETURN(VarExpr::isa(callAssignExpr->lhs()), "VarExpr::isa(callAssignExpr->lhs())", );
            if (callAssignExpr->rhs() == aCallExpr) {
                hoist = false;
                eventVar = callAssignExpr->lhs()->var();
            }
        }
    }
    // A statement that is replaced as a whole runs the new code exactly when it ran the call, so
    // just the hoisted case needs this test.
    if (hoist && !canHoist(aCallExpr)) {
        return;
    }
    Type* stateType = stateVar->type();
    Type* outStateType = containerT(stateType);
    Type* signalType = aCallExpr->input(2)->type();
    bool matrixSignal = MatrixType::isa(signalType);
    Type* callType = TypeTools::plainType(aCallExpr->type());
    // A matrix state yields one event per element even where the call itself is typed as a scalar:
    // with a 3-by-1 state and a boolean call, the hoisted variable becomes a 3-by-1 boolean
    // matrix.
    Type* hoistedType = (MatrixType::isa(outStateType) && !MatrixType::isa(callType))
                            ? shapedLike(typeFactory(), callType, outStateType)
                            : callType;
    // Null marks the bare call, which has no variable to receive the event; the temporary event
    // then takes its type from the call.
    Type* eventType = hoist ? hoistedType : (bareCall ? nullptr : eventVar->type());
    Type* outEventType = containerT(eventType ? eventType : callType);
    if (bareCall && MatrixType::isa(outStateType) && !MatrixType::isa(outEventType)) {
        outEventType = shapedLike(typeFactory(), outEventType, outStateType);
    }
    // The LOWER4BXVQ form adds a zero constant of each of these two types to the inputs, hence
    // numeric types are required there.
    ALG_CHECK_OR_RETURN(!bxvq || NumericType::isa(outEventType), "NumericType::isa(outEventType)", );
    ALG_CHECK_OR_RETURN(!bxvq || NumericType::isa(outStateType), "NumericType::isa(outStateType)", );
    // The copies between a type and its container copy stored bits, element by element only
    // for matrices of one element type.
    ALG_CHECK_OR_RETURN(bitsCopyable(outStateType, stateType) && (!matrixSignal || signalType == containerT(signalType)) &&
                            (eventType == nullptr || bitsCopyable(outEventType, eventType)),
                        "a matrix is copied only into a matrix of its own element type", );

    // The algorithm record: the direction as the algorithm id, the two settings after it -1.
    AlgorithmFcnInfo record(nullptr, static_cast<uint32_t>(algId), static_cast<uint32_t>(-1), -1, 0);

    Var* outState = localV(outStateType, "outState");
    // The signal is cloned so that the original call stays whole until it is swapped or replaced
    // at the end.
    Expr* signal = aCallExpr->input(2)->clone();
    Var* tempInputSignal = matrixSignal ? localV(containerT(signalType), "tempInputSignal") : nullptr;
    Var* hoistedOutEvent = hoist ? localV(hoistedType, "hoistedOutEvent") : nullptr;
    if (hoist) {
        eventVar = hoistedOutEvent;
    }
    Var* tempOutEvent = localV(outEventType, "tempOutEvent");

    std::vector<Expr*> inputs{derefE(stateVar), tempInputSignal ? derefE(tempInputSignal) : signal};
    if (bxvq) {
        inputs.push_back(numericConstE(outEventType, 0.0));
        inputs.push_back(numericConstE(outStateType, 0.0));
    }
    std::vector<Type*> inTypes;
    for (Expr* e : inputs) {
        inTypes.push_back(getBaseType(e->type()));
    }
    std::vector<Type*> outTypes{getBaseType(outEventType), getBaseType(outStateType)};
    std::vector<Var*> outputs{tempOutEvent, outState};
    AbstractCallExpr* zcCall = getIntrinsicFcnCall(ZEROCROSSING, inTypes, outTypes, inputs, nullptr, &record, &outputs);
    ALG_CHECK_OR_RETURN(zcCall != nullptr, "the zero-crossing algorithm call is made", );

    // The order in the region matters: a matrix signal is stored before the call reads it, the
    // call reads the old state from stateVar and writes the new one to outState, and stateVar is
    // overwritten only after that.
    Region* region = basicBlockR();
    if (tempInputSignal != nullptr) {
        region->append(assignS(tempInputSignal, signal));
    }
    region->append(exprS(zcCall));
    if (eventVar != nullptr) {
        region->append(assignBitsS(eventVar, derefE(tempOutEvent)));
    }
    region->append(assignBitsS(stateVar, derefE(outState)));

    if (hoist) {
        ALG_CHECK_OR_RETURN(hoistedOutEvent, "outEventVar", );
        // The region runs on the way into the statement, so hoistedOutEvent is set by the time the
        // swapped-in read takes the call's place in the expression.
        cfg()->insertRegion(callRootStmt->inEdge(0), region);
        Expr::swap(aCallExpr, derefE(hoistedOutEvent));
    } else {
        ALG_CHECK_OR_RETURN(SeseStmt::isa(callRootStmt), "CG::SeseStmt::isa(callRootStmt)", );
        replaceStmtWithRegion(SeseStmt::cast(callRootStmt), region);
    }
    // The original call is out of the graph by now but still supplies the tags for the new
    // statements.
    deriveTagsInRegion(region, aCallExpr);
}

// Input 0 names the variable that receives the sign and input 1 is the signal. The result goes
// through that variable and not through the call's value, so only a statement that consists of the
// call alone is accepted, and nothing is hoisted.
void AlgLoweringXlateFacade::translateSign(AbstractCallExpr* aCallExpr)
{
    ALG_CHECK_OR_RETURN(aCallExpr->numInputs() == 2, "a sign call has 2 inputs", );
    Stmt* callRootStmt = aCallExpr->root();
    ALG_CHECK_OR_RETURN(SeseStmt::isa(callRootStmt), "CG::SeseStmt::isa(callRootStmt)", );
    ExprStmt* callStmt = ExprStmt::cast(callRootStmt);
    ALG_CHECK_OR_RETURN(callStmt != nullptr, "ExprStmt::isa(callStmt)", );
    Expr* callExpr = callStmt->expr();
    ALG_CHECK_OR_RETURN(callExpr == aCallExpr, "callExpr==aCallExpr", );
    Var* outVar = readVariable(aCallExpr->input(0), "VarExpr::isa(outDerefExpr->expr())");
    if (outVar == nullptr) {
        return;
    }
    Type* signalType = aCallExpr->input(1)->type();
    Expr* signal = aCallExpr->input(1)->clone();
    Var* tempInputSignSignal =
        MatrixType::isa(signalType) ? localV(TypeTools::plainType(signalType), "tempInputSignSignal") : nullptr;
    Expr* input = tempInputSignSignal ? derefE(tempInputSignSignal) : signal;
    // The intrinsic is requested by element type: for a matrix signal inType is the type of one
    // element, for a scalar the signal's own type.
    Type* inType = tempInputSignSignal ? getBaseType(signalType) : signalType;
    std::vector<Var*> outputs{outVar};
    AbstractCallExpr* signCall =
        getIntrinsicFcnCall(INTRINSIC_SIGN, {inType}, {baseT(outVar->type())}, {input}, nullptr, nullptr, &outputs);
    ALG_CHECK_OR_RETURN(signCall != nullptr, "the sign call is made", );
    // Applied element by element, the call's value is the matrix the output variable holds.
    if (MatrixType::isa(outVar->type())) {
        signCall->setType(outVar->type());
    }

    Region* region = basicBlockR();
    if (tempInputSignSignal != nullptr) {
        region->append(assignS(tempInputSignSignal, signal));
    }
    region->append(assignS(outVar, signCall));
    replaceStmtWithRegion(callStmt, region);
    deriveTagsInRegion(region, aCallExpr);
}

}  // namespace CG
