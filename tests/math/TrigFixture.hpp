// Tests of the trigonometric and reciprocal coders: calls with algorithm records, scripted
// engines from tests/math/fixtures, leaf calls kept for the target, and multi-output calls.
#pragma once

#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Symbol.hpp"

namespace qxtest {

class TrigTest : public LoweringTest {
public:
    static std::string fixturePath(const char* aName) { return std::string(QXALG_MATH_FIXTURES) + "/" + aName; }

    // Calls of the intrinsic or algorithm get the engine aName of the fixtures.
    void scriptedIntrinsic(CG::Intrinsic aId, const char* aName)
    {
        CG_CalleeDefaults& d = ctx->intrinsicDefaults(aId);
        d.loweredByOZT = true;
        d.scriptPath = ctx->intern(fixturePath(aName));
    }
    void scriptedAlgorithm(CG::AlgorithmIntrinsic aId, const char* aName)
    {
        CG_CalleeDefaults& d = ctx->algorithmDefaults(aId);
        d.loweredByOZT = true;
        d.scriptPath = ctx->intern(fixturePath(aName));
    }
    // Calls of these intrinsics stay for the target, whose functions the host functions stand for.
    void keep(std::initializer_list<CG::Intrinsic> aIds)
    {
        for (CG::Intrinsic id : aIds) {
            ctx->intrinsicDefaults(id).hasTflImpl = true;
        }
    }

    // f(u) -> (s, c) whose body is the call [s, c] = sincos(u) with the record (aId, aN).
    CG::Fcn* sincosFcn(const char* aName, CG::Type* aIn, CG::Type* aOut, uint32_t aId, uint32_t aN, bool aRecord = true)
    {
        CG::Fcn* fcn = makeFcn(aName, {aIn}, {aOut, aOut});
        auto f = facade(fcn);
        std::vector<CG::Var*> outs{fcn->outputVar(0), fcn->outputVar(1)};
        CG::AlgorithmFcnInfo info(nullptr, aId, aN, 0);
        CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::INTRINSIC_SINCOS, {aIn}, {aOut, aOut},
                                                            {f->derefE(fcn->inputVar(0))}, &modes,
                                                            aRecord ? &info : nullptr, &outs);
        f->insertRegionAtEnd(f->basicBlockR(f->exprS(call)));
        return fcn;
    }
    // Both outputs of a two-output function for a real-world input.
    std::pair<double, double> runPair(CG::Fcn* aFcn, double aU)
    {
        auto out = interp().run(aFcn, {interp().make(aFcn->inputType(0), aU)});
        return {out.at(0).toDouble(), out.at(1).toDouble()};
    }
    CG::Fcn* fcnNamed(CG::Scope* aScope, const std::string& aName) const
    {
        return CG::Fcn::cast(aScope->findByName(aName.c_str()));
    }
};

}  // namespace qxtest
