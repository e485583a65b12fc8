// A context with a module scope, and helpers to make functions and run the verifier.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Printer.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"

namespace qxtest {

class IrFixture : public ::testing::Test {
public:
    // Initialisers run in the order the members are declared, so ctx has to stay declared ahead of
    // module and checker, which are both made from it.
    IrFixture() : ctx(new CG_Ctx()), module(ctx->createScope("module")), checker(ctx.get()) {}

    CG::TypeFactory& types() { return ctx->types(); }
    CG::Type* dbl() { return types().doubleType(); }
    CG::Type* boolT() { return types().boolType(); }
    CG::Type* intT(unsigned aBits, bool aSigned = true) { return types().integerType(aBits, aSigned); }
    // The fraction length is passed negated as a power-of-two exponent, with slope 1.0 and bias
    // 0.0. For example fixT(true, 8, 2) counts in steps of 2^-2, so a stored 5 stands for 1.25.
    CG::Type* fixT(bool aSigned, unsigned aWordLength, int aFractionLength)
    {
        return types().fixptType(aSigned, aWordLength, 1.0, -aFractionLength, 0.0);
    }

    // A function in the module scope with inputs u0, u1, ... and outputs y0, y1, ... (or the
    // names given).
    CG::Fcn* makeFcn(const char* aName, std::vector<std::pair<const char*, CG::Type*>> aInputs,
                     std::vector<std::pair<const char*, CG::Type*>> aOutputs, CG::Scope* aScope = nullptr)
    {
        // A null aScope falls back to the module scope.
        CG::FcnBuilder b(aScope ? aScope : module, aName, ctx->pool());
        for (auto& in : aInputs) {
            b.addInput(in.first, in.second);
        }
        for (auto& out : aOutputs) {
            b.addOutput(out.first, out.second);
        }
        return b.create();
    }

    // The result works on aFcn and is handed the addresses of this fixture's checker and of
    // aModes, so keep those alive while it is in use.
    std::unique_ptr<CG::FixptConstructionFacade> facade(CG::Fcn* aFcn, const CG::MathModes* aModes = nullptr)
    {
        return std::unique_ptr<CG::FixptConstructionFacade>(
            new CG::FixptConstructionFacade(aFcn, &checker, module, nullptr, nullptr, aModes));
    }

    // Returns the report as text; tests take an empty string as a function with no findings.
    std::string verify(const CG::Fcn* aFcn) { return CG::Verifier::report(CG::Verifier::verify(aFcn)); }

    std::unique_ptr<CG_Ctx> ctx;
    CG::Scope* module;
    CG::CoreDomainTypeChecker checker;
};

}  // namespace qxtest
