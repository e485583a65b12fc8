// A context with a module scope and the target configuration of that context, forgotten when
// the test ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "qxir/CG_Ctx.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"
#include "tfl/TflTarget.hpp"

namespace tfltest {

// Gives tests one context with a "module" scope, a type checker and a target configuration, plus
// helpers that build functions in that scope. A function comes from makeFcn, its body is built
// through a facade on that same function, and verify turns what the verifier finds into text.
// Module, checker and target are all initialised from the context, so ctx has to stay the first of
// the four members.
class TflFixture : public ::testing::Test {
public:
    TflFixture() : ctx(new CG_Ctx()), module(ctx->createScope("module")), checker(ctx.get()), target(ctx.get()) {}

    CG::TypeFactory& types() { return ctx->types(); }
    CG::Type* dbl() { return types().doubleType(); }
    CG::Type* sgl() { return types().singleType(); }
    CG::Type* intT(unsigned aBits, bool aSigned = true) { return types().integerType(aBits, aSigned); }

    // Variables are added in list order, so the position in aInputs or aOutputs is the index that
    // later finds the variable; the builder places the function in the fixture's module scope.
    CG::Fcn* makeFcn(const char* aName, std::vector<std::pair<const char*, CG::Type*>> aInputs,
                     std::vector<std::pair<const char*, CG::Type*>> aOutputs)
    {
        CG::FcnBuilder b(module, aName, ctx->pool());
        for (auto& in : aInputs) {
            b.addInput(in.first, in.second);
        }
        for (auto& out : aOutputs) {
            b.addOutput(out.first, out.second);
        }
        return b.create();
    }

    std::unique_ptr<CG::FixptConstructionFacade> facade(CG::Fcn* aFcn)
    {
        return std::unique_ptr<CG::FixptConstructionFacade>(new CG::FixptConstructionFacade(aFcn, &checker, module));
    }

    std::string verify(const CG::Fcn* aFcn) { return CG::Verifier::report(CG::Verifier::verify(aFcn)); }

    const std::vector<CG::TflQuery>& queries() { return target->queries(); }

    std::unique_ptr<CG_Ctx> ctx;
    CG::Scope* module;
    CG::CoreDomainTypeChecker checker;
    // Declared after the context, so it forgets the configuration while the context lives.
    CG::ScopedTflTarget target;
};

}  // namespace tfltest
