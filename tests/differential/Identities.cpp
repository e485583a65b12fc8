// The table of identities of the differential test: per identity, the generator of its calls and
// its reference. References are written from the coders' stated behaviour, never from their
// code: exact big-integer arithmetic for fixed point, the C library and long double for
// floating point. A new identity is a function below and a line in the table at the end.
#include <boost/multiprecision/integer.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Differential.hpp"
#include "RoundingReference.hpp"

namespace qxdiff {
namespace {

using qxtest::Callee;
using Big = FxpRef::BigInt;

double nan() { return std::numeric_limits<double>::quiet_NaN(); }

bool anyNonFinite(const std::vector<CG::Value>& aInputs)
{
    for (const CG::Value& v : aInputs) {
        if (!v.re().isFinite()) {
            return true;
        }
    }
    return false;
}

// A floating-point call's common choices: single or double, non-finite support, inline code and
// configuration; without non-finite support only finite inputs are defined.
struct FloatChoices {
    bool single;
    bool snf;
    bool inlined;
    int config;
};

FloatChoices floatChoices(Call& c)
{
    FloatChoices f;
    f.single = c.pickSingle();
    f.snf = c.pickNonFinites();
    f.inlined = c.pickInline();
    f.config = c.pickConfiguration();
    return f;
}

// Square root: the C library's root, NaN below zero and +0 for -0 with non-finite support;
// without it, only finite non-negative inputs and zeros of either sign.
void sqrtFloat(Call& c)
{
    FloatChoices f = floatChoices(c);
    c.keep({CG::INTRINSIC_ISINF});
    CG::Type* t = c.floatType(f.single);
    c.pickElements();
    c.build(Callee::intrinsic(CG::INTRINSIC_SQRT).nonFinites(f.snf).inlined(f.inlined), {t}, t);
    c.floatOperands(f.single, !f.snf);
    if (!f.snf) {
        c.skip = [](const std::vector<CG::Value>& u) { return u[0].re().toDouble() < 0; };
    }
    c.checkFloat([](const std::vector<double>& u) { return u[0] == 0 ? 0.0 : u[0] < 0 ? nan() : std::sqrt(u[0]); },
                 1, f.snf);
}

// The largest k <= aMax with (k lsb_y)^2 <= u, then one lsb up for ceiling when below u, and for
// nearest, round and convergent when the upper square is strictly nearer; u <= 0 gives 0.
Big sqrtReference(const Big& q, int aExpU, int aExpY, const Big& aMax, int aRounding)
{
    if (q <= 0) {
        return 0;
    }
    int e = 2 * aExpY - aExpU;  // u = q 2^expU; k^2 2^(2 expY) <= u  <=>  k^2 2^e <= q
    Big num = e >= 0 ? q : Big(q << -e);
    Big den = e >= 0 ? Big(Big(1) << e) : Big(1);
    Big k = boost::multiprecision::sqrt(Big(num / den));
    while (k * k * den > num) {
        --k;
    }
    while ((k + 1) * (k + 1) * den <= num) {
        ++k;
    }
    if (k >= aMax) {
        return aMax;
    }
    bool up = false;
    if (aRounding == FXP_ROUND_CEIL) {
        up = k * k * den < num;
    } else if (aRounding == FXP_ROUND_NEAREST || aRounding == FXP_ROUND_ROUND || aRounding == FXP_ROUND_CONVERGENT) {
        up = (k + 1) * (k + 1) * den - num < num - k * k * den;
    }
    return up ? Big(k + 1) : k;
}

void sqrtFixpt(Call& c)
{
    FxpRef::Format u = c.pickFixpt(2, 32, false);
    FxpRef::Format y = c.pickFixpt(2, 32, false);
    std::pair<int, int> modes = c.pickModes();
    bool snf = c.pickNonFinites();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_ISINF});
    Callee callee = Callee::intrinsic(CG::INTRINSIC_SQRT).nonFinites(snf).inlined(inlined).withModes(modes.first, modes.second);
    // A record's operation type holds the squares of y exactly; it is given where it holds u too:
    // u of y's format with no more fraction bits than bits (u5En8 would overflow u10En16) and no
    // positive exponent (u4E1 would round in u8E2).
    bool recordHoldsU =
        u.isSigned == y.isSigned && u.wl == y.wl && u.exp == y.exp && y.exp <= 0 && -y.exp <= int(y.wl);
    if (recordHoldsU && c.rng.chance(50)) {
        c.note("record");
        callee.withOperationType(c.t().fixptType(y.isSigned, 2 * y.wl + (y.isSigned ? 1 : 0), 1.0, 2 * y.exp, 0.0));
    }
    c.pickElements();
    c.build(callee, {c.fixptType(u)}, c.fixptType(y));
    c.operands.push_back(c.storedOperand(u));
    Big yMax = FxpRef::maxStored<Big>(y);
    int rounding = modes.second;
    c.checkStored([u, y, yMax, rounding](const std::vector<Big>& q) {
        return sqrtReference(q[0], u.exp, y.exp, yMax, rounding);
    });
}

