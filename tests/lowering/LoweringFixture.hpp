// A module with functions whose bodies hold calls of intrinsics and library functions, and test
// coders whose behaviour each test sets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/Assert.hpp"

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

class LoweringFixture : public qxtest::LoweringTest {
public:
    ~LoweringFixture() override { TestCoderHook::action() = nullptr; }

    using LoweringTest::makeFcn;
    // A function (u) -> y of doubles in the scope (the module when null).
    CG::Fcn* makeFcn(const char* aName, CG::Scope* aScope = nullptr) { return makeFcn(aName, {dbl()}, {dbl()}, aScope); }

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
};

}  // namespace lowtest
