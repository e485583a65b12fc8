// Interpolation calls (library 17) for the tests of the interpolation lowerers: a module
// function f(index, fraction, table, stride, maxIndex) -> y whose body is the interpolation call
// with a record of every internal the lowerer reads, the multilinear reference from the
// definition, and runs of the lowered function.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/SymbolicSize.hpp"

namespace qxtest {

// One interpolation call: its dimensions (breakpoints per dimension, interpolated ones first),
// method, indexing and types. Null types are double; the index type is uint32 unless given.
struct InterpSpec {
    // Entry d is the breakpoint count of dimension d. The leading numFractions dimensions are
    // interpolated and the rest only select an index, so the list needs at least numFractions
    // entries. A count of 0 is not usable, because maximum indices are computed as count minus 1.
    std::vector<uint32_t> points;  // breakpoints per dimension
    uint32_t numFractions = 1;
    uint32_t method = 1;  // 0 flat, 1 linear, 3 nearest
    bool classic = true;
    int extrap = 0;
    bool complexTable = false;
    bool inlineRequest = false;
    int rounding = 3;  // floor
    int overflow = 0;
    int linterpHow = 0;
    int interLinterpHow = 0;
    bool useDimsizesValue = true;
    bool useMaxIndexValue = true;
    CG::Type* index = nullptr;
    CG::Type* fraction = nullptr;
    CG::Type* table = nullptr;
    CG::Type* output = nullptr;
    CG::Type* difference = nullptr;
    CG::Type* intermediate = nullptr;
    CG::Type* interDiff = nullptr;
    // Model-level calls: index and fraction inputs of their own, clipped by these modes.
    bool firstLevel = false;
    std::vector<int> clipIndices;
    std::vector<int> clipFractions;
    bool fractionRangeChecking = true;
    // The identity of the call: 17, or 18 to 23 for the interpolation coder.
    int identity = 17;
};

// Strides of a column-major table with these breakpoint counts.
inline std::vector<uint32_t> stridesOf(const std::vector<uint32_t>& aPoints)
{
    // The stride is stored before the count is multiplied in, so the first dimension gets 1 and
    // the last count does not influence the result. Counts {4, 3, 2} give strides {1, 4, 12}.
    std::vector<uint32_t> strides;
    uint32_t s = 1;
    for (uint32_t n : aPoints) {
        strides.push_back(s);
        s *= n;
    }
    return strides;
}

// Number of table elements, the product of the counts: {4, 3, 2} gives 24. An empty list gives 1.
inline size_t tableSize(const std::vector<uint32_t>& aPoints)
{
    size_t n = 1;
    for (uint32_t p : aPoints) {
        n *= p;
    }
    return n;
}

// The multilinear interpolation of the table at (k, f) from the definition: the sum over the
// 2^N corners of the cell of the corner's value times the product of its weights (f or 1 - f
// per interpolated dimension); selection dimensions pick their index. A corner beyond the last
// breakpoint (non-classic indexing at the upper end, where f is taken as 0) has weight 0.
inline double multilinear(const std::vector<double>& aTable, const std::vector<uint32_t>& aPoints, uint32_t aNumFractions,
                          const std::vector<uint32_t>& aIndex, const std::vector<double>& aFraction)
{
    std::vector<uint32_t> strides = stridesOf(aPoints);
    double sum = 0;
    // Bit d of corner tells whether interpolated dimension d takes the upper breakpoint. With two
    // fractions, corner 2 (binary 10) is the lower breakpoint in dimension 0 and the upper one in
    // dimension 1. The shift needs aNumFractions below 32.
    for (uint32_t corner = 0; corner < (1U << aNumFractions); ++corner) {
        double weight = 1;
        size_t offset = 0;
        bool inside = true;
        for (uint32_t d = 0; d < aPoints.size(); ++d) {
            uint32_t k = aIndex[d];
            // Selection dimensions skip this step: they add no weight and keep the given index, so
            // aFraction needs entries for the interpolated dimensions alone.
            if (d < aNumFractions) {
                bool up = (corner >> d) & 1U;
                weight *= up ? aFraction[d] : 1 - aFraction[d];
                k += up ? 1 : 0;
            }
            // The offset is still accumulated after this, but it then no longer names a valid
            // element and must not be used to read the table.
            if (k >= aPoints[d]) {
                inside = false;
            }
            offset += static_cast<size_t>(k) * strides[d];
        }
        // Skipping zero weights is what allows an index on the last breakpoint. With 4 points, k =
        // 3 and f = 0, corner 0 reads element 3 with weight 1, while corner 1 would need element 4
        // but has weight 0 and drops out.
        if (weight != 0) {
            EXPECT_TRUE(inside) << "a corner of non-zero weight lies outside the table";
            // EXPECT_TRUE records a failure and carries on, so the condition here is what prevents
            // a read past the table. In the regular case, k = 1 and f = 0.25 in one dimension sum
            // to 0.75 * table[1] + 0.25 * table[2].
            sum += inside ? weight * aTable[offset] : 0;
        }
    }
    return sum;
}

// Fixture that pairs the two halves of a test: interpFcn builds the call from an InterpSpec, and
// run evaluates the function with arguments laid out by the same spec. Both must receive the same
// spec, since input count, order and shapes follow from it.
class InterpTest : public LoweringTest {
public:
    // Resolves an unset type of the spec to double.
    CG::Type* orDouble(CG::Type* aType) { return aType ? aType : dbl(); }

