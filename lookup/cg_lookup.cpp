// The shared operations of the lookup lowerers: method decoders and names, the output-copy
// merge, and the reuse of utility functions found by name.
#include "lookup/cg_lookup.hpp"

#include "facade/checks.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Type.hpp"

namespace CG {

// Supports the lookup lowerers with three groups of operations: turning method codes into bits and
// name parts, folding a call into the copy that follows it, and finding a utility function or a
// free name for one. The decoders check a code before they use it as a table index.
// mergeOutputCopy uses isAssignStmt and isDerefOfVar to match two neighbouring statements, and
// changes the graph after the last test has passed. findFittingFcn walks numbered names and
// compares types and body options, so functions that share a base name are kept apart.
CGLookupLower::CGLookupLower(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope, const char* aPrefix,
                             CG_Prop* aNameMap, AbstractCallExpr* aCallExpr, const MathModes* aMathModes,
                             SCM::SharedUtilityInterface* aSharedUtilities)
    : AlgorithmLoweringFacade(aFcn, aTypeChecker, aUtilityScope, aPrefix, aNameMap, aCallExpr, aMathModes,
                              aSharedUtilities, false, nullptr, false)
{
}

CGLookupLower::~CGLookupLower() = default;

// ---- Method codes ----

void CGLookupLower::extrapMethodBits(int aMethod, uint8_t& aBits, uint32_t& aNumBits)
{
    // The width is set before the check: after an unknown method aNumBits reads 1, while aBits
    // keeps its former value.
    aNumBits = 1;
    ALG_CHECK_OR_RETURN(aMethod == LOOKUP_CLIP_EXTRP || aMethod == LOOKUP_LINEAR_EXTRP, "invalid extrapolation method", );
    aBits = static_cast<uint8_t>(aMethod);
}

void CGLookupLower::interpMethodBits(uint32_t aMethod, uint8_t& aBits, uint32_t& aNumBits)
{
    aNumBits = 2;
    ALG_CHECK_OR_RETURN(aMethod <= LOOKUP_NEAREST_INTRP, "invalid interpolation method", );
    aBits = static_cast<uint8_t>(aMethod);
}

const char* CGLookupLower::extrapMethodShortName(int aMethod)
{
    static const char* const names[] = {"c", "x"};
    ALG_CHECK_OR_RETURN(aMethod == LOOKUP_CLIP_EXTRP || aMethod == LOOKUP_LINEAR_EXTRP, "invalid extrapolation method",
                        nullptr);
    return names[aMethod];
}

const char* CGLookupLower::interpMethodShortName(uint32_t aMethod)
{
    static const char* const names[] = {"f", "l", "v", "n"};
    ALG_CHECK_OR_RETURN(aMethod <= LOOKUP_NEAREST_INTRP, "invalid interpolation method", nullptr);
    return names[aMethod];
}

const char* CGLookupLower::searchMethodName(uint32_t aMethod)
{
    static const char* const names[] = {"even", "linear", "binary"};
    ALG_CHECK_OR_RETURN(aMethod <= LOOKUP_BINARY_SEARCH, "0", nullptr);
    return names[aMethod];
}

const char* CGLookupLower::searchMethodShortName(uint32_t aMethod)
{
    static const char* const names[] = {"even", "lin", "bin"};
    ALG_CHECK_OR_RETURN(aMethod <= LOOKUP_BINARY_SEARCH, "0", nullptr);
    return names[aMethod];
}

const char* CGLookupLower::searchMethodLetter(uint32_t aMethod)
{
    static const char* const names[] = {"e", "l", "b"};
    ALG_CHECK_OR_RETURN(aMethod <= LOOKUP_BINARY_SEARCH, "0", nullptr);
    return names[aMethod];
}

// ---- Output-copy merge ----

bool CGLookupLower::isAssignStmt(Stmt* aStmt, AssignExpr*& aAssign)
{
    ExprStmt* stmt = ExprStmt::cast(aStmt);
    AssignExpr* assign = stmt ? AssignExpr::cast(stmt->expr()) : nullptr;
    if (assign == nullptr) {
        return false;
    }
    // aAssign is written on success alone, so on false the caller's pointer keeps its value.
    aAssign = assign;
    return true;
}

bool CGLookupLower::isDerefOfVar(Expr* aExpr, Var*& aVar)
{
    DerefExpr* deref = DerefExpr::cast(aExpr);
    VarExpr* var = deref ? VarExpr::cast(deref->expr()) : nullptr;
    if (var == nullptr) {
        return false;
    }
    aVar = var->var();
    return true;
}

namespace {

// Whether any node of the function's graph other than the two given ones refers to aVar.
bool referencedElsewhere(Cfg* aCfg, Var* aVar, const Expr* aSkip1, const Expr* aSkip2)
{
    // The two known uses are skipped by node identity, not by variable: the left side of S0 and
    // the variable expression under the copy's dereference. A second mention of aVar, even inside
    // the same two statements, is another node and counts as a reference.
    for (Node* n = aCfg->firstNode(); n != nullptr; n = n->nextNode()) {
        const Expr* e = n->isExpr() ? static_cast<const Expr*>(n) : nullptr;
        if (e != nullptr && e != aSkip1 && e != aSkip2 && e->var() == aVar) {
            return true;
        }
        // A loop names its index variable in the statement itself, so the test on expression nodes
        // would not see it.
        if (const ForEntryStmt* loop = ForEntryStmt::cast(n)) {
            if (loop->indexVar() == aVar) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void CGLookupLower::mergeOutputCopy(Var* OutVar, Region* aRegion)
{
    ALG_CHECK_OR_RETURN(isNumeric(OutVar) || isComplex(OutVar), "isNumeric(OutVar) || isComplex(OutVar)", );
    Edge* exit = aRegion ? aRegion->exitEdge() : nullptr;
    if (exit == nullptr) {
        return;
    }
    // S1: the copy out of OutVar that follows the region, "X = OutVar".
    Stmt* s1 = exit->target();
    AssignExpr* copy = nullptr;
    Var* copied = nullptr;
    if (!isAssignStmt(s1, copy) || !isDerefOfVar(copy->rhs(), copied) || copied != OutVar) {
        return;
    }
    // S0: the region's last statement, "OutVar = call(...)".
    Stmt* s0 = exit->source();
    AssignExpr* result = nullptr;
    if (!isAssignStmt(s0, result) || !VarExpr::isa(result->lhs()) || result->lhs()->var() != OutVar ||
        !CallExpr::isa(result->rhs())) {
        return;
    }
    // The copy is the only reader of a local: no other reader loses the value.
    Cfg* graph = s0->cfg();
    Expr* deref = copy->rhs();
    if (OutVar->role() != Var::LOCAL ||
        referencedElsewhere(graph, OutVar, result->lhs(), DerefExpr::cast(deref)->expr())) {
        return;
    }
    // Control goes from S0's predecessor straight to S1, which now assigns the call's result.
    graph->removeStmt(SeseStmt::cast(s0));
    // The call node is moved, not cloned, so it is still evaluated once. Example: "t = f(u); X =
    // t" becomes "X = f(u)", and the dereference of t ends up under the removed statement, where
    // both are marked for deletion.
    Expr::swap(deref, result->rhs());
    cg_node_mark_for_deletion(s0);
    cg_node_mark_for_deletion(deref);
}

// ---- Utility functions found by name ----

namespace {

// The same input and output types in this order.
bool hasSignature(const Fcn* aFcn, const std::vector<Type*>& aInputs, const std::vector<Type*>& aOutputs)
{
    // Equal counts are established first, because the loops below index the function's parameters
    // by the lengths of the two lists.
    if (aFcn->numInputs() != aInputs.size() || aFcn->numOutputs() != aOutputs.size()) {
        return false;
    }
    for (unsigned i = 0; i < aInputs.size(); ++i) {
        if (!aFcn->inputType(i)->equals(aInputs[i])) {
            return false;
        }
    }
    for (unsigned j = 0; j < aOutputs.size(); ++j) {
        if (!aFcn->outputType(j)->equals(aOutputs[j])) {
            return false;
        }
    }
    return true;
}

bool hasBodyOptions(const Fcn* aFcn, const std::string& aOptions)
{
    // Missing options are compared as an empty text, since a std::string must not be compared with
    // a null pointer.
    const char* builtWith = aFcn->bodyOptions();
    return aOptions == (builtWith != nullptr ? builtWith : "");
}

}  // namespace

Fcn* CGLookupLower::findFittingFcn(const char* aName, const std::vector<Type*>& aInputs,
                                   const std::vector<Type*>& aOutputs, const std::string& aOptions,
                                   const char*& aFreeName)
{
    // The suffix is appended to aName, not to the last candidate. Example: if "f" and "f_1" are
    // taken by functions of other types and "f_2" is not registered, the loop tries the three in
    // turn and hands out "f_2".
    std::string candidate = aName;
    for (unsigned n = 1;; ++n) {
        Fcn* found = findFcn(candidate.c_str());
        if (found == nullptr) {
            // The candidate is a local string, so the name handed out is made in the context and
            // outlives this call.
            aFreeName = cg_string_create(utilityScope()->ctx(), candidate.c_str());
            return nullptr;
        }
        if (hasSignature(found, aInputs, aOutputs) && hasBodyOptions(found, aOptions)) {
            return found;
        }
        candidate = std::string(aName) + "_" + std::to_string(n);
    }
}

Expr* CGLookupLower::sameBitsAs(Expr* aExpr, Type* aType)
{
    Type* from = aExpr->type();
    if (from == aType) {
        return aExpr;
    }
    FixptType* f = FixptType::cast(from);
    FixptType* t = FixptType::cast(aType);
    // When either side is not a FixptType there is no common stored integer to reinterpret, so the
    // value is converted by a cast with fMathModes.
    if (f == nullptr || t == nullptr) {
        return castE(aExpr, aType, &fMathModes);
    }
    if (f->wordLength() == t->wordLength()) {
        return fxpReInterpretE(aExpr, aType);
    }
    return fxpReInterpretWithContainerChangeE(aExpr, aType, &fMathModes);
}

}  // namespace CG
