// Time to build, compact and verify modules of small functions with the facade builders.
#include <benchmark/benchmark.h>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"

namespace {

void buildFunction(CG_Ctx& aCtx, CG::Scope* aModule, CG::TypeChecker& aChecker, int aIndex)
{
    CG::Type* d = aCtx.types().doubleType();
    // The index keeps function names distinct within the one module.
    std::string name = "f" + std::to_string(aIndex);
    CG::Fcn* fcn = CG::FcnBuilder(aModule, name.c_str(), aCtx.pool()).addInput("u", d).addOutput("y", d).create();
    CG::FixptConstructionFacade f(fcn, &aChecker);
    CG::Var* i = f.localV(f.indexT(), "i");
    // Regions are built from the inside out: this conditional becomes the loop body, and nothing
    // enters the function until the whole tree is inserted.
    CG::Region* body = f.ifR(f.lessThanE(f.derefE(fcn->outputVar(0)), f.numericConstE(d, 100)),
                             f.basicBlockR(f.assignS(fcn->outputVar(0),
                                                     f.addE(f.derefE(fcn->outputVar(0)), f.derefE(fcn->inputVar(0))))));
    CG::Region* all = f.basicBlockR(f.assignS(fcn->outputVar(0), f.numericConstE(d, 0)));
    // The loop follows the assignment of 0 in the same region, so y is set before the condition
    // first reads it.
    all->append(f.forLoopR(i, f.sint32E(15), body));
    f.insertRegionAtEnd(all);
    fcn->cfg()->makeCompact();
}

void BM_BuildAndVerifyModule(benchmark::State& aState)
{
    const int functions = static_cast<int>(aState.range(0));
    for (auto _ : aState) {
        // The context and checker live inside the timed loop, so their setup and teardown count
        // too. With 10 functions that share weighs more per function than with 1000.
        CG_Ctx ctx;
        CG::Scope* module = ctx.createScope("m");
        CG::CoreDomainTypeChecker checker(&ctx);
        for (int k = 0; k < functions; ++k) {
            buildFunction(ctx, module, checker, k);
        }
        benchmark::DoNotOptimize(CG::Verifier::verify(module).size());
    }
    // An item is one function, not one module, which makes the rates of both sizes comparable.
    aState.SetItemsProcessed(aState.iterations() * functions);
}

}  // namespace

BENCHMARK(BM_BuildAndVerifyModule)->Arg(10)->Arg(1000);
