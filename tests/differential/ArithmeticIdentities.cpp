// The identities of the arithmetic coders: products, quotients, sums, dot products, frexp,
// saturate, quantize, exp and log, the non-finite constants, fixed-point sign and copysign and
// the arithmetic shift. References follow the coders' stated behaviour with their own arithmetic:
// exact big-integer fractions for fixed point, host IEEE arithmetic in the output's type (in the
// order the stated expression gives) or long double for floating point.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>

#include "Differential.hpp"
#include "RoundingReference.hpp"

namespace qxdiff {
namespace {

using qxtest::Callee;
using Big = FxpRef::BigInt;
using Cplx = std::complex<double>;


int overflowOf(int aMode) { return aMode == OVERFLOW_MODE_SATURATE ? FxpRef::SATURATE : FxpRef::WRAP; }

// Host arithmetic in one floating type: each operation rounded to it, complex products and
// quotients by the textbook formulas (the IR's complex arithmetic).
template <typename Real>
struct InType {
    static Real in(double aValue) { return static_cast<Real>(aValue); }
    static Cplx mul(Cplx a, Cplx b)
    {
        Real ar = in(a.real()), ai = in(a.imag()), br = in(b.real()), bi = in(b.imag());
        Real p = ar * br, q = ai * bi, r = ar * bi, s = ai * br;
        return {double(Real(p - q)), double(Real(r + s))};
    }
    static Cplx mulReal(Cplx a, double b)
    {
        Real r = in(b);
        return {double(Real(in(a.real()) * r)), double(Real(in(a.imag()) * r))};
    }
    static Cplx add(Cplx a, Cplx b)
    {
        return {double(Real(in(a.real()) + in(b.real()))), double(Real(in(a.imag()) + in(b.imag())))};
    }
    static Cplx div(Cplx a, Cplx b, bool aComplexDivisor)
    {
        Real ar = in(a.real()), ai = in(a.imag()), br = in(b.real()), bi = in(b.imag());
        if (!aComplexDivisor) {
            return {double(Real(ar / br)), double(Real(ai / br))};
        }
        Real p = br * br, q = bi * bi;
        Real den = p + q;
        Real x = ar * br, y = ai * bi, z = ai * br, w = ar * bi;
        Real re = x + y, im = z - w;
        return {double(Real(re / den)), double(Real(im / den))};
    }
};

// a b in one floating type; a real factor scales both parts of the other.
Cplx mulIn(bool aSingle, Cplx a, Cplx b, bool aComplexA, bool aComplexB)
{
    if (aComplexA && aComplexB) {
        return aSingle ? InType<float>::mul(a, b) : InType<double>::mul(a, b);
    }
    if (!aComplexA && !aComplexB) {
        return aSingle ? Cplx(double(float(a.real()) * float(b.real()))) : Cplx(a.real() * b.real());
    }
    Cplx c = aComplexA ? a : b;
    double r = aComplexA ? b.real() : a.real();
    return aSingle ? InType<float>::mulReal(c, r) : InType<double>::mulReal(c, r);
}

Cplx addIn(bool aSingle, Cplx a, Cplx b) { return aSingle ? InType<float>::add(a, b) : InType<double>::add(a, b); }

// A value of a floating or complex type, as the interpreter holds it.
Cplx complexOf(const CG::Value& v) { return {v.re().toDouble(), v.isComplex() ? v.im().toDouble() : 0.0}; }

// The elements of a matrix value, or the value itself.
std::vector<CG::Value> elementsOf(const CG::Value& v)
{
    return v.isAggregate() ? v.elements() : std::vector<CG::Value>{v};
}

// An operand of aCount elements of one source: a matrix value, or the scalar itself for 0.
Call::Operand matrixOf(Call::Operand aElement, size_t aCount)
{
    if (aCount == 0) {
        return aElement;
    }
    return [aElement, aCount](Call& c) {
        std::vector<CG::Value> e;
        for (size_t i = 0; i < aCount; ++i) {
            e.push_back(aElement(c));
        }
        return CG::Value::aggregate(e);
    };
}

// The shape of a product operand: scalar (empty), a vector or a two-dimensional matrix.
CG::Type* shaped(Call& c, CG::Type* aElement, const std::vector<size_t>& aDims)
{
    return aDims.empty() ? aElement : c.t().staticMatrixType(aElement, aDims);
}

// The shapes of a product a (m x k) times b (k x n): scalar times scalar, scalar times matrix,
// matrix times scalar, or a matrix product, each size 1 to 3.
struct ProductShape {
    std::vector<size_t> a, b, y;
    size_t m, k, n;
    bool matrixProduct;
};

ProductShape pickProductShape(Call& c)
{
    ProductShape s{{}, {}, {}, 1, 1, 1, false};
    uint64_t kind = c.rng.below(4);
    size_t r = static_cast<size_t>(c.rng.range(1, 3)), q = static_cast<size_t>(c.rng.range(1, 3));
    if (kind == 1) {
        s.b = {r, q};
        s.y = s.b;
        c.note("scalar-by-" + std::to_string(r) + "x" + std::to_string(q));
    } else if (kind == 2) {
        s.a = {r, q};
        s.y = s.a;
        c.note(std::to_string(r) + "x" + std::to_string(q) + "-by-scalar");
    } else if (kind == 3) {
        s.matrixProduct = true;
        s.m = r;
        s.k = static_cast<size_t>(c.rng.range(1, 3));
        s.n = q;
        s.a = {s.m, s.k};
        s.b = {s.k, s.n};
        if (s.n == 1 && c.rng.chance(50)) {
            s.b = {s.k};  // a vector operand counts as one column
        }
        if (s.m != 1 || s.n != 1) {
            s.y = {s.m, s.n};
        }
        c.note(std::to_string(s.m) + "x" + std::to_string(s.k) + "-by-" + std::to_string(s.k) + "x" +
               std::to_string(s.n));
    } else {
        c.note("scalars");
    }
    return s;
}

size_t countOf(const std::vector<size_t>& aDims)
{
    size_t n = 1;
    for (size_t d : aDims) {
        n *= d;
    }
    return aDims.empty() ? 0 : n;
}

// Products of floating-point scalars and matrices, real or complex: element by element for a
// scalar factor, and for matrices each element the in-order sum of its products, every
// operation in y's type.
void multiplyFloat(Call& c)
{
    bool single = c.pickSingle();
    bool complexA = c.rng.chance(25), complexB = c.rng.chance(25);
    c.note(std::string(complexA ? "complex" : "real") + "-by-" + (complexB ? "complex" : "real"));
    ProductShape s = pickProductShape(c);
    c.pickConfiguration();
    CG::Type* real = c.floatType(single);
    CG::Type* cplx = c.t().complexType(real);
    CG::Type* ta = shaped(c, complexA ? cplx : real, s.a);
    CG::Type* tb = shaped(c, complexB ? cplx : real, s.b);
    CG::Type* ty = shaped(c, complexA || complexB ? cplx : real, s.y);
    c.build(Callee::algorithm(CG::MULTIPLY), {ta, tb}, ty);
    Call::Operand ea = complexA ? c.complexOperand(single) : c.floatOperand(single);
    Call::Operand eb = complexB ? c.complexOperand(single) : c.floatOperand(single);
    c.operands = {matrixOf(ea, countOf(s.a)), matrixOf(eb, countOf(s.b))};
    c.check = [s, single, complexA, complexB](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) -> std::string {
        std::vector<CG::Value> a = elementsOf(aIn[0]), b = elementsOf(aIn[1]), y = elementsOf(aOut[0]);
        for (size_t j = 0; j < y.size(); ++j) {
            Cplx expected;
            if (!s.matrixProduct) {
                expected = mulIn(single, complexOf(a[a.size() == 1 ? 0 : j]), complexOf(b[b.size() == 1 ? 0 : j]), complexA,
                                 complexB);
            } else {
                size_t row = j % s.m, col = j / s.m;
                for (size_t l = 0; l < s.k; ++l) {
                    Cplx p = mulIn(single, complexOf(a[row + l * s.m]), complexOf(b[l + col * s.k]), complexA, complexB);
                    expected = l == 0 ? p : addIn(single, expected, p);
                }
            }
            Cplx got = complexOf(y[j]);
            std::string re = compareFloat(got.real(), expected.real(), single, 0);
            std::string im = compareFloat(got.imag(), expected.imag(), single, 0);
            if (!re.empty() || !im.empty()) {
                return "element " + std::to_string(j) + ": " + (re.empty() ? im : re);
            }
        }
        return std::string();
    };
}

// Products of binary-point fixed point: each element product (for matrices the exact sum of the
// products) quantised once into T, then cast to y when T is another type; T is the record's
// operation type or y's element type.
void multiplyFixpt(Call& c)
{
    FxpRef::Format a = c.pickFixpt(2, 24, false);
    FxpRef::Format b = c.rng.chance(30) ? a : c.pickFixpt(2, 24, false);
    FxpRef::Format y = c.pickFixpt(2, 40, false);
    std::pair<int, int> modes = c.pickModes();
    ProductShape s = pickProductShape(c);
    c.pickConfiguration();
    Callee callee = Callee::algorithm(CG::MULTIPLY).withModes(modes.first, modes.second);
    FxpRef::Format op = y;
    bool record = c.rng.chance(30);
    if (record) {
        op = c.pickFixpt(2, 48, false);
        c.note("record");
        callee.withOperationType(c.fixptType(op));
    }
    c.build(callee, {shaped(c, c.fixptType(a), s.a), shaped(c, c.fixptType(b), s.b)}, shaped(c, c.fixptType(y), s.y));
    c.operands = {matrixOf(c.storedOperand(a), countOf(s.a)), matrixOf(c.storedOperand(b), countOf(s.b))};
    int rounding = FxpRef::resolveRounding(modes.second, false);
    int overflow = overflowOf(modes.first);
    c.check = [=](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) -> std::string {
        std::vector<CG::Value> qa = elementsOf(aIn[0]), qb = elementsOf(aIn[1]), qy = elementsOf(aOut[0]);
        auto product = [&](size_t i, size_t j) {
            return FxpRef::realOf(a, FxpRef::bigOf(qa[i].re().stored())) * FxpRef::realOf(b, FxpRef::bigOf(qb[j].re().stored()));
        };
        for (size_t j = 0; j < qy.size(); ++j) {
            FxpRef::Exact exact{0, 1};
            if (!s.matrixProduct) {
                exact = product(qa.size() == 1 ? 0 : j, qb.size() == 1 ? 0 : j);
            } else {
                size_t row = j % s.m, col = j / s.m;
                for (size_t l = 0; l < s.k; ++l) {
                    exact = exact + product(row + l * s.m, l + col * s.k);
                }
            }
            Big expected = FxpRef::quantise(exact, op, rounding, overflow);
            if (record) {
                expected = FxpRef::quantise(FxpRef::realOf(op, expected), y, rounding, overflow);
            }
            Big got = FxpRef::bigOf(qy[j].re().stored());
            if (got != expected) {
                return "element " + std::to_string(j) + ": got stored " + got.str() + ", expected " + expected.str();
            }
        }
        return std::string();
    };
}

// Scalar quotients: right division u0 / u1, left division u1 / u0, in y's type; floating point
// real or complex by the IR's arithmetic.
void divideFloat(Call& c)
{
    bool left = c.rng.chance(50);
    c.note(left ? "mldivide" : "mrdivide");
    bool single = c.pickSingle();
    bool complexN = c.rng.chance(30), complexD = c.rng.chance(20);
    c.note(std::string(complexN ? "complex" : "real") + "-over-" + (complexD ? "complex" : "real"));
    bool inlined = c.pickInline();
    c.pickConfiguration();
    CG::Type* real = c.floatType(single);
    CG::Type* cplx = c.t().complexType(real);
    CG::Type* tn = complexN ? cplx : real;
    CG::Type* td = complexD ? cplx : real;
    CG::Type* ty = complexN || complexD ? cplx : real;
    c.build(Callee::algorithm(left ? CG::MLDIVIDE : CG::MRDIVIDE).inlined(inlined), left ? std::vector<CG::Type*>{td, tn}
                                                                                       : std::vector<CG::Type*>{tn, td},
            ty);
    Call::Operand n = complexN ? c.complexOperand(single) : c.floatOperand(single);
    Call::Operand d = complexD ? c.complexOperand(single) : c.floatOperand(single);
    c.operands = left ? std::vector<Call::Operand>{d, n} : std::vector<Call::Operand>{n, d};
    c.checkComplex([left, single, complexD](const std::vector<Cplx>& u) {
        Cplx num = left ? u[1] : u[0];
        Cplx den = left ? u[0] : u[1];
        return single ? InType<float>::div(num, den, complexD) : InType<double>::div(num, den, complexD);
    });
}

// Fixed-point and integer quotients: the exact quotient rounded (simplest toward zero) and
// overflowing by the modes; a zero divisor gives y's largest value for a positive dividend, its
// smallest for a negative one and 0 for 0.
void divideFixpt(Call& c)
{
    bool left = c.rng.chance(50);
    c.note(left ? "mldivide" : "mrdivide");
    static const unsigned widths[] = {8, 16, 32};
    FxpRef::Format n{c.rng.chance(50), widths[c.rng.below(3)], 0};
    FxpRef::Format d = n, y = n;
    if (c.rng.chance(50)) {
        n = c.pickFixpt(2, 32, false);
        d = c.rng.chance(40) ? n : c.pickFixpt(2, 32, false);
        y = c.rng.chance(40) ? n : c.pickFixpt(2, 32, false);
    } else {
        c.note(FxpRef::describe(n));
    }
    std::pair<int, int> modes = c.pickModes();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    CG::Type* tn = c.fixptType(n);
    CG::Type* td = c.fixptType(d);
    c.build(Callee::algorithm(left ? CG::MLDIVIDE : CG::MRDIVIDE).inlined(inlined).withModes(modes.first, modes.second),
            left ? std::vector<CG::Type*>{td, tn} : std::vector<CG::Type*>{tn, td}, c.fixptType(y));
    c.operands = left ? std::vector<Call::Operand>{c.storedOperand(d), c.storedOperand(n)}
                      : std::vector<Call::Operand>{c.storedOperand(n), c.storedOperand(d)};
    int rounding = FxpRef::resolveRounding(modes.second, true);
    int overflow = overflowOf(modes.first);
    c.checkStored([=](const std::vector<Big>& q) {
        FxpRef::Exact num = FxpRef::realOf(n, left ? q[1] : q[0]);
        FxpRef::Exact den = FxpRef::realOf(d, left ? q[0] : q[1]);
        if (den.num == 0) {
            return num.num > 0 ? FxpRef::maxStored<Big>(y) : num.num < 0 ? FxpRef::minStored<Big>(y) : Big(0);
        }
        return FxpRef::quantise(num / den, y, rounding, overflow);
    });
}

// Dot products of vectors: floating point the in-order sum of conj(a_k) b_k in y's type; binary-
// point fixed point with slope 1 the exact sum rounded once into y.
void dotProduct(Call& c)
{
    size_t n = static_cast<size_t>(c.rng.range(1, 5));
    static const char* orientations[] = {"column-row", "row-column", "vectors", "column-vector"};
    uint64_t o = c.rng.below(4);
    std::vector<size_t> da = o == 1 ? std::vector<size_t>{1, n} : o == 2 ? std::vector<size_t>{n} : std::vector<size_t>{n, 1};
    std::vector<size_t> db = o == 0 ? std::vector<size_t>{1, n} : o == 1 ? std::vector<size_t>{n, 1} : std::vector<size_t>{n};
    c.note(std::string(orientations[o]) + " of " + std::to_string(n));
    bool fixpt = c.rng.chance(50);
    bool isComplex = c.rng.chance(30);
    c.note(isComplex ? "complex" : "real");
    c.pickConfiguration();
    if (!fixpt) {
        bool single = c.pickSingle();
        CG::Type* e = c.floatType(single);
        if (isComplex) {
            e = c.t().complexType(e);
        }
        c.build(Callee::algorithm(CG::DOTPRODUCT), {c.t().staticMatrixType(e, da), c.t().staticMatrixType(e, db)}, e);
        Call::Operand el = isComplex ? c.complexOperand(single) : c.floatOperand(single);
        c.operands = {matrixOf(el, n), matrixOf(el, n)};
        c.check = [single, isComplex](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
            std::vector<CG::Value> a = elementsOf(aIn[0]), b = elementsOf(aIn[1]);
            Cplx acc;
            for (size_t k = 0; k < a.size(); ++k) {
                Cplx p = mulIn(single, std::conj(complexOf(a[k])), complexOf(b[k]), isComplex, isComplex);
                acc = k == 0 ? p : addIn(single, acc, p);
            }
            Cplx got = complexOf(aOut[0]);
            std::string re = compareFloat(got.real(), acc.real(), single, 0);
            return re.empty() ? compareFloat(got.imag(), acc.imag(), single, 0) : re;
        };
        return;
    }
    FxpRef::Format a = c.pickFixpt(2, 16, false);
    FxpRef::Format b = c.pickFixpt(2, 16, false);
    FxpRef::Format y = c.pickFixpt(2, 40, false);
    std::pair<int, int> modes = c.pickModes();
    CG::Type* ta = c.fixptType(a);
    CG::Type* tb = c.fixptType(b);
    CG::Type* ty = c.fixptType(y);
    if (isComplex) {
        ta = c.t().complexType(ta);
        tb = c.t().complexType(tb);
        ty = c.t().complexType(ty);
    }
    c.build(Callee::algorithm(CG::DOTPRODUCT).withModes(modes.first, modes.second),
            {c.t().staticMatrixType(ta, da), c.t().staticMatrixType(tb, db)}, ty);
    Call::Operand qa = c.storedOperand(a), qb = c.storedOperand(b);
    if (isComplex) {  // the parts are two draws of the element's source
        qa = [qa](Call& k) { return CG::Value::complex(qa(k).re(), qa(k).re()); };
        qb = [qb](Call& k) { return CG::Value::complex(qb(k).re(), qb(k).re()); };
    }
    c.operands = {matrixOf(qa, n), matrixOf(qb, n)};
    int rounding = FxpRef::resolveRounding(modes.second, false);
    int overflow = overflowOf(modes.first);
    c.check = [=](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) -> std::string {
        std::vector<CG::Value> ea = elementsOf(aIn[0]), eb = elementsOf(aIn[1]);
        auto part = [](const FxpRef::Format& f, const FXP::DataValue& v) { return FxpRef::realOf(f, FxpRef::bigOf(v.stored())); };
        if (!isComplex) {
            FxpRef::Exact re{0, 1};
            for (size_t k = 0; k < ea.size(); ++k) {
                re = re + part(a, ea[k].re()) * part(b, eb[k].re());
            }
            Big expected = FxpRef::quantise(re, y, rounding, overflow);
            Big got = FxpRef::bigOf(aOut[0].re().stored());
            return got == expected ? std::string() : "got stored " + got.str() + ", expected " + expected.str();
        }
        // The element loop: each product of conj(a_k) b_k rounded into y's type, the two
        // products of a part added there and the parts accumulated there, each step overflowing.
        auto in = [&](const FxpRef::Exact& v) { return FxpRef::quantise(v, y, rounding, overflow); };
        auto fit = [&](const Big& q) { return FxpRef::applyOverflow(q, y, overflow); };
        Big re = 0, im = 0;
        for (size_t k = 0; k < ea.size(); ++k) {
            FxpRef::Exact ar = part(a, ea[k].re()), ai = part(a, ea[k].im());
            FxpRef::Exact br = part(b, eb[k].re()), bi = part(b, eb[k].im());
            Big pr = fit(in(ar * br) + in(ai * bi));
            Big pi = fit(in(ar * bi) - in(ai * br));
            re = k == 0 ? pr : fit(re + pr);
            im = k == 0 ? pi : fit(im + pi);
        }
        Big gr = FxpRef::bigOf(aOut[0].re().stored()), gi = FxpRef::bigOf(aOut[0].im().stored());
        if (gr != re || gi != im) {
            return "got stored (" + gr.str() + ", " + gi.str() + "), expected (" + re.str() + ", " + im.str() + ")";
        }
        return std::string();
    };
}

// frexp in configurations 1 and 2: the C library's fraction and exponent, (u, 0) for zeros,
// infinities and NaN; exponents of 16, 32 and 64 bits.
void frexpFloat(Call& c)
{
    bool single = c.pickSingle();
    bool snf = c.pickNonFinites();
    bool inlined = c.pickInline();
    c.pickDesignOrPlcConfiguration();
    c.keep({CG::INTRINSIC_CEIL, CG::INTRINSIC_FLOOR, CG::INTRINSIC_ISFINITE, CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN,
            CG::INTRINSIC_GET_NAN, CG::INTRINSIC_GET_INF, CG::INTRINSIC_GET_MINUS_INF});
    static const unsigned widths[] = {16, 32, 64};
    unsigned w = widths[c.rng.below(3)];
    c.note("e int" + std::to_string(w));
    CG::Type* t = c.floatType(single);
    CG::Type* e = c.integer(w);
    c.fcn = c.callFcnWith("f", Callee::intrinsic(CG::INTRINSIC_FREXP).nonFinites(snf).inlined(inlined),
                          {t, c.t().pointerType(e)}, {t}, {t, e}, [](CG::FixptConstructionFacade& b, CG::Fcn* f) {
                              return std::vector<CG::Expr*>{b.derefE(f->inputVar(0)), b.varE(f->outputVar(1))};
                          });
    c.singleOut = single;
    c.operands = {c.floatOperand(single, !snf)};
    c.check = [single](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
        double u = aIn[0].re().toDouble();
        int e = 0;
        double m = single ? double(std::frexp(float(u), &e)) : std::frexp(u, &e);
        if (u == 0 || !std::isfinite(u)) {
            m = u;
            e = 0;
        }
        std::string differs = compareFloat(aOut[0].re().toDouble(), m, single, 0);
        if (differs.empty() && aOut[1].re().toDouble() != e) {
            differs = "exponent " + std::to_string(aOut[1].re().toDouble()) + ", expected " + std::to_string(e);
        }
        return differs;
    };
}

// Saturation of fixed point: u clamped to [lower, upper] by exact comparisons, the upper limit
// first, strict where u and y have one type and inclusive otherwise; the chosen value cast to y
// by the call's rounding with wrapping overflow.
void saturateFixpt(Call& c)
{
    FxpRef::Format u = c.pickFixpt(2, 32, true);
    FxpRef::Format l = c.rng.chance(40) ? u : c.pickFixpt(2, 32, true);
    FxpRef::Format y = c.rng.chance(40) ? u : c.pickFixpt(2, 32, true);
    std::pair<int, int> modes = c.pickModes();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.pickElements();
    CG::Type* tl = c.fixptType(l);
    c.build(Callee::intrinsic(CG::INTRINSIC_SATURATE).inlined(inlined).withModes(modes.first, modes.second),
            {c.fixptType(u), tl, tl}, c.fixptType(y));
    c.operands = {c.storedOperand(u), c.storedOperand(l), c.storedOperand(l)};
    bool strict = FxpRef::describe(u) == FxpRef::describe(y);
    int rounding = FxpRef::resolveRounding(modes.second, false);
    c.checkStored([=](const std::vector<Big>& q) {
        FxpRef::Exact v = FxpRef::realOf(u, q[0]);
        FxpRef::Exact lo = FxpRef::realOf(l, q[1]);
        FxpRef::Exact hi = FxpRef::realOf(l, q[2]);
        int up = FxpRef::compare(v, hi), down = FxpRef::compare(v, lo);
        FxpRef::Exact r = (strict ? up > 0 : up >= 0) ? hi : (strict ? down < 0 : down <= 0) ? lo : v;
        return FxpRef::quantise(r, y, rounding, FxpRef::WRAP);
    });
}

// Floating-point saturation: the same clamp in host arithmetic, NaN passing through.
void saturateFloat(Call& c)
{
    bool single = c.pickSingle();
    bool outSingle = c.rng.chance(20) ? true : single;
    if (outSingle != single) {
        c.note("to-single");
    }
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.pickElements();
    CG::Type* t = c.floatType(single);
    c.build(Callee::intrinsic(CG::INTRINSIC_SATURATE).inlined(inlined), {t, t, t}, c.floatType(outSingle));
    c.floatOperands(single, false, 3);
    bool strict = single == outSingle;
    c.checkFloat([strict](const std::vector<double>& u) {
        double v = u[0], lo = u[1], hi = u[2];
        return (strict ? v > hi : v >= hi) ? hi : (strict ? v < lo : v <= lo) ? lo : v;
    });
}

// y = q round(u / q) in y's floating type, the exact or the short round; complex values take the
// one real q for both parts.
void quantizeFloat(Call& c)
{
    bool strict = c.rng.chance(50);
    c.note(strict ? "exact" : "short");
    bool inSingle = c.pickSingle();
    bool outSingle = c.rng.chance(20) ? true : inSingle;
    if (outSingle != inSingle) {
        c.note("to-single");
    }
    bool isComplex = c.rng.chance(30);
    c.note(isComplex ? "complex" : "real");
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_ABS, CG::INTRINSIC_FLOOR, CG::INTRINSIC_CEIL});
    c.ctx->target().strictRounding = strict;
    CG::Type* in = c.floatType(inSingle);
    CG::Type* out = c.floatType(outSingle);
    if (isComplex) {
        in = c.t().complexType(in);
        out = c.t().complexType(out);
    }
    c.build(Callee::algorithm(CG::QUANTIZE).inlined(inlined), {in, c.dbl()}, out);
    static const double quanta[] = {0.25, 0.1, 3.0, 0x1p-10, 1e-3, 1.0};
    double q = quanta[c.rng.below(6)];
    c.note("q " + std::to_string(q));
    CG::Type* dbl = c.dbl();
    c.operands = {isComplex ? c.complexOperand(inSingle) : c.floatOperand(inSingle),
                  [dbl, q](Call& k) { return k.interp().make(dbl, q); }};
    auto one = [strict, outSingle](double u, double quantum) {
        auto round = [&](double x) { return strict ? std::round(x) : qxtest::shortRound(x, outSingle); };
        if (outSingle) {
            float fq = static_cast<float>(quantum);
            float r = static_cast<float>(round(static_cast<float>(qxtest::inType(u, true)) / fq));
            return static_cast<double>(fq * r);
        }
        return quantum * round(u / quantum);
    };
    c.checkComplex([one](const std::vector<Cplx>& u) {
        return Cplx(one(u[0].real(), u[1].real()), one(u[0].imag(), u[1].real()));
    });
}

