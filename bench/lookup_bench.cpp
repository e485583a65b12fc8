// Lowering of modules with N 2-D table lookups (N from 10 to 10,000): each module function holds
// one staged lookup of a 4-by-3 double table (library 28) that the lowering turns, over its
// passes, into a call of the one shared utility function of the module. ALG::AlgorithmLowerModule
// is timed over the module and then over the utility scope (where the utility function's own
// prelookup and interpolation calls are lowered); "per_call" is the time per lookup.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "lowering/algorithmlowermodule.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Region.hpp"
#include "qxir/SymbolicSize.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"

namespace {

constexpr uint32_t kBp0 = 4;
constexpr uint32_t kBp1 = 3;

// Member order matters: the checker and both scopes are initialised from ctx, so ctx must be
// declared first. It is then also destroyed last, after the checker that holds its address.
struct LookupModule {
    std::unique_ptr<CG_Ctx> ctx = std::make_unique<CG_Ctx>();
    CG::CoreDomainTypeChecker checker{ctx.get()};
    CG::Scope* module = ctx->createScope("m");
    CG::Scope* utilities = ctx->createScope("utilities");

    // f<k>(u0, u1, bp0, bp1, table) -> y = lookup2d(u0, u1, bp0, bp1, table, 4, 3).
    void addLookup(int aIndex)
    {
        CG::TypeFactory& t = ctx->types();
        CG::Type* d = t.doubleType();
        CG::Type* u32 = t.integerType(32, false);
        // The temporary name string lives until the end of the full expression, so its c_str()
        // remains valid through create().
        CG::Fcn* fcn = CG::FcnBuilder(module, ("f" + std::to_string(aIndex)).c_str(), ctx->pool())
                           .addInput("u0", d)
                           .addInput("u1", d)
                           .addInput("bp0", t.staticMatrixType(d, {kBp0, 1}))
                           .addInput("bp1", t.staticMatrixType(d, {kBp1, 1}))
                           .addInput("table", t.staticMatrixType(d, {kBp0, kBp1}))
                           .addOutput("y", d)
                           .create();
        CG::FixptConstructionFacade f(fcn, &checker);
        // Holds the last valid index of each dimension, here 3 and 2. The two assignments go into
        // the body ahead of the call, so the values are set when the lookup runs.
        CG::Var* maxIndex = f.localV(t.staticMatrixType(u32, {2, 1}), "maxIndexVar");
        CG::Region* body = f.basicBlockR();
        body->append(f.assignS(f.matrixElementRefE(f.varE(maxIndex), f.uint32E(0)), f.uint32E(kBp0 - 1)));
        body->append(f.assignS(f.matrixElementRefE(f.varE(maxIndex), f.uint32E(1)), f.uint32E(kBp1 - 1)));
        auto key = [&](const std::string& aKey) { return ctx->intern(aKey); };
        auto size = [&](int64_t aValue) { return CG::SymbolicSizeFactory::size64(ctx.get(), aValue); };
        CG::Var* index = f.localV(u32, "indexTypeVar");
        CG::Var* fraction = f.localV(d, "fractionTypeVar");
        // Settings are found by interned key. The null entries are cast to CG::Var* so that they
        // carry the same type as a real variable entry instead of a bare nullptr or an integer.
        // One fraction variable serves five of the entries, as all of them are of type double.
        std::vector<CG::AlgorithmInternals> internals = {
            {key("evenSpacingFormat"), 0}, {key("isEveryDimPower2Spaced"), 0}, {key("aSupportTunableTableSize"), 0},
            {key("maxIndexVar"), maxIndex}, {key("dimsizesVar"), static_cast<CG::Var*>(nullptr)},
            {key("aUseOneInputPortForAllInputData"), 0}, {key("BeginIndexSearchUsingPreviousIndexResult"), 0},
            {key("cgMultiplePrevIndexDworks"), 0}, {key("PreviousIndexVar"), static_cast<CG::Var*>(nullptr)},
            {key("cgComplexTable"), 0}, {key("IndexSearchMethod"), 2}, {key("InterpMethod"), 1},
            {key("ExtrapMethod"), 0}, {key("IndexingMode"), 1}, {key("RndMeth"), 3},
            {key("SaturateOnIntegerOverflow"), 0}, {key("cgInlineFunction"), 0}, {key("commonIndexTypeVar"), index},
            {key("commonFractionTypeVar"), fraction}, {key("differenceVar"), fraction},
            {key("intermediateVar"), fraction}, {key("interDiffVar"), fraction}, {key("cgLinterpHow"), 0},
            {key("cgInterLinterpHow"), 0}, {key("cgCheckRangeInCode"), 1}, {key("UseIntermediateType4Output"), 0},
            {key("addTableSlopeBiasBack"), 0}};
        const uint32_t counts[] = {kBp0, kBp1};
        // Per-dimension settings carry the dimension number at the end of the key, such as
        // maxIndexConst0 and maxIndexConst1, so the loop bound must agree with setNumDims(2)
        // below.
        for (uint32_t i = 0; i < 2; ++i) {
            std::string n = std::to_string(i);
            internals.push_back({key("maxIndexConst" + n), size(counts[i] - 1)});
            // These are 1 and 4, not the lengths 4 and 3: they match the steps between neighbours
            // of each dimension in a column-major 4-by-3 table, where element (2, 1) sits at 2 * 1
            // + 1 * 4 = 6.
            internals.push_back({key("dimsizesConst" + n), size(i == 0 ? 1 : kBp0)});
            for (const char* flag : {"cgIsEvenspacing", "cgHasPower2EvenSpacing", "cgLog2Evenspacing", "cgOutputMode"}) {
                internals.push_back({key(flag + n), 0});
            }
            internals.push_back({key("UsIsScalar" + n), 1});
            internals.push_back({key("prevIndicesVars" + n), static_cast<CG::Var*>(nullptr)});
        }
        CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
        info.setNumDims(2);
        // The list is moved from here and must not be used afterwards.
        info.setInternals(std::move(internals));
        std::vector<CG::Expr*> inputs;
        std::vector<CG::Type*> types;
        // Inputs and types grow in step, one type per argument. The five function inputs come
        // first, in the order u0, u1, bp0, bp1, table, and the two lengths follow, which makes
        // seven of each.
        for (unsigned i = 0; i < 5; ++i) {
            inputs.push_back(f.derefE(fcn->inputVar(i)));
            types.push_back(fcn->inputType(i));
        }
        for (uint32_t c : counts) {
            inputs.push_back(f.uint32E(c));
            types.push_back(u32);
        }
        CG::AbstractCallExpr* call = f.getIntrinsicFcnCall(CG::LOOKUP_2D, types, {d}, inputs, nullptr, &info);
        body->append(f.assignS(fcn->outputVar(0), call));
        // The body goes in only when complete, with the two index assignments ahead of the call.
        f.insertRegionAtEnd(body);
    }
};

void BM_Lower2DLookups(benchmark::State& aState)
{
    const int lookups = static_cast<int>(aState.range(0));
    for (auto _ : aState) {
        // Building the module is kept off the clock, so that only the two lowering calls are
        // measured. Each iteration needs a fresh module because lowering rewrites it in place.
        aState.PauseTiming();
        auto m = std::make_unique<LookupModule>();
        for (int k = 0; k < lookups; ++k) {
            m->addLookup(k);
        }
        aState.ResumeTiming();
        // The order of the two calls matters: this one creates the utility function that the next
        // one lowers, there with the utility scope as both the scope to work on and the place for
        // new utilities.
        ALG::AlgorithmLowerModule(m->module, m->utilities, nullptr, false, true, true, false, true, nullptr);
        ALG::AlgorithmLowerModule(m->utilities, m->utilities, nullptr, false, true, true, false, true, nullptr);
        aState.PauseTiming();
        // Teardown is untimed as well. The timer is resumed afterwards so that the next iteration
        // begins with it running.
        m.reset();
        aState.ResumeTiming();
    }
    // The flags multiply by the iterations, divide by the time and invert the result: 10
    // iterations of 1000 lookups in 2 seconds give 2 / 10000, or 200 microseconds per lookup.
    aState.counters["per_call"] = benchmark::Counter(static_cast<double>(lookups),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Lower2DLookups)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
