// Host models of the random-number generators, written from their definitions: the minimal-
// standard generator by its direct formula, the polar method over it, the seed scramble by its
// closed form; and a fixture that builds functions drawing from a state they own.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/Stmt.hpp"

namespace qxtest {

constexpr uint32_t MODULUS = 2147483647u;

// States outside 1..2^31-2 are brought into range first.
inline uint32_t inRange(uint64_t aState)
{
    return aState < 1 ? 1144108930u : aState > 2147483646u ? 2147483646u : static_cast<uint32_t>(aState);
}

// state = 16807 * state mod (2^31 - 1); the number is state / (2^31 - 1).
struct UniformModel {
    uint32_t state;
    double next()
    {
        state = static_cast<uint32_t>(16807ull * inRange(state) % MODULUS);
        return state * 4.656612875245797e-10;
    }
};

// The polar method: pairs in (-1, 1) until inside the unit circle.
struct NormalModel {
    UniformModel uniform;
    double next()
    {
        double sr = 0;
        double t = 0;
        do {
            sr = 2.0 * uniform.next() - 1.0;
            double si = 2.0 * uniform.next() - 1.0;
            t = sr * sr + si * si;
        } while (t > 1.0 || t == 0.0);
        return sr * std::sqrt(-2.0 * std::log(t) / t);
    }
};

// The seed's halves exchanged, bit 15 kept and bit 31 dropped, then brought into range.
inline uint32_t scrambledSeed(uint32_t aSeed)
{
    return inRange(((aSeed & 0x7FFFu) << 16) + (aSeed & 0x8000u) + (aSeed >> 16));
}

class RandomTest : public LoweringTest {
public:
    RandomTest()
    {
        // The logarithm and square root of the normal step are kept for the target library.
        for (CG::Intrinsic kept : {CG::INTRINSIC_LOG, CG::INTRINSIC_SQRT}) {
            ctx->intrinsicDefaults(kept).hasTflImpl = true;
        }
    }

    CG::Type* u32() { return integer(32, false); }
    CG::Type* statePtr() { return t().pointerType(u32()); }

    // "name"(seed) -> (y, state): a local state starts at seed; aDraws times y = step(&state).
    CG::Fcn* stepFcn(const char* aName, CG::AlgorithmIntrinsic aStep, bool aInline, int aDraws = 1,
                     CG::Type* aYType = nullptr)
    {
        CG::Type* yType = aYType ? aYType : dbl();
        CG::Fcn* fcn = makeFcn(aName, {u32()}, {yType, u32()});
        auto f = facade(fcn);
        CG::Var* state = f->localV(u32(), "state");
        CG::Region* body = f->basicBlockR(f->assignS(state, f->derefE(fcn->inputVar(0))));
        CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(aStep, {statePtr()}, {yType}, {f->varE(state)}, &modes);
        CG::CalleeFcn::cast(call->calleeFcn())->attributes().generateInlinedCode = aInline;
        CG::Region* draw = f->basicBlockR(f->assignS(fcn->outputVar(0), call));
        if (aDraws > 1) {
            CG::Var* i = f->localV(f->indexT(), "i");
            draw = f->forLoopR(i, f->numericConstE(f->indexT(), aDraws - 1), draw);
        }
        body->append(draw);
        body->append(f->assignS(fcn->outputVar(1), f->derefE(state)));
        f->insertRegionAtEnd(body);
        return fcn;
    }

    // Outputs of a run on real-world inputs.
    std::vector<CG::Value> run(CG::Fcn* aFcn, const std::vector<double>& aInputs)
    {
        std::vector<CG::Value> inputs;
        for (size_t i = 0; i < aInputs.size(); ++i) {
            inputs.push_back(interp().make(aFcn->inputType(static_cast<unsigned>(i)), aInputs[i]));
        }
        return interp().run(aFcn, inputs);
    }
    static int64_t stored(const CG::Value& aValue) { return aValue.re().stored().toInt64(); }

    // The texts of the comment statements in the scope's functions.
    static std::vector<std::string> comments(CG::Scope* aScope)
    {
        std::vector<std::string> texts;
        for (CG::Symbol* s : aScope->symbols()) {
            CG::Fcn* fcn = CG::Fcn::cast(s);
            for (CG::Node* n = fcn && fcn->cfg() ? fcn->cfg()->firstNode() : nullptr; n != nullptr; n = n->nextNode()) {
                if (const CG::CommentStmt* c = CG::CommentStmt::cast(n)) {
                    texts.push_back(c->text());
                }
            }
        }
        return texts;
    }
};

}  // namespace qxtest