    // f(index, fraction, table, stride, maxIndex) -> y: y = the interpolation of the table.
    // With firstLevel the index and fraction inputs are per dimension (k0, f0, k1, f1, ...)
    // and the vectors are locals.
    CG::Fcn* interpFcn(const char* aName, const InterpSpec& aSpec,
                       const std::function<void(std::vector<CG::AlgorithmInternals>&)>& aEdit = {})
    {
        const uint32_t nD = static_cast<uint32_t>(aSpec.points.size());
        const uint32_t nF = aSpec.numFractions;
        CG::Type* indexT = aSpec.index ? aSpec.index : integer(32, false);
        CG::Type* fracT = orDouble(aSpec.fraction);
        CG::Type* tableElementT = orDouble(aSpec.table);
        CG::Type* tableT = aSpec.complexTable ? t().complexType(tableElementT) : tableElementT;
        // The output type falls back to the table's component type and then to double. For a
        // complex table the complex type is wrapped around that result, so the spec names
        // component types and not complex ones.
        CG::Type* outT = orDouble(aSpec.output ? aSpec.output : aSpec.table);
        if (aSpec.complexTable) {
            outT = t().complexType(outT);
        }
        CG::Type* u32 = integer(32, false);
        // One dimension uses a plain scalar instead of a one-element vector. The same rule holds
        // for fractions and maximum indices, and run relies on it by choosing a matrix or a scalar
        // from the input's type.
        CG::Type* indexVecT = nD == 1 ? indexT : t().vectorType(indexT, nD);
        CG::Type* fracVecT = nF == 1 ? fracT : t().vectorType(fracT, nF);
        // The stride is a vector from three interpolated dimensions on and a single number below
        // that. For the single number, run passes the stride of dimension 1.
        CG::Type* strideT = nF >= 3 ? t().vectorType(u32, nD) : u32;
        CG::Type* maxT = nD == 1 ? u32 : t().vectorType(u32, nD);
        CG::FcnBuilder b(module, aName, ctx->pool());
        // Inputs alternate while there are fractions, then only indices follow. With three
        // dimensions and two fractions the order is k0, f0, k1, f1, k2, which the position
        // arithmetic further down depends on.
        if (aSpec.firstLevel) {
            for (uint32_t d = 0; d < nD; ++d) {
                b.addInput(ctx->intern("k" + std::to_string(d)), indexT);
                if (d < nF) {
                    b.addInput(ctx->intern("f" + std::to_string(d)), fracT);
                }
            }
        } else {
            b.addInput("index", indexVecT).addInput("fraction", fracVecT);
        }
        b.addInput("table", t().vectorType(tableT, tableSize(aSpec.points)))
            .addInput("stride", strideT)
            .addInput("maxIndex", maxT)
            .addOutput("y", outT);
        CG::Fcn* fcn = b.create();
        auto f = facade(fcn);
        // The number of leading inputs varies (two, or one per index and fraction), so table,
        // stride and maxIndex are located by counting back from the end. Adding an input after
        // them would shift all three.
        unsigned numIn = fcn->numInputs();
        CG::Var* tableVar = fcn->inputVar(numIn - 3);
        CG::Var* strideVar = fcn->inputVar(numIn - 2);
        CG::Var* maxVar = fcn->inputVar(numIn - 1);
        // For a first-level call these are locals that the body built here does not assign. The
        // record refers to them, while the call's operands are the separate inputs.
        CG::Var* indexVar = aSpec.firstLevel ? f->localV(indexVecT, "bpIndex") : fcn->inputVar(0);
        CG::Var* fracVar = aSpec.firstLevel ? f->localV(fracVecT, "frac") : fcn->inputVar(1);
        // The three dummy variables carry types into the record, as differenceVar, intermediateVar
        // and interDiffVar. No statement built here reads or writes them.
        CG::Var* dVar = f->localV(orDouble(aSpec.difference), "dummyD");
        CG::Var* iVar = f->localV(orDouble(aSpec.intermediate), "dummyI");
        CG::Var* eVar = f->localV(orDouble(aSpec.interDiff), "dummyE");
        std::vector<uint32_t> strides = stridesOf(aSpec.points);
        auto key = [&](const std::string& aKey) { return ctx->intern(aKey); };
        auto size = [&](int64_t aValue) { return CG::SymbolicSizeFactory::size64(ctx.get(), aValue); };
        std::vector<CG::AlgorithmInternals> in = {
            {key("NumIndexDims"), static_cast<int32_t>(nD)},
            {key("NumFractionDims"), static_cast<int32_t>(nF)},
            {key("commonIndexTypeVar"), indexVar},
            {key("commonFractionTypeVar"), fracVar},
            {key("firstLevelFuncCall"), aSpec.firstLevel ? 1 : 0},
            {key("bpIndexVectorVar"), indexVar},
            {key("fractionVectorVar"), fracVar},
            {key("generateFractionRangeChecking"), aSpec.fractionRangeChecking ? 1 : 0},
        };
        // A fraction variable of its own exists for first-level calls, where f of dimension i is
        // input 2 * i + 1, and for a single fraction. Otherwise the fractions share one vector,
        // and the entry is null.
        for (uint32_t i = 0; i < nF; ++i) {
            in.push_back({key("fracPortVars" + std::to_string(i)),
                          aSpec.firstLevel ? fcn->inputVar(2 * i + 1) : (nF == 1 ? fracVar : nullptr)});
        }
        in.push_back({key("cgComplexTable"), aSpec.complexTable ? 1 : 0});
        in.push_back({key("canUseDimsizesValue"), aSpec.useDimsizesValue ? 1 : 0});
        in.push_back({key("dimsizesVar"), strideVar});
        // Despite the key's name, these entries hold strides and not counts: points {4, 3} record
        // 1 and 4.
        for (uint32_t d = 0; d < nD; ++d) {
            in.push_back({key("dimsizesConst" + std::to_string(d)), size(strides[d])});
        }
        in.push_back({key("canUseMaxIndexValue"), aSpec.useMaxIndexValue ? 1 : 0});
        in.push_back({key("maxIndexVar"), maxVar});
        // Highest valid index per dimension, so 4 breakpoints record 3. The subtraction is
        // unsigned and would wrap for a count of 0.
        for (uint32_t d = 0; d < nD; ++d) {
            in.push_back({key("maxIndexConst" + std::to_string(d)), size(aSpec.points[d] - 1)});
        }
        in.insert(in.end(), {{key("InterpMethod"), static_cast<int32_t>(aSpec.method)},
                             {key("ExtrapMethod"), aSpec.extrap},
                             {key("ClassicIndexing"), aSpec.classic ? 1 : 0},
                             {key("RndMeth"), aSpec.rounding},
                             {key("SaturateOnIntegerOverflow"), aSpec.overflow},
                             {key("cgInlineFunction"), aSpec.inlineRequest ? 1 : 0},
                             {key("LoopVar"), static_cast<CG::Var*>(nullptr)},
                             {key("differenceVar"), dVar},
                             {key("intermediateVar"), iVar},
                             {key("interDiffVar"), eVar},
                             {key("cgLinterpHow"), aSpec.linterpHow},
                             {key("cgInterLinterpHow"), aSpec.interLinterpHow},
                             {key("kfOnSeparatePort"), 1}});
        // Clip lists may be shorter than the number of dimensions; absent entries become 3. For
        // two dimensions, clipIndices {1} records 1 and then 3.
        for (uint32_t d = 0; d < nD; ++d) {
            int mode = d < aSpec.clipIndices.size() ? aSpec.clipIndices[d] : 3;
            in.push_back({key("cgClipIndices" + std::to_string(d)), mode});
        }
        for (uint32_t i = 0; i < nF; ++i) {
            int mode = i < aSpec.clipFractions.size() ? aSpec.clipFractions[i] : 3;
            in.push_back({key("cgClipFractions" + std::to_string(i)), mode});
        }
        for (uint32_t d = 0; d < nD; ++d) {
            in.push_back({key("cgIndexVarWidth" + std::to_string(d)), size(1)});
        }
        in.push_back({key("hasBeenScalarized"), 0});
        // The hook runs once the list is complete and before it is handed to info, so a test can
        // change, add or remove any entry and the call is built with the result. An empty function
        // object tests false and is skipped.
        if (aEdit) {
            aEdit(in);
        }
        CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
        info.setInternals(in);
        std::vector<CG::Expr*> inputs;
        // Calls with another identity return their result, which is assigned to y, and take
        // dereferenced values. The INTERPND form below takes variable references and receives y as
        // an operand.
        if (aSpec.identity != CG::INTERPND) {
            // y = interpolation(index, fraction, ..., table) of the library call the coder sees.
            for (uint32_t d = 0; d < nD; ++d) {
                // The whole index variable is passed again for each dimension. Two dimensions with
                // one fraction give index, fraction, index, table.
                inputs.push_back(f->derefE(indexVar));
                if (d < nF) {
                    inputs.push_back(f->derefE(fracVar));
                }
            }
            inputs.push_back(f->derefE(tableVar));
            std::vector<CG::Type*> types;
            for (CG::Expr* e : inputs) {
                types.push_back(e->type());
            }
            CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(static_cast<CG::AlgorithmIntrinsic>(aSpec.identity),
                                                                types, {outT}, inputs, nullptr, &info);
            f->insertRegionAtEnd(f->basicBlockR(f->assignS(fcn->outputVar(0), call)));
            return fcn;
        }
        for (uint32_t d = 0; d < nD; ++d) {
            if (aSpec.firstLevel) {
                // Position of k for dimension d in the alternating input list. With two fractions,
                // k1 is at 2 * 1 = 2, and k2, which has no fraction before it or after it, is at 2
                // + 2 = 4.
                inputs.push_back(f->varE(fcn->inputVar(d < nF ? 2 * d : nF + d)));
                if (d < nF) {
                    inputs.push_back(f->varE(fcn->inputVar(2 * d + 1)));
                }
            } else {
                inputs.push_back(f->varE(indexVar));
                if (d < nF) {
                    inputs.push_back(f->varE(fracVar));
                }
            }
        }
        inputs.push_back(f->varE(tableVar));
        // The output variable goes last, as an operand, and the call is placed as an expression
        // statement. There is therefore no assignment to y in this branch.
        inputs.push_back(f->varE(fcn->outputVar(0)));
        // Parameter types are read off the finished operand list, so they stay in step with it
        // when operands are added or reordered.
        std::vector<CG::Type*> types;
        for (CG::Expr* e : inputs) {
            types.push_back(e->type());
        }
        CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::INTERPND, types, {outT}, inputs, nullptr, &info);
        f->insertRegionAtEnd(f->basicBlockR(f->exprS(call)));
        return fcn;
    }

