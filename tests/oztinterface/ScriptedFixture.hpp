// Lowering tests of scripted algorithms: callees whose implementation is a fixture script of
// tests/oztinterface/fixtures, and queries over every scope of the context.
#pragma once

#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Symbol.hpp"
#include "support/ScopeTools.hpp"

namespace qxtest {

class ScriptedTest : public LoweringTest {
public:
    // The fixture file of an implementation: "<fixtures>/<aName>" (no extension).
    static std::string fixturePath(const char* aName) { return std::string(QXALG_OZT_FIXTURES) + "/" + aName; }

    // Calls of the algorithm get the implementation aName of the fixtures.
    void scripted(CG::AlgorithmIntrinsic aId, const char* aName, bool aInlineCode = true)
    {
        CG_CalleeDefaults& d = ctx->algorithmDefaults(aId);
        d.loweredByOZT = true;
        d.scriptPath = ctx->intern(fixturePath(aName));
        d.generateInlinedCode = aInlineCode;
    }
    void scriptedIntrinsic(CG::Intrinsic aId, const char* aName, bool aInlineCode = true)
    {
        CG_CalleeDefaults& d = ctx->intrinsicDefaults(aId);
        d.loweredByOZT = true;
        d.scriptPath = ctx->intern(fixturePath(aName));
        d.generateInlinedCode = aInlineCode;
    }

    // Every function of the context's scope tree.
    std::vector<CG::Fcn*> allFunctions() const { return CG::functionsInScopeTree(ctx->rootScope()); }
    // The names of the functions anywhere that are compile-time leftovers: kernels, reset
    // functions and placeholders.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> names;
        for (CG::Fcn* f : allFunctions()) {
            std::string n = f->name() ? f->name() : "";
            bool internal = n.size() >= 9 && n.compare(n.size() - 9, 9, "_internal") == 0;
            if (n.rfind("kernel_", 0) == 0 || n.rfind("init_", 0) == 0 || internal) {
                names.push_back(n);
            }
        }
        return names;
    }
    // The functions of a scope, by name, in order.
    static std::vector<std::string> functionNames(CG::Scope* aScope)
    {
        std::vector<std::string> names;
        for (CG::Symbol* s : aScope->symbols()) {
            if (CG::Fcn::isa(s)) {
                names.push_back(s->name());
            }
        }
        return names;
    }
    // The callees of every call in the function's graph, by name, in node order.
    static std::vector<std::string> calleesOf(CG::Fcn* aFcn)
    {
        std::vector<std::string> names;
        for (CG::Node* n = aFcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
            if (CG::AbstractCallExpr* c = CG::AbstractCallExpr::cast(n)) {
                names.push_back(c->calleeFcn() && c->calleeFcn()->name() ? c->calleeFcn()->name() : "?");
            }
        }
        return names;
    }
    CG::Fcn* fcnNamed(CG::Scope* aScope, const char* aName) const { return CG::Fcn::cast(aScope->findByName(aName)); }
};

}  // namespace qxtest
