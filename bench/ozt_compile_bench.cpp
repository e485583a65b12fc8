// Compilation of a scripted CORDIC engine (tests/platform/ozt/fixtures/alg_cordic_sincos.qn,
// about 40 lines with a while loop, branches, element reads, shifts and two outputs) through
// the calls the coder interface makes: a session, the two-line wrapper, parse, check, compile
// and forget. Reports seconds per compilation, fixed point and double.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ozt/API.hpp"
#include "ozt/zumath.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/TypeFactory.hpp"
#include "services/i18n.hpp"

namespace {

void compileCordic(benchmark::State& aState, bool aFixed)
{
    // The context, the outer scopes, the options and the search directory are set up once, outside
    // the timed loop; each iteration adds only its own session scope.
    CG_Ctx ctx;
    CG::Scope* common = cg_scope_create(ctx.rootScope(), "Common Scope", ctx.pool());
    CG::Scope* machine = cg_scope_create(ctx.rootScope(), "Quenor Coder Scope Machine", ctx.pool());
    OZT::GlobalOptions global;
    global.setReadOnlyFlag(128);
    global.setMustInlineFlag(4);
    global.setMustNotInlineFlag(8);
    OZT::SessionOptions session;
    OZT::API api(&ctx, common, machine, &global, &session);
    // The API receives the address of this object, so it has to stay alive as long as compilations
    // run.
    zumath math;
    math.fRoundingMode = 3;
    math.fOverflowMode = 1;
    api.set_default_zumath(&math, 0);
    api.add_directory(OZT_FIXTURE_DIR, true);
    CG::TypeFactory& t = ctx.types();
    // With 13 fraction bits the angle type spans [-4, 4), enough for pi; the result type has 14
    // and spans [-2, 2), enough for sines and cosines up to 1. The cast gives both arms of the
    // conditional a common pointer type.
    CG::Type* angle = aFixed ? static_cast<CG::Type*>(t.fixptType(true, 16, 1.0, -13, 0.0)) : t.doubleType();
    CG::Type* result = aFixed ? static_cast<CG::Type*>(t.fixptType(true, 16, 1.0, -14, 0.0)) : t.doubleType();
    CG::Type* table = t.staticMatrixType(angle, {16, 1});
    // The function name and the parameter lists here mirror those of the kernel built in the loop,
    // so a change to one needs the same change in the other.
    const std::string wrapper =
        "function [y0, y1] = kernel_cordic( u0, u1, u2, u3 )\n[y0, y1] = alg_cordic_sincos( u0, u1, u2, u3 );\n";
    const OZT::ustring text = wq::i18n::to_ustring(wrapper);
    uint32_t id = 0;
    for (auto _ : aState) {
        CG::Scope* scope = cg_scope_create(common, "Session Scope", ctx.pool());
        CG::Fcn* kernel = CG::FcnBuilder(scope, "kernel_cordic", ctx.pool())
                              .addInput("u0", angle)
                              .addInput("u1", table)
                              .addInput("u2", t.integerType(32, true))
                              .addInput("u3", result)
                              .addOutput("y0", result)
                              .addOutput("y1", result)
                              .create();
        OZT::ResourcePath path = OZT::ResourcePath::getDefault(u"bench/ozt_compile_bench.cpp");
        // A new id per iteration keeps the source buffers apart although the path and text are the
        // same.
        path.setBufferId(id++);
        api.start_new_session(scope, nullptr, nullptr, nullptr);
        OZT::FunctionArray* fcns = api.parse_function(kernel, api.new_buffer(path, text));
        api.check_functions(fcns);
        // The parsed functions are released before compilation, so fcns must not be used past this
        // point; compile_functions takes no list.
        api.release_functions(fcns);
        api.compile_functions(true);
        // Dropping the specializations makes the next iteration do the full work again.
        api.forget_specializations();
        // The kernel belongs to the session scope, so its graph is read before that scope is
        // destroyed.
        benchmark::DoNotOptimize(kernel->cfg());
        cg_scope_destroy(scope);
    }
    // The inverted rate is time per iteration: 500 compilations in 1 second read as 0.002.
    aState.counters["per_compilation"] = benchmark::Counter(static_cast<double>(aState.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CompileCordicFixedPoint(benchmark::State& aState) { compileCordic(aState, true); }
void BM_CompileCordicDouble(benchmark::State& aState) { compileCordic(aState, false); }

BENCHMARK(BM_CompileCordicFixedPoint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CompileCordicDouble)->Unit(benchmark::kMicrosecond);

}  // namespace
