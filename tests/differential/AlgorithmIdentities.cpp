// The identities of the algorithm coders: random numbers, the arithmetic shift, CORDIC,
// Newton-Raphson, date and time, index search. References: the host models of the generators
// (tests/math/RandomFixture.hpp), a stored-integer model of the shift, the C library or long
// double within the bounds the engines' own tests state, the C library's calendar, and the
// interval of exact breakpoint values that holds u.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <map>
#include <memory>

#include "DateTimeFixture.hpp"
#include "Differential.hpp"
#include "IndexSearchFixture.hpp"
#include "RandomFixture.hpp"
#include "qxir/ConstTools.hpp"
#include "services/BXDateTime.hpp"

namespace qxdiff {
namespace {

using qxtest::Callee;
using Big = FxpRef::BigInt;

CG::Type* u32(Call& c) { return c.integer(32, false); }

// A state or seed: anywhere in 32 bits, often at the ends of the generator's range.
Call::Operand stateOperand(Call& c)
{
    CG::Type* t = u32(c);
    return [t](Call& k) {
        static const uint32_t edges[] = {0u, 1u, 2147483646u, 2147483647u, 0xFFFFFFFFu, 16807u, 0x8000u, 0x7FFFu};
        uint32_t s = k.rng.chance(25) ? edges[k.rng.below(8)] : static_cast<uint32_t>(k.rng.next());
        return k.interp().makeStored(t, s);
    };
}

uint32_t stateOf(const CG::Value& v) { return static_cast<uint32_t>(v.re().stored().toInt64()); }

std::string compareState(uint32_t aGot, uint32_t aExpected)
{
    return aGot == aExpected ? std::string()
                             : "state " + std::to_string(aGot) + ", expected " + std::to_string(aExpected);
}

// One step of the uniform or normal generator, 1 to 4 times from a state the function owns:
// "f"(seed) -> (y, state). The numbers and the state follow the generator's definition exactly.
void randomStep(Call& c)
{
    bool normal = c.rng.chance(50);
    c.note(normal ? "nrand" : "urand");
    int draws = static_cast<int>(c.rng.range(1, 4));
    c.note(std::to_string(draws) + " draws");
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_LOG, CG::INTRINSIC_SQRT});
    CG::Type* y = c.dbl();
    CG::Fcn* fcn = c.makeFcn("f", {u32(c)}, {y, u32(c)});
    auto f = c.facade(fcn);
    CG::Var* state = f->localV(u32(c), "state");
    CG::Region* body = f->basicBlockR(f->assignS(state, f->derefE(fcn->inputVar(0))));
    CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    CG::AbstractCallExpr* call =
        f->getIntrinsicFcnCall(normal ? CG::NRAND : CG::URAND, {c.t().pointerType(u32(c))}, {y}, {f->varE(state)}, &modes);
    CG::CalleeFcn::cast(call->calleeFcn())->attributes().generateInlinedCode = inlined;
    CG::Region* draw = f->basicBlockR(f->assignS(fcn->outputVar(0), call));
    if (draws > 1) {
        draw = f->forLoopR(f->localV(f->indexT(), "i"), f->numericConstE(f->indexT(), draws - 1), draw);
    }
    body->append(draw);
    body->append(f->assignS(fcn->outputVar(1), f->derefE(state)));
    f->insertRegionAtEnd(body);
    c.fcn = fcn;
    c.operands = {stateOperand(c)};
    c.check = [normal, draws](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
        qxtest::NormalModel model{qxtest::UniformModel{stateOf(aIn[0])}};
        double expected = 0;
        for (int n = 0; n < draws; ++n) {
            expected = normal ? model.next() : model.uniform.next();
        }
        std::string differs = compareFloat(aOut[0].re().toDouble(), expected, false, 0);
        if (differs.empty() && !normal && !(expected > 0 && expected < 1)) {
            differs = "uniform number " + std::to_string(expected) + " outside (0, 1)";
        }
        return differs.empty() ? compareState(stateOf(aOut[1]), model.uniform.state) : differs;
    };
}

// The random library functions, both transformations: kind 0 brings a seed into the
// generator's range; kind 1 draws width U + min (uniform) or deviation N + mean (normal) from
// a state; kind 2 scrambles a seed into the state and draws the first number from it.
void randomFunction(Call& c)
{
    bool normal = c.rng.chance(50);
    c.note(normal ? "nRandom" : "uRandom");
    uint32_t kind = static_cast<uint32_t>(c.rng.below(3));
    int transformation = static_cast<int>(c.rng.below(2));
    c.note("kind" + std::to_string(kind) + " transformation" + std::to_string(transformation));
    std::pair<int, int> modes = c.pickModes();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_LOG, CG::INTRINSIC_SQRT});
    CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0, kind);
    info.setInternals({{"Transformation", static_cast<int32_t>(transformation)}});
    Callee callee = Callee::algorithm(normal ? CG::NRANDOM : CG::URANDOM).withRecord(info).withModes(modes.first, modes.second);
    CG::Type* d = c.dbl();
    // Bounds: integers and eighths of either sign; a variance is not negative.
    Call::Operand bound = [d](Call& k) { return k.interp().make(d, double(k.rng.range(-800, 800)) / 8.0); };
    Call::Operand spread = [d, normal, transformation](Call& k) {
        double v = double(k.rng.range(-800, 800)) / 8.0;
        return k.interp().make(d, normal && transformation == 0 ? std::fabs(v) : v);
    };
    auto draw = [normal, transformation](uint32_t& aState, double u1, double u2) {
        if (normal) {
            qxtest::NormalModel m{qxtest::UniformModel{aState}};
            double y = m.next() * (transformation == 0 ? std::sqrt(u1) : u1) + u2;
            aState = m.uniform.state;
            return y;
        }
        qxtest::UniformModel m{aState};
        double y = m.next() * (transformation == 0 ? u1 - u2 : u1) + u2;
        aState = m.state;
        return y;
    };
    if (kind == 0) {
        c.build(callee, {u32(c)}, u32(c));
        c.operands = {stateOperand(c)};
        c.check = [](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
            return compareState(stateOf(aOut[0]), qxtest::inRange(stateOf(aIn[0])));
        };
    } else if (kind == 1) {
        CG::Fcn* fcn = c.makeFcn("f", {u32(c), d, d}, {d, u32(c)});
        auto f = c.facade(fcn);
        CG::Var* state = f->localV(u32(c), "state");
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(
            static_cast<CG::AlgorithmIntrinsic>(callee.identity), {c.t().pointerType(u32(c)), d, d}, {d},
            {f->varE(state), f->derefE(fcn->inputVar(1)), f->derefE(fcn->inputVar(2))}, &callee.modes,
            callee.record.get());
        f->insertRegionAtEnd(f->basicBlockR({f->assignS(state, f->derefE(fcn->inputVar(0))),
                                             f->assignS(fcn->outputVar(0), call),
                                             f->assignS(fcn->outputVar(1), f->derefE(state))}));
        c.fcn = fcn;
        c.operands = {stateOperand(c), spread, bound};
        c.check = [draw](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
            uint32_t state = stateOf(aIn[0]);
            double y = draw(state, aIn[1].re().toDouble(), aIn[2].re().toDouble());
            std::string differs = compareFloat(aOut[0].re().toDouble(), y, false, 0);
            return differs.empty() ? compareState(stateOf(aOut[1]), state) : differs;
        };
    } else {
        c.fcn = c.callFcn("f", callee, {u32(c), d, d}, {u32(c), d});
        c.operands = {stateOperand(c), spread, bound};
        c.check = [draw](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
            uint32_t state = qxtest::scrambledSeed(stateOf(aIn[0]));
            double y = draw(state, aIn[1].re().toDouble(), aIn[2].re().toDouble());
            std::string differs = compareFloat(aOut[1].re().toDouble(), y, false, 0);
            return differs.empty() ? compareState(stateOf(aOut[0]), state) : differs;
        };
    }
}

