// Region conversions of structured graphs.
#include "xform/ConvertUnstructuredRegions.hpp"

#include "qxir/Assert.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Stmt.hpp"

namespace CG {
namespace transform {

namespace {

// Both conversions share one step: compact the graph, assert that it has a structured shape, and
// compare the statement counts from before and after. A graph that goes from 12 statements to 10
// reports a change; one that keeps its count reports none.
size_t statementsInGraph(Cfg* aCfg)
{
    size_t n = 0;
    // allStatements can also hold statements that are outside the graph, so each one is asked.
    for (Stmt* s : aCfg->allStatements()) {
        n += s->isInGraph() ? 1 : 0;
    }
    return n;
}

bool compactAndCheck(Fcn* aFcn)
{
    Cfg* cfg = aFcn->cfg();
    size_t before = statementsInGraph(cfg);
    cfg->makeCompact();
    bool structured = cfg->isStructured();
    CG_ASSERT_TEXT(structured, "a graph without structured shape");
    return statementsInGraph(cfg) != before;
}

}  // namespace

ConvertUnstructuredRegions::ConvertUnstructuredRegions(bool, int) {}

bool ConvertUnstructuredRegions::transformFcn(Fcn* aFcn, DefaultServices&) { return compactAndCheck(aFcn); }

ConvertCyclicUnstructuredRegions::ConvertCyclicUnstructuredRegions(bool, bool) {}

bool ConvertCyclicUnstructuredRegions::transformFcn(Fcn* aFcn, DefaultServices&) { return compactAndCheck(aFcn); }

}  // namespace transform
}  // namespace CG
