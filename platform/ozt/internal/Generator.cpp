// IR generation.
#include "ozt/internal/Generator.hpp"

#include <unordered_set>

#include "ozt/TextBuffer.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/CoreConstructionFacade.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"

namespace OZT {
namespace detail {

// Builds the IR functions of a session from its checked specialisations. The session-level
// function first makes an empty function for each one that is not the kernel, then runs a
// generator over the whole list, so a call finds its callee's function wherever that stands. One
// generator fills one function: it binds variables to IR parameters, outputs or locals, then walks
// statements into regions and expressions into nodes, with types and math modes already settled by
// the checker. Two sets of used names keep apart helper functions across sessions and locals
// within a function. Work is counted per statement and per expression node.
std::string FunctionNames::unique(const std::string& aName)
{
    auto it = fUsed.find(aName);
    if (it == fUsed.end()) {
        fUsed.emplace(aName, 0);
        return aName;
    }
    for (;;) {
        // The counter lives in the map entry of the base name, so a later request goes on from the
        // last suffix. With "f" and "f_1" taken and the counter of "f" at 0, "f_1" is tried and
        // skipped, and "f_2" is returned with the counter at 2.
        std::string candidate = aName + "_" + std::to_string(++it->second);
        if (fUsed.count(candidate) == 0) {
            // The made name gets an entry of its own, so a function that is really called "f_2"
            // becomes "f_2_1" later.
            fUsed.emplace(candidate, 0);
            return candidate;
        }
    }
}

namespace {

// Fills the graph of one specialisation. It keeps references to the setup and the specialisation,
// so both must outlive it, and the specialisation's fcn must be set before it is constructed,
// because the facade is built on it.
class FcnGenerator {
public:
    FcnGenerator(const GeneratorSetup& aSetup, Spec& aSpec)
        : fSetup(aSetup), fSpec(aSpec), fChecker(aSetup.ctx), fFacade(aSpec.fcn, &fChecker, nullptr, nullptr, nullptr, &aSetup.modes)
    {
    }

    // Binds each variable to its IR counterpart before translating the body, because statements
    // and expressions read TVar::ir without checking it.
    void run()
    {
        CG::Fcn* fcn = fSpec.fcn;
        for (unsigned i = 0; i < fcn->numInputs(); ++i) {
            fUsed.insert(fcn->inputVar(i)->name());
        }
        for (unsigned j = 0; j < fcn->numOutputs(); ++j) {
            fUsed.insert(fcn->outputVar(j)->name());
        }
        // Names already in the function's own scope count as taken too; symbols without a name are
        // passed over, since a null pointer cannot become a string.
        for (const auto& v : fcn->localScope()->symbols()) {
            if (v->name()) {
                fUsed.insert(v->name());
            }
        }
        CG::Region* body = fFacade.basicBlockR();
        for (TVar* in : fSpec.inputs) {
            CG::Var* param = fcn->inputVar(in->index);
            if (in->assignedInBody) {
                // A parameter that the body assigns is copied into a local on entry, and the body
                // then works on the local. If the parameter x has the IR name "x", that name is
                // already taken and the local becomes "x_1". The copies go into the region first,
                // ahead of the first statement that could read them.
                in->ir = local(in->name, in->type);
                body->append(fFacade.assignS(in->ir, fFacade.derefE(param)));
            } else {
                in->ir = param;
            }
        }
        for (TVar* out : fSpec.outputs) {
            out->ir = fcn->outputVar(out->index);
        }
        for (const auto& v : fSpec.vars) {
            // A variable that already has its IR counterpart keeps it, so inputs and outputs must
            // be bound before this loop. One without a type gets no local.
            if (v->ir == nullptr && v->type != nullptr) {
                v->ir = local(v->name, v->type);
            }
        }
        block(fSpec.body, body);
        fFacade.insertRegionAtEnd(body);
    }

private:
    void step() { fSetup.diagnostics->step(); }

    // Makes a local under the first free name of aName, aName_1, aName_2 and so on, and records it
    // so that the next local avoids it.
    CG::Var* local(const std::string& aName, CG::Type* aType)
    {
        std::string name = aName;
        for (int n = 1; fUsed.count(name) != 0; ++n) {
            name = aName + "_" + std::to_string(n);
        }
        fUsed.insert(name);
        return fFacade.localV(aType, name.c_str());
    }

