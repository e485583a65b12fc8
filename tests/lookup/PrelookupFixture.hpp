// Prelookup calls for the tests of the prelookup lowerer and coder: a module function
// f(u, bp | bp0 and spacing, maxIndex[, prevIn]) -> (index, fraction[, prevOut]) whose body is
// one prelookup call (library 14, or 15 for the coder) with the full record of the n-D lookup's
// keys; the reference index and fraction written from the definition; runs of the lowered
// function.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "IndexSearchFixture.hpp"
#include "LoweringHarness.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/SymbolicSize.hpp"

namespace qxtest {

// The options of one prelookup call.
struct PrelookupSpec {
    uint32_t search = 1;  // 0 even, 1 linear, 2 binary
    bool prevIndex = false;
    bool classic = true;
    bool oor = true;
    int extrap = 0;  // 0 clip, 1 linear
    bool indexOnly = false;
    uint32_t interp = 1;  // 2 use above, 3 nearest
    bool outputMode = false;
    bool pow2 = false;
    uint32_t log2 = 0;
    bool evenFormat = false;  // bp0 and the spacing as inputs
    int rounding = 3;
    bool outputAsBus = false;
    bool constMaxIndex = false;
};

// Index and fraction.
struct IndexFraction {
    uint32_t index = 0;
    double fraction = 0;
};

// From the definition: the interval of the ascending breakpoints that holds u and the way from
// its left breakpoint to its right one; the range ends by the options. aDiv computes the
// fraction (u - l) / (r - l) in the arithmetic of the fraction type.
inline IndexFraction referencePrelookup(double aU, const std::vector<double>& aBp, const PrelookupSpec& aSpec,
                                        const std::function<double(double, double, double)>& aDiv)
{
    uint32_t max = static_cast<uint32_t>(aBp.size() - 1);
    IndexFraction r;
    bool guardHigh = aSpec.oor || (aSpec.search == 0 ? aSpec.classic : (aSpec.search == 2 && (!aSpec.classic || aSpec.prevIndex)));
    if (aSpec.oor && aU < aBp[0]) {
        r.index = 0;
        r.fraction = aSpec.extrap == 0 ? 0.0 : aDiv(aU, aBp[0], aBp[1]);
    } else if (guardHigh && aU >= aBp[max]) {
        if (aSpec.classic) {
            r.index = max - 1;
            r.fraction = aSpec.extrap == 0 ? 1.0 : aDiv(aU, aBp[max - 1], aBp[max]);
        } else {
            r.index = max;
            r.fraction = 0.0;
        }
    } else {
        uint32_t k = 0;
        for (uint32_t i = 0; i < max; ++i) {
            if (aBp[i] <= aU) {
                k = i;
            }
        }
        r.index = k;
        r.fraction = aDiv(aU, aBp[k], aBp[k + 1]);
        if (aSpec.interp == 3 && k < max && aBp[k + 1] - aU <= aU - aBp[k]) {
            ++r.index;
        }
        if (aSpec.interp == 2 && aU > aBp[k]) {
            ++r.index;
        }
    }
    if (aSpec.indexOnly) {
        r.fraction = 0;
    }
    return r;
}

class PrelookupTest : public LoweringTest {
public:
    // The record of the call: every key the prelookup reads, the previous index as
    // "prevIndexVar" of a call that is not part of an n-D lookup.
    CG::AlgorithmFcnInfo record(const PrelookupSpec& aSpec, CG::Var* aMaxIndex, CG::Var* aPrevIndex)
    {
        CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
        CG::SymbolicSize* maxIndexConst = CG::SymbolicSizeFactory::size64(ctx.get(), static_cast<int64_t>(fMaxIndexValue));
        std::vector<CG::AlgorithmInternals> entries = {
            {"evenSpacingFormat", int32_t(aSpec.evenFormat)},
            {"BeginIndexSearchUsingPreviousIndexResult", int32_t(aSpec.prevIndex)},
            {"PreLookupBlock", int32_t(1)},
            {"prevIndexVar", aPrevIndex},
            {"IndexSearchMethod", int32_t(aSpec.search)},
            {"cgInterpMeth", int32_t(aSpec.interp)},
            {"cgRndMeth", int32_t(aSpec.rounding)},
            {"cgUseMaxIndexValue", int32_t(aSpec.constMaxIndex)},
            {"cgmaxIndexVar", aMaxIndex},
            {"cgmaxIndexConst", maxIndexConst},
            {"OutputOnlyTheIndex", int32_t(aSpec.indexOnly)},
            {"ExtrapMethod", int32_t(aSpec.extrap)},
            {"cgIndexingMode", int32_t(aSpec.classic)},
            {"cgHasPower2EvenSpacing", int32_t(aSpec.pow2)},
            {"cgLog2Evenspacing", int32_t(aSpec.log2)},
            {"cgOutputMode", int32_t(aSpec.outputMode)},
            {"cgInputCanBeOOR", int32_t(aSpec.oor)},
        };
        if (aSpec.outputAsBus) {
            entries.push_back({"cgOutputAsBus", int32_t(1)});
        }
        info.setInternals(entries);
        return info;
    }