// Complex exponentials (a real input into a complex result among them): e^re (cos im + i sin im)
// of the target's exp, cos and sin, within three ulps normwise of long double; on the real axis
// exactly e^re + 0i.
void expComplex(Call& c)
{
    bool single = c.pickSingle();
    bool realIn = c.rng.chance(30);
    c.note(realIn ? "real-in" : "complex-in");
    bool snf = c.pickNonFinites();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_EXP, CG::INTRINSIC_COS, CG::INTRINSIC_SIN});
    CG::Type* real = c.floatType(single);
    CG::Type* cplx = c.t().complexType(real);
    c.build(Callee::intrinsic(CG::INTRINSIC_EXP).nonFinites(snf).inlined(inlined), {realIn ? real : cplx}, cplx);
    // Finite values of moderate size: the normwise bound holds away from overflow.
    CG::Type* in = realIn ? real : cplx;
    c.operands = {[in, single, realIn](Call& k) {
        double re = double(k.rng.range(-7000, 7000)) / (single ? 100.0 : 10.0);
        double im = realIn || k.rng.chance(15) ? 0.0 : double(k.rng.range(-100000, 100000)) / 1000.0;
        re = qxtest::inType(re, single);
        im = qxtest::inType(im, single);
        return realIn ? k.interp().make(in, re) : k.interp().makeComplex(in, re, im);
    }};
    c.check = [single](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) -> std::string {
        Cplx u = complexOf(aIn[0]);
        Cplx got = complexOf(aOut[0]);
        if (u.imag() == 0) {
            double e = single ? double(std::exp(float(u.real()))) : std::exp(u.real());
            std::string re = compareFloat(got.real(), e, single, 0);
            return re.empty() ? compareFloat(got.imag(), 0.0, single, 0, false) : re;
        }
        std::complex<long double> ref = std::exp(std::complex<long double>(u.real(), u.imag()));
        long double err = std::abs(std::complex<long double>(got.real(), got.imag()) - ref);
        long double bound = 3 * (single ? 0x1p-24L : 0x1p-53L) * std::abs(ref);
        if (err <= bound || (single && std::abs(ref) < 1e-37L)) {
            return std::string();
        }
        return "got (" + std::to_string(got.real()) + ", " + std::to_string(got.imag()) + "), normwise error " +
               std::to_string(double(err / std::abs(ref))) + " relative";
    };
}

