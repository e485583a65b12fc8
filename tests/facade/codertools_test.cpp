// Type codes, utility-function names, callee predicates and plain functions.
#include "facade/codertools.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"

namespace {

using ALG::CoderTools;
using CG::Type;

class CoderToolsTest : public ::testing::Test {
protected:
    CG::TypeFactory& t() { return ctx.types(); }
    Type* fix(bool aSigned, unsigned aWl, int aExp, double aSlope = 1.0, double aBias = 0.0, bool aScaled = false)
    {
        return t().fixptType(aSigned, aWl, aSlope, aExp, aBias, aScaled);
    }
    std::string code(Type* aType)
    {
        CG::StringBuffer b;
        b.append("x");
        CoderTools::getTypeCode(b, aType, false);
        return b.str();
    }
    // A callee of the module with the given types.
    CG::Fcn* callee(const char* aName, std::vector<Type*> aIns, std::vector<Type*> aOuts, CG::AlgorithmFcnInfo* aInfo = nullptr)
    {
        CG::FcnBuilder b(module, aName, ctx.pool());
        for (size_t i = 0; i < aIns.size(); ++i) {
            b.addInput(("u" + std::to_string(i)).c_str(), aIns[i]);
        }
        for (size_t j = 0; j < aOuts.size(); ++j) {
            b.addOutput(("y" + std::to_string(j)).c_str(), aOuts[j]);
        }
        CG::IntrinsicFcn* f = b.createIntrinsic(CG::INTRINSIC_SQRT);
        f->setAlgorithmInfo(aInfo);
        return f;
    }
    std::string name(CG::Fcn* aFcn, CG::MathModes aModes, Type* aOpType = nullptr, bool aSnf = false)
    {
        CG::StringBuffer b;
        CoderTools::buildFcnName(b, aFcn, aModes, false, aOpType, aSnf, nullptr);
        return b.str();
    }

    CG_Ctx ctx;
    CG::Scope* module = ctx.createScope("module");
};

TEST_F(CoderToolsTest, TypeCodes)
{
    struct Case {
        Type* type;
        const char* code;
    };
    CG::Scope* s = module;
    std::vector<Case> cases = {
        {t().pointerType(t().complexType(t().doubleType())), "pcd"},
        {t().complexType(fix(true, 16, -10)), "cs16En10"},
        {t().enumType("Mode", {{"A", 0}}, s), "EMode"},
        {t().pointerType(t().enumType("Mode", {{"A", 0}}, s)), "pEMode"},
        {t().doubleType(), "d"},
        {t().singleType(), "f"},
        {t().boolType(), "b"},
        {fix(true, 16, -4, 1.0, 0.0, true), "fltEn4"},
        {fix(true, 16, 0), "s16"},
        {fix(false, 8, 3), "u8E3"},
        {fix(true, 16, -3, 1.0, -0.5), "s16En3Bn0.500000"},
        {fix(true, 16, -3, 1.0, 2.25), "s16En3B2.250000"},
        {fix(true, 16, -3, 1.5, 0.25), "s16En3S1.500000B0.250000"},
        {t().staticMatrixType(t().doubleType(), {2, 3}), "dM2x3"},
        {t().staticMatrixType(t().complexType(fix(false, 8, 0)), {4}), "cu8M4"},
        {t().pointerType(t().staticMatrixType(t().doubleType(), {2, 3})), "pd"},
        {t().staticUnknownMatrixType(t().singleType()), "fMu"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(code(c.type), c.code) << c.type->name();
    }
    CG::StringBuffer appended;
    appended.append("rt_");
    CoderTools::getTypeCode(appended, t().doubleType(), true);
    EXPECT_STREQ(appended.c_str(), "rt_d");
}

TEST_F(CoderToolsTest, UtilityFunctionNames)
{
    CG::MathModes nearSat(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST);
    CG::MathModes floorWrap(OVERFLOW_MODE_PORTWRAP, FXP_ROUND_FLOOR);
    Type* s16 = fix(true, 16, -10);
    Type* u8 = fix(false, 8, 0);
    Type* d = t().doubleType();
    struct Case {
        const char* what;
        CG::Fcn* fcn;
        CG::MathModes modes;
        Type* opType;
        bool snf;
        const char* expected;
    };
    CG::AlgorithmFcnInfo doubleOp(d, 0, 0, 0);
    std::vector<Case> cases = {
        {"uniform fixed point", callee("sqrt", {s16}, {s16}), nearSat, nullptr, false, "sqrts16En10_near_sat"},
        {"uniform, wrap has no overflow part", callee("sqrt", {s16}, {s16}), floorWrap, nullptr, false, "sqrts16En10_floor"},
        {"operation type equal to the inputs", callee("sqrt", {s16}, {s16}), floorWrap, s16, false, "sqrts16En10_floor"},
        {"another operation type", callee("sqrt", {s16}, {s16}), floorWrap, u8, false,
         "sqrt_Us16En10_Ys16En10_Iu8_floor"},
        {"mixed inputs", callee("hypot", {s16, u8}, {u8}), floorWrap, nullptr, false, "hypot_U1s16En10_U2u8_Yu8_floor"},
        {"two outputs of one type", callee("sincos", {d}, {s16, s16}), floorWrap, nullptr, false,
         "sincos_Ud_Ys16En10_floor"},
        {"double: no mode part, snf", callee("sqrt", {d}, {d}), nearSat, nullptr, true, "sqrtd_snf"},
        {"snf needs a floating type", callee("sqrt", {s16}, {s16}), nearSat, nullptr, true, "sqrts16En10_near_sat"},
        {"snf from the record's operation type", callee("sqrt", {s16}, {s16}, &doubleOp), nearSat, nullptr, true,
         "sqrts16En10_near_sat_snf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(name(c.fcn, c.modes, c.opType, c.snf), c.expected) << c.what;
    }
    CG::StringBuffer base;
    CoderTools::buildFcnName(base, callee("sqrt", {d}, {d}), floorWrap, false, nullptr, false, "root");
    EXPECT_STREQ(base.c_str(), "rootd");
}

TEST_F(CoderToolsTest, AFunctionWithoutInputsAndOutputsIsReported)
{
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    name(callee("nothing", {}, {}), CG::MathModes());
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"numInputs > 0 || numOutputs > 0"});
}

TEST_F(CoderToolsTest, PredicatesReportFunctionsThatAreNotCallees)
{
    CG::Fcn* plain = CG::FcnBuilder(module, "plain", ctx.pool()).addInput("u", t().doubleType()).create();
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    EXPECT_FALSE(CoderTools::isLoweredByOZT(plain));
    EXPECT_EQ(CoderTools::getTflImplFcn(plain), nullptr);
    EXPECT_EQ(recorder.texts(), (std::vector<std::string>{"CG::LibraryFcn::isa(aFcn)", "CG::LibraryFcn::isa(aFcn)"}));
    recorder.clear();
    CG::Fcn* c = callee("sqrt", {t().doubleType()}, {t().doubleType()});
    EXPECT_EQ(CoderTools::getImplementationPath(c), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"implStr != 0"});
    recorder.clear();
    CoderTools::setScalarKernel(c);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"aFcn != 0 && aFcn->cfg() != 0"});
}

