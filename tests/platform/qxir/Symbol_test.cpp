// Scopes give every symbol a name of its own, except the declarations that share names by
// design; destroyed functions leave their scope and every lookup.
#include "IrFixture.hpp"

#include "fxp/DataValue.hpp"
#include "qxir/ConstFactory.hpp"

namespace {

class SymbolTest : public qxtest::IrFixture {};

std::vector<std::string> namesOf(const CG::Scope* aScope)
{
    std::vector<std::string> names;
    for (const CG::Symbol* s : aScope->symbols()) {
        names.push_back(s->name());
    }
    return names;
}

TEST_F(SymbolTest, AFunctionNamedLikeAnotherInItsScopeTakesTheFirstFreeSuffix)
{
    makeFcn("g", {}, {});
    makeFcn("g_2", {}, {});
    CG::Fcn* second = makeFcn("g", {}, {});
    makeFcn("g", {}, {});
    makeFcn("g", {{"u", dbl()}}, {{"y", dbl()}});
    EXPECT_EQ(namesOf(module), (std::vector<std::string>{"g", "g_2", "g_1", "g_3", "g_4"}));
    EXPECT_STREQ(second->localScope()->name(), "g_1");
    // A destroyed function frees its name.
    CG::cg_fcn_destroy(second);
    EXPECT_STREQ(makeFcn("g", {}, {})->name(), "g_1");
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(module)), "");
}

TEST_F(SymbolTest, AVariableNamedLikeAnotherOfItsFunctionIsRenamed)
{
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}, {"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    CG::Var* temporary = f->localV(dbl(), "y");
    CG::Var* named = f->localV(dbl(), "tmp0");
    CG::Var* unnamed = f->localV(dbl());
    f->insertRegionAtEnd(
        f->basicBlockR({f->assignS(temporary, f->derefE(fcn->inputVar(1))), f->assignS(named, f->derefE(temporary)),
                        f->assignS(unnamed, f->derefE(named)), f->assignS(fcn->outputVar(0), f->derefE(unnamed))}));
    EXPECT_EQ(namesOf(fcn->localScope()), (std::vector<std::string>{"u", "u_1", "y", "y_1", "tmp0", "tmp0_1"}));
    EXPECT_EQ(CG::Printer::print(fcn),
              "fcn f(double u, double u_1) -> (double y)\n{\n    double y_1;\n    double tmp0;\n"
              "    double tmp0_1;\n\n    y_1 = u_1;\n    tmp0 = y_1;\n    tmp0_1 = tmp0;\n"
              "    y = tmp0_1;\n}\n");
    EXPECT_EQ(verify(fcn), "");
}

TEST_F(SymbolTest, CalleesAndExternDeclarationsKeepTheNameTheyShare)
{
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    CG::Fcn* a =
        f->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, dbl(), dbl(), f->derefE(fcn->inputVar(0)), nullptr)->calleeFcn();
    CG::Type* sgl = types().singleType();
    CG::Fcn* b = f->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, sgl, sgl, f->castE(f->derefE(fcn->inputVar(0)), sgl),
                                        nullptr)
                     ->calleeFcn();
    ASSERT_NE(a, b);
    EXPECT_STREQ(a->name(), "sqrt");
    EXPECT_STREQ(b->name(), "sqrt");
    CG::ConstFactory constants(ctx.get());
    CG::Fcn* ldexpD = constants.externFcn("ldexp", {dbl(), intT(32)}, {dbl()}, {});
    CG::Fcn* ldexpS = constants.externFcn("ldexp", {sgl, intT(32)}, {sgl}, {});
    ASSERT_NE(ldexpD, ldexpS);
    EXPECT_STREQ(ldexpS->name(), "ldexp");
    EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(ctx->calleeScope())) +
                  CG::Verifier::report(CG::Verifier::verify(ctx->externScope())),
              "");
}

// Destroyed functions leave their scope and the name maps (see FacadeTest); the shared callees
// and extern declarations, found by key, are made anew.
TEST_F(SymbolTest, ADestroyedCalleeOrExternDeclarationIsMadeAnewWhenAskedForAgain)
{
    CG::Fcn* fcn = makeFcn("f", {{"u", dbl()}}, {{"y", dbl()}});
    auto f = facade(fcn);
    auto sqrtCallee = [&]() {
        return f->getIntrinsicFcnCall(CG::INTRINSIC_SQRT, dbl(), dbl(), f->derefE(fcn->inputVar(0)), nullptr)
            ->calleeFcn();
    };
    CG::ConstFactory constants(ctx.get());
    auto ldexpDecl = [&]() { return constants.externFcn("ldexp", {dbl(), intT(32)}, {dbl()}); };
    CG::Fcn* callee = sqrtCallee();
    CG::Fcn* declared = ldexpDecl();
    ASSERT_EQ(sqrtCallee(), callee);
    ASSERT_EQ(ldexpDecl(), declared);
    CG::cg_fcn_destroy(callee);
    CG::cg_fcn_destroy(declared);
    EXPECT_EQ(callee->scope(), nullptr);
    EXPECT_EQ(declared->scope(), nullptr);
    for (CG::Fcn* made : {sqrtCallee(), ldexpDecl()}) {
        EXPECT_TRUE(made != callee && made != declared && !made->isDestroyed()) << made->name();
    }
}

}  // namespace

namespace {

TEST_F(SymbolTest, IntegerMatrixConstantsTakeOnlyValuesTheirElementTypeHolds)
{
    CG::ConstFactory constants(ctx.get());
    CG::Type* u8 = ctx->types().integerType(8, false);
    CG::Type* vector = ctx->types().vectorType(u8, 3);
    ASSERT_EQ(vector, ctx->types().staticMatrixType(u8, {3}));
    CG::MatrixConst* days = constants.staticMatrixConstOfIntegers(vector, "days", module, {31, 28, 255});
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->matrixElementDoubleValue(2), 255.0);
    EXPECT_EQ(namesOf(module).back(), "days");
    EXPECT_EQ(constants.staticMatrixConstOfIntegers(vector, "big", module, {31, 256, 0}), nullptr);
    EXPECT_EQ(constants.staticMatrixConstOfIntegers(vector, "negative", module, {-1, 0, 0}), nullptr);
    // A fixed-point element type is not an integer type.
    CG::Type* fixpt = ctx->types().staticMatrixType(ctx->types().fixptType(false, 8, 1.0, -2, 0.0), {3});
    EXPECT_EQ(constants.staticMatrixConstOfIntegers(fixpt, "f", module, {1, 2, 3}), nullptr);
}

TEST_F(SymbolTest, NumericConstantsFromFixedPointValuesOfTheirOwnType)
{
    fxpDataTypeProp s64 = fxpDataTypeProp::fixpt(true, 64, 0);
    CG::Type* type = ctx->types().numericType(s64);
    CG::Const* year = CG::cg_const_create_numeric_from_fxp(type, FXP::DataValue::fromCompact(FXP::DataType(s64), -44));
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(CG::NumericConst::cast(year)->integerValue(), -44);
    EXPECT_EQ(CG::cg_const_create_numeric_from_fxp(ctx->types().integerType(32, true),
                                                   FXP::DataValue::fromCompact(FXP::DataType(s64), 1)),
              nullptr);
}

}  // namespace