// Logarithms, natural and base 10. Real into real: the target's log, with non-finite support -inf
// for both zeros. Complex: log |u| + i atan2(im, re), within max(3 ulps, 4 2^-53) of long double
// in the real part and 1 (2 for base 10) ulps in the angle.
void logarithm(Call& c)
{
    bool base10 = c.rng.chance(50);
    c.note(base10 ? "log10" : "log");
    bool isComplex = c.rng.chance(50);
    c.note(isComplex ? "complex" : "real");
    bool single = !isComplex && c.pickSingle();
    bool snf = c.pickNonFinites();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_ATAN2, CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN, CG::INTRINSIC_GET_NAN,
            CG::INTRINSIC_GET_MINUS_INF, CG::INTRINSIC_LOG, CG::INTRINSIC_LOG10});
    Callee callee = Callee::intrinsic(base10 ? CG::INTRINSIC_LOG10 : CG::INTRINSIC_LOG)
                        .nonFinites(snf)
                        .inlined(inlined)
                        .withModes(snf ? OVERFLOW_MODE_WRAP : OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR);
    if (!isComplex) {
        c.pickElements();
        CG::Type* t = c.floatType(single);
        c.build(callee, {t}, t);
        c.floatOperands(single);
        c.checkFloat([base10, snf, single](const std::vector<double>& u) {
            if (snf && u[0] == 0) {
                return -HUGE_VAL;
            }
            if (single) {
                return double(base10 ? std::log10(float(u[0])) : std::log(float(u[0])));
            }
            return base10 ? std::log10(u[0]) : std::log(u[0]);
        });
        return;
    }
    CG::Type* cd = c.t().complexType(c.dbl());
    c.build(callee, {cd}, cd);
    c.operands = {[cd](Call& k) {
        double scale = std::pow(10.0, k.rng.chance(30) ? double(k.rng.range(-300, 300)) : 0.0);
        double re = double(int64_t(k.rng.next() >> 11) - (int64_t(1) << 52)) / double(int64_t(1) << 52) * scale;
        double im = double(int64_t(k.rng.next() >> 11) - (int64_t(1) << 52)) / double(int64_t(1) << 52) * scale;
        return k.interp().makeComplex(cd, re, im);
    }};
    c.check = [base10](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) -> std::string {
        Cplx u = complexOf(aIn[0]);
        Cplx got = complexOf(aOut[0]);
        if (u == Cplx(0, 0)) {
            return std::string();
        }
        const long double ln10 = 2.302585092994045684017991454684364208L;
        std::complex<long double> ref = std::log(std::complex<long double>(u.real(), u.imag()));
        if (base10) {
            ref /= ln10;
        }
        auto close = [](double aGot, long double aPart, long double aUlps, long double aFloor) {
            long double error = std::fabs(static_cast<long double>(aGot) - aPart);
            return error <= std::max(aUlps * 0x1p-52L * std::fabs(aPart), aFloor);
        };
        if (close(got.real(), ref.real(), 3, 4 * 0x1p-53L) && close(got.imag(), ref.imag(), base10 ? 2 : 1, 0x1p-1074L)) {
            return std::string();
        }
        return "got (" + std::to_string(got.real()) + ", " + std::to_string(got.imag()) + "), expected (" +
               std::to_string(double(ref.real())) + ", " + std::to_string(double(ref.imag())) + ")";
    };
}