void signedSqrtFloat(Call& c)
{
    FloatChoices f = floatChoices(c);
    c.keep({CG::INTRINSIC_ISINF});
    CG::Type* t = c.floatType(f.single);
    c.pickElements();
    c.build(Callee::algorithm(CG::SIGNEDSQRT).nonFinites(f.snf).inlined(f.inlined), {t}, t);
    c.floatOperands(f.single, !f.snf);
    c.checkFloat(
        [](const std::vector<double>& u) { return u[0] == 0 ? 0.0 : u[0] < 0 ? -std::sqrt(-u[0]) : std::sqrt(u[0]); },
        1, f.snf);
}

// The hypotenuse within two ulps of long double; a NaN operand gives NaN, else an infinite one
// infinity; two zeros take the equal-magnitude branch |u1| sqrt(2), and the lowered abs keeps -0.
void hypotFloat(Call& c)
{
    FloatChoices f = floatChoices(c);
    CG::Type* t = c.floatType(f.single);
    c.pickElements();
    c.build(Callee::intrinsic(CG::INTRINSIC_HYPOT).nonFinites(f.snf).inlined(f.inlined), {t, t}, t);
    c.floatOperands(f.single, !f.snf, 2);
    c.checkFloat(
        [](const std::vector<double>& u) {
            if (std::isnan(u[0]) || std::isnan(u[1])) {
                return nan();
            }
            if (u[0] == 0 && u[1] == 0) {
                return u[0];
            }
            return static_cast<double>(std::hypot(static_cast<long double>(u[0]), static_cast<long double>(u[1])));
        },
        2);
}

void absFloat(Call& c)
{
    FloatChoices f = floatChoices(c);
    c.keep({CG::INTRINSIC_ISNAN});
    CG::Type* t = c.floatType(f.single);
    c.pickElements();
    c.build(Callee::intrinsic(CG::INTRINSIC_ABS).nonFinites(f.snf).inlined(f.inlined), {t}, t);
    c.floatOperands(f.single);
    // -0 takes the positive branch and stays -0.
    c.checkFloat([](const std::vector<double>& u) { return u[0] < 0 ? -u[0] : u[0]; });
}

// Sign: -1, 0 or 1; NaN gives NaN; a zero gives +0 with non-finite support and itself without.
void signFloat(Call& c)
{
    FloatChoices f = floatChoices(c);
    c.keep({CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN});
    CG::Type* t = c.floatType(f.single);
    c.pickElements();
    c.build(Callee::intrinsic(CG::INTRINSIC_SIGN).nonFinites(f.snf).inlined(f.inlined), {t}, t);
    c.floatOperands(f.single);
    bool snf = f.snf;
    c.checkFloat([snf](const std::vector<double>& u) {
        if (std::isnan(u[0])) {
            return nan();
        }
        return u[0] > 0 ? 1.0 : u[0] < 0 ? -1.0 : snf ? 0.0 : u[0];
    });
}