constexpr int LEFT = -1;
constexpr int RIGHT = 1;
constexpr int BOTH = 0;

// The stored integer of a shift of q by s in aBits bits: amounts below the lower limit give q
// (one direction) or 0 (both), above the upper limit 0 (left) or the sign fill (right, both);
// left shifts wrap or saturate, right shifts floor.
Big shiftModel(const Big& q, int64_t s, int aDirection, unsigned aBits, bool aSigned, bool aSaturate)
{
    const int64_t upper = aBits - 1;
    const int64_t lower = aDirection == BOTH ? -upper : 0;
    FxpRef::Format f{aSigned, aBits, 0};
    auto left = [&](int64_t aAmount) {
        Big exact = q * (Big(1) << static_cast<unsigned>(aAmount));
        return FxpRef::applyOverflow(exact, f, aSaturate ? FxpRef::SATURATE : FxpRef::WRAP);
    };
    auto right = [&](int64_t aAmount) { return FxpRef::floorDiv(q, Big(Big(1) << static_cast<unsigned>(aAmount))); };
    if (s < lower) {
        return aDirection == BOTH ? Big(0) : q;
    }
    if (s > upper) {
        return aDirection == LEFT ? Big(0) : Big(q < 0 ? -1 : 0);
    }
    if (aDirection == LEFT) {
        return left(s);
    }
    if (aDirection == RIGHT) {
        return right(s);
    }
    return s >= 0 ? right(s) : left(-s);
}

// The arithmetic shift of built-in integers through the facade pass: every direction, with
// and without range handling, wrapping and saturating, into u's type or a wider one that takes
// the shifted bits sign- or zero-extended.
void arithShift(Call& c)
{
    static const unsigned widths[] = {8, 16, 32};
    unsigned w = widths[c.rng.below(3)];
    bool isSigned = c.rng.chance(50);
    unsigned yw = w < 32 && c.rng.chance(25) ? 2 * w : w;
    int direction = static_cast<int>(c.rng.range(-1, 1));
    int checkRange = static_cast<int>(c.rng.below(2));
    int overflow = c.rng.chance(50) ? OVERFLOW_MODE_WRAP : OVERFLOW_MODE_SATURATE;
    c.note(std::string(isSigned ? "int" : "uint") + std::to_string(w) + " into " + std::to_string(yw) +
           (direction == LEFT ? " left" : direction == RIGHT ? " right" : " both") +
           (checkRange ? " range-checked" : " unchecked") + (overflow == OVERFLOW_MODE_WRAP ? " wrap" : " sat"));
    if (c.rng.chance(50)) {
        c.flags = c.flags.withoutDriver();
        c.note("facade-only");
    }
    CG::Type* u = c.integer(w, isSigned);
    CG::Type* st = c.integer(8, true);
    CG::Type* y = c.integer(yw, isSigned);
    CG::Fcn* fcn = c.makeFcn("f", {u, st}, {y});
    auto a = c.facade(fcn);
    std::vector<CG::Expr*> inputs = {a->varE(fcn->inputVar(0)), a->varE(fcn->outputVar(0)), a->derefE(fcn->inputVar(1)),
                                     a->numericConstE(a->doubleT(), 0.0), a->sint32E(direction), a->sint32E(checkRange),
                                     a->sint32E(0), a->sint32E(FXP_ROUND_FLOOR), a->sint32E(overflow)};
    std::vector<CG::Type*> types;
    for (CG::Expr* e : inputs) {
        types.push_back(e->type());
    }
    a->insertRegionAtEnd(a->basicBlockR(a->exprS(a->getIntrinsicFcnCall(CG::ARITHSHIFT, types, {}, inputs, nullptr))));
    c.fcn = fcn;
    FxpRef::Format uf{isSigned, w, 0};
    int64_t reach = static_cast<int64_t>(w) + 3;
    c.operands = {c.storedOperand(uf), [st, reach](Call& k) { return k.interp().makeStored(st, k.rng.range(-reach, reach)); }};
    bool saturate = overflow == OVERFLOW_MODE_SATURATE;
    c.checkStored([=](const std::vector<Big>& q) {
        return shiftModel(q[0], static_cast<int64_t>(q[1]), direction, w, isSigned, saturate);
    });
}

// An engine of the fixtures for calls of an intrinsic or a library algorithm.
void scripted(Call& c, CG_CalleeDefaults& aDefaults, const char* aName)
{
    aDefaults.loweredByOZT = true;
    aDefaults.scriptPath = c.ctx->intern(std::string(QXALG_MATH_FIXTURES) + "/" + aName);
}

