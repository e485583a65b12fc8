// The identities of the algorithm coders: random numbers, the arithmetic shift, CORDIC and
// Newton-Raphson. References: the host models of the generators (tests/math/RandomFixture.hpp),
// a stored-integer model of the shift, and the C library or long double within the bounds the
// engines' own tests state.
#include <cmath>
#include <limits>
#include <memory>

#include "Differential.hpp"
#include "RandomFixture.hpp"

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

// The conversion to uint32_t keeps the low 32 bits, so a stored integer that reads as negative
// still gives the right state.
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
    // The generator updates its state through a pointer, so the input is first copied into a local
    // variable. varE hands the variable itself to the pointer parameter, while derefE reads its
    // value.
    CG::Var* state = f->localV(u32(c), "state");
    CG::Region* body = f->basicBlockR(f->assignS(state, f->derefE(fcn->inputVar(0))));
    CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
    CG::AbstractCallExpr* call =
        f->getIntrinsicFcnCall(normal ? CG::NRAND : CG::URAND, {c.t().pointerType(u32(c))}, {y}, {f->varE(state)}, &modes);
    CG::CalleeFcn::cast(call->calleeFcn())->attributes().generateInlinedCode = inlined;
    CG::Region* draw = f->basicBlockR(f->assignS(fcn->outputVar(0), call));
    // The loop's limit is the last index and not the count: 3 draws give the limit 2 and the
    // passes 0, 1 and 2. Each pass overwrites output 0, so y ends as the last number drawn.
    if (draws > 1) {
        draw = f->forLoopR(f->localV(f->indexT(), "i"), f->numericConstE(f->indexT(), draws - 1), draw);
    }
    body->append(draw);
    // The state is read after the last draw; any earlier, output 1 would show the seed or a state
    // in between.
    body->append(f->assignS(fcn->outputVar(1), f->derefE(state)));
    f->insertRegionAtEnd(body);
    c.fcn = fcn;
    c.operands = {stateOperand(c)};
    c.check = [normal, draws](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
        // The uniform model sits inside the normal one, so both generators advance
        // model.uniform.state and one comparison of the state covers either.
        qxtest::NormalModel model{qxtest::UniformModel{stateOf(aIn[0])}};
        double expected = 0;
        for (int n = 0; n < draws; ++n) {
            expected = normal ? model.next() : model.uniform.next();
        }
        std::string differs = compareFloat(aOut[0].re().toDouble(), expected, false, 0);
        // This is reached only when the number equals the model's, so testing expected tests the
        // generated number too. Both ends are excluded.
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
        // A negative variance would make std::sqrt in draw return NaN, so transformation 0 of the
        // normal generator takes the magnitude.
        return k.interp().make(d, normal && transformation == 0 ? std::fabs(v) : v);
    };
    // The model for kinds 1 and 2. Transformation 0 reads u1 as the upper bound or the variance,
    // transformation 1 as the width or the deviation. With U = 0.5, u1 = 3 and u2 = 1 the uniform
    // results are 0.5 * 2 + 1 = 2 and 0.5 * 3 + 1 = 2.5. aState is advanced by reference, so the
    // caller can compare it afterwards.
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
        // The state is a pointer argument that the call both reads and writes, so the function is
        // built by hand around a local variable, as in randomStep.
        CG::Fcn* fcn = c.makeFcn("f", {u32(c), d, d}, {d, u32(c)});
        auto f = c.facade(fcn);
        CG::Var* state = f->localV(u32(c), "state");
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(
            static_cast<CG::AlgorithmIntrinsic>(callee.identity), {c.t().pointerType(u32(c)), d, d}, {d},
            {f->varE(state), f->derefE(fcn->inputVar(1)), f->derefE(fcn->inputVar(2))}, &callee.modes,
            callee.record.get());
        // The order matters: the state is set from the seed, changed by the call and only then
        // read.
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
        // This kind returns the state as its first output and the number as its second, the
        // reverse of kind 1, hence the swapped indices in its check.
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
    // For 8 bits the limits are 0 and 7, or -7 and 7 when the shift goes both ways.
    const int64_t upper = aBits - 1;
    const int64_t lower = aDirection == BOTH ? -upper : 0;
    FxpRef::Format f{aSigned, aBits, 0};
    auto left = [&](int64_t aAmount) {
        // The product is exact in the big integer and is brought into range afterwards. For int8,
        // 100 shifted left by 1 is 200, which wraps to -56 or saturates to 127.
        Big exact = q * (Big(1) << static_cast<unsigned>(aAmount));
        return FxpRef::applyOverflow(exact, f, aSaturate ? FxpRef::SATURATE : FxpRef::WRAP);
    };
    // Floor division rounds towards minus infinity, as a sign-filling shift does: -5 by 1 gives
    // -3, where truncation would give -2.
    auto right = [&](int64_t aAmount) { return FxpRef::floorDiv(q, Big(Big(1) << static_cast<unsigned>(aAmount))); };
    // When the shift goes both ways, an amount below -7 in 8 bits is a left shift past the width
    // and gives 0, even with saturation. With one direction this is a negative amount, which
    // leaves q unshifted.
    if (s < lower) {
        return aDirection == BOTH ? Big(0) : q;
    }
    // Past the upper limit no value bit is left: right by 8 in 8 bits gives -1 for -5 and 0 for 5.
    if (s > upper) {
        return aDirection == LEFT ? Big(0) : Big(q < 0 ? -1 : 0);
    }
    if (aDirection == LEFT) {
        return left(s);
    }
    if (aDirection == RIGHT) {
        return right(s);
    }
    // Positive amounts go right and negative ones left: 3 by -2 gives 12.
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
    // The list has to keep the intrinsic's argument order. u and y are passed as the variables
    // themselves and the shift amount as a value. The call has no result type, since it writes y
    // through its second argument.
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
    // The amounts go three past the width on either side: for 8 bits from -11 to 11, beyond the
    // limits -7 and 7. The largest reach, 35, still fits the int8 amount.
    int64_t reach = static_cast<int64_t>(w) + 3;
    c.operands = {c.storedOperand(uf), [st, reach](Call& k) { return k.interp().makeStored(st, k.rng.range(-reach, reach)); }};
    bool saturate = overflow == OVERFLOW_MODE_SATURATE;
    // The model gets w and not yw: the result is formed in u's width and only then widened, so
    // uint8 200 left by 1 wraps to 144 in a uint16 output as well, not 400. checkRange is not
    // passed on, because both settings have to yield the same value.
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
    // The position in this list is the kind tested below, so the order has to stay.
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
    // For an s16En14 output and N = 4 this is 2^-3 + 6 * 2^-14, about 0.12537.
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
        // The result takes the input's type: an angle reaches about 3.14, which s16En14, ending
        // just below 2, cannot hold, while s16En13 goes to just below 4.
        c.build(callee, {in, in}, in);
        double angleLsb = fm.fixedPoint ? std::ldexp(1.0, -fm.inFraction) : 0x1p-51;
        double atanBound = std::ldexp(1.0, -(n - 1)) + (n + 2) * angleLsb;
        // Both coordinates share one angle: the first operand draws it and the second reads it, so
        // they have to be produced in this order. The shared pointer keeps it alive in the two
        // lambdas after cordic returns.
        auto theta = std::make_shared<double>(0);
        c.operands = {[in, theta](Call& k) {
                          *theta = double(k.rng.range(-3100000, 3140000)) / 1e6;
                          return k.interp().make(in, 0.75 * std::sin(*theta));
                      },
                      [in, theta](Call& k) { return k.interp().make(in, 0.75 * std::cos(*theta)); }};
        c.check = [atanBound](const std::vector<CG::Value>& aIn, const std::vector<CG::Value>& aOut) {
            // The reference uses the coordinates as stored, so their rounding into the input type
            // is not charged to the engine.
            double expected = std::atan2(aIn[0].re().toDouble(), aIn[1].re().toDouble());
            double got = aOut[0].re().toDouble();
            return std::fabs(got - expected) <= atanBound
                       ? std::string()
                       : "got " + std::to_string(got) + ", expected " + std::to_string(expected) + " within " +
                             std::to_string(atanBound);
        };
        return;
    }
    // This default is set for every kind still left: sincos calls the engine directly and cexp
    // through its expansion. sin and cos have defaults of their own, which get the same script
    // next.
    scripted(c, c.ctx->intrinsicDefaults(CG::INTRINSIC_SINCOS), "cordic_sincos");
    if (kind <= 1) {
        scripted(c, c.ctx->intrinsicDefaults(kind == 0 ? CG::INTRINSIC_SIN : CG::INTRINSIC_COS), "cordic_sincos");
    }
    // A sincos call has two results, so the function is built by hand: outs names the variables
    // that receive them, info carries algorithm 1 and N, and the call stands as a statement of its
    // own.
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
        // A kind that returns only one of the two values takes the other from the C library, so
        // that error is 0 and one condition serves all four kinds. For cexp the sine is the
        // imaginary part and the cosine the real part.
        double s = kind == 0 ? aOut[0].re().toDouble() : kind == 2 ? aOut[0].re().toDouble() : kind == 4 ? aOut[0].im().toDouble() : std::sin(u);
        double co = kind == 1 ? aOut[0].re().toDouble() : kind == 2 ? aOut[1].re().toDouble() : kind == 4 ? aOut[0].re().toDouble() : std::cos(u);
        if (std::fabs(s - std::sin(u)) <= bound && std::fabs(co - std::cos(u)) <= bound) {
            return std::string();
        }
        return "got sin " + std::to_string(s) + " cos " + std::to_string(co) + ", expected " +
               std::to_string(std::sin(u)) + ", " + std::to_string(std::cos(u)) + " within " + std::to_string(bound);
    };
}