// |u1| with the sign of the comparison u2 < 0: -0 and NaN give the positive magnitude.
void copysignFloat(Call& c)
{
    FloatChoices f = floatChoices(c);
    bool absKept = c.rng.chance(30);
    if (absKept) {
        c.note("abs-kept");
        c.keep({CG::INTRINSIC_ABS});
    }
    CG::Type* t = c.floatType(f.single);
    c.pickElements();
    c.build(Callee::intrinsic(CG::INTRINSIC_COPYSIGN).nonFinites(f.snf).inlined(f.inlined), {t, t}, t);
    c.floatOperands(f.single, false, 2);
    // The lowered abs keeps -0 (the target's fabs does not), and the negation of -0 is +0.
    c.checkFloat([absKept](const std::vector<double>& u) {
        double m = absKept ? std::fabs(u[0]) : u[0] < 0 ? -u[0] : u[0];
        return u[1] < 0 ? -m : m;
    });
}

// The operand chosen: min picks u1 when u1 <= u2, max when u1 >= u2, the NaN-propagating forms
// pick u2 when u1 >= u2 (minimum) or u1 <= u2 (maximum); strict comparisons in configuration 1;
// with non-finite support a NaN u2 also picks the operand of the comparison's "when".
void minMaxFloat(Call& c)
{
    int kind = static_cast<int>(c.rng.below(4));
    static const char* names[] = {"min", "max", "minnan", "maxnan"};
    c.note(names[kind]);
    FloatChoices f = floatChoices(c);
    c.keep({CG::INTRINSIC_ISNAN});
    CG::Type* t = c.floatType(f.single);
    Callee callee = kind == 0   ? Callee::intrinsic(CG::INTRINSIC_MIN)
                    : kind == 1 ? Callee::intrinsic(CG::INTRINSIC_MAX)
                    : kind == 2 ? Callee::algorithm(CG::MINNAN)
                                : Callee::algorithm(CG::MAXNAN);
    c.pickElements();
    c.build(callee.nonFinites(f.snf).inlined(f.inlined), {t, t}, t);
    c.floatOperands(f.single, false, 2);
    int config = f.config;
    bool snf = f.snf;
    c.checkFloat([kind, config, snf](const std::vector<double>& u) {
        double a = u[0], b = u[1];
        bool strict = config == 1;
        bool less = kind == 0 || kind == 3;
        bool when = less ? (strict ? a < b : a <= b) : (strict ? a > b : a >= b);
        when = when || (snf && std::isnan(b));
        bool firstIsA = kind <= 1;
        return when == firstIsA ? a : b;
    });
}

// Integer min and max of one built-in type: the smaller or larger value.
void minMaxInteger(Call& c)
{
    bool isMax = c.rng.chance(50);
    bool nanForm = c.rng.chance(30);
    c.note(std::string(isMax ? "max" : "min") + (nanForm ? "nan" : ""));
    static const unsigned widths[] = {8, 16, 32};
    FxpRef::Format fmt{c.rng.chance(50), widths[c.rng.below(3)], 0};
    c.note(FxpRef::describe(fmt));
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_ISNAN});
    CG::Type* t = c.integer(fmt.wl, fmt.isSigned);
    Callee callee = nanForm ? Callee::algorithm(isMax ? CG::MAXNAN : CG::MINNAN)
                            : Callee::intrinsic(isMax ? CG::INTRINSIC_MAX : CG::INTRINSIC_MIN);
    c.pickElements();
    c.build(callee.inlined(inlined), {t, t}, t);
    c.operands = {c.storedOperand(fmt), c.storedOperand(fmt)};
    c.checkStored([isMax](const std::vector<Big>& q) { return isMax ? std::max(q[0], q[1]) : std::min(q[0], q[1]); });
}

