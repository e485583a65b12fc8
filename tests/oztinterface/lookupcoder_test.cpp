// The lookup coder (library identity 33): utility-function names after the record's variant
// numbers, and bodies compiled for a call's constant tables, which no other call shares.
#include "ScriptedFixture.hpp"
#include "qxir/ConstFactory.hpp"

using namespace qxtest;

namespace {

class LookupCoderTest : public ScriptedTest {
public:
    LookupCoderTest() { scripted(CG::LOOKUP, "alg_lookup1", false); }

    CG::Type* vec4() { return t().staticMatrixType(dbl(), {4}); }

    // y = lookup(u, bp, tbl, variant) with the record given; bp, tbl and variant (1) constant when
    // the tables are given, else inputs of the function.
    CG::Fcn* lookupFcn(const char* aName, const CG::AlgorithmFcnInfo* aInfo, const std::vector<double>* aBp,
                       const std::vector<double>* aTbl)
    {
        std::vector<CG::Type*> ins{dbl()};
        if (aBp == nullptr) {
            ins.push_back(vec4());
            ins.push_back(vec4());
            ins.push_back(dbl());
        }
        CG::Fcn* f = makeFcn(aName, ins, {dbl()});
        auto fb = facade(f);
        CG::ConstFactory constants(ctx.get());
        std::vector<CG::Expr*> inputs{fb->derefE(f->inputVar(0))};
        if (aBp != nullptr) {
            inputs.push_back(fb->constE(constants.matrixFromDoubles(vec4(), nullptr, nullptr, *aBp)));
            inputs.push_back(fb->constE(constants.matrixFromDoubles(vec4(), nullptr, nullptr, *aTbl)));
        } else {
            inputs.push_back(fb->derefE(f->inputVar(1)));
            inputs.push_back(fb->derefE(f->inputVar(2)));
        }
        inputs.push_back(aBp != nullptr ? fb->numericConstE(dbl(), 1.0) : fb->derefE(f->inputVar(3)));
        CG::AbstractCallExpr* call =
            fb->getIntrinsicFcnCall(CG::LOOKUP, {dbl(), vec4(), vec4(), dbl()}, {dbl()}, inputs, nullptr, aInfo);
        CG::CalleeFcn::cast(call->calleeFcn())->attributes().generateInlinedCode = false;
        fb->insertRegionAtEnd(fb->basicBlockR(fb->assignS(f->outputVar(0), call)));
        return f;
    }

    // The clipped linear interpolation the fixture computes.
    static double reference(double aU, const std::vector<double>& aBp, const std::vector<double>& aTbl)
    {
        if (aU <= aBp.front()) {
            return aTbl.front();
        }
        if (aU >= aBp.back()) {
            return aTbl.back();
        }
        size_t i = 0;
        while (aU >= aBp[i + 1]) {
            ++i;
        }
        return aTbl[i] + (aU - aBp[i]) / (aBp[i + 1] - aBp[i]) * (aTbl[i + 1] - aTbl[i]);
    }
};

const std::vector<double> BP{0, 1, 2, 4};
const std::vector<double> TBL_A{0, 10, 20, 40};
const std::vector<double> TBL_B{5, 3, 1, -7};

}  // namespace

