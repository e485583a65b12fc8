// Builds a small module with the IR builders, verifies it and prints it.
#include <cstdio>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"

namespace {

// accumulate(int16 u, int32 n) -> (sfix16_En4 y): adds u/2 to an accumulator n+1 times while
// u is positive, else counts down; saturating fixed-point arithmetic.
CG::Fcn* buildAccumulate(CG_Ctx& aCtx, CG::Scope* aModule, CG::TypeChecker& aChecker)
{
    CG::TypeFactory& types = aCtx.types();
    CG::Type* int16 = types.integerType(16, true);
    CG::Type* int32 = types.integerType(32, true);
    // Four fraction bits: the stored integer is 16 times the value, so steps are 0.0625 and the
    // range is -2048 to 2047.9375.
    CG::Type* acc = types.fixptType(true, 16, 1.0, -4, 0.0);
    CG::Fcn* fcn = CG::FcnBuilder(aModule, "accumulate", aCtx.pool())
                       .addInput("u", int16)
                       .addInput("n", int32)
                       .addOutput("y", acc)
                       .create();
    // Saturation matters for large inputs: half of u = 32767 is 16383.5, which acc can hold only
    // as its maximum, 2047.9375.
    CG::MathModes saturate(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST);
    CG::FixptConstructionFacade f(fcn, &aChecker, nullptr, nullptr, nullptr, &saturate);
    CG::Var* u = fcn->inputVar(0);
    CG::Var* n = fcn->inputVar(1);
    CG::Var* y = fcn->outputVar(0);
    CG::Var* sum = f.localV(acc, "sum");
    CG::Var* i = f.localV(f.indexT(), "i");

    // The factor 0.5 is built in acc, where it is exact (stored as 8); int16 could not hold it.
    CG::Region* addHalf = f.basicBlockR(
        f.assignS(sum, f.addE(f.derefE(sum), f.multiplyE(f.derefE(u), f.numericConstE(acc, 0.5), acc), acc)));
    CG::Region* countDown = f.basicBlockR(f.assignS(sum, f.minusE(f.derefE(sum), f.numericConstE(acc, 1.0), acc)));
    // Zero takes the countDown branch too. The loop never changes u, so a run uses the same branch
    // in each step.
    CG::Region* body = f.ifR(f.greaterThanE(f.derefE(u), f.numericConstE(int16, 0)), addHalf, countDown);

    CG::Region* all = f.basicBlockR(f.commentS("sum = 0; then n + 1 steps"));
    // Both branches read sum before writing it, so it must be set ahead of the loop.
    all->append(f.assignS(sum, f.numericConstE(acc, 0.0)));
    // The bound n is included: u = 3, n = 3 adds 1.5 four times and gives y = 6, stored as 96.
    all->append(f.forLoopR(i, f.derefE(n), body));
    all->append(f.assignS(y, f.derefE(sum)));
    f.insertRegionAtEnd(all);
    fcn->cfg()->makeCompact();
    return fcn;
}

}  // namespace

int main()
{
    CG_Ctx ctx;
    CG::Scope* module = ctx.createScope("demo");
    CG::CoreDomainTypeChecker checker(&ctx);
    buildAccumulate(ctx, module, checker);

    // Printed before verification, so the module can be read even when issues follow.
    std::printf("%s", CG::Printer::print(module).c_str());
    std::string issues = CG::Verifier::report(CG::Verifier::verify(module));
    std::printf("\nverifier: %s\n", issues.empty() ? "no issues" : issues.c_str());
    return issues.empty() ? 0 : 1;
}
