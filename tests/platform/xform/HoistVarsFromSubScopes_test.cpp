// Variables of nested scopes move up into the function's local scope.
#include "xform/HoistVarsFromSubScopes.hpp"

#include "ModuleFixture.hpp"
#include "support/ScopeTools.hpp"

namespace {

using xformtest::ModuleTest;

using HoistTest = ModuleTest;

TEST_F(HoistTest, NestedVariablesMoveUpRenamedWhereTheNameIsTaken)
{
    // g(u) -> y: t (local), then t and w of a nested scope, and v of a scope nested in that one.
    CG::Fcn* g = fcn("g", 1, 1);
    auto f = facade(g);
    CG::Var* t = f->localV(d(), "t");
    CG::Scope* inner = ctx.createScope("inner", g->localScope());
    CG::Scope* innermost = ctx.createScope("innermost", inner);
    auto nestedVar = [&](CG::Scope* aScope, const char* aName) {
        CG::Var* v = ctx.newVar(ctx.intern(aName), d(), CG::Var::LOCAL, 0, g);
        aScope->addSymbol(v);
        return v;
    };
    CG::Var* t2 = nestedVar(inner, "t");
    CG::Var* w = nestedVar(inner, "w");
    CG::Var* v = nestedVar(innermost, "v");
    f->insertRegionAtEnd(f->basicBlockR({f->assignS(t, in(f, g)), f->assignS(t2, f->multiplyE(f->derefE(t), f->numericConstE(d(), 2))),
                                         f->assignS(w, f->addE(f->derefE(t2), f->numericConstE(d(), 1))),
                                         f->assignS(v, f->minusE(f->derefE(w), f->derefE(t))),
                                         f->assignS(g->outputVar(0), f->derefE(v))}));
    CG::DefaultServices services;
    CG::transform::HoistVarsFromSubScopes hoist(nullptr, false);
    EXPECT_TRUE(CG::FcnTransform::apply(g, hoist, services));
    EXPECT_EQ(services.changes(), std::vector<std::string>{"HoistVarsFromSubScopes: g"});
    EXPECT_EQ(t2->scope(), g->localScope());
    EXPECT_STREQ(t2->name(), "t_1");
    EXPECT_STREQ(w->name(), "w");
    EXPECT_EQ(v->scope(), g->localScope());
    EXPECT_EQ(g->localScope()->numChildren(), 0u);
    EXPECT_TRUE(inner->isDestroyed());
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(g)), "");
    // t = u, t_1 = 2u, w = 2u + 1, v = w - t = u + 1.
    EXPECT_EQ(outputs(g, 4.0), std::vector<double>{5.0});
    // Nothing more to do.
    EXPECT_FALSE(CG::FcnTransform::apply(g, hoist, services));
}

}  // namespace