    // Changes of a record before the call is built, for calls the lowerer must refuse.
    using RecordEdit = std::function<void(std::vector<CG::AlgorithmInternals>& aEntries)>;

    // f(u, bp, maxIndex[, prevIn]) -> (index, fraction[, prevOut]); with the even format
    // f(u, bp0, spacing, maxIndex[, prevIn]). The breakpoints have aNumBp elements.
    CG::Fcn* prelookupFcn(const char* aName, const PrelookupSpec& aSpec, CG::Type* aU, CG::Type* aBp, size_t aNumBp,
                          CG::Type* aIndex, CG::Type* aFraction, int aIdentity = CG::PRELOOKUP,
                          const RecordEdit& aEdit = {}, CG::Type* aSpacing = nullptr)
    {
        CG::Type* uint32 = integer(32, false);
        fMaxIndexValue = aNumBp - 1;
        CG::FcnBuilder b(module, aName, ctx->pool());
        b.addInput("u", aU);
        if (aSpec.evenFormat) {
            b.addInput("bp0", aBp).addInput("spacing", aSpacing ? aSpacing : aBp);
        } else {
            b.addInput("bp", t().vectorType(aBp, aNumBp));
        }
        b.addInput("maxIndex", uint32);
        if (aSpec.prevIndex) {
            b.addInput("prevIn", uint32);
        }
        b.addOutput("index", aIndex).addOutput("fraction", aFraction);
        if (aSpec.prevIndex) {
            b.addOutput("prevOut", uint32);
        }
        CG::Fcn* fcn = b.create();
        auto f = facade(fcn);
        CG::Var* prevOut = aSpec.prevIndex ? fcn->outputVar(2) : f->localV(uint32, "prevUnused");
        if (aSpec.prevIndex) {
            f->insertRegionAtEnd(f->basicBlockR(f->assignS(prevOut, f->derefE(fcn->inputVar(aSpec.evenFormat ? 4 : 3)))));
        }
        if (aSpec.indexOnly) {
            // The call does not write the fraction: f gives 0.
            f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(1), f->numericConstE(aFraction, 0))));
        }
        unsigned maxInput = aSpec.evenFormat ? 3 : 2;
        CG::AlgorithmFcnInfo info = record(aSpec, fcn->inputVar(maxInput), prevOut);
        if (aEdit) {
            std::vector<CG::AlgorithmInternals> entries = info.internals().entries();
            aEdit(entries);
            info.setInternals(entries);
        }
        std::vector<CG::Expr*> inputs = {f->varE(fcn->inputVar(0)), f->varE(fcn->inputVar(1))};
        if (aSpec.evenFormat) {
            inputs.push_back(f->derefE(fcn->inputVar(2)));
        }
        inputs.push_back(f->uint32E(static_cast<uint32_t>(aNumBp)));
        std::vector<CG::Type*> inTypes;
        for (CG::Expr* e : inputs) {
            inTypes.push_back(e->type());
        }
        std::vector<CG::Var*> outputs = {fcn->outputVar(0), fcn->outputVar(1)};
        CG::MathModes modes(OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR);
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(static_cast<CG::AlgorithmIntrinsic>(aIdentity), inTypes,
                                                            {aIndex, aFraction}, inputs, &modes, &info, &outputs);
        f->insertRegionAtEnd(f->basicBlockR(f->exprS(call)));
        return fcn;
    }

    // Runs f: index, fraction (0 when only the index is written) and the stored previous index.
    struct Run {
        uint32_t index;
        double fraction;
        int64_t fractionStored;
        uint32_t prevOut;
    };
    Run run(CG::Fcn* aFcn, const PrelookupSpec& aSpec, double aU, const std::vector<double>& aBp, uint32_t aPrevIn = 0)
    {
        std::vector<CG::Value> in = {interp().make(aFcn->inputType(0), aU)};
        if (aSpec.evenFormat) {
            in.push_back(interp().make(aFcn->inputType(1), aBp[0]));
            in.push_back(interp().make(aFcn->inputType(2), aBp[1] - aBp[0]));
        } else {
            in.push_back(interp().makeMatrix(aFcn->inputType(1), aBp));
        }
        CG::Type* uint32 = integer(32, false);
        in.push_back(interp().make(uint32, static_cast<double>(aBp.size() - 1)));
        if (aSpec.prevIndex) {
            in.push_back(interp().make(uint32, aPrevIn));
        }
        std::vector<CG::Value> out = interp().run(aFcn, in);
        Run r;
        r.index = static_cast<uint32_t>(out.at(0).toDouble());
        r.fraction = aSpec.indexOnly ? 0 : out.at(1).toDouble();
        r.fractionStored = aSpec.indexOnly || !out.at(1).re().type().hasStoredInteger()
                               ? 0
                               : static_cast<int64_t>(out.at(1).re().stored().toInt64());
        r.prevOut = aSpec.prevIndex ? static_cast<uint32_t>(out.at(2).toDouble()) : 0;
        return r;
    }

    // The prelookup function that aFcn calls.
    static CG::Fcn* calledFcn(CG::Fcn* aFcn)
    {
        CG::AbstractCallExpr* call = onlyCall(aFcn);
        return call ? call->calleeFcn() : nullptr;
    }

    // The element types of a call: u, breakpoints, index, fraction.
    enum class Types { DOUBLE, INT16, MIXED, INDEX16 };
    struct TypeSet {
        CG::Type* u;
        CG::Type* bp;
        CG::Type* index;
        CG::Type* fraction;
    };
    TypeSet types(Types aTypes)
    {
        switch (aTypes) {
        case Types::INT16: return {integer(16), integer(16), integer(32, false), fix(false, 16, 15)};
        case Types::MIXED: return {dbl(), sgl(), integer(32, false), dbl()};
        case Types::INDEX16: return {dbl(), dbl(), integer(16, false), dbl()};
        default: return {dbl(), dbl(), integer(32, false), dbl()};
        }
    }
    CG::Fcn* prelookupFcn(const char* aName, const PrelookupSpec& aSpec, Types aTypes, size_t aNumBp = 5,
                          const RecordEdit& aEdit = {})
    {
        TypeSet ts = types(aTypes);
        return prelookupFcn(aName, aSpec, ts.u, ts.bp, aNumBp, ts.index, ts.fraction, CG::PRELOOKUP, aEdit);
    }

private:
    uint64_t fMaxIndexValue = 0;
};

}  // namespace qxtest