// The CORDIC engines: sin, cos and sincos by rotation of angles within +-1.7, atan2 by
// vectoring of points at radius 0.75, exp(j u) through sincos; in double or in the fixed-point
// formats the engines' tests take; within 2^-(N-1) of the C library plus the slack of N ulps
// (N + 2 lsbs in fixed point).
void cordic(Call& c)
{
    static const char* kinds[] = {"sin", "cos", "sincos", "atan2", "cexp"};
    int kind = static_cast<int>(c.rng.below(5));
    c.note(kinds[kind]);
    struct Format {
        const char* name;
        bool fixedPoint;
        int inFraction, outFraction;
        unsigned wordLength;
        int maxIterations;
    };
    static const Format formats[] = {{"double", false, 0, 0, 0, 24},
                                     {"s32En28-s32En30", true, 28, 30, 32, 24},
                                     {"s16En13-s16En14", true, 13, 14, 16, 12}};
    const Format& fm = formats[kind == 4 ? 0 : c.rng.below(3)];
    int n = static_cast<int>(c.rng.range(4, fm.maxIterations));
    c.note(std::string(fm.name) + " N" + std::to_string(n));
    bool inlined = c.pickInline();
    c.pickConfiguration();
    CG::Type* in = fm.fixedPoint ? c.fix(true, fm.wordLength, fm.inFraction) : c.dbl();
    CG::Type* out = fm.fixedPoint ? c.fix(true, fm.wordLength, fm.outFraction) : c.dbl();
    double lsb = fm.fixedPoint ? std::ldexp(1.0, -fm.outFraction) : std::ldexp(1.0, -52);
    double bound = std::ldexp(1.0, -(n - 1)) + (fm.fixedPoint ? n + 2 : n) * lsb;
    Callee callee = kind == 0   ? Callee::intrinsic(CG::INTRINSIC_SIN)
                    : kind == 1 ? Callee::intrinsic(CG::INTRINSIC_COS)
                    : kind == 3 ? Callee::intrinsic(CG::INTRINSIC_ATAN2)
                                : Callee::algorithm(CG::CEXP);
    callee.withAlgorithm(1, static_cast<uint32_t>(n)).inlined(inlined);
    Call::Operand angle = [in](Call& k) {
        return k.interp().make(in, double(k.rng.range(-1700000, 1700000)) / 1e6);
    };
    if (kind == 3) {
        scripted(c, c.ctx->intrinsicDefaults(CG::INTRINSIC_ATAN2), "cordic_atan2");
        c.build(callee, {in, in}, in);
        double angleLsb = fm.fixedPoint ? std::ldexp(1.0, -fm.inFraction) : 0x1p-51;
        double atanBound = std::ldexp(1.0, -(n - 1)) + (n + 2) * angleLsb;
        auto theta = std::make_shared<double>(0);
        c.operands = {[in, theta](Call& k) {
                          *theta = double(k.rng.range(-3100000, 3140000)) / 1e6;
                          return k.interp().make(in, 0.75 * std::sin(*theta));
                      },
                      [in, theta](Call& k) { return k.interp().make(in, 0.75 * std::cos(*theta)); }};
        c.check = [atanBound](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
            double expected = std::atan2(aIn[0].re().toDouble(), aIn[1].re().toDouble());
            double got = aOut[0].re().toDouble();
            return std::fabs(got - expected) <= atanBound
                       ? std::string()
                       : "got " + std::to_string(got) + ", expected " + std::to_string(expected) + " within " +
                             std::to_string(atanBound);
        };
        return;
    }
    scripted(c, c.ctx->intrinsicDefaults(CG::INTRINSIC_SINCOS), "cordic_sincos");
    if (kind <= 1) {
        scripted(c, c.ctx->intrinsicDefaults(kind == 0 ? CG::INTRINSIC_SIN : CG::INTRINSIC_COS), "cordic_sincos");
    }
    if (kind == 2) {
        CG::Fcn* fcn = c.makeFcn("f", {in}, {out, out});
        auto f = c.facade(fcn);
        std::vector<CG::Var*> outs{fcn->outputVar(0), fcn->outputVar(1)};
        CG::AlgorithmFcnInfo info(nullptr, 1, static_cast<uint32_t>(n), 0);
        CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::INTRINSIC_SINCOS, {in}, {out, out},
                                                            {f->derefE(fcn->inputVar(0))}, &modes, &info, &outs);
        CG::CalleeFcn::cast(call->calleeFcn())->attributes().generateInlinedCode = inlined;
        f->insertRegionAtEnd(f->basicBlockR(f->exprS(call)));
        c.fcn = fcn;
    } else {
        c.build(callee, {in}, kind == 4 ? c.t().complexType(out) : out);
    }
    c.operands = {angle};
    c.check = [kind, bound](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
        double u = aIn[0].re().toDouble();
        double s = kind == 0 ? aOut[0].re().toDouble() : kind == 2 ? aOut[0].re().toDouble() : kind == 4 ? aOut[0].im().toDouble() : std::sin(u);
        double co = kind == 1 ? aOut[0].re().toDouble() : kind == 2 ? aOut[1].re().toDouble() : kind == 4 ? aOut[0].re().toDouble() : std::cos(u);
        if (std::fabs(s - std::sin(u)) <= bound && std::fabs(co - std::cos(u)) <= bound) {
            return std::string();
        }
        return "got sin " + std::to_string(s) + " cos " + std::to_string(co) + ", expected " +
               std::to_string(std::sin(u)) + ", " + std::to_string(std::cos(u)) + " within " + std::to_string(bound);
    };
}

double rsqrtRef(double aU) { return static_cast<double>(1.0L / std::sqrt(static_cast<long double>(aU))); }

