// Call graphs, scope walks and moves, and transform application over scope trees.
#include "support/CallGraph.hpp"

#include <gtest/gtest.h>

#include "../xform/ModuleFixture.hpp"
#include "support/DefaultServices.hpp"
#include "support/ScopeTools.hpp"

namespace {

using xformtest::ModuleTest;

// Builds small scope trees on top of the module fixture and checks what the call graph, the scope
// tools and the scope transform make of them. The fixture supplies six functions, sq, poly, split,
// top, rec and unused, and the tests add further scopes and functions to them. Function lists are
// turned into name lists by names(), so a failed comparison prints names, and the order counts as
// well as the contents.
std::vector<std::string> names(const std::vector<CG::Fcn*>& aFcns)
{
    std::vector<std::string> out;
    for (CG::Fcn* f : aFcns) {
        out.push_back(f->name());
    }
    return out;
}

using CallGraphTest = ModuleTest;

TEST_F(CallGraphTest, CoversNestedScopesInPreOrderWithTheExportedFunctionsAsStarts)
{
    CG::Scope* a = ctx.createScope("a", module);
    CG::Scope* aa = ctx.createScope("aa", a);
    CG::Scope* b = ctx.createScope("b", module);
    CG::Fcn* inB = fcn("inB", 1, 1, b);
    CG::Fcn* inAA = fcn("inAA", 1, 1, aa);
    inAA->setIsExportedComplete(true);
    (void)inB;
    CG::CallGraph graph(module);
    // inB is created before inAA but listed after it: the order follows the tree (module, a, aa,
    // b), not creation.
    EXPECT_EQ(names(graph.functions()), (std::vector<std::string>{"sq", "poly", "split", "top", "rec", "unused", "inAA", "inB"}));
    EXPECT_EQ(names(graph.getStartFcns().items()), (std::vector<std::string>{"top", "inAA"}));
    EXPECT_EQ(names(graph.callees(poly)), std::vector<std::string>{"sq"});
    EXPECT_EQ(names(graph.callees(top)), (std::vector<std::string>{"split", "sq"}));
    EXPECT_EQ(names(graph.callers(sq)), (std::vector<std::string>{"poly", "top", "unused"}));
    // Both starts come first, then what they call, then poly, which is one call further away. rec,
    // unused and inB are absent because no start leads to them.
    EXPECT_EQ(names(graph.reachableFromStarts().items()), (std::vector<std::string>{"top", "inAA", "split", "sq", "poly"}));
    EXPECT_TRUE(graph.isRecursive(rec));
    EXPECT_FALSE(graph.isRecursive(poly));
    // Call sites are counted here, so poly has 2 although callees() lists its single callee once.
    EXPECT_EQ(CG::CallGraph::callsIn(poly).size(), 2u);
}

TEST_F(CallGraphTest, MovingAScopesContentsKeepsTheOrderAndRenamesClashingFunctions)
{
    CG::Scope* from = ctx.createScope("from");
    CG::Scope* child = ctx.createScope("child", from);
    CG::Fcn* other = fcn("sq", 1, 1, from);
    CG::Fcn* fresh = fcn("fresh", 1, 1, from);
    CG::Var* global = ctx.newVar(ctx.intern("g"), d(), CG::Var::GLOBAL, 0, nullptr);
    from->addSymbol(global);
    std::vector<CG::Symbol*> moved;
    std::vector<CG::Fcn*> renamed;
    CG::cg_move_scope_contents_to_another_scope(from, module, &moved, &renamed, nullptr);
    EXPECT_EQ(from->numSymbols(), 0u);
    EXPECT_EQ(child->parent(), from);
    EXPECT_EQ(moved, (std::vector<CG::Symbol*>{other, fresh, global}));
    EXPECT_EQ(renamed, std::vector<CG::Fcn*>{other});
    // The newcomer takes the suffix, and the sq already in the module keeps its name.
    EXPECT_STREQ(other->name(), "sq_1");
    EXPECT_STREQ(sq->name(), "sq");
    EXPECT_EQ(module->symbol(module->numSymbols() - 1), global);
    EXPECT_EQ(fresh->scope(), module);
}

TEST_F(CallGraphTest, DestroyingAScopeDestroysItsFunctionsAndDetachesIt)
{
    CG::Scope* outer = ctx.createScope("outer", module);
    CG::Scope* inner = ctx.createScope("inner", outer);
    CG::Fcn* f1 = fcn("f1", 1, 1, outer);
    CG::Fcn* f2 = fcn("f2", 1, 1, inner);
    cg_scope_destroy(outer);
    // The functions and scopes are read after their destruction, so destroying must mark them and
    // leave their memory readable.
    EXPECT_TRUE(f1->isDestroyed());
    EXPECT_TRUE(f2->isDestroyed());
    EXPECT_TRUE(inner->isDestroyed());
    EXPECT_EQ(outer->parent(), nullptr);
    EXPECT_EQ(module->numChildren(), 0u);
    EXPECT_EQ(CG::functionsInScopeTree(module).size(), 6u);
}

// Renames nothing; counts the functions it sees.
class Counting : public CG::FcnTransform {
public:
    std::vector<std::string> seen;
    const char* name() const override { return "Counting"; }
    bool transformFcn(CG::Fcn* aFcn, CG::DefaultServices&) override
    {
        seen.push_back(aFcn->name());
        // True on every second call, so the reported changes depend on the visiting order: numbers
        // 2, 4 and 6 of the 7 are poly, top and unused.
        return seen.size() % 2 == 0;
    }
};

TEST_F(CallGraphTest, AScopeTransformRunsOnEveryFunctionWithAGraphOfTheTree)
{
    CG::Scope* nested = ctx.createScope("nested", module);
    fcn("inner", 1, 1, nested);
    // A function without a body, which the transform must pass over: it appears in neither list
    // below.
    CG::FcnBuilder(module, "declared", ctx.pool()).addInput("u", d()).setNoBody().create();
    Counting counting;
    CG::DefaultServices services;
    // One change is enough for true: the last function visited, inner, reports none.
    EXPECT_TRUE(CG::ScopeTransform::apply(module, counting, services));
    EXPECT_EQ(counting.seen, (std::vector<std::string>{"sq", "poly", "split", "top", "rec", "unused", "inner"}));
    EXPECT_EQ(services.changes(), (std::vector<std::string>{"Counting: poly", "Counting: top", "Counting: unused"}));
}

}  // namespace