// Root and quotient are both taken in long double and rounded to double once, at the end. Where
// long double is wider than double, the reference's own error stays near half an ulp.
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
    // The index is the number of steps, 0 to 3; a larger N would need a further entry.
    static const double eps[] = {3.6e-2, 2.0e-3, 6.0e-6, 5.4e-11};
    CG::Type* d = c.dbl();
    // 53 random bits give a significand from 1 to 2, scaled by 2^-60 to 2^60. Zero, negative
    // numbers, infinities and NaN do not occur, so relative can divide by the reference.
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
                // -0.0 equals 0 and takes the first branch, so +inf is expected for it too. An
                // input of +inf goes to rsqrtRef, where 1 / inf gives 0.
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
        // Saturation makes small inputs give the largest y, which the capped reference in the
        // check relies on; a wrapping mode would not match it.
        c.build(Callee::algorithm(CG::RSQRT)
                    .withOperationType(c.fix(true, 16, 13))
                    .withAlgorithm(1, n)
                    .inlined(inlined)
                    .withModes(OVERFLOW_MODE_SATURATE, FXP_ROUND_FLOOR),
                {u}, y);
        // The format takes an exponent, so 10 fraction bits are written as -10.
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
            // The smallest positive input, 2^-10, has the reciprocal root 32, above the largest y
            // of 65535 / 4096, about 15.9998. The reference is therefore capped where the output
            // saturates.
            double ref = std::min(rsqrtRef(uv), yMax);
            // With n = 3 and u = 4 the reference is 0.5 and the bound about 10 * 2^-13 * 0.5 +
            // 2^-12, or 0.00085.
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
        // Zeros of either sign are skipped, so the reference never divides by zero.
        c.skip = [](const std::vector<CG::Value>& u) { return u[0].re().isZero(); };
        // The reference divides in float, the type under test; widening the quotient to double for
        // the comparison is exact.
        c.checkFloat([](const std::vector<double>& u) { return double(1.0f / float(u[0])); });
        break;
    }
    case 4:
        scripted(c, c.ctx->algorithmDefaults(CG::RECIPROCAL), "nr_reciprocal");
        c.build(Callee::algorithm(CG::RECIPROCAL).withAlgorithm(1, 5).inlined(inlined), {d}, d);
        c.operands = {[positive](Call& k) {
            CG::Value v = positive(k);
            // positive yields one sign only, so half of the values are negated to cover the other.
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

}  // namespace

std::vector<Identity> algorithmIdentities()
{
    // The string names an identity and the function fills in one Call for it; a new one has to be
    // listed here to be returned.
    return {
        {"random_step", randomStep},
        {"random_function", randomFunction},
        {"arithshift", arithShift},
        {"cordic", cordic},
        {"newton_raphson", newtonRaphson},
    };
}

}  // namespace qxdiff