// The rounding functions: the exact forms against the C library and exact arithmetic, the short
// forms of convergent, nearest and round against what their formulas give. ceil and floor are
// lowered in configuration 2 only (kept for the target elsewhere), fix is kept in it.
void roundingFloat(Call& c)
{
    struct Kind {
        const char* name;
        CG::Intrinsic id;
        bool hasShortForm;
    };
    static const Kind kinds[] = {{"ceil", CG::INTRINSIC_CEIL, false},          {"floor", CG::INTRINSIC_FLOOR, false},
                                 {"fix", CG::INTRINSIC_FIX, false},            {"convergent", CG::INTRINSIC_CONVERGENT, true},
                                 {"nearest", CG::INTRINSIC_NEAREST, true},     {"round", CG::INTRINSIC_ROUND, true}};
    const Kind& k = kinds[c.rng.below(6)];
    c.note(k.name);
    bool strict = !k.hasShortForm || c.rng.chance(50);
    if (k.hasShortForm) {
        c.note(strict ? "exact" : "short");
    }
    bool inSingle = c.pickSingle();
    bool outSingle = c.rng.chance(20) ? !inSingle : inSingle;
    if (outSingle != inSingle) {
        c.note(outSingle ? "to-single" : "to-double");
    }
    bool inlined = c.pickInline();
    // ceil and floor are lowered in configuration 2 only, fix outside it.
    bool plc = k.id == CG::INTRINSIC_CEIL || k.id == CG::INTRINSIC_FLOOR ? true
               : k.id == CG::INTRINSIC_FIX                               ? false
                                                                          : c.rng.chance(50);
    c.note(plc ? "config2" : "config0");
    if (plc) {
        c.flags = c.flags.plc();
        c.keep({CG::INTRINSIC_ABS, CG::INTRINSIC_REM, CG::INTRINSIC_FMOD, CG::INTRINSIC_FIX});
    } else {
        c.keep({CG::INTRINSIC_ABS, CG::INTRINSIC_REM, CG::INTRINSIC_FMOD, CG::INTRINSIC_CEIL, CG::INTRINSIC_FLOOR});
    }
    c.pickElements();
    c.build(Callee::intrinsic(k.id).strict(strict).inlined(inlined), {c.floatType(inSingle)}, c.floatType(outSingle));
    c.floatOperands(inSingle);
    CG::Intrinsic id = k.id;
    c.checkFloat([id, strict, inSingle](const std::vector<double>& u) {
        double v = u[0];
        switch (id) {
        case CG::INTRINSIC_CEIL: return std::ceil(v);
        case CG::INTRINSIC_FLOOR: return std::floor(v);
        case CG::INTRINSIC_FIX: return std::trunc(v);
        case CG::INTRINSIC_CONVERGENT: return strict ? qxtest::tiesToEven(v) : qxtest::shortConvergent(v, inSingle);
        case CG::INTRINSIC_NEAREST: return strict ? qxtest::exactNearest(v) : qxtest::shortNearest(v, inSingle);
        default: return strict ? std::round(v) : qxtest::shortRound(v, inSingle);
        }
    });
}

// The floating-point rem and mod bodies: in configuration 0 rem is the target's fmod with a
// correction for quotients within an epsilon of an integer when the divisor is not integral;
// elsewhere u1 - whole(u1 / u2) u2 for integral divisors and (q - whole(q)) u2 otherwise; mod
// of a zero divisor is u1; non-finite operands give NaN with non-finite support.
template <typename Real>
Real remainderFormula(bool aIsMod, int aConfig, bool aSnf, Real u1, Real u2)
{
    const Real eps = std::numeric_limits<Real>::epsilon();
    auto nearInteger = [&](Real q) { return std::fabs(q - std::round(q)) <= eps * std::fabs(q); };
    bool finite = std::isfinite(u1) && std::isfinite(u2);
    Real notANumber = std::numeric_limits<Real>::quiet_NaN();
    if (aIsMod) {
        if (u2 == 0) {
            return u1;
        }
        if (aSnf && !finite) {
            return notANumber;
        }
    } else if (aConfig == 0) {
        if (aSnf && !finite) {
            return notANumber;
        }
        if (u2 != 0 && u2 != std::trunc(u2)) {
            return nearInteger(u1 / u2) ? Real(0) : std::fmod(u1, u2);
        }
        return std::fmod(u1, u2);
    } else if (aSnf && (u2 == 0 || !finite)) {
        return notANumber;
    }
    Real q = u1 / u2;
    Real whole = aIsMod ? std::floor(q) : std::trunc(q);
    if (u2 <= std::floor(u2)) {
        return u1 - whole * u2;
    }
    return nearInteger(q) ? Real(0) : (q - whole) * u2;
}

