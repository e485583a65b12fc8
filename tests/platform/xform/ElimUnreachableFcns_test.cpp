// Elimination of functions that no start reaches, over nested scopes.
#include "xform/ElimUnreachableFcns.hpp"

#include "ModuleFixture.hpp"
#include "support/ScopeTools.hpp"

namespace {

using xformtest::ModuleTest;

using ElimTest = ModuleTest;

// Builds a call graph over the module, removes what its start set does not reach, and checks both
// the destroyed and the surviving functions. The start is top, which reaches split, poly and sq.
// The second test adds a start before the elimination runs.
TEST_F(ElimTest, FunctionsNoStartReachesAreDestroyedTheOthersKept)
{
    CG::Scope* nested = ctx.createScope("nested", module);
    CG::Fcn* deep = fcn("deep", 1, 1, nested);
    CG::CallGraph graph(module);
    CG::ElimUnreachableFcns elim(graph);
    EXPECT_EQ(elim.transform(), 3u);
    std::vector<std::string> gone;
    for (CG::Fcn* f : elim.eliminated()) {
        gone.push_back(f->name());
        EXPECT_TRUE(f->isDestroyed());
        EXPECT_EQ(f->scope(), nullptr);
    }
    // rec calls itself, but that does not count as being reached; deep shows that child scopes are
    // searched too.
    EXPECT_EQ(gone, (std::vector<std::string>{"rec", "unused", "deep"}));
    EXPECT_TRUE(deep->isDestroyed());
    for (CG::Fcn* f : {top, split, poly, sq}) {
        EXPECT_FALSE(f->isDestroyed()) << f->name();
        expectUnchanged(f);
    }
    EXPECT_EQ(graph.functions().size(), 4u);
}

TEST_F(ElimTest, AddedStartsAreKeptWithWhatTheyReach)
{
    CG::CallGraph graph(module);
    graph.getStartFcns().insert(unused);
    CG::ElimUnreachableFcns elim(graph);
    // unused reaches only sq, which top keeps anyway, so rec alone goes.
    EXPECT_EQ(elim.transform(), 1u);
    EXPECT_TRUE(rec->isDestroyed());
    EXPECT_FALSE(unused->isDestroyed());
    expectUnchanged(unused);
    EXPECT_TRUE(graph.getStartFcns().contains(unused));
}

}  // namespace
