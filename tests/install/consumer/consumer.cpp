// Builds a module with one function and lowers it through the installed library.
#include <cstdio>
#include <cstring>

#include "lowering/algorithmlowermodule.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/TypeFactory.hpp"

int main()
{
    CG_Ctx ctx;
    CG::Scope* module = ctx.createScope("consumer");
    CG::Type* d = ctx.types().doubleType();
    CG::Fcn* f = CG::FcnBuilder(module, "f", ctx.pool()).addInput("u", d).addOutput("y", d).create();
    ALG::AlgorithmLowerModule(module, module, "p_", false, true, true, false, true, nullptr);
    std::printf("lowered with qxir_algorithm %s; graph compacted %u times\n", qxir_algorithm_version,
                f->cfg()->compactCount());
    return (std::strlen(qxir_algorithm_version) > 0 && f->cfg()->compactCount() == 6) ? 0 : 1;
}