// The non-finite constants bit for bit; a built-in integer output gets the double constant cast:
// 0 for NaN, the ends of the range for the infinities.
void nonFiniteConstant(Call& c)
{
    static const CG::Intrinsic ids[] = {CG::INTRINSIC_GET_NAN, CG::INTRINSIC_GET_INF, CG::INTRINSIC_GET_MINUS_INF};
    int k = static_cast<int>(c.rng.below(3));
    c.note(CG::intrinsicName(ids[k]));
    uint64_t kind = c.rng.below(3);
    static const unsigned widths[] = {8, 16, 32};
    FxpRef::Format integer{c.rng.chance(50), widths[c.rng.below(3)], 0};
    c.note(kind == 0 ? "double" : kind == 1 ? "single" : FxpRef::describe(integer));
    bool inlined = c.pickInline();
    c.pickConfiguration();
    CG::Type* out = kind == 0 ? c.dbl() : kind == 1 ? c.sgl() : c.fixptType(integer);
    c.build(Callee::intrinsic(ids[k]).inlined(inlined), {}, out);
    c.check = [k, kind, integer](const std::vector<CG::Value>&, const std::vector<CG::Value>& aOut) -> std::string {
        if (kind == 2) {
            Big expected = k == 0 ? Big(0) : k == 1 ? FxpRef::maxStored<Big>(integer) : FxpRef::minStored<Big>(integer);
            Big got = FxpRef::bigOf(aOut[0].re().stored());
            return got == expected ? std::string() : "got stored " + got.str() + ", expected " + expected.str();
        }
        static const uint64_t doubleBits[] = {0xFFF8000000000000ull, 0x7FF0000000000000ull, 0xFFF0000000000000ull};
        static const uint32_t singleBits[] = {0xFFC00000u, 0x7F800000u, 0xFF800000u};
        uint64_t got = 0;
        if (kind == 0) {
            double v = aOut[0].re().toDouble();
            std::memcpy(&got, &v, sizeof v);
        } else {
            float v = aOut[0].re().toFloat();
            uint32_t bits = 0;
            std::memcpy(&bits, &v, sizeof v);
            got = bits;
        }
        uint64_t expected = kind == 0 ? doubleBits[k] : singleBits[k];
        return got == expected ? std::string() : "got bits " + std::to_string(got) + ", expected " + std::to_string(expected);
    };
}