void remainderFloat(Call& c)
{
    bool isMod = c.rng.chance(50);
    c.note(isMod ? "mod" : "rem");
    FloatChoices f = floatChoices(c);
    c.keep({CG::INTRINSIC_FMOD, CG::INTRINSIC_FLOOR, CG::INTRINSIC_FIX, CG::INTRINSIC_ROUND, CG::INTRINSIC_ABS,
            CG::INTRINSIC_ISFINITE, CG::INTRINSIC_GET_NAN});
    CG::Type* t = c.floatType(f.single);
    c.pickElements();
    c.build(Callee::intrinsic(isMod ? CG::INTRINSIC_MOD : CG::INTRINSIC_REM).nonFinites(f.snf).inlined(f.inlined),
            {t, t}, t);
    c.floatOperands(f.single, false, 2);
    bool snf = f.snf;
    int config = f.config;
    c.skip = [isMod, snf, config](const std::vector<CG::Value>& u) {
        bool zeroDivisor = u[1].re().isZero();
        if (!snf && anyNonFinite(u) && !(isMod && zeroDivisor)) {
            return true;  // without non-finite support only a zero divisor of mod is defined
        }
        return !snf && !isMod && config != 0 && zeroDivisor;  // nothing guards the division by zero
    };
    bool single = f.single;
    c.checkFloat([isMod, config, snf, single](const std::vector<double>& u) {
        return single ? double(remainderFormula<float>(isMod, config, snf, float(u[0]), float(u[1])))
                      : remainderFormula<double>(isMod, config, snf, u[0], u[1]);
    });
}

// Integer rem truncates the quotient, mod floors it; a zero divisor gives 0 (rem) or the
// dividend (mod).
void remainderInteger(Call& c)
{
    bool isMod = c.rng.chance(50);
    c.note(isMod ? "mod" : "rem");
    // Built-in integers, or one binary-point format with fraction bits for both operands and y:
    // the quotient is an integer either way.
    static const unsigned widths[] = {8, 16, 32};
    FxpRef::Format fmt{c.rng.chance(50), widths[c.rng.below(3)], 0};
    if (c.rng.chance(40)) {
        fmt = c.pickFixpt(2, 32, false);
    } else {
        c.note(FxpRef::describe(fmt));
    }
    std::pair<int, int> modes = c.pickModes();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_FMOD, CG::INTRINSIC_FLOOR, CG::INTRINSIC_FIX, CG::INTRINSIC_ROUND, CG::INTRINSIC_ABS,
            CG::INTRINSIC_ISFINITE, CG::INTRINSIC_GET_NAN});
    CG::Type* t = c.fixptType(fmt);
    c.pickElements();
    c.build(Callee::intrinsic(isMod ? CG::INTRINSIC_MOD : CG::INTRINSIC_REM)
                .inlined(inlined)
                .withModes(modes.first, modes.second),
            {t, t}, t);
    c.operands = {c.storedOperand(fmt), c.storedOperand(fmt)};
    c.checkStored([isMod](const std::vector<Big>& q) {
        const Big& a = q[0];
        const Big& b = q[1];
        if (b == 0) {
            return isMod ? a : Big(0);
        }
        Big r = a - b * (a / b);
        return isMod && r != 0 && ((r < 0) != (b < 0)) ? Big(r + b) : r;
    });
}

// isnan, isinf and isfinite with non-finite support: the C library's predicates.
void nonFinitePredicate(Call& c)
{
    static const CG::Intrinsic ids[] = {CG::INTRINSIC_ISNAN, CG::INTRINSIC_ISINF, CG::INTRINSIC_ISFINITE};
    int k = static_cast<int>(c.rng.below(3));
    c.note(CG::intrinsicName(ids[k]));
    bool single = c.pickSingle();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.build(Callee::intrinsic(ids[k]).inlined(inlined), {c.floatType(single)}, c.dbl());
    c.floatOperands(single);
    c.checkFloat([k](const std::vector<double>& u) {
        bool r = k == 0 ? std::isnan(u[0]) : k == 1 ? std::isinf(u[0]) : std::isfinite(u[0]);
        return r ? 1.0 : 0.0;
    });
}