// Newton-Raphson and exact bodies: the exact reciprocal square root within 1.5 ulps (0 gives
// +inf, below zero NaN, +inf 0); N steps of the floating-point iteration within the relative
// error of step N; the fixed-point iteration in s16En13 within eps_N + 2 (N + 2) 2^-13 relative
// plus one lsb of u16En12, 0 giving the largest y and a negative input 0; the reciprocal of
// single bit-exact, the Newton-Raphson reciprocal within 4 ulps, the inverse as 1 / u.
void newtonRaphson(Call& c)
{
    static const char* kinds[] = {"rsqrt", "rsqrt-nr", "rsqrt-nr-fixpt", "reciprocal", "reciprocal-nr", "inverse"};
    int kind = static_cast<int>(c.rng.below(6));
    c.note(kinds[kind]);
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_SQRT});
    static const double eps[] = {3.6e-2, 2.0e-3, 6.0e-6, 5.4e-11};
    CG::Type* d = c.dbl();
    auto positive = [d](Call& k) {
        return k.interp().make(d, std::ldexp(1.0 + double(k.rng.next() >> 11) / 9007199254740992.0,
                                             static_cast<int>(k.rng.range(-60, 60))));
    };
    auto relative = [](double aGot, double aRef, double aBound) {
        return std::fabs(aGot / aRef - 1) <= aBound
                   ? std::string()
                   : "got " + std::to_string(aGot) + ", expected " + std::to_string(aRef) + " within " +
                         std::to_string(aBound) + " relative";
    };
    switch (kind) {
    case 0:
        c.build(Callee::algorithm(CG::RSQRT).inlined(inlined), {d}, d);
        c.floatOperands(false);
        c.checkFloat(
            [](const std::vector<double>& u) {
                return u[0] == 0 ? HUGE_VAL : u[0] < 0 || std::isnan(u[0]) ? std::nan("") : rsqrtRef(u[0]);
            },
            1.5);
        break;
    case 1: {
        uint32_t n = static_cast<uint32_t>(c.rng.range(0, 3));
        c.note("N" + std::to_string(n));
        c.keep({CG::INTRINSIC_FREXP, CG::INTRINSIC_LDEXP});
        c.build(Callee::algorithm(CG::RSQRT).withAlgorithm(1, n).inlined(inlined), {d}, d);
        c.operands = {positive};
        double bound = eps[n] * 1.1;
        c.check = [relative, bound](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
            return relative(aOut[0].re().toDouble(), rsqrtRef(aIn[0].re().toDouble()), bound);
        };
        break;
    }
    case 2: {
        uint32_t n = static_cast<uint32_t>(c.rng.range(0, 3));
        c.note("N" + std::to_string(n));
        CG::Type* u = c.fix(true, 16, 10);
        CG::Type* y = c.fix(false, 16, 12);
        c.build(Callee::algorithm(CG::RSQRT)
                    .withOperationType(c.fix(true, 16, 13))
                    .withAlgorithm(1, n)
                    .inlined(inlined)
                    .withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR),
                {u}, y);
        c.operands = {c.storedOperand(FxpRef::Format{true, 16, -10})};
        double e = eps[n];
        c.check = [n, e](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) -> std::string {
            double uv = aIn[0].re().toDouble();
            double yMax = std::ldexp(65535.0, -12);
            double got = aOut[0].re().toDouble();
            if (uv <= 0) {
                double expected = uv == 0 ? yMax : 0.0;
                return got == expected ? std::string() : "got " + std::to_string(got) + ", expected " + std::to_string(expected);
            }
            double ref = std::min(rsqrtRef(uv), yMax);
            double bound = (e + 2 * (n + 2) * std::ldexp(1.0, -13)) * ref + std::ldexp(1.0, -12);
            return std::fabs(got - ref) <= bound ? std::string()
                                                 : "got " + std::to_string(got) + ", expected " + std::to_string(ref);
        };
        break;
    }
    case 3: {
        CG::Type* s = c.sgl();
        c.build(Callee::algorithm(CG::RECIPROCAL).inlined(inlined), {s}, s);
        c.floatOperands(true, true);
        c.skip = [](const std::vector<CG::Value>& u) { return u[0].re().isZero(); };
        c.checkFloat([](const std::vector<double>& u) { return double(1.0f / float(u[0])); });
        break;
    }
    case 4:
        scripted(c, c.ctx->algorithmDefaults(CG::RECIPROCAL), "nr_reciprocal");
        c.build(Callee::algorithm(CG::RECIPROCAL).withAlgorithm(1, 5).inlined(inlined), {d}, d);
        c.operands = {[positive](Call& k) {
            CG::Value v = positive(k);
            return k.rng.chance(50) ? v : k.interp().make(k.dbl(), -v.re().toDouble());
        }};
        c.checkFloat([](const std::vector<double>& u) { return 1.0 / u[0]; }, 4);
        break;
    default:
        c.build(Callee::algorithm(CG::INVERSE).inlined(inlined), {d}, d);
        c.floatOperands(false, true);
        c.skip = [](const std::vector<CG::Value>& u) { return u[0].re().isZero(); };
        c.checkFloat([](const std::vector<double>& u) { return 1.0 / u[0]; });
        break;
    }
}

// ---- Date and time ----

// The calendar time aSeconds seconds after 00:00:00 on 1 January of aYear, from the C library's
// proleptic-Gregorian conversions.
struct Civil {
    int64_t field[6];  // year, month, day, hour, minute, second
};

Civil civilOf(int64_t aYear, int64_t aSeconds)
{
    std::tm start{};
    start.tm_year = static_cast<int>(aYear - 1900);
    start.tm_mday = 1;
    time_t t = timegm(&start) + static_cast<time_t>(aSeconds);
    std::tm out{};
    gmtime_r(&t, &out);
    return {{out.tm_year + int64_t(1900), out.tm_mon + 1, out.tm_mday, out.tm_hour, out.tm_min, out.tm_sec}};
}

// Seconds from 00:00:00 on 1 January of aBase to 00:00:00 on the date.
int64_t secondsUntil(int64_t aBase, int64_t aYear, int aMonth, int aDay)
{
    std::tm from{}, to{};
    from.tm_year = static_cast<int>(aBase - 1900);
    from.tm_mday = 1;
    to.tm_year = static_cast<int>(aYear - 1900);
    to.tm_mon = aMonth - 1;
    to.tm_mday = aDay;
    return static_cast<int64_t>(timegm(&to) - timegm(&from));
}

