// Minimal use: a module with one function y = hypot(a, b), lowered in place and printed.
#include <cstdio>
#include <string>

#include "lowering/algorithmlowermodule.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/CoreConstructionFacade.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Printer.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"

int main()
{
    CG_Ctx ctx;
    CG::CoreDomainTypeChecker checker(&ctx);
    CG::Scope* module = ctx.createScope("module");
    CG::Type* d = ctx.types().doubleType();

    // fcn f(a, b) -> (y) { y = hypot(a, b); }
    CG::Fcn* f = CG::FcnBuilder(module, "f", ctx.pool()).addInput("a", d).addInput("b", d).addOutput("y", d).create();
    CG::CoreConstructionFacade build(f, &checker);
    CG::Expr* call = build.getIntrinsicFcnCall(CG::INTRINSIC_HYPOT, {d, d}, {d},
                                               {build.derefE(f->inputVar(0)), build.derefE(f->inputVar(1))}, nullptr);
    build.insertRegionAtEnd(build.basicBlockR(build.assignS(f->outputVar(0), call)));
    std::printf("%s\n", CG::Printer::print(module).c_str());

    // Lower every call of the module's functions in place (no separate utility scope).
    ALG::AlgorithmLowerModule(module, module, nullptr, false, true, true, false, true, nullptr);
    std::printf("%s\n", CG::Printer::print(module).c_str());

    std::string issues = CG::Verifier::report(CG::Verifier::verify(module));
    std::printf("qxir_algorithm %s, verifier: %s\n", qxir_algorithm_version,
                issues.empty() ? "no issues" : issues.c_str());
    return issues.empty() ? 0 : 1;
}