// |u| in y's type: the exact magnitude rounded (simplest as floor for a fixed-point source) and
// overflowing by the call's modes.
void absFixpt(Call& c)
{
    FxpRef::Format u = c.pickFixpt(2, 64, true);
    FxpRef::Format y = c.rng.chance(40) ? u : c.pickFixpt(2, 64, true);
    std::pair<int, int> modes = c.pickModes();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_ISNAN});
    c.pickElements();
    c.build(Callee::intrinsic(CG::INTRINSIC_ABS).inlined(inlined).withModes(modes.first, modes.second),
            {c.fixptType(u)}, c.fixptType(y));
    c.operands.push_back(c.storedOperand(u));
    int rounding = FxpRef::resolveRounding(modes.second, false);
    int overflow = modes.first == OVERFLOW_MODE_SATURATE ? FxpRef::SATURATE : FxpRef::WRAP;
    c.checkStored([u, y, rounding, overflow](const std::vector<Big>& q) {
        FxpRef::Exact value = FxpRef::realOf(u, q[0]);
        FxpRef::Exact magnitude = value.num < 0 ? FxpRef::Exact{-value.num, value.den} : value;
        return FxpRef::quantise(magnitude, y, rounding, overflow);
    });
}

// min and max of binary-point formats: the smaller or larger exact value in y's type.
void minMaxFixpt(Call& c)
{
    bool isMax = c.rng.chance(50);
    c.note(isMax ? "max" : "min");
    FxpRef::Format u1 = c.pickFixpt(2, 32, false);
    FxpRef::Format u2 = c.rng.chance(50) ? u1 : c.pickFixpt(2, 32, false);
    FxpRef::Format y = c.rng.chance(50) ? u1 : c.pickFixpt(2, 32, false);
    std::pair<int, int> modes = c.pickModes();
    bool inlined = c.pickInline();
    c.pickConfiguration();
    c.keep({CG::INTRINSIC_ISNAN});
    c.pickElements();
    c.build(Callee::intrinsic(isMax ? CG::INTRINSIC_MAX : CG::INTRINSIC_MIN)
                .inlined(inlined)
                .withModes(modes.first, modes.second),
            {c.fixptType(u1), c.fixptType(u2)}, c.fixptType(y));
    c.operands = {c.storedOperand(u1), c.storedOperand(u2)};
    int rounding = FxpRef::resolveRounding(modes.second, false);
    int overflow = modes.first == OVERFLOW_MODE_SATURATE ? FxpRef::SATURATE : FxpRef::WRAP;
    c.checkStored([isMax, u1, u2, y, rounding, overflow](const std::vector<Big>& q) {
        FxpRef::Exact a = FxpRef::realOf(u1, q[0]);
        FxpRef::Exact b = FxpRef::realOf(u2, q[1]);
        bool takeA = isMax ? FxpRef::compare(a, b) >= 0 : FxpRef::compare(a, b) <= 0;
        return FxpRef::quantise(takeA ? a : b, y, rounding, overflow);
    });
}

// ldexp in configurations 1 and 2: the C library's, bit for bit, for exponents of every
// built-in width and signedness.
void ldexpFloat(Call& c)
{
    bool single = c.pickSingle();
    bool snf = c.pickNonFinites();
    bool inlined = c.pickInline();
    c.pickDesignOrPlcConfiguration();
    c.keep({CG::INTRINSIC_FLOOR, CG::INTRINSIC_ISFINITE, CG::INTRINSIC_ISINF, CG::INTRINSIC_ISNAN,
            CG::INTRINSIC_GET_NAN, CG::INTRINSIC_GET_INF});
    static const unsigned widths[] = {8, 16, 32};
    FxpRef::Format n{c.rng.chance(70), widths[c.rng.below(3)], 0};
    c.note("n " + FxpRef::describe(n));
    CG::Type* t = c.floatType(single);
    c.pickElements();
    c.build(Callee::intrinsic(CG::INTRINSIC_LDEXP).nonFinites(snf).inlined(inlined), {t, c.integer(n.wl, n.isSigned)},
            t);
    c.operands = {c.floatOperand(single, !snf), c.storedOperand(n)};
    c.checkFloat([single](const std::vector<double>& u) {
        int e = static_cast<int>(std::max(-100000.0, std::min(100000.0, u[1])));
        return single ? double(std::ldexp(float(u[0]), e)) : std::ldexp(u[0], e);
    });
}

