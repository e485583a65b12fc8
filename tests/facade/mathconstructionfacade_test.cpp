// The math construction facade: operation types, non-finite constants, conceptual calls and
// their extern fallback, complex values with part casts, and lvalues.
#include "facade/mathconstructionfacade.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "facade/lvalueexpr.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"
#include "tfl/TflTarget.hpp"

namespace {

using CG::Type;

class MathFacadeTest : public ::testing::Test {
protected:
    MathFacadeTest()
    {
        fcn = CG::FcnBuilder(module, "f", ctx.pool()).addInput("u", t().doubleType()).addOutput("y", t().doubleType()).create();
        facade.reset(new ALG::MathConstructionFacade(fcn, &checker, module, nullptr, nullptr, nullptr));
    }
    ~MathFacadeTest() override { CG::TflTarget::forget(&ctx); }
    CG::TypeFactory& t() { return ctx.types(); }

    CG_Ctx ctx;
    CG::Scope* module = ctx.createScope("module");
    CG::CoreDomainTypeChecker checker{&ctx};
    CG::Fcn* fcn = nullptr;
    std::unique_ptr<ALG::MathConstructionFacade> facade;
};

TEST_F(MathFacadeTest, OperationTypes)
{
    Type* s16 = t().fixptType(true, 16, 1.0, -4, 0.0);
    Type* d = t().doubleType();
    Type* f = t().singleType();
    struct Case {
        Type* a;
        Type* b;
        Type* expected;
    };
    std::vector<Case> cases = {
        {s16, d, d},
        {s16, f, f},
        {d, f, d},
        {f, d, d},
        {t().fixptType(true, 16, 1.0, -4, 0.0, true), t().integerType(8, true), d},
        {t().integerType(32, true), t().integerType(8, true), t().integerType(32, true)},
        {t().staticMatrixType(t().complexType(s16), {3}), s16, s16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(facade->getCgDtpForOp(c.a, c.b), c.expected) << c.a->name() << ", " << c.b->name();
    }
}

TEST_F(MathFacadeTest, NonFiniteValuesOfFixedPointTypesAreCastFromDouble)
{
    Type* s16 = t().integerType(16, true);
    CG::Expr* inFixed = facade->getNonFiniteE(CG::INTRINSIC_GET_NAN, s16);
    ASSERT_EQ(inFixed->op(), CG::OP_CAST);
    EXPECT_EQ(inFixed->type(), s16);
    EXPECT_EQ(inFixed->operand(0)->type(), t().doubleType());
    CG::Expr* inSingle = facade->getNonFiniteE(CG::INTRINSIC_GET_NAN, t().singleType());
    ASSERT_TRUE(CG::CallExpr::isa(inSingle));
    EXPECT_EQ(inSingle->type(), t().singleType());
    EXPECT_STREQ(CG::CallExpr::cast(inSingle)->calleeFcn()->name(), "getNaN");
    // The calls carry wrap and floor whatever the facade's modes.
    EXPECT_EQ(inSingle->mathModes(), CG::MathModes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR));
}

TEST_F(MathFacadeTest, ConceptualCallsFallBackToExternFunctions)
{
    Type* d = t().doubleType();
    CG::AbstractCallExpr* pow = facade->getConceptualFcnCall("raw_pow", d, facade->derefE(fcn->inputVar(0)),
                                                             facade->numericConstE(d, 2));
    EXPECT_STREQ(pow->calleeFcn()->name(), "pow");
    EXPECT_EQ(pow->calleeFcn()->cfg(), nullptr);
    CG::AbstractCallExpr* plain = facade->getConceptualFcnCall("hypot", d, facade->derefE(fcn->inputVar(0)),
                                                               facade->numericConstE(d, 2));
    EXPECT_STREQ(plain->calleeFcn()->name(), "hypot");
    // A target that defines the conceptual function is asked first.
    CG::Fcn* targetSqrt = CG::FcnBuilder(module, "target_sqrt", ctx.pool()).addInput("u", d).addOutput("y", d).setNoBody().create();
    CG::TflTarget::of(&ctx).addConceptualFcn("raw_sqrt", {d}, {d}, targetSqrt);
    CG::AbstractCallExpr* sqrt = facade->getConceptualFcnCall("raw_sqrt", d, facade->derefE(fcn->inputVar(0)));
    EXPECT_EQ(sqrt->calleeFcn(), targetSqrt);
    // The fallback runs in the interpreter through the host's pow.
    pow->setType(d);
    facade->insertRegionAtEnd(facade->basicBlockR(facade->assignS(fcn->outputVar(0), pow)));
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(fcn)), "");
    CG::Interpreter interp(&ctx);
    EXPECT_EQ(interp.run(fcn, {interp.make(d, 3.0)})[0].toDouble(), 9.0);
}

TEST_F(MathFacadeTest, ComplexValuesCastOnlyThePartOfAnotherBase)
{
    Type* d = t().doubleType();
    CG::Expr* re = facade->numericConstE(t().integerType(16, true), 3);
    CG::Expr* im = facade->numericConstE(d, 0.5);
    CG::Expr* c = facade->complexE(re, im, t().complexType(d));
    EXPECT_EQ(c->type(), t().complexType(d));
    EXPECT_EQ(c->operand(0)->op(), CG::OP_CAST);
    EXPECT_EQ(c->operand(1), im);
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    facade->complexE(facade->numericConstE(t().integerType(16, true), 3), facade->numericConstE(d, 0.5));
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"CG::TypeEquality().equal(aRealBT, aImagBT)"});
}

TEST_F(MathFacadeTest, PredicatesAndRecords)
{
    EXPECT_TRUE(ALG::MathConstructionFacade::isBuiltInInteger(t().integerType(8, false)));
    EXPECT_FALSE(ALG::MathConstructionFacade::isBuiltInInteger(t().integerType(12, false)));
    EXPECT_TRUE(ALG::MathConstructionFacade::isFloatType(t().singleType()));
    EXPECT_FALSE(ALG::MathConstructionFacade::isFloatType(t().complexType(t().doubleType())));
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    EXPECT_EQ(facade->getAlgorithmInfo(fcn), nullptr);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"0"});
    fxpBlockProperties bp;
    ctx.target().signedDivRounding = 3;
    facade->initFixptBlockProperties("cg_reciprocal_OperationType", bp);
    EXPECT_EQ(bp.name, "cg_reciprocal_OperationType");
    EXPECT_EQ(bp.prodHardware.intDivRoundingMode, 3);
    EXPECT_EQ(facade->getTflConstantVar(46, t().doubleType()), nullptr);
}

TEST_F(MathFacadeTest, LvaluesGiveTheValueAtTheirAddress)
{
    Type* m = t().staticMatrixType(t().doubleType(), {3});
    CG::Var* v = facade->localV(m, "m");
    ALG::LvalueExpr element(facade->matrixElementRefE(facade->varE(v), facade->sint32E(2)));
    EXPECT_EQ(element.pointeeType(), t().doubleType());
    CG::Expr* value = element.rvalue(facade->nodeFactory(), true);
    EXPECT_EQ(CG::Printer::printExpr(value), "m[2]");
    EXPECT_EQ(value->type(), t().doubleType());
    ALG::LvalueExpr other;
    other.swap(element);
    EXPECT_EQ(element.get(), nullptr);
    EXPECT_NE(other.get(), nullptr);
}

}  // namespace
