// Queries of the analysis facade.
#include "qxir/Assert.hpp"
#include "qxir/CoreAnalysisFacade.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

CoreAnalysisFacade::CoreAnalysisFacade(Fcn* aFcn, TypeChecker* aTypeChecker)
    : fFcn(aFcn),
      fTypeChecker(aTypeChecker),
      fCtx(aFcn ? aFcn->ctx() : nullptr),
      fPool(aFcn && aFcn->localScope() ? aFcn->localScope()->pool() : (fCtx ? fCtx->pool() : nullptr))
{
    CG_ASSERT_TEXT(aFcn != nullptr, "a facade needs a function");
}

CoreAnalysisFacade::~CoreAnalysisFacade() = default;

Cfg* CoreAnalysisFacade::cfg() const { return fFcn ? fFcn->cfg() : nullptr; }

TypeFactory& CoreAnalysisFacade::typeFactory() const { return fCtx->types(); }

bool CoreAnalysisFacade::isNumeric(const Type* aType) { return NumericType::isa(aType); }
bool CoreAnalysisFacade::isComplex(const Type* aType)
{
    return ComplexType::isa(aType) || (MatrixType::isa(aType) && ComplexType::isa(MatrixType::cast(aType)->elementType()));
}
bool CoreAnalysisFacade::isPointer(const Type* aType) { return PointerType::isa(aType); }
bool CoreAnalysisFacade::isMatrix(const Type* aType) { return MatrixType::isa(aType); }
bool CoreAnalysisFacade::isStaticMatrix(const Type* aType) { return StaticMatrixType::isa(aType); }
bool CoreAnalysisFacade::isStaticUnknownSizeMatrix(const Type* aType)
{
    const PointerType* p = PointerType::cast(aType);
    const MatrixType* m = MatrixType::cast(p ? p->pointee() : aType);
    return m != nullptr && m->isUnknownSize();
}
bool CoreAnalysisFacade::isFloat(const Type* aType)
{
    const Type* b = baseT(const_cast<Type*>(aType));
    return DoubleType::isa(b) || SingleType::isa(b);
}
bool CoreAnalysisFacade::isSigned(const Type* aType)
{
    const Type* b = baseT(const_cast<Type*>(aType));
    if (DoubleType::isa(b) || SingleType::isa(b)) {
        return true;
    }
    const FixptType* f = FixptType::cast(b);
    return f != nullptr && f->isSigned();
}
bool CoreAnalysisFacade::isNumeric(const Expr* aExpr) { return aExpr && isNumeric(aExpr->type()); }
bool CoreAnalysisFacade::isComplex(const Expr* aExpr) { return aExpr && isComplex(aExpr->type()); }
bool CoreAnalysisFacade::isPointer(const Expr* aExpr) { return aExpr && isPointer(aExpr->type()); }
bool CoreAnalysisFacade::isMatrix(const Expr* aExpr) { return aExpr && isMatrix(aExpr->type()); }
bool CoreAnalysisFacade::isNumeric(const Var* aVar) { return aVar && isNumeric(aVar->type()); }
bool CoreAnalysisFacade::isComplex(const Var* aVar) { return aVar && isComplex(aVar->type()); }
bool CoreAnalysisFacade::isPointer(const Var* aVar) { return aVar && isPointer(aVar->type()); }
bool CoreAnalysisFacade::isMatrix(const Var* aVar) { return aVar && isMatrix(aVar->type()); }

Type* CoreAnalysisFacade::baseT(Type* aType)
{
    if (PointerType* p = PointerType::cast(aType)) {
        return p->pointee();
    }
    if (MatrixType* m = MatrixType::cast(aType)) {
        return m->elementType();
    }
    if (ComplexType* c = ComplexType::cast(aType)) {
        return c->baseType();
    }
    return aType;
}

bool CoreAnalysisFacade::typesMatch(const Type* aA, const Type* aB)
{
    return aA != nullptr && aA->equals(aB, Type::IGNORE_ENUMS, Type::IGNORE_SCOPES, Type::IGNORE_NAMES);
}