// The sign of fixed point in y's type: -1, 0 or 1 rounded to nearest and saturated; an unsigned
// value without bias takes the comparison "above zero" cast by the call's modes.
void signFixpt(Call& c)
{
    FxpRef::Format u = c.pickFixpt(2, 32, true);
    FxpRef::Format y = c.rng.chance(30) ? u : c.pickFixpt(2, 32, true);
    std::pair<int, int> modes = c.pickModes();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.pickElements();
    c.keep({CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN});
    c.build(Callee::intrinsic(CG::INTRINSIC_SIGN).inlined(inlined).withModes(modes.first, modes.second),
            {c.fixptType(u)}, c.fixptType(y));
    c.operands = {c.storedOperand(u)};
    bool viaComparison = !u.isSigned && u.bias == 0.0;
    int rounding = viaComparison ? FxpRef::resolveRounding(modes.second, false) : FxpRef::ROUND;
    int overflow = !viaComparison || modes.first == OVERFLOW_MODE_SATURATE ? FxpRef::SATURATE : FxpRef::WRAP;
    c.checkStored([=](const std::vector<Big>& q) {
        FxpRef::Exact v = FxpRef::realOf(u, q[0]);
        int s = v.num < 0 ? -1 : v.num > 0 ? 1 : 0;
        return FxpRef::quantise(FxpRef::integer(s), y, rounding, overflow);
    });
}

