// A module and utility scope for coder tests: calls of one intrinsic or library algorithm in
// functions of the module, lowered through the library's entry point and run in the
// interpreter. The calls that coder bodies make of abs, isinf, isnan, isfinite and copysign are
// kept for the target library, so the interpreter's host functions compute them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lowering/algorithmloweringinterface.hpp"
#include "lowering/algorithmlowermodule.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"
#include "services/SharedUtilityInterface.hpp"

namespace codertest {

// What the callee of a test call says about itself.
struct CalleeSetup {
    bool inlineCode = true;
    bool supportNonFinites = true;
    CG::MathModes modes = CG::MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    CG::Type* operationType = nullptr;  // the record's operation type; no record when null
};

class CoderFixture : public ::testing::Test {
public:
    CoderFixture()
    {
        for (CG::Intrinsic kept : {CG::INTRINSIC_ABS, CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN, CG::INTRINSIC_ISFINITE,
                                   CG::INTRINSIC_COPYSIGN, CG::INTRINSIC_GET_NAN}) {
            ctx->intrinsicDefaults(kept).hasTflImpl = true;
        }
    }

    CG::TypeFactory& t() { return ctx->types(); }
    CG::Type* fix(bool aSigned, unsigned aWordLength, int aFractionLength)
    {
        return t().fixptType(aSigned, aWordLength, 1.0, -aFractionLength, 0.0);
    }

    // A function "name"(u0, u1, ...) -> y whose body is y = <callee>(u0, ...).
    CG::Fcn* callFcn(const char* aName, bool aIsIntrinsic, int aIdentity, const std::vector<CG::Type*>& aInTypes,
                     CG::Type* aOutType, const CalleeSetup& aSetup)
    {
        CG::FcnBuilder builder(module, aName, ctx->pool());
        for (size_t i = 0; i < aInTypes.size(); ++i) {
            builder.addInput(aInTypes.size() == 1 ? "u" : ("u" + std::to_string(i)).c_str(), aInTypes[i]);
        }
        CG::Fcn* fcn = builder.addOutput("y", aOutType).create();
        CG::FixptConstructionFacade f(fcn, &checker);
        std::vector<CG::Expr*> inputs;
        for (unsigned i = 0; i < fcn->numInputs(); ++i) {
            inputs.push_back(f.derefE(fcn->inputVar(i)));
        }
        CG::AlgorithmFcnInfo info(aSetup.operationType, 0, 0, 0);
        const CG::AlgorithmFcnInfo* record = aSetup.operationType ? &info : nullptr;
        CG::AbstractCallExpr* call =
            aIsIntrinsic ? f.getIntrinsicFcnCall(static_cast<CG::Intrinsic>(aIdentity), aInTypes, {aOutType}, inputs,
                                                 &aSetup.modes, record)
                         : f.getIntrinsicFcnCall(static_cast<CG::AlgorithmIntrinsic>(aIdentity), aInTypes, {aOutType}, inputs,
                                                 &aSetup.modes, record);
        CG::CalleeFcn* callee = CG::CalleeFcn::cast(call->calleeFcn());
        callee->attributes().generateInlinedCode = aSetup.inlineCode;
        callee->attributes().supportNonFinites = aSetup.supportNonFinites;
        f.insertRegionAtEnd(f.basicBlockR(f.assignS(fcn->outputVar(0), call)));
        return fcn;
    }

    // Lowers the module, then the utility scope (calls in utility functions).
    void lower()
    {
        ALG::AlgorithmLowerModule(module, utilities, nullptr, false, true, true, false, true, sharedUtilities);
        ALG::AlgorithmLowerModule(utilities, utilities, nullptr, false, true, true, false, true, sharedUtilities);
    }

    std::string verifyAll()
    {
        return CG::Verifier::report(CG::Verifier::verify(module)) + CG::Verifier::report(CG::Verifier::verify(utilities));
    }

    // The names of the intrinsic and library callees still called anywhere.
    std::vector<std::string> remainingCallees(CG::Scope* aScope)
    {
        std::vector<std::string> names;
        for (CG::Symbol* s : aScope->symbols()) {
            CG::Fcn* f = CG::Fcn::cast(s);
            if (f == nullptr || f->cfg() == nullptr) {
                continue;
            }
            for (CG::Node* n = f->cfg()->firstNode(); n; n = n->nextNode()) {
                CG::AbstractCallExpr* c = CG::AbstractCallExpr::cast(n);
                if (c != nullptr && CG::CalleeFcn::isa(c->calleeFcn())) {
                    names.push_back(c->calleeFcn()->name());
                }
            }
        }
        return names;
    }

    std::unique_ptr<CG_Ctx> ctx{new CG_Ctx()};
    CG::Scope* module = ctx->createScope("module");
    CG::Scope* utilities = ctx->createScope("utilities");
    CG::CoreDomainTypeChecker checker{ctx.get()};
    SCM::SharedUtilityInterface* sharedUtilities = nullptr;
};

}  // namespace codertest
