// Lowering of square-root calls against building the same output IR directly.
//
// A module holds N functions, each with M = 4 square-root calls of mixed types: double and single
// (expanded in place) and two fixed-point formats (calls of shared utility functions). The
// lowering benchmark times ALG::AlgorithmLowerModule over the module; the direct benchmark builds
// the bodies that lowering produces with the builders (the utility functions it calls are declared
// once per module, their bodies not built). Both report seconds per call ("per_call").
// Before timing, one lowered function is printed beside its direct twin: they must agree.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "lowering/algorithmlowermodule.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"

namespace {

constexpr int CALLS_PER_FUNCTION = 4;

struct Module {
    std::unique_ptr<CG_Ctx> ctx = std::make_unique<CG_Ctx>();
    CG::CoreDomainTypeChecker checker{ctx.get()};
    CG::Scope* module = ctx->createScope("m");
    CG::Scope* utilities = ctx->createScope("utilities");
    std::vector<CG::Type*> types;

    Module()
    {
        CG::TypeFactory& t = ctx->types();
        types = {t.doubleType(), t.singleType(), t.fixptType(false, 16, 1.0, -8, 0.0), t.fixptType(true, 16, 1.0, -4, 0.0)};
    }

    static bool inUtility(size_t aCall) { return aCall >= 2; }

    CG::Fcn* signature(const std::string& aName)
    {
        CG::FcnBuilder b(module, aName.c_str(), ctx->pool());
        for (size_t i = 0; i < types.size(); ++i) {
            b.addInput(("u" + std::to_string(i)).c_str(), types[i]);
        }
        for (size_t i = 0; i < types.size(); ++i) {
            b.addOutput(("y" + std::to_string(i)).c_str(), types[i]);
        }
        return b.create();
    }

    // y_i = sqrt(u_i) for every type.
    void addCalls(int aIndex)
    {
        CG::Fcn* fcn = signature("f" + std::to_string(aIndex));
        CG::FixptConstructionFacade f(fcn, &checker);
        CG::Region* body = f.basicBlockR();
        for (size_t i = 0; i < types.size(); ++i) {
            CG::AbstractCallExpr* call =
                f.getIntrinsicFcnCall(CG::INTRINSIC_SQRT, types[i], types[i], f.derefE(fcn->inputVar(i)), nullptr);
            CG::CalleeFcn::cast(call->calleeFcn())->attributes().generateInlinedCode = !inUtility(i);
            body->append(f.assignS(fcn->outputVar(i), call));
        }
        f.insertRegionAtEnd(body);
    }

    // What lowering makes of addCalls' body.
    void addDirect(int aIndex, const std::vector<CG::Fcn*>& aUtilities)
    {
        CG::Fcn* fcn = signature("f" + std::to_string(aIndex));
        CG::FixptConstructionFacade f(fcn, &checker);
        CG::ConstFactory constants(ctx.get());
        CG::Region* body = f.basicBlockR();
        for (size_t i = 0; i < types.size(); ++i) {
            CG::Var* u = fcn->inputVar(i);
            CG::Var* y = fcn->outputVar(i);
            if (inUtility(i)) {
                body->append(f.assignS(y, f.callE(aUtilities[i], {f.derefE(u)})));
                continue;
            }
            CG::Fcn* sqrtFcn = constants.externFcn("sqrt", {types[i]}, {types[i]});
            CG::Region* root = f.ifR(f.equalE(f.derefE(u), f.numericConstE(types[i], 0)),
                                     f.basicBlockR(f.assignS(y, f.numericConstE(types[i], 0))),
                                     f.basicBlockR(f.assignS(y, f.castE(f.callE(sqrtFcn, {f.derefE(u)}), types[i]))));
            body->append(root);
        }
        f.insertRegionAtEnd(body);
    }

    std::vector<CG::Fcn*> declareUtilities()
    {
        std::vector<CG::Fcn*> fcns(types.size(), nullptr);
        const char* names[] = {nullptr, nullptr, "rt_sqrt_Uu16En8_Yu16En8_Iu32En16_floor", "rt_sqrt_Us16En4_Ys16En4_Is31En8_floor"};
        for (size_t i = 0; i < types.size(); ++i) {
            if (inUtility(i)) {
                fcns[i] = CG::FcnBuilder(utilities, names[i], ctx->pool())
                              .addInput("u", types[i])
                              .addOutput("y", types[i])
                              .setNoBody()
                              .create();
            }
        }
        return fcns;
    }

    void lower() { ALG::AlgorithmLowerModule(module, utilities, nullptr, false, true, true, false, true, nullptr); }
};

// The lowered function and its direct twin print alike.
bool sameOutput(std::string& aDifference)
{
    Module lowered;
    lowered.addCalls(0);
    lowered.lower();
    Module direct;
    direct.addDirect(0, direct.declareUtilities());
    std::string a = CG::Printer::print(lowered.module);
    std::string b = CG::Printer::print(direct.module);
    aDifference = "lowered:\n" + a + "direct:\n" + b;
    return a == b;
}

void reportPerCall(benchmark::State& aState, int aFunctions)
{
    aState.counters["per_call"] = benchmark::Counter(static_cast<double>(aFunctions) * CALLS_PER_FUNCTION,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_LowerSqrtCalls(benchmark::State& aState)
{
    std::string difference;
    if (!sameOutput(difference)) {
        aState.SkipWithError(("lowering and direct building differ\n" + difference).c_str());
        return;
    }
    const int functions = static_cast<int>(aState.range(0));
    for (auto _ : aState) {
        aState.PauseTiming();
        auto m = std::make_unique<Module>();
        for (int k = 0; k < functions; ++k) {
            m->addCalls(k);
        }
        aState.ResumeTiming();
        m->lower();
        aState.PauseTiming();
        m.reset();
        aState.ResumeTiming();
    }
    reportPerCall(aState, functions);
}

void BM_BuildLoweredOutputDirectly(benchmark::State& aState)
{
    const int functions = static_cast<int>(aState.range(0));
    for (auto _ : aState) {
        aState.PauseTiming();
        auto m = std::make_unique<Module>();
        std::vector<CG::Fcn*> utilities = m->declareUtilities();
        aState.ResumeTiming();
        for (int k = 0; k < functions; ++k) {
            m->addDirect(k, utilities);
        }
        aState.PauseTiming();
        m.reset();
        aState.ResumeTiming();
    }
    reportPerCall(aState, functions);
}

}  // namespace

BENCHMARK(BM_LowerSqrtCalls)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLoweredOutputDirectly)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMillisecond);