    void block(const TBlock& aBlock, CG::Region* aOut)
    {
        for (const TStmtPtr& s : aBlock) {
            // Counting each statement here lets the step limit end the work on a very long body as
            // well.
            step();
            if (fSpec.session->options.debuggingEnabled()) {
                int row = 0;
                int column = 0;
                fSpec.file->buffer->mapPos2RowCol(s->pos, row, column);
                // The comment ahead of the statement reads like "dir/f.qn:12"; the buffer's own
                // path stands in when the source file has none.
                std::string where = (fSpec.file->path.empty() ? wq::i18n::to_string(fSpec.file->buffer->getPath()) : fSpec.file->path) +
                                    ":" + std::to_string(row);
                aOut->append(fFacade.commentS(fSetup.ctx->intern(where)));
            }
            statement(*s, aOut);
        }
    }

    CG::Region* region(const TBlock& aBlock)
    {
        CG::Region* r = fFacade.basicBlockR();
        block(aBlock, r);
        return r;
    }

    // Appends the IR of one statement to aOut. Nested blocks come back through region(), which
    // gives each its own region.
    void statement(const TStmt& aStmt, CG::Region* aOut)
    {
        switch (aStmt.kind) {
        case TStmt::ASSIGN:
            aOut->append(fFacade.assignS(aStmt.var->ir, expr(*aStmt.value)));
            break;
        case TStmt::ASSIGN_ELEMENT:
            aOut->append(fFacade.assignS(fFacade.matrixElementRefE(fFacade.varE(aStmt.var->ir), expr(*aStmt.index)),
                                         expr(*aStmt.value)));
            break;
        case TStmt::CALL: {
            std::vector<CG::Expr*> args = exprs(aStmt.args);
            CG::Fcn* callee = aStmt.callee->fcn;
            // The number of targets picks the form of the call. Two or more are handed over as
            // references that the callee writes, a single one is assigned the call's value, and
            // with none the call stands alone with type void.
            if (aStmt.targets.size() >= 2) {
                std::vector<CG::Expr*> outs;
                for (TVar* t : aStmt.targets) {
                    outs.push_back(fFacade.varE(t->ir));
                }
                aOut->append(fFacade.exprS(fFacade.multiOutputCallE(callee, args, outs)));
            } else if (aStmt.targets.size() == 1) {
                aOut->append(fFacade.assignS(aStmt.targets[0]->ir, fFacade.callE(callee, args, callee->outputType(0))));
            } else {
                aOut->append(fFacade.exprS(fFacade.callE(callee, args, fFacade.voidT())));
            }
            break;
        }
        case TStmt::IF: {
            CG::Region* rest = aStmt.hasElse ? region(aStmt.elseBody) : nullptr;
            // With no condition left, the else part runs unconditionally and is appended directly;
            // without an else part nothing is emitted.
            if (aStmt.conditions.empty()) {
                if (rest != nullptr) {
                    aOut->append(rest);
                }
                break;
            }
            // The chain is built from its end, because each if needs its else region ready. For
            // conditions c0 and c1 with an else, the first pass makes if(c1, b1, else) and the
            // second if(c0, b0, that). The index runs one too high so that the unsigned count can
            // stop at 0. Without an else, the innermost if gets null.
            for (size_t i = aStmt.conditions.size(); i > 0; --i) {
                CG::Expr* c = expr(*aStmt.conditions[i - 1]);
                rest = fFacade.ifR(c, region(aStmt.bodies[i - 1]), rest);
            }
            aOut->append(rest);
            break;
        }
        case TStmt::WHILE:
            aOut->append(fFacade.whileR(expr(*aStmt.conditions[0]), region(aStmt.bodies[0])));
            break;
        case TStmt::FOR: {
            // Without a separate counter the loop variable itself drives the loop.
            if (aStmt.counter == nullptr) {
                aOut->append(fFacade.forLoopR(aStmt.var->ir, expr(*aStmt.last), region(aStmt.bodies[0])));
                break;
            }
            // var = first + counter at the top of each pass; first is evaluated once, before.
            CG::Expr* first = nullptr;
            if (aStmt.firstTemp != nullptr) {
                aOut->append(fFacade.assignS(aStmt.firstTemp->ir, expr(*aStmt.value)));
                first = fFacade.derefE(aStmt.firstTemp->ir);
            } else {
                // Without a temporary the expression itself goes into the addition inside the
                // loop, so its value must stay the same from pass to pass.
                first = expr(*aStmt.value);
            }
            CG::Region* body = fFacade.basicBlockR();
            // The sum uses wrap and floor instead of the session's math settings, so those do not
            // change how the loop variable is computed. With first 5 and the counter at 2, the
            // variable is 7.
            CG::MathModes wrap(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
            body->append(fFacade.assignS(aStmt.var->ir, fFacade.addE(first, fFacade.derefE(aStmt.counter->ir),
                                                                     aStmt.var->type, &wrap)));
            block(aStmt.bodies[0], body);
            // The loop runs on the counter, so last bounds the counter here and not the variable.
            // An assignment to the variable in the body therefore does not disturb the count; the
            // next pass sets it afresh.
            aOut->append(fFacade.forLoopR(aStmt.counter->ir, expr(*aStmt.last), body));
            break;
        }
        }
    }

    std::vector<CG::Expr*> exprs(const std::vector<TExprPtr>& aExprs)
    {
        std::vector<CG::Expr*> out;
        for (const TExprPtr& e : aExprs) {
            out.push_back(expr(*e));
        }
        return out;
    }

    // Translates an expression tree bottom-up, making new nodes on each call. Each result takes
    // the type the checker stored, and operations that can round or overflow also take the stored
    // modes.
    CG::Expr* expr(const TExpr& aExpr)
    {
        step();
        CG::SimpleConstructionFacade& f = fFacade;
        switch (aExpr.kind) {
        case TExpr::LITERAL:
            // A boolean constant is kept as a number in the tree, and anything other than 0 counts
            // as true.
            if (CG::BoolType::isa(aExpr.type)) {
                return f.boolE(aExpr.value != 0.0);
            }
            return f.numericConstE(aExpr.type, aExpr.value);
        case TExpr::VAR: return f.derefE(aExpr.var->ir);
        case TExpr::ZEROS: {
            const CG::MatrixType* m = CG::MatrixType::cast(aExpr.type);
            // The constant needs one value per element, so a 3 by 4 matrix takes 12 zeros.
            std::vector<double> zeros(m->numElements(), 0.0);
            return f.constE(CG::cg_const_create_matrix_numeric_from_double(aExpr.type, nullptr, nullptr, zeros.size(), zeros.data()));
        }
        case TExpr::ELEMENT: return f.matrixElementE(expr(*aExpr.kids[0]), expr(*aExpr.kids[1]));
        case TExpr::CAST: return f.castE(expr(*aExpr.kids[0]), aExpr.type, &aExpr.modes);
        case TExpr::ARITH: {
            // The operands are made in separate statements to fix their order, left before right;
            // as arguments of one call, C++ would leave the order open.
            CG::Expr* a = expr(*aExpr.kids[0]);
            CG::Expr* b = expr(*aExpr.kids[1]);
            switch (aExpr.op) {
            case CG::OP_ADD: return f.addE(a, b, aExpr.type, &aExpr.modes);
            case CG::OP_SUB: return f.minusE(a, b, aExpr.type, &aExpr.modes);
            case CG::OP_MUL: return f.multiplyE(a, b, aExpr.type, &aExpr.modes);
            // Any operator other than the three above is generated as a division, so the checker
            // must put nothing else here.
            default: return f.divisionE(a, b, aExpr.type, &aExpr.modes);
            }
        }
        case TExpr::NEG: return f.unaryMinusE(expr(*aExpr.kids[0]), aExpr.type, &aExpr.modes);
        case TExpr::COMPARE: {
            CG::Expr* a = expr(*aExpr.kids[0]);
            CG::Expr* b = expr(*aExpr.kids[1]);
            switch (aExpr.op) {
            case CG::OP_LT: return f.lessThanE(a, b);
            case CG::OP_LE: return f.lessThanEqualE(a, b);
            case CG::OP_GT: return f.greaterThanE(a, b);
            case CG::OP_GE: return f.greaterThanEqualE(a, b);
            case CG::OP_EQ: return f.equalE(a, b);
            default: return f.notEqualE(a, b);
            }
        }
        case TExpr::LOGIC: {
            CG::Expr* a = expr(*aExpr.kids[0]);
            CG::Expr* b = expr(*aExpr.kids[1]);
            return aExpr.op == CG::OP_LAND ? f.logicalAndE(a, b) : f.logicalOrE(a, b);
        }
        case TExpr::NOT: return f.logicalNotE(expr(*aExpr.kids[0]));
        case TExpr::SHIFT: {
            CG::Expr* a = expr(*aExpr.kids[0]);
            CG::Expr* n = expr(*aExpr.kids[1]);
            if (aExpr.op == CG::OP_SHL) {
                return f.shiftLeftE(a, n, aExpr.type, &aExpr.modes);
            }
            // The sign of the result type picks the right shift. For the 8-bit pattern 0xF8
            // shifted by 1, the arithmetic form keeps the sign and turns -8 into -4, while the
            // logical form fills with zero and turns 248 into 124.
            return CG::FixptType::cast(aExpr.type)->isSigned() ? f.shiftRightArithE(a, n, aExpr.type)
                                                               : f.shiftRightLogicE(a, n, aExpr.type);
        }
        case TExpr::CALL: return f.callE(aExpr.callee->fcn, exprs(aExpr.kids), aExpr.type);
        case TExpr::COMPLEX: {
            CG::Expr* re = expr(*aExpr.kids[0]);
            return f.complexE(re, expr(*aExpr.kids[1]), aExpr.type);
        }
        case TExpr::REAL: return f.complexRealE(expr(*aExpr.kids[0]));
        case TExpr::IMAG: return f.complexImagE(expr(*aExpr.kids[0]));
        case TExpr::INTRINSIC: {
            std::vector<CG::Type*> inTypes;
            for (const TExprPtr& k : aExpr.kids) {
                inTypes.push_back(k->type);
            }
            // The operand types and the result type together select the variant of the builtin. A
            // null result means there is none for them, and is reported as an internal error at
            // the expression.
            CG::AbstractCallExpr* call = fFacade.getIntrinsicFcnCall(static_cast<CG::Intrinsic>(aExpr.intrinsic), inTypes,
                                                                     {aExpr.type}, exprs(aExpr.kids), &aExpr.modes);
            if (call == nullptr) {
                fSetup.diagnostics->error(MSG_INTERNAL_ERROR, "gen:internal", fSpec.file->buffer, aExpr.pos,
                                          "the IR has no call for this builtin");
            }
            return call;
        }
        }
        // Reached only for a kind that no case handles, since each case returns. The error call
        // never returns, so no value is needed after it.
        fSetup.diagnostics->error(MSG_INTERNAL_ERROR, "gen:internal", fSpec.file->buffer, aExpr.pos, "an expression of unknown kind");
    }

    const GeneratorSetup& fSetup;
    Spec& fSpec;
    // Members are constructed in the order declared, so the checker has to stay ahead of the
    // facade that receives its address.
    CG::CoreDomainTypeChecker fChecker;
    CG::CoreConstructionFacade fFacade;
    std::unordered_set<std::string> fUsed;
};

}  // namespace

// Needs the kernel's fcn to be set beforehand, because the first loop skips the kernel while the
// second fills it like the others.
void generateSession(const GeneratorSetup& aSetup, Session& aSession)
{
    const GlobalOptions& options = *aSetup.options;
    // Every function first, so that calls can name them.
    for (const auto& spec : aSession.specs) {
        if (spec->isKernel) {
            continue;
        }
        // An entry keeps its source name unchanged, and reserving it makes later helpers of that
        // name take a suffix. Other functions go through unique(), since one source function can
        // have several specialisations.
        std::string name = spec->isEntry ? spec->decl->name : aSetup.names->unique(spec->decl->name);
        if (spec->isEntry) {
            aSetup.names->reserve(name);
        }
        // The generator finds parameters and outputs again by TVar::index, so the order in which
        // they are added here must agree with those indexes.
        CG::FcnBuilder builder(aSession.scope, name.c_str(), aSetup.ctx->pool());
        for (TVar* in : spec->inputs) {
            builder.addInput(in->name.c_str(), in->type);
        }
        for (TVar* out : spec->outputs) {
            builder.addOutput(out->name.c_str(), out->type);
        }
        spec->fcn = builder.create();
        spec->fcn->setFlags(options.readOnlyFlag());
        if (!spec->isEntry) {
            spec->fcn->setFlags(options.mustInlineFlag());
        }
    }
    for (const auto& spec : aSession.specs) {
        FcnGenerator(aSetup, *spec).run();
        if (aSetup.verify) {
            // Each function is verified as soon as it is filled, when functions it calls may still
            // have empty graphs. The first issue found ends the step, and the specialisations
            // after it stay unfilled.
            std::vector<CG::VerifierIssue> issues = CG::Verifier::verify(spec->fcn);
            if (!issues.empty()) {
                aSetup.diagnostics->error(MSG_INTERNAL_ERROR, "gen:internal", spec->file->buffer, spec->decl->namePos,
                                          "the IR made for " + spec->decl->name + " does not verify: " + issues.front().message);
            }
        }
    }
}

}  // namespace detail
}  // namespace OZT