fxpDataTypeProp CoreAnalysisFacade::fxpDtProp(const Type* aType)
{
    const Type* t = aType;
    if (const MatrixType* m = MatrixType::cast(t)) {
        t = m->elementType();
    }
    if (const ComplexType* c = ComplexType::cast(t)) {
        t = c->baseType();
    }
    const NumericType* n = NumericType::cast(t);
    return n ? n->getDtprop() : fxpDataTypeProp();
}

namespace {
const NumericConst* numericConstOf(const Expr* aExpr)
{
    const ConstExpr* c = ConstExpr::cast(aExpr);
    return c ? NumericConst::cast(c->value()) : nullptr;
}
}  // namespace

uint32_t CoreAnalysisFacade::uint32Value(const Expr* aExpr)
{
    const NumericConst* c = numericConstOf(aExpr);
    return c ? static_cast<uint32_t>(c->integerValue()) : 0;
}

int32_t CoreAnalysisFacade::sint32Value(const Expr* aExpr)
{
    const NumericConst* c = numericConstOf(aExpr);
    return c ? static_cast<int32_t>(c->integerValue()) : 0;
}

bool CoreAnalysisFacade::boolValue(const Expr* aExpr)
{
    const NumericConst* c = numericConstOf(aExpr);
    return c ? c->doubleValue() != 0.0 : false;
}

double CoreAnalysisFacade::doubleValue(const Expr* aExpr)
{
    const NumericConst* c = numericConstOf(aExpr);
    return c ? c->doubleValue() : 0.0;
}

const char* CoreAnalysisFacade::roundingModeShortName(const MathModes& aModes)
{
    static const char* const names[] = {"zero", "near", "ceil", "floor", "simplest", "round", "converge"};
    int m = aModes.getRoundingMode();
    return (m >= 0 && m <= 6) ? names[m] : "unknown";
}

const char* CoreAnalysisFacade::overflowModeShortName(const MathModes& aModes)
{
    return aModes.getOverflowMode() == OVERFLOW_MODE_SATURATE ? "sat" : "";
}

const char* CoreAnalysisFacade::roundingModeFullName(const MathModes& aModes)
{
    static const char* const names[] = {"Zero", "Nearest", "Ceiling", "Floor", "Simplest", "Round", "Convergent"};
    int m = aModes.getRoundingMode();
    return (m >= 0 && m <= 6) ? names[m] : "Unknown";
}

const char* CoreAnalysisFacade::overflowModeFullName(const MathModes& aModes)
{
    switch (aModes.getOverflowMode()) {
    case OVERFLOW_MODE_WRAP:
        return "Wrap";
    case OVERFLOW_MODE_SATURATE:
        return "Saturate";
    case OVERFLOW_MODE_PORTWRAP:
        return "PortableWrap";
    default:
        return "Unknown";
    }
}

void CoreAnalysisFacade::roundingModeBinary(const MathModes& aModes, unsigned& aValue, unsigned& aBits)
{
    aValue = static_cast<unsigned>(aModes.getRoundingMode()) & 7u;
    aBits = 3;
}

void CoreAnalysisFacade::overflowModeBinary(const MathModes& aModes, unsigned& aValue, unsigned& aBits)
{
    aValue = static_cast<unsigned>(aModes.getOverflowMode()) & 3u;
    aBits = 2;
}

int CoreAnalysisFacade::CGFlags2MathModesRounding(int aFlags)
{
    CG_ASSERT_TEXT(aFlags >= 0 && aFlags <= 6, "rounding flags outside 0 to 6");
    return aFlags;
}

int CoreAnalysisFacade::CGFlags2MathModesOverflow(int aFlags)
{
    CG_ASSERT_TEXT(aFlags >= 0 && aFlags <= 2, "overflow flags outside 0 to 2");
    return aFlags;
}

int CoreAnalysisFacade::CGFlags2FxpHWRounding(int aFlags) { return aFlags; }

int CoreAnalysisFacade::current_BitsPerInt() const { return fCtx->target().bitsPerInt; }

int CoreAnalysisFacade::current_SignedDivRounding() const { return fCtx->target().signedDivRounding; }

unsigned CoreAnalysisFacade::current_GetContainerWordLength(unsigned aWordLength, int /*aContainerKind*/)
{
    return aWordLength <= 8 ? 8 : aWordLength <= 16 ? 16 : aWordLength <= 32 ? 32 : aWordLength <= 64 ? 64 : 128;
}

}  // namespace CG
