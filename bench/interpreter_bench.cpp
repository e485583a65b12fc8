// Interpreter speed on a 16-iteration fixed-point loop, in evaluated nodes per second.
#include <benchmark/benchmark.h>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"

namespace {

// y = sum over 16 steps of u * 0.5, less 1 whenever the sum passes 100; fixpt<s,32,-8>, nearest,
// saturating.
CG::Fcn* buildLoop(CG_Ctx& aCtx, CG::TypeChecker& aChecker)
{
    CG::Scope* module = aCtx.createScope("bench");
    CG::Type* int16 = aCtx.types().integerType(16, true);
    CG::Type* acc = aCtx.types().fixptType(true, 32, 1.0, -8, 0.0);
    CG::Fcn* fcn = CG::FcnBuilder(module, "loop", aCtx.pool()).addInput("u", int16).addOutput("y", acc).create();
    // These modes are handed to the facade by address, so they are declared ahead of it and
    // outlive it.
    CG::MathModes modes(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST);
    CG::FixptConstructionFacade f(fcn, &aChecker, nullptr, nullptr, nullptr, &modes);
    CG::Var* y = fcn->outputVar(0);
    CG::Var* i = f.localV(f.indexT(), "i");
    // The output variable doubles as the accumulator: each step reads y, adds u * 0.5 and stores
    // it back.
    CG::Region* body = f.basicBlockR(
        f.assignS(y, f.addE(f.derefE(y), f.multiplyE(f.derefE(fcn->inputVar(0)), f.numericConstE(acc, 0.5), acc), acc)));
    body->append(f.ifR(f.greaterThanE(f.derefE(y), f.numericConstE(acc, 100)),
                       f.basicBlockR(f.assignS(y, f.minusE(f.derefE(y), f.numericConstE(acc, 1), acc)))));
    // The loop body already exists at this point, but insertion order decides execution order: the
    // reset of y must go in before the loop that reads it.
    f.insertRegionAtEnd(f.basicBlockR(f.assignS(y, f.numericConstE(acc, 0))));
    // The bound is inclusive, so 15 gives the 16 steps 0 to 15.
    f.insertRegionAtEnd(f.forLoopR(i, f.sint32E(15), body));
    fcn->cfg()->makeCompact();
    return fcn;
}

void BM_InterpretFixedPointLoop(benchmark::State& aState)
{
    CG_Ctx ctx;
    CG::CoreDomainTypeChecker checker(&ctx);
    CG::Fcn* fcn = buildLoop(ctx, checker);
    CG::Interpreter interp(&ctx);
    // An input of 9 adds 4.5 per step and ends at 72, so the comparison with 100 runs each time
    // but the subtraction does not; it takes an input of at least 13 (16 * 6.5 = 104).
    std::vector<CG::Value> inputs{interp.make(ctx.types().integerType(16, true), 9)};
    // Clearing the counters here makes the node count cover just the runs in the loop below.
    interp.resetCounters();
    for (auto _ : aState) {
        benchmark::DoNotOptimize(interp.run(fcn, inputs));
    }
    aState.counters["nodes/s"] = benchmark::Counter(static_cast<double>(interp.nodesEvaluated()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_InterpretFixedPointLoop);