    // The lowered f at (k, f) of a non-model-level call.
    CG::Value run(CG::Fcn* aFcn, const InterpSpec& aSpec, const std::vector<double>& aTable,
                  const std::vector<double>& aIndex, const std::vector<double>& aFraction)
    {
        // aIndex needs one value per dimension and aFraction one per interpolated dimension. The
        // table is a flat list addressed with the column-major strides of stridesOf.
        const uint32_t nD = static_cast<uint32_t>(aSpec.points.size());
        std::vector<CG::Value> in;
        if (aSpec.firstLevel) {
            for (uint32_t d = 0; d < nD; ++d) {
                // The size of the list so far is the position of the next input, so each value is
                // made with the type of the parameter it will fill, even where index and fraction
                // inputs alternate.
                in.push_back(interp().make(aFcn->inputType(static_cast<unsigned>(in.size())), aIndex[d]));
                if (d < aSpec.numFractions) {
                    in.push_back(interp().make(aFcn->inputType(static_cast<unsigned>(in.size())), aFraction[d]));
                }
            }
        } else {
            in.push_back(vectorOrScalar(aFcn->inputType(0), aIndex));
            in.push_back(vectorOrScalar(aFcn->inputType(1), aFraction));
        }
        // Position of the table: 2 for the vector form, or the number of index and fraction inputs
        // for a first-level call. Stride and maxIndex follow at n + 1 and n + 2.
        unsigned n = static_cast<unsigned>(in.size());
        in.push_back(interp().makeMatrix(aFcn->inputType(n), aTable));
        std::vector<double> strides;
        std::vector<double> maxima;
        std::vector<uint32_t> s = stridesOf(aSpec.points);
        for (uint32_t d = 0; d < nD; ++d) {
            strides.push_back(s[d]);
            maxima.push_back(aSpec.points[d] - 1);
        }
        // The declared type decides the form. A scalar stride receives the step of dimension 1, so
        // points {4, 3} pass 4, and a one-dimensional table passes 1.
        CG::Type* strideT = aFcn->inputType(n + 1);
        in.push_back(CG::MatrixType::isa(strideT) ? interp().makeMatrix(strideT, strides)
                                                   : interp().make(strideT, nD > 1 ? strides[1] : 1));
        in.push_back(vectorOrScalar(aFcn->inputType(n + 2), maxima));
        // The function has a single output, so entry 0 is y.
        return interp().run(aFcn, in).at(0);
    }