std::string civilText(const int64_t* aFields)
{
    char text[96];
    std::snprintf(text, sizeof text, "%lld-%lld-%lld %lld:%lld:%lld", (long long)aFields[0], (long long)aFields[1],
                  (long long)aFields[2], (long long)aFields[3], (long long)aFields[4], (long long)aFields[5]);
    return text;
}

// The date-and-time coder: counts of seconds of built-in integers of 8 to 64 bits, signed or not,
// into year, month, day, hour, minute and second of various types; any base year from 0 to 9999,
// epochs from 0 to 2^32 - 1, with and without leap seconds (the standard table or a random one
// with an offset). Counts: the type's ends, instants around year ends, 29 February, 1 March and
// the table's instants, and random counts; with leap seconds, none whose leap-free count is
// negative. Reference: the C library's
// gmtime of the leap-free count plus the epoch, a leap second shown as second 60 of the second
// before it.
void dateTime(Call& c)
{
    static const unsigned widths[] = {8, 16, 32, 64};
    unsigned w = widths[c.rng.below(4)];
    bool isSigned = c.rng.chance(50);
    static const int64_t baseYears[] = {0, 1, 1600, 1601, 1899, 1900, 1970, 1980, 2000, 2023, 2024, 2100, 9999};
    int64_t base = c.rng.chance(60) ? baseYears[c.rng.below(13)] : c.rng.range(0, 9999);
    uint32_t epoch = c.rng.chance(40) ? 0u
                     : c.rng.chance(50) ? static_cast<uint32_t>(c.rng.next())
                                        : static_cast<uint32_t>(c.rng.range(1, 86400 * 800));
    // The count's range: from the type's (at most 2^55: years within the C library's reach).
    int64_t typeMax = w == 64 ? (int64_t(1) << 55) : isSigned ? (int64_t(1) << (w - 1)) - 1 : (int64_t(1) << w) - 1;
    int64_t hi = typeMax;
    bool leap = c.rng.chance(35);
    bool standard = leap && c.rng.chance(50);
    auto table = std::make_shared<BXDateTime::LeapSecond::Table>();
    int32_t offset = 0;
    if (standard) {
        *table = BXDateTime::LeapSecond::standardTable();
    } else if (leap) {
        offset = static_cast<int32_t>(c.rng.chance(50) || hi < 1 ? 0 : c.rng.range(1, std::min<int64_t>(40, hi)));
        int64_t entries = c.rng.range(2, 8);
        int64_t instant = offset;
        int64_t spanCap = std::min<int64_t>(hi, UINT32_MAX);
        for (int64_t i = 0; i < entries; ++i) {
            int64_t gap = c.rng.chance(30) ? c.rng.range(2, 5) : c.rng.range(2, std::max<int64_t>(2, spanCap / 10));
            instant += gap;
            if (instant > UINT32_MAX) {
                break;
            }
            table->emplace_back(static_cast<uint32_t>(instant), offset);
        }
        if (table->size() < 2) {
            leap = false;
            table->clear();
        }
    }
    // The table is read when the call is lowered: it is installed for the call's lifetime.
    if (leap) {
        c.resources = std::make_shared<qxtest::LeapTableScope>(*table);
    }
    int64_t lo = leap ? offset : 0;
    c.note(std::string(isSigned ? "int" : "uint") + std::to_string(w) + " base " + std::to_string(base) + " epoch " +
           std::to_string(epoch) + (!leap ? " no-leap" : standard ? " standard-leap" : " leap-table offset " + std::to_string(offset)));
    // The record points at the date/time type, which lives as long as the call.
    struct Held {
        std::shared_ptr<void> table;
        BXDateTime::DateTimeType type;
    };
    auto held = std::make_shared<Held>(Held{c.resources, BXDateTime::DateTimeType(base, epoch, leap)});
    c.resources = held;
    const BXDateTime::DateTimeType* dateTimeType = &held->type;
    std::pair<int, int> modes = c.pickModes();
    bool inlined = c.pickInline();
    c.pickConfiguration();

    // Output types: the year in one that holds it, the others in any.
    std::vector<CG::Type*> yearTypes = {c.integer(32), c.integer(64), c.dbl()};
    if (w <= 32) {
        yearTypes.push_back(c.integer(16, false));
    }
    std::vector<CG::Type*> fieldTypes = {c.integer(8, false), c.integer(16), c.integer(32), c.integer(16, false), c.dbl(), c.sgl()};
    std::vector<CG::Type*> outs = {c.rng.pick(yearTypes)};
    std::string outText = "year " + std::string(outs[0]->name());
    for (int j = 1; j < 6; ++j) {
        outs.push_back(c.rng.chance(50) ? c.integer(8, false) : c.rng.pick(fieldTypes));
        outText += std::string(" ") + outs.back()->name();
    }
    c.note(outText);
    CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
    info.setInternals({{"DateTimeType", dateTimeType}});
    Callee callee = Callee::algorithm(CG::GETDATETIME).withRecord(info).inlined(inlined).withModes(modes.first, modes.second);
    CG::Type* count = c.integer(w, isSigned);
    c.fcn = c.callFcn("f", callee, {count}, outs);

    std::vector<int64_t> instants;
    for (const auto& entry : *table) {
        instants.push_back(entry.first);
    }
    c.operands = {[count, lo, hi, base, epoch, instants](Call& k) {
        int64_t n = -1;
        uint64_t kind = k.rng.below(100);
        if (kind < 20) {
            const int64_t edges[] = {lo, lo + 1, hi, hi - 1, 59, 60, 86399, 86400, 146097LL * 86400 - 1};
            n = edges[k.rng.below(9)];
        } else if (kind < 50) {
            // Around the end of a year, 29 February or 1 March of a year the count reaches.
            int64_t lastYear = base + std::min<int64_t>(hi / 31556952 + 1, 400000);
            int64_t year = k.rng.range(base, std::max(base, lastYear));
            static const int dates[][2] = {{1, 1}, {2, 28}, {2, 29}, {3, 1}, {12, 31}};
            const int* d = dates[k.rng.below(5)];
            int64_t at = secondsUntil(base, year, d[0], d[1]) - int64_t(epoch);
            n = at + k.rng.range(-2, 2) + (k.rng.chance(50) ? 86399 : 0);
        } else if (kind < 65 && !instants.empty()) {
            n = k.rng.pick(instants) + k.rng.range(-1, 1);
        } else {
            unsigned bits = static_cast<unsigned>(k.rng.range(1, 56));
            n = static_cast<int64_t>(k.rng.next() & ((uint64_t(1) << bits) - 1));
        }
        if (n < lo || n > hi) {
            n = lo + static_cast<int64_t>(k.rng.below(static_cast<uint64_t>(hi - lo) + 1));
        }
        return k.interp().makeStored(count, n);
    }};
    int32_t tableOffset = offset;
    c.check = [base, epoch, instants, tableOffset](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
        int64_t n = aIn[0].re().stored().toInt64();
        int64_t below = 0;
        bool isLeap = false;
        for (int64_t instant : instants) {
            below += instant < n ? 1 : 0;
            isLeap = isLeap || instant == n;
        }
        int64_t free = n - (instants.empty() ? 0 : tableOffset + below + (isLeap ? 1 : 0));
        Civil expected = civilOf(base, free + int64_t(epoch));
        if (isLeap) {
            expected.field[5] = 60;
        }
        int64_t got[6];
        for (int j = 0; j < 6; ++j) {
            got[j] = static_cast<int64_t>(aOut[j].re().toDouble());
        }
        return std::equal(got, got + 6, expected.field) ? std::string()
                                                        : "got " + civilText(got) + ", expected " + civilText(expected.field);
    };
}