TEST_F(CoderToolsTest, ElementwiseCalls)
{
    Type* d = t().doubleType();
    Type* m = t().staticMatrixType(d, {3});
    CG::Fcn* scalarCallee = callee("sqrt", {d}, {d});
    CG::Fcn* f = CG::FcnBuilder(module, "f", ctx.pool()).addInput("v", m).addOutput("a", d).addOutput("b", d).create();
    CG::CoreDomainTypeChecker checker(&ctx);
    CG::FixptConstructionFacade facade(f, &checker);
    auto* onMatrix = CG::AbstractCallExpr::cast(facade.callE(scalarCallee, {facade.derefE(f->inputVar(0))}, m));
    auto* onScalar = CG::AbstractCallExpr::cast(facade.callE(scalarCallee, {facade.numericConstE(d, 1)}));
    CG::Fcn* two = callee("sincos", {d}, {d, d});
    auto* multi = CG::AbstractCallExpr::cast(facade.multiOutputCallE(two, {facade.numericConstE(d, 1)},
                                                                     {facade.varE(f->outputVar(0)), facade.varE(f->outputVar(1))}));
    multi->setElementwise(true);
    EXPECT_TRUE(CoderTools::isElementwiseCall(onMatrix));
    EXPECT_FALSE(CoderTools::isElementwiseCall(onScalar));
    onScalar->setElementwise(true);
    EXPECT_TRUE(CoderTools::isElementwiseCall(onScalar));
    EXPECT_FALSE(CoderTools::isElementwiseCall(multi));
    EXPECT_FALSE(CoderTools::isElementwiseCall(nullptr));
}

TEST_F(CoderToolsTest, CreatedFunctionsHaveTheStandardParameterNames)
{
    CG::Array<Type*> one{t().doubleType()};
    CG::Array<Type*> three{t().doubleType(), t().boolType(), t().singleType()};
    CG::StringBuffer n("made");
    CG::Fcn* a = CoderTools::createFcn(n, one, three, module, &ctx, ctx.pool());
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->name(), "made");
    EXPECT_STREQ(a->inputVar(0)->name(), "u");
    EXPECT_STREQ(a->outputVar(0)->name(), "y0");
    EXPECT_STREQ(a->outputVar(2)->name(), "y2");
    EXPECT_NE(a->cfg(), nullptr);
    CG::Fcn* b = CoderTools::createFcn(n, three, one, module, &ctx, ctx.pool());
    EXPECT_STREQ(b->inputVar(1)->name(), "u1");
    EXPECT_STREQ(b->outputVar(0)->name(), "y");
}

}  // namespace