    // For a scalar type the first value is used and further ones are ignored; at() throws on an
    // empty list instead of reading past it.
    CG::Value vectorOrScalar(CG::Type* aType, const std::vector<double>& aValues)
    {
        return CG::MatrixType::isa(aType) ? interp().makeMatrix(aType, aValues) : interp().make(aType, aValues.at(0));
    }

    // The text of the first comment of a function.
    static std::string commentsOf(CG::Fcn* aFcn)
    {
        // The function needs a control flow graph, as cfg() is dereferenced unchecked. Without a
        // comment statement the result is an empty string.
        for (CG::Stmt* s : aFcn->cfg()->statementsInOrder()) {
            if (CG::CommentStmt* c = CG::CommentStmt::cast(s)) {
                return c->text();
            }
        }
        return "";
    }

    // The utility functions of the scope whose names start with aPrefix.
    std::vector<CG::Fcn*> utilityFcns(const std::string& aPrefix = "")
    {
        std::vector<CG::Fcn*> fcns;
        for (CG::Symbol* s : utilities->symbols()) {
            CG::Fcn* f = CG::Fcn::cast(s);
            // Symbols that are not functions and functions without a body are left out. rfind with
            // start 0 can match at the beginning only, which makes it a prefix test, and the
            // default empty prefix matches any name.
            if (f != nullptr && f->cfg() != nullptr && std::string(f->name()).rfind(aPrefix, 0) == 0) {
                fcns.push_back(f);
            }
        }
        return fcns;
    }
};

}  // namespace qxtest
