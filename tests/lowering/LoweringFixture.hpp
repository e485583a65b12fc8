// A module with functions whose bodies hold calls of intrinsics and library functions, and test
// coders whose behaviour each test sets.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lowering/algorithmloweringinterface.hpp"
#include "lowering/codertable.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"

namespace lowtest {

// What a test coder does with its call: decides the result and may change the IR.
using CoderAction = std::function<int(ALG::AlgorithmLoweringInterface*, CG::Fcn*, CG::AbstractCallExpr*,
                                      const CG::MathModes&)>;

struct TestCoderHook {
    static CoderAction& action()
    {
        static CoderAction a;
        return a;
    }
};

// A coder that hands its call to the installed action.
class TestCoder {
public:
    TestCoder(ALG::AlgorithmLoweringInterface* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
              const CG::MathModes* aModes)
        : fLowering(aLowering), fFcn(aFcn), fCall(aCallExpr), fModes(*aModes)
    {
    }
    int lower() { return TestCoderHook::action() ? TestCoderHook::action()(fLowering, fFcn, fCall, fModes) : 0; }

private:
    ALG::AlgorithmLoweringInterface* fLowering;
    CG::Fcn* fFcn;
    CG::AbstractCallExpr* fCall;
    CG::MathModes fModes;
};

class LoweringFixture : public ::testing::Test {
public:
    LoweringFixture() : ctx(new CG_Ctx()), module(ctx->createScope("module")), checker(ctx.get()) {}
    ~LoweringFixture() override { TestCoderHook::action() = nullptr; }

    CG::Type* dbl() { return ctx->types().doubleType(); }

    CG::Fcn* makeFcn(const char* aName, CG::Scope* aScope = nullptr)
    {
        return CG::FcnBuilder(aScope ? aScope : module, aName, ctx->pool()).addInput("u", dbl()).addOutput("y", dbl()).create();
    }

    std::unique_ptr<CG::FixptConstructionFacade> facade(CG::Fcn* aFcn)
    {
        return std::unique_ptr<CG::FixptConstructionFacade>(new CG::FixptConstructionFacade(aFcn, &checker));
    }

    // y = <intrinsic>(u); appended to the function's body. Returns the call.
    CG::AbstractCallExpr* appendIntrinsicCall(CG::Fcn* aFcn, CG::Intrinsic aIntrinsic, const CG::MathModes* aModes = nullptr)
    {
        auto f = facade(aFcn);
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(aIntrinsic, dbl(), dbl(), f->derefE(aFcn->inputVar(0)), aModes);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(aFcn->outputVar(0), call)));
        return call;
    }

    CG::AbstractCallExpr* appendLibraryCall(CG::Fcn* aFcn, CG::AlgorithmIntrinsic aAlgorithm)
    {
        auto f = facade(aFcn);
        CG::AbstractCallExpr* call =
            f->getIntrinsicFcnCall(aAlgorithm, {dbl()}, {dbl()}, {f->derefE(aFcn->inputVar(0))}, nullptr);
        f->insertRegionAtEnd(f->basicBlockR(f->assignS(aFcn->outputVar(0), call)));
        return call;
    }

    // Replaces the statement of the call by a comment.
    static void replaceByComment(CG::AbstractCallExpr* aCall, const char* aText)
    {
        CG::SeseStmt* stmt = CG::SeseStmt::cast(aCall->root());
        CG::NodeFactory nodes(aCall->cfg());
        CG::Region* r = nodes.basicBlockRegion();
        r->append(nodes.commentStmt(aText));
        aCall->cfg()->replaceStmtWithRegion(stmt, r);
    }

    std::unique_ptr<CG_Ctx> ctx;
    CG::Scope* module;
    CG::CoreDomainTypeChecker checker;
};

}  // namespace lowtest