// Real powers: with non-finite support a NaN operand gives NaN, and so does |u1| = 1 with an
// infinite exponent; exponent 0 gives 1, 1 gives u1, -1 gives 1 / u1, 2 gives u1 u1 and 0.5 the
// square root (NaN below zero, +0 for -0); a negative base (-inf among them) with a finite
// fractional exponent has no real power: NaN; the C library's pow everywhere else. Without
// non-finite support the call is the target's pow itself.
void powFloat(Call& c)
{
    FloatChoices f = floatChoices(c);
    c.keep({CG::INTRINSIC_FLOOR, CG::INTRINSIC_ROUND, CG::INTRINSIC_REM, CG::INTRINSIC_EXP, CG::INTRINSIC_COS,
            CG::INTRINSIC_SIN, CG::INTRINSIC_ATAN2, CG::INTRINSIC_ISNAN, CG::INTRINSIC_ISINF, CG::INTRINSIC_ISFINITE,
            CG::INTRINSIC_GET_NAN, CG::INTRINSIC_GET_INF, CG::INTRINSIC_GET_MINUS_INF});
    CG::Type* t = c.floatType(f.single);
    c.pickElements();
    c.build(Callee::intrinsic(CG::INTRINSIC_POW).nonFinites(f.snf).inlined(f.inlined), {t, t}, t);
    c.operands = {c.floatOperand(f.single, !f.snf), c.floatOperand(f.single, !f.snf)};
    bool single = f.single;
    bool snf = f.snf;
    c.checkFloat(
        [single, snf](const std::vector<double>& u) {
            double a = u[0], b = u[1];
            if (!snf) {
                return single ? double(std::pow(float(a), float(b))) : std::pow(a, b);
            }
            if (std::isnan(a) || std::isnan(b) || (std::fabs(a) == 1 && std::isinf(b))) {
                return nan();
            }
            if (b == 0) {
                return 1.0;
            }
            if (b == 1) {
                return a;
            }
            if (a < 0 && std::isfinite(b) && b != std::floor(b) && b != 0.5) {
                return nan();
            }
            if (single) {
                float x = float(a);
                return b == -1 ? double(1.0f / x)
                       : b == 2 ? double(x * x)
                       : b == 0.5 ? (x == 0 ? 0.0 : x < 0 ? nan() : double(std::sqrt(x)))
                                  : double(std::pow(x, float(b)));
            }
            return b == -1 ? 1.0 / a
                   : b == 2 ? a * a
                   : b == 0.5 ? (a == 0 ? 0.0 : a < 0 ? nan() : std::sqrt(a))
                              : std::pow(a, b);
        },
        0, f.snf);
}

const std::vector<Identity> kIdentities = {
    {"sqrt_float", sqrtFloat},
    {"sqrt_fixpt", sqrtFixpt},
    {"signedsqrt_float", signedSqrtFloat},
    {"hypot_float", hypotFloat},
    {"abs_float", absFloat},
    {"sign_float", signFloat},
    {"copysign_float", copysignFloat},
    {"minmax_float", minMaxFloat},
    {"minmax_integer", minMaxInteger},
    {"rounding_float", roundingFloat},
    {"remainder_float", remainderFloat},
    {"remainder_fixpt", remainderInteger},
    {"nonfinite_predicate", nonFinitePredicate},
    {"abs_fixpt", absFixpt},
    {"minmax_fixpt", minMaxFixpt},
    {"ldexp_float", ldexpFloat},
    {"pow_float", powFloat},
};

}  // namespace

const std::vector<Identity>& identities()
{
    static const std::vector<Identity> all = [] {
        std::vector<Identity> v = kIdentities;
        for (const std::vector<Identity>& more : {arithmeticIdentities(), algorithmIdentities()}) {
            v.insert(v.end(), more.begin(), more.end());
        }
        return v;
    }();
    return all;
}

}  // namespace qxdiff