// copysign of fixed point by a double: |u1| with the sign of u2 < 0, the magnitude taken in
// double (simplest rounds toward zero) and overflowing by the call's modes.
void copysignFixpt(Call& c)
{
    FxpRef::Format u = c.pickFixpt(2, 32, true);
    FxpRef::Format y = c.rng.chance(40) ? u : c.pickFixpt(2, 32, true);
    std::pair<int, int> modes = c.pickModes();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.pickElements();
    c.build(Callee::intrinsic(CG::INTRINSIC_COPYSIGN).inlined(inlined).withModes(modes.first, modes.second),
            {c.fixptType(u), c.dbl()}, c.fixptType(y));
    c.operands = {c.storedOperand(u), c.floatOperand(false)};
    int rounding = FxpRef::resolveRounding(modes.second, true);
    int overflow = overflowOf(modes.first);
    c.check = [=](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) -> std::string {
        FxpRef::Exact v = FxpRef::realOf(u, FxpRef::bigOf(aIn[0].re().stored()));
        FxpRef::Exact m = v.num < 0 ? FxpRef::Exact{-v.num, v.den} : v;
        if (aIn[1].re().toDouble() < 0) {
            m = FxpRef::Exact{-m.num, m.den};
        }
        Big expected = FxpRef::quantise(m, y, rounding, overflow);
        Big got = FxpRef::bigOf(aOut[0].re().stored());
        return got == expected ? std::string() : "got stored " + got.str() + ", expected " + expected.str();
    };
}