// The current time: counters of built-in integers, double or single into an output of int32,
// int64, double or single with a start time of the output's type: y = u in y's type + start.
// Counters and starts are whole numbers the output's type holds, and so is their sum.
void currentTime(Call& c)
{
    std::vector<CG::Type*> counters = {c.integer(16), c.integer(32), c.integer(32, false), c.integer(64), c.dbl(), c.sgl()};
    std::vector<CG::Type*> ys = {c.integer(32), c.integer(64), c.dbl(), c.sgl()};
    CG::Type* counter = c.rng.pick(counters);
    CG::Type* y = c.rng.pick(ys);
    bool ySingle = CG::SingleType::isa(y);
    bool yInteger = !ySingle && !CG::DoubleType::isa(y);
    // Magnitudes: sums within 2^30 for int32, 2^24 for single (exact), 2^40 otherwise.
    int reach = y == c.integer(32) ? 29 : ySingle ? 22 : 39;
    int64_t counterMax = counter == c.integer(16) ? 32767 : counter == c.sgl() ? (int64_t(1) << 23) : (int64_t(1) << reach);
    counterMax = std::min<int64_t>(counterMax, int64_t(1) << reach);
    bool counterSigned = counter != c.integer(32, false);
    double start = double(c.rng.range(-(int64_t(1) << reach), int64_t(1) << reach));
    if (!yInteger && c.rng.chance(30)) {
        start += 0.5;
    }
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.note(std::string("counter ") + counter->name() + " into " + y->name() + " start " + std::to_string(start));
    CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
    info.setInternals({{"StartTimeValue", c.ctx->newNumericConst(nullptr, y, CG::ConstTools::scalarFromDouble(y, start),
                                                                 CG::ScalarValue())}});
    c.build(Callee::algorithm(CG::GETCURRTIME).withRecord(info).inlined(inlined), {counter}, y);
    c.operands = {[counter, counterMax, counterSigned](Call& k) {
        int64_t v = k.rng.chance(20) ? (k.rng.chance(50) ? 0 : counterMax) : k.rng.range(counterSigned ? -counterMax : 0, counterMax);
        return k.interp().make(counter, double(v));
    }};
    c.checkFloat([start, ySingle](const std::vector<double>& u) {
        return ySingle ? double(float(u[0]) + float(start)) : u[0] + start;
    });
}

// ---- Index search ----

// A breakpoint or an input as an exact value; -1 and 1 in inf stand for the infinities.
struct Key {
    int inf = 0;
    FxpRef::Exact value{0, 1};
};

int compareKeys(const Key& a, const Key& b)
{
    if (a.inf != 0 || b.inf != 0) {
        return a.inf < b.inf ? -1 : a.inf > b.inf ? 1 : 0;
    }
    return FxpRef::compare(a.value, b.value);
}

// The element types of an index search: double, single, double u with single breakpoints, one
// built-in integer or fixed-point type for both, or u of a finer grid than the breakpoints
// (then every breakpoint lies on u's grid and in its range, so the comparison is exact).
struct SearchTypes {
    bool floating = false;
    bool uSingle = false;
    bool bpSingle = false;
    FxpRef::Format u{true, 16, 0};
    FxpRef::Format bp{true, 16, 0};
    int shift = 0;  // u's stored integer of a breakpoint: the breakpoint's << shift
};

struct SearchTable {
    std::vector<Key> keys;     // the breakpoints as exact values
    std::vector<CG::Value> bp;  // and as values of their type
    uint32_t maxIndex = 0;
};

// What the search returns for u over the breakpoints 0 .. maxIndex: 0 below them; k in the
// interval [bp[k], bp[k+1]); at or above the last one the last breakpoint (linear search with
// the breakpoint indexing, previous-index search, the design-verification scan) or the last
// interval (classic indexing, binary search).
uint32_t searchReference(const Key& aU, const std::vector<Key>& aBp, uint32_t aMax, bool aLastBreakpoint)
{
    if (compareKeys(aU, aBp[0]) < 0) {
        return 0;
    }
    uint32_t k = 0;
    while (k < aMax && compareKeys(aBp[k + 1], aU) <= 0) {
        ++k;
    }
    return k == aMax && !aLastBreakpoint && aMax > 0 ? aMax - 1 : k;
}