// Calls that differ in either number of their records get utility functions of their own, named
// "_D<integer after the iteration count>_A<algorithm id>"; a call without a record gets the base
// name.
TEST_F(LookupCoderTest, NamesCarryTheRecordsVariantNumbers)
{
    CG::AlgorithmFcnInfo d2a1(nullptr, 1, 0, 2);
    CG::AlgorithmFcnInfo d3a1(nullptr, 1, 0, 3);
    CG::AlgorithmFcnInfo d2a0(nullptr, 0, 0, 2);
    CG::Fcn* f1 = lookupFcn("f1", &d2a1, nullptr, nullptr);
    CG::Fcn* f2 = lookupFcn("f2", &d3a1, nullptr, nullptr);
    CG::Fcn* f3 = lookupFcn("f3", &d2a0, nullptr, nullptr);
    CG::Fcn* f4 = lookupFcn("f4", nullptr, nullptr, nullptr);
    CG::Fcn* f5 = lookupFcn("f5", &d2a1, nullptr, nullptr);
    lower();
    EXPECT_EQ(calleesOf(f1), std::vector<std::string>{"rt_lookup_U1d_U2dM4_U3dM4_U4d_Yd_snf_D2_A1"});
    EXPECT_EQ(calleesOf(f2), std::vector<std::string>{"rt_lookup_U1d_U2dM4_U3dM4_U4d_Yd_snf_D3_A1"});
    EXPECT_EQ(calleesOf(f3), std::vector<std::string>{"rt_lookup_U1d_U2dM4_U3dM4_U4d_Yd_snf_D2_A0"});
    EXPECT_EQ(calleesOf(f4), std::vector<std::string>{"rt_lookup_U1d_U2dM4_U3dM4_U4d_Yd_snf"});
    EXPECT_EQ(calleesOf(f5), std::vector<std::string>{"rt_lookup_U1d_U2dM4_U3dM4_U4d_Yd_snf_D2_A1"});
    EXPECT_EQ(functionNames(utilities).size(), 4u);
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(verifyAll(), "");
    auto run = [&](CG::Fcn* aFcn, double aU) {
        return interp()
            .run(aFcn, {interp().make(dbl(), aU), interp().makeMatrix(vec4(), BP), interp().makeMatrix(vec4(), TBL_A),
                           interp().make(dbl(), 1.0)})[0]
            .toDouble();
    };
    for (double u : {-1.0, 0.5, 1.0, 3.0, 9.0}) {
        EXPECT_EQ(run(f1, u), reference(u, BP, TBL_A)) << u;
        EXPECT_EQ(run(f4, u), reference(u, BP, TBL_A)) << u;
    }
}

// The tables are constants of each call: each call's body is compiled for its own tables, so two
// calls with different tables never share a utility function (nor do they with a call whose
// tables are inputs).
TEST_F(LookupCoderTest, BodiesCompiledForConstantTablesAreNotShared)
{
    CG::AlgorithmFcnInfo d2a1(nullptr, 1, 0, 2);
    CG::Fcn* fa = lookupFcn("fa", &d2a1, &BP, &TBL_A);
    CG::Fcn* fb = lookupFcn("fb", &d2a1, &BP, &TBL_B);
    CG::Fcn* fv = lookupFcn("fv", &d2a1, nullptr, nullptr);
    lower();
    EXPECT_EQ(calleesOf(fa), std::vector<std::string>{"rt_lookup_U1d_U2dM4_U3dM4_U4d_Yd_snf_D2_A1_c1"});
    EXPECT_EQ(calleesOf(fb), std::vector<std::string>{"rt_lookup_U1d_U2dM4_U3dM4_U4d_Yd_snf_D2_A1_c2"});
    EXPECT_EQ(calleesOf(fv), std::vector<std::string>{"rt_lookup_U1d_U2dM4_U3dM4_U4d_Yd_snf_D2_A1"});
    CG::Fcn* fc = lookupFcn("fc", &d2a1, &BP, &TBL_A);
    lower();
    EXPECT_EQ(calleesOf(fc), std::vector<std::string>{"rt_lookup_U1d_U2dM4_U3dM4_U4d_Yd_snf_D2_A1_c3"});
    EXPECT_EQ(leftovers(), std::vector<std::string>{});
    EXPECT_EQ(verifyAll(), "");
    for (double u : {-1.0, 0.5, 1.5, 3.0, 9.0}) {
        EXPECT_EQ(runDouble(fa, {u}), reference(u, BP, TBL_A)) << u;
        EXPECT_EQ(runDouble(fb, {u}), reference(u, BP, TBL_B)) << u;
        EXPECT_EQ(runDouble(fc, {u}), reference(u, BP, TBL_A)) << u;
    }
}
