// Types: interning, names, equality options, queries and derivations.
#include "IrFixture.hpp"

#include "fxp/DataType.hpp"
#include "qxir/TypeTools.hpp"

namespace {

using CG::Type;

class TypeTest : public qxtest::IrFixture {};

TEST_F(TypeTest, EqualDescriptionsGiveTheSameObject)
{
    EXPECT_EQ(fixT(true, 16, 10), fixT(true, 16, 10));
    EXPECT_NE(fixT(true, 16, 10), fixT(false, 16, 10));
    EXPECT_EQ(types().complexType(dbl()), types().complexType(dbl()));
    EXPECT_EQ(types().staticMatrixType(dbl(), {2, 3}), types().staticMatrixType(dbl(), {2, 3}));
    EXPECT_NE(types().staticMatrixType(dbl(), {2, 3}), types().staticMatrixType(dbl(), {3, 2}));
    EXPECT_EQ(types().pointerType(intT(8)), types().pointerType(intT(8)));
    EXPECT_EQ(types().integerType(32, true), types().fixptType(fxpDataTypeProp::fixpt(true, 32)));
}

TEST_F(TypeTest, NamesAndSizeStrings)
{
    struct Case {
        Type* type;
        const char* name;
    };
    std::vector<Case> cases = {
        {intT(16), "int16"},
        {intT(8, false), "uint8"},
        {intT(7), "fixpt<s,7,0>"},
        {fixT(true, 16, 10), "fixpt<s,16,-10>"},
        {types().fixptType(false, 8, 1.0, 2, 0.0), "fixpt<u,8,2>"},
        {types().fixptType(true, 16, 1.5, -3, -0.25), "fixpt<s,16,-3,slope=1.5,bias=-0.25>"},
        {types().fixptType(true, 16, 1.0, -4, 0.0, true), "scaled<s,16,-4>"},
        {types().complexType(dbl()), "cdouble"},
        {types().staticMatrixType(types().singleType(), {2, 3}), "single[2x3]"},
        {types().staticUnknownMatrixType(dbl()), "double[]"},
        {types().pointerType(types().complexType(fixT(true, 8, 4))), "cfixpt<s,8,-4>*"},
        {boolT(), "boolean"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.type->name(), c.name);
    }
    EXPECT_STREQ(types().staticMatrixType(dbl(), {2, 3})->sizeString(), "M2x3");
    EXPECT_STREQ(types().staticMatrixType(dbl(), {4})->sizeString(), "M4");
    EXPECT_STREQ(types().staticUnknownMatrixType(dbl())->sizeString(), "Mu");
}

TEST_F(TypeTest, KindsAndStandardIntegers)
{
    EXPECT_TRUE(CG::IntegerType::isa(intT(16)));
    EXPECT_TRUE(CG::FixptType::isa(intT(16)));
    EXPECT_TRUE(CG::FixptType::cast(intT(64, false))->isStandardInteger());
    EXPECT_FALSE(CG::IntegerType::isa(intT(12)));
    EXPECT_FALSE(CG::IntegerType::isa(fixT(true, 16, 1)));
    EXPECT_TRUE(CG::NumericType::isa(boolT()));
    EXPECT_FALSE(CG::NumericType::isa(types().complexType(dbl())));
    EXPECT_FALSE(CG::NumericType::isa(types().staticMatrixType(dbl(), {2})));
    EXPECT_EQ(types().fixptType(true, 129, 1.0, 0, 0.0), nullptr);
    EXPECT_EQ(types().fixptType(true, 16, 0.0, 0, 0.0), nullptr);
    EXPECT_NE(types().integerType(128, false), nullptr);
}

TEST_F(TypeTest, NoTypeHasAnExponentTheFixedPointLibraryRefuses)
{
    const int limit = FXP::DataType::MAX_ABS_FIXED_EXPONENT;
    for (int exponent : {limit, -limit}) {
        EXPECT_NE(types().fixptType(true, 16, 1.0, exponent, 0.0), nullptr) << exponent;
    }
    for (int exponent : {limit + 1, -limit - 1}) {
        EXPECT_EQ(types().fixptType(true, 16, 1.0, exponent, 0.0), nullptr) << exponent;
        EXPECT_EQ(types().fixptType(true, 16, 1.0, exponent, 0.0, true), nullptr) << exponent;
        EXPECT_EQ(types().numericType(fxpDataTypeProp::fixpt(true, 16, exponent)), nullptr) << exponent;
    }
}

TEST_F(TypeTest, ContainsQueries)
{
    Type* cplxMatrix = types().staticMatrixType(types().complexType(fixT(true, 16, 4)), {3});
    EXPECT_TRUE(cplxMatrix->containsComplexHigh());
    EXPECT_FALSE(cplxMatrix->containsRealOrSingle());
    EXPECT_TRUE(types().pointerType(types().staticMatrixType(types().singleType(), {2}))->containsRealOrSingle());
    EXPECT_FALSE(types().pointerType(types().complexType(dbl()))->containsComplexHigh());
    EXPECT_FALSE(intT(32)->containsRealOrSingle());
}

TEST_F(TypeTest, EqualityOptions)
{
    CG::Scope* other = ctx->createScope("other");
    Type* colorHere = types().enumType("Color", {{"RED", 0}, {"GREEN", 1}}, module);
    Type* colorThere = types().enumType("Color", {{"RED", 0}, {"GREEN", 1}}, other);
    Type* shade = types().enumType("Shade", {{"DARK", 0}, {"LIGHT", 1}}, module);
    EXPECT_FALSE(colorHere->equals(colorThere));
    EXPECT_TRUE(colorHere->equals(colorThere, Type::IGNORE_SCOPES));
    EXPECT_FALSE(colorHere->equals(shade, Type::IGNORE_SCOPES));
    EXPECT_TRUE(colorHere->equals(shade, Type::IGNORE_NAMES));
    EXPECT_TRUE(colorHere->equals(intT(32), Type::IGNORE_ENUMS));
    Type* busA = types().structType("A", {{"x", dbl()}, {"n", intT(8)}});
    Type* busB = types().structType("B", {{"x", dbl()}, {"n", intT(8)}});
    EXPECT_FALSE(busA->equals(busB));
    EXPECT_TRUE(types().pointerType(busA)->equals(types().pointerType(busB), Type::IGNORE_ENUMS, Type::IGNORE_SCOPES,
                                                  Type::IGNORE_NAMES));
}

TEST_F(TypeTest, DerivationsAndContainers)
{
    Type* cfix = types().complexType(fixT(true, 12, 4));
    Type* m = types().staticMatrixType(cfix, {2, 2});
    EXPECT_EQ(CG::TypeTools::scalarBase(m), fixT(true, 12, 4));
    EXPECT_EQ(CG::TypeTools::stripMatrix(m), cfix);
    EXPECT_EQ(CG::TypeTools::replaceBase(m, dbl()), types().staticMatrixType(dbl(), {2, 2}));
    EXPECT_EQ(CG::TypeTools::replacePrimitiveBase(m, dbl()), types().staticMatrixType(types().complexType(dbl()), {2, 2}));
    EXPECT_EQ(CG::TypeTools::getRealType(m, types().singleType()), types().staticMatrixType(types().singleType(), {2, 2}));
    EXPECT_EQ(types().containerType(fixT(true, 12, 4)), intT(16));
    EXPECT_EQ(types().containerType(intT(33, false)), intT(64, false));
    EXPECT_EQ(types().containerType(intT(100)), intT(128));
    EXPECT_EQ(types().containerType(m), types().staticMatrixType(types().complexType(intT(16)), {2, 2}));
    EXPECT_EQ(types().containerType(types().fixptType(true, 16, 1.0, -4, 0.0, true)), dbl());
}

TEST_F(TypeTest, DescriptionsOfNumericTypes)
{
    fxpDataTypeProp p = CG::CoreAnalysisFacade::fxpDtProp(types().complexType(fixT(false, 10, 3)));
    EXPECT_EQ(p, fxpDataTypeProp::fixpt(false, 10, -3));
    EXPECT_EQ(CG::CoreAnalysisFacade::fxpDtProp(dbl()).kind, FXP_KIND_DOUBLE);
    EXPECT_EQ(CG::CoreAnalysisFacade::fxpDtProp(types().singleType()).kind, FXP_KIND_SINGLE);
    EXPECT_EQ(CG::CoreAnalysisFacade::fxpDtProp(boolT()).kind, FXP_KIND_BOOLEAN);
    EXPECT_EQ(CG::CoreAnalysisFacade::fxpDtProp(types().fixptType(true, 8, 1.0, 0, 0.0, true)).kind,
              FXP_KIND_SCALED_DOUBLE);
    EXPECT_EQ(types().numericType(p), fixT(false, 10, 3));
}

}  // namespace