// Index-search calls through the facade: linear and binary search, with and without the
// previous index, classic indexing, the range checked in code, a maximum index passed or
// known, every index type; the design-verification scan in configuration 1. Tables of 1 to
// 12 strictly ascending breakpoints, at times longer than the maximum index says; inputs at,
// between and beyond the breakpoints and at the ends of u's type (infinities for floating
// point); start indices anywhere (inside the range when it is checked in code).
void indexSearch(Call& c)
{
    uint32_t method = c.rng.chance(50) ? 1 : 2;
    bool prevIndex = c.rng.chance(40);
    bool classic = c.rng.chance(40);
    bool checkRange = method == 1 && c.rng.chance(25);
    bool knownMax = c.rng.chance(30);
    int config = c.pickConfiguration();
    bool vq = config == 1;
    c.note(std::string(method == 1 ? "linear" : "binary") + (prevIndex ? " prev-index" : "") + (classic ? " classic" : "") +
           (checkRange ? " range-checked" : "") + (knownMax ? " known-max" : ""));

    SearchTypes st;
    uint64_t kind = c.rng.below(7);
    if (kind <= 2) {
        st.floating = true;
        st.uSingle = kind == 1;
        st.bpSingle = kind >= 1;
        c.note(kind == 0 ? "double" : kind == 1 ? "single" : "double u single bp");
    } else if (kind <= 4) {
        static const unsigned widths[] = {8, 16, 32};
        st.u = FxpRef::Format{c.rng.chance(50), widths[c.rng.below(3)], 0};
        st.bp = st.u;
        if (kind == 4 && st.u.wl > 8) {
            st.bp = FxpRef::Format{c.rng.chance(50), st.u.wl / 2, 0};
        }
        c.note(std::string(st.u.isSigned ? "int" : "uint") + std::to_string(st.u.wl) + " u, " +
               (st.bp.isSigned ? "int" : "uint") + std::to_string(st.bp.wl) + " bp");
    } else {
        st.u = c.pickFixpt(2, 64, kind == 5);
        st.bp = st.u;
        if (kind == 6) {
            st.shift = static_cast<int>(c.rng.range(0, 4));
            st.bp = FxpRef::Format{c.rng.chance(50), static_cast<unsigned>(c.rng.range(2, std::min(st.u.wl, 62u))),
                                   st.u.exp + st.shift, st.u.slope, st.u.bias};
            c.note("bp " + FxpRef::describe(st.bp) + " shift " + std::to_string(st.shift));
        }
    }
    CG::Type* uType = st.floating ? c.floatType(st.uSingle) : c.fixptType(st.u);
    CG::Type* bpType = st.floating ? c.floatType(st.bpSingle) : c.fixptType(st.bp);
    std::vector<CG::Type*> indexTypes = {c.integer(32, false), c.integer(32), c.integer(16, false), c.integer(16),
                                         c.integer(8, false), c.dbl(), c.sgl()};
    CG::Type* indexType = c.rng.chance(50) ? c.integer(32, false) : c.rng.pick(indexTypes);
    c.note(std::string("index ") + indexType->name());

    // Breakpoints: how many, and the fixed maximum index when the call knows it.
    int64_t fewest = checkRange || (knownMax && (classic || vq)) ? 2 : 1;
    // Fixed point: the breakpoints' stored integers lo .. hi are those on u's grid and in its range.
    FxpRef::Range<FxpRef::BigInt> uRange(st.u);
    FxpRef::BigInt bpLo = 0;
    FxpRef::BigInt bpHi = 0;
    auto bpBounds = [&]() {
        FxpRef::Range<FxpRef::BigInt> r(st.bp);
        FxpRef::BigInt step = FxpRef::BigInt(1) << st.shift;
        bpLo = std::max(r.lo, FxpRef::BigInt(-FxpRef::floorDiv(FxpRef::BigInt(-uRange.lo), step)));
        bpHi = std::min(r.hi, FxpRef::floorDiv(uRange.hi, step));
    };
    if (!st.floating) {
        bpBounds();
        if (bpHi - bpLo < 11) {  // too few for the tables: the breakpoints take u's format
            st.bp = st.u;
            st.shift = 0;
            bpType = uType;
            c.note("bp as u");
            bpBounds();
        }
    }
    int64_t representable = st.floating ? 64 : static_cast<int64_t>(std::min(FxpRef::BigInt(64), FxpRef::BigInt(bpHi - bpLo + 1)));
    int64_t fixedCount = c.rng.range(fewest, std::min<int64_t>(12, representable));
    uint32_t fixedMax = static_cast<uint32_t>(fixedCount - 1);
    std::map<unsigned, qxtest::IndexSearchInputOverride> overrides;
    if (knownMax) {
        overrides[6] = [fixedMax](CG::FixptConstructionFacade& f, CG::Fcn*) { return f.uint32E(fixedMax); };
        c.note("max " + std::to_string(fixedMax));
    }
    c.fcn = qxtest::indexSearchFcn(c, "f", uType, bpType, {"", method, prevIndex, classic, checkRange, ""}, overrides,
                                   indexType);

    // The key of a value of u's or the breakpoints' type.
    auto keyOf = [st](const CG::Value& aValue, const FxpRef::Format& aFormat) {
        Key key;
        if (!st.floating) {
            key.value = FxpRef::realOf(aFormat, FxpRef::bigOf(aValue.re().stored()));
            return key;
        }
        double v = aValue.re().toDouble();
        key.inf = std::isinf(v) ? (v < 0 ? -1 : 1) : 0;
        key.value = key.inf ? FxpRef::Exact{0, 1} : FxpRef::exactOf(v);
        return key;
    };
    auto uKeyOf = [keyOf, st](const CG::Value& aValue) { return keyOf(aValue, st.u); };
    auto bpKeyOf = [keyOf, st](const CG::Value& aValue) { return keyOf(aValue, st.bp); };

    auto table = std::make_shared<SearchTable>();
    Call::Operand floatBp = c.floatOperand(st.bpSingle, true);
    Call::Operand floatU = c.floatOperand(st.uSingle, false);
    Call::Operand uStored = st.floating ? Call::Operand() : c.storedOperand(st.u);
    // A breakpoint's stored integer: the ends of its range, near 0 or anywhere in it.
    Call::Operand bpStored = [bpType, bpLo, bpHi](Call& k) {
        FxpRef::BigInt span = bpHi - bpLo + 1;
        FxpRef::BigInt q = k.rng.chance(15)   ? (k.rng.chance(50) ? bpLo : bpHi)
                           : k.rng.chance(40) ? FxpRef::BigInt(k.rng.range(-20, 20))
                                              : bpLo + FxpRef::BigInt(k.rng.next()) % span;
        q = std::min(bpHi, std::max(bpLo, q));
        return k.interp().makeStored(bpType, static_cast<int64_t>(q));
    };
    // Operand 0 draws the table (held for operands 1 and 3) and u.
    Call::Operand u = [=](Call& k) {
        uint32_t count = knownMax ? fixedMax + 1 : static_cast<uint32_t>(k.rng.range(fewest, std::min<int64_t>(12, representable)));
        uint32_t extra = k.rng.chance(20) ? static_cast<uint32_t>(k.rng.range(1, 3)) : 0;
        std::vector<std::pair<Key, CG::Value>> points;
        for (int attempt = 0; attempt < 4000 && points.size() < count + extra; ++attempt) {
            CG::Value v = st.floating ? floatBp(k) : bpStored(k);
            Key key = bpKeyOf(v);
            bool duplicate = false;
            for (const auto& p : points) {
                duplicate = duplicate || compareKeys(p.first, key) == 0;
            }
            if (!duplicate) {
                points.emplace_back(key, v);
            }
        }
        std::sort(points.begin(), points.end(),
                  [](const std::pair<Key, CG::Value>& a, const std::pair<Key, CG::Value>& b) { return compareKeys(a.first, b.first) < 0; });
        table->keys.clear();
        table->bp.clear();
        for (const auto& p : points) {
            table->keys.push_back(p.first);
            table->bp.push_back(p.second);
        }
        table->maxIndex = static_cast<uint32_t>(std::min<size_t>(count, points.size()) - 1);
        // u: at a breakpoint, just beside one, between two, beyond the ends or anywhere.
        const uint32_t m = table->maxIndex;
        uint64_t where = k.rng.below(100);
        uint32_t i = static_cast<uint32_t>(k.rng.range(0, checkRange ? int64_t(m) - 1 : int64_t(m)));
        for (int attempt = 0; attempt < 50; ++attempt) {
            CG::Value v = st.floating ? floatU(k) : uStored(k);
            if (st.floating && std::isnan(v.re().toDouble())) {  // no interval holds NaN
                v = k.interp().make(k.fcn->inputType(0), k.rng.chance(50) ? HUGE_VAL : -HUGE_VAL);
            }
            if (where < 30) {  // at breakpoint i
                v = st.floating ? k.interp().make(k.fcn->inputType(0), table->bp[i].re().toDouble())
                                : k.interp().makeStored(k.fcn->inputType(0), static_cast<int64_t>(FxpRef::bigOf(table->bp[i].re().stored()) << st.shift));
            } else if (where < 55 && st.floating) {  // beside it
                double b = table->bp[i].re().toDouble();
                double toward = k.rng.chance(50) ? HUGE_VAL : -HUGE_VAL;
                double next = st.uSingle ? double(std::nextafter(float(b), float(toward))) : std::nextafter(b, toward);
                v = k.interp().make(k.fcn->inputType(0), next);
            } else if (where < 55) {
                int64_t q = static_cast<int64_t>(FxpRef::bigOf(table->bp[i].re().stored()) << st.shift) + (k.rng.chance(50) ? 1 : -1);
                if (q >= uRange.lo && q <= uRange.hi) {
                    v = k.interp().makeStored(k.fcn->inputType(0), q);
                }
            } else if (where < 75 && i < m && st.floating) {  // half way to the next
                double a = table->bp[i].re().toDouble();
                double b = table->bp[i + 1].re().toDouble();
                v = k.interp().make(k.fcn->inputType(0), a / 2 + b / 2);
            }
            Key key = uKeyOf(v);
            bool inRange = compareKeys(table->keys[0], key) <= 0 && compareKeys(key, table->keys[m]) < 0;
            if (!checkRange || inRange) {
                return v;
            }
            where = 100;  // anywhere next time
        }
        // In range checked in code: breakpoint 0.
        return st.floating ? k.interp().make(k.fcn->inputType(0), table->bp[0].re().toDouble())
                           : k.interp().makeStored(k.fcn->inputType(0), static_cast<int64_t>(FxpRef::bigOf(table->bp[0].re().stored()) << st.shift));
    };
    Call::Operand bp = [table](Call&) { return CG::Value::aggregate(table->bp); };
    CG::Type* u32 = c.integer(32, false);
    Call::Operand startIndex = [table, u32, checkRange](Call& k) {
        uint32_t m = table->maxIndex;
        static const uint32_t far[] = {1000u, 0x7FFFFFFFu, 0xFFFFFFFFu};
        uint32_t s = checkRange || k.rng.chance(80) ? static_cast<uint32_t>(k.rng.range(0, m)) : m + 1 + static_cast<uint32_t>(k.rng.below(2)) * far[k.rng.below(3)];
        return k.interp().make(u32, double(s));
    };
    Call::Operand maxIndex = [table, u32](Call& k) { return k.interp().make(u32, double(table->maxIndex)); };
    c.operands = {u, bp, startIndex, maxIndex};
    bool lastBreakpoint = vq || (method == 1 && !classic && !checkRange) || (method == 2 && prevIndex);
    c.check = [=](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
        std::vector<Key> keys;
        for (const CG::Value& v : aIn[1].elements()) {
            keys.push_back(bpKeyOf(v));
        }
        uint32_t m = static_cast<uint32_t>(aIn[3].re().toDouble());
        uint32_t expected = searchReference(uKeyOf(aIn[0]), keys, m, lastBreakpoint);
        double got = aOut[0].re().toDouble();
        return got == expected ? std::string()
                               : "breakpoints " + aIn[1].toString() + ", max " + std::to_string(m) + ", start " +
                                     aIn[2].toString() + ": got " + std::to_string(got) + ", expected " + std::to_string(expected);
    };
}

}  // namespace

std::vector<Identity> algorithmIdentities()
{
    return {
        {"random_step", randomStep},
        {"random_function", randomFunction},
        {"arithshift", arithShift},
        {"cordic", cordic},
        {"newton_raphson", newtonRaphson},
        {"getdatetime", dateTime},
        {"getcurrtime", currentTime},
        {"index_search", indexSearch},
    };
}

}  // namespace qxdiff