// The signed multi-input sum of its record: the seed (an input or the bias), then every other
// input added or subtracted by its sign character, each entering the accumulator without its
// bias (cast by the call's modes where its type differs) and each step overflowing by the
// call's mode; the end correction subtracted; the final cast into the record's output type
// saturating when the record says so.
void sumFixpt(Call& c)
{
    size_t n = static_cast<size_t>(c.rng.range(2, 4));
    std::string signs;
    for (size_t i = 0; i < n; ++i) {
        signs += c.rng.chance(50) ? '+' : '-';
    }
    int seed = static_cast<int>(c.rng.range(-1, static_cast<int64_t>(n) - 1));
    bool endCorrection = c.rng.chance(40);
    int finalCast = static_cast<int>(c.rng.below(2));
    c.note("signs " + signs + " seed " + std::to_string(seed) + (endCorrection ? " end-correction" : "") +
           (finalCast ? " final-cast-saturates" : ""));
    static const double biases[] = {0.0, 0.5, -2.0};
    std::vector<FxpRef::Format> ins;
    for (size_t i = 0; i < n; ++i) {
        FxpRef::Format f = c.pickFixpt(2, 24, false, 1);
        f.bias = c.rng.chance(30) ? biases[c.rng.below(3)] : 0.0;
        ins.push_back(f);
    }
    FxpRef::Format acc = c.pickFixpt(8, 40, false, 1);
    FxpRef::Format out = c.pickFixpt(4, 32, false, 1);
    FxpRef::Format biasFormat = c.pickFixpt(4, 24, false, 1);
    std::pair<int, int> modes = c.pickModes();
    c.pickConfiguration();
    std::vector<CG::Type*> types;
    for (const FxpRef::Format& f : ins) {
        types.push_back(c.fixptType(f));
    }
    CG::Type* outT = c.fixptType(out);
    auto global = [&c](const char* aName, CG::Type* aType) {
        CG::Var* v = c.ctx->newVar(aName, aType, CG::Var::GLOBAL, 0, nullptr);
        c.module->addSymbol(v);
        return v;
    };
    CG::Var* accV = global("accType", c.fixptType(acc));
    CG::Var* biasV = global("bias", c.fixptType(biasFormat));
    CG::Var* endV = global("endCorr", c.fixptType(acc));
    CG::Fcn* fcn = c.makeFcn("f", types, {outT});
    auto f = c.facade(fcn);
    CG::AlgorithmFcnInfo info(outT, 0, 0, 0);
    info.setParameters({{"Inputs", c.ctx->intern(signs)}});  // the record keeps the pointer
    std::vector<CG::AlgorithmInternals> internals = {{"AccumDataTypeStr", accV},
                                                     {"InitAccumulatorValue", int32_t(seed)},
                                                     {"Bias", biasV},
                                                     {"OverflowModeForFinalCast", int32_t(finalCast)}};
    if (endCorrection) {
        internals.push_back({"EndCorr", endV});
    }
    info.setInternals(internals);
    CG::MathModes m(modes.first, modes.second);
    std::vector<CG::Expr*> inputs;
    for (unsigned i = 0; i < n; ++i) {
        inputs.push_back(f->derefE(fcn->inputVar(i)));
    }
    CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::SUM, types, {outT}, inputs, &m, &info);
    f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), call)));
    c.fcn = fcn;
    for (const FxpRef::Format& fm : ins) {
        c.operands.push_back(c.storedOperand(fm));
    }
    // The bias and the end correction: stored values drawn once for the call.
    FxpRef::Range<Big> br(biasFormat), ar(acc);
    Big biasQ = FxpRef::applyOverflow(Big(c.rng.range(-1000, 1000)), br, FxpRef::WRAP);
    Big endQ = FxpRef::applyOverflow(Big(c.rng.range(-1000, 1000)), ar, FxpRef::WRAP);
    CG::Type* biasT = c.fixptType(biasFormat);
    CG::Type* accT = c.fixptType(acc);
    c.prepare = [=](Call& k) {
        k.interp().setGlobal(biasV, k.interp().makeStored(biasT, static_cast<int64_t>(biasQ)));
        k.interp().setGlobal(endV, k.interp().makeStored(accT, static_cast<int64_t>(endQ)));
    };
    int rounding = FxpRef::resolveRounding(modes.second, false);
    int overflow = overflowOf(modes.first);
    c.checkStored([=](const std::vector<Big>& q) {
        auto entered = [&](const FxpRef::Format& aFormat, const Big& aStored) {
            FxpRef::Format biasFree = aFormat;
            biasFree.bias = 0.0;
            return FxpRef::quantise(FxpRef::realOf(biasFree, aStored), acc, rounding, overflow);
        };
        Big a = seed < 0 ? entered(biasFormat, biasQ) : entered(ins[seed], q[seed]);
        for (size_t i = 0; i < ins.size(); ++i) {
            if (static_cast<int>(i) == seed) {
                continue;
            }
            Big e = entered(ins[i], q[i]);
            a = FxpRef::applyOverflow(signs[i] == '+' ? Big(a + e) : Big(a - e), acc, overflow);
        }
        if (endCorrection) {
            a = FxpRef::applyOverflow(Big(a - endQ), acc, overflow);
        }
        return FxpRef::quantise(FxpRef::realOf(acc, a), out, rounding, finalCast == 1 ? FxpRef::SATURATE : overflow);
    });
}

}  // namespace

std::vector<Identity> arithmeticIdentities()
{
    return {
        {"multiply_float", multiplyFloat},
        {"multiply_fixpt", multiplyFixpt},
        {"divide_float", divideFloat},
        {"divide_fixpt", divideFixpt},
        {"dotproduct", dotProduct},
        {"frexp_float", frexpFloat},
        {"saturate_fixpt", saturateFixpt},
        {"saturate_float", saturateFloat},
        {"quantize_float", quantizeFloat},
        {"exp_complex", expComplex},
        {"log", logarithm},
        {"nonfinite_constant", nonFiniteConstant},
        {"sign_fixpt", signFixpt},
        {"copysign_fixpt", copysignFixpt},
        {"sum_fixpt", sumFixpt},
    };
}

}  // namespace qxdiff
