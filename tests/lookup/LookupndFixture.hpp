// n-D lookup calls (library 26) for the tests of the n-D lookup lowerers: a module function
// f(u0.., bp0.., table) -> y whose body sets the maximum indices and strides and then makes the
// call with the record that a table lookup carries.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/SymbolicSize.hpp"

namespace qxtest {

// What a lookup's record and types say.
struct LookupSpec {
    // Must be at least 1. Where a per-dimension list below is neither empty nor a single shared
    // entry, it needs one entry for each of these dimensions, unless its own comment allows fewer.
    uint32_t dims = 1;
    std::vector<CG::Type*> u;       // per dimension (one entry: the same for all)
    std::vector<CG::Type*> bp;      // per dimension (empty: as u)
    std::vector<uint32_t> bpCount;  // breakpoints per dimension (empty: 4)
    CG::Type* table = nullptr;      // null: u of dimension 0
    CG::Type* y = nullptr;          // null: the table type
    CG::Type* index = nullptr;      // null: uint32
    CG::Type* fraction = nullptr;   // null: double
    CG::Type* difference = nullptr;    // null: the table type
    CG::Type* intermediate = nullptr;  // null: the table type
    CG::Type* interDiff = nullptr;     // null: the intermediate type
    int search = 2;
    int interp = 1;
    int extrap = 0;
    bool classic = true;  // IndexingMode
    bool checkRange = true;
    bool prevIndex = false;
    bool inlineRequested = false;
    int linterpHow = 0;
    int rndMeth = 3;
    int overflow = 0;
    std::vector<bool> even;  // cgIsEvenspacing per dimension (empty: none)
    // Like even and log2, this list may be shorter than dims: dimensions without an entry are
    // recorded as 0.
    std::vector<bool> pow2;
    std::vector<int> log2;
    // Dimensions without an entry follow elements: they are recorded as scalar when elements is 0
    // and as non-scalar otherwise.
    std::vector<bool> uIsScalar;  // UsIsScalar per dimension (empty: all)
    // Makes both the table elements and y complex, with the types given above as component types.
    bool complexTable = false;
    // Breakpoints as first breakpoint (an input) and spacing (a constant) per dimension.
    std::vector<double> spacingFormat;
    // The call is the staged lookup (library 27 to 32, y its result) rather than the n-D lookup.
    bool staged = false;
    // Inputs and output are matrices of this many elements (0: scalars).
    uint32_t elements = 0;
    // Breakpoints and table carry constant values (for the design-verification tables).
    std::vector<std::vector<double>> constBp;
    // Flat list of table values; when it is empty, the table input gets no constant value.
    std::vector<double> constTable;
};

// Fixture in which lookupFcn builds the function and internals builds the record attached to its
// call. Both resolve unset fields of the spec through the small helpers below, so a default
// changed there reaches the function's types and the record together.
class LookupndTest : public LoweringTest {
public:
    CG::Type* u32() { return integer(32, false); }
    // A single entry serves all dimensions. The list must not be empty, because breakpoint, table
    // and output types can all fall back to it.
    CG::Type* uType(const LookupSpec& s, uint32_t i) { return s.u.size() == 1 ? s.u[0] : s.u[i]; }
    CG::Type* bpType(const LookupSpec& s, uint32_t i)
    {
        // An empty list falls back to the input type of the same dimension, and one entry is
        // shared by all.
        return s.bp.empty() ? uType(s, i) : (s.bp.size() == 1 ? s.bp[0] : s.bp[i]);
    }
    uint32_t bpCount(const LookupSpec& s, uint32_t i) { return s.bpCount.empty() ? 4 : s.bpCount[i]; }
    CG::Type* tableType(const LookupSpec& s) { return s.table ? s.table : uType(s, 0); }
    CG::Type* yType(const LookupSpec& s)
    {
        // Complex is wrapped around the resolved type, so s.y names the component type.
        CG::Type* y = s.y ? s.y : tableType(s);
        return s.complexTable ? t().complexType(y) : y;
    }

    // f(u0.., bp0.., table) -> y = lookup(...).
    CG::Fcn* lookupFcn(const char* aName, const LookupSpec& s)
    {
        const uint32_t n = s.dims;
        CG::FcnBuilder builder(module, aName, ctx->pool());
        // Applied to inputs and output alike: elements = 8 turns each into an 8 by 1 matrix, and 0
        // leaves them scalar.
        auto shaped = [&](CG::Type* aType) {
            return s.elements > 0 ? t().staticMatrixType(aType, {s.elements, 1}) : aType;
        };
        for (uint32_t i = 0; i < n; ++i) {
            builder.addInput(("u" + std::to_string(i)).c_str(), shaped(uType(s, i)));
        }
        std::vector<size_t> tableDims;
        for (uint32_t i = 0; i < n; ++i) {
            // In the spacing format the input is a scalar, the first breakpoint, and the spacing
            // is added later as a constant operand. Otherwise it is a column with the dimension's
            // breakpoint count. The table's extent uses that count in both formats.
            CG::Type* bp = s.spacingFormat.empty() ? t().staticMatrixType(bpType(s, i), {bpCount(s, i), 1}) : bpType(s, i);
            builder.addInput(("bp" + std::to_string(i)).c_str(), bp);
            tableDims.push_back(bpCount(s, i));
        }
        // A one-dimensional table gets a second extent of 1, so 4 breakpoints give a 4 by 1
        // column.
        if (n == 1) {
            tableDims.push_back(1);
        }
        CG::Type* element = s.complexTable ? t().complexType(tableType(s)) : tableType(s);
        builder.addInput("table", t().staticMatrixType(element, tableDims));
        builder.addOutput("y", shaped(yType(s)));
        CG::Fcn* fcn = builder.create();
        auto f = facade(fcn);
        CG::Region* body = f->basicBlockR();

        CG::Type* idx = s.index ? s.index : u32();
        // Maximum indices become a vector from two dimensions on, and strides from three on. Below
        // that the variable is a scalar that the loop leaves unassigned; the record carries the
        // same quantities as constants as well.
        CG::Var* maxIndexVar = f->localV(n >= 2 ? t().staticMatrixType(idx, {n, 1}) : idx, "maxIndexVar");
        CG::Var* dimsizesVar = f->localV(n >= 3 ? t().staticMatrixType(idx, {n, 1}) : idx, "dimsizesVar");
        uint32_t stride = 1;
        // With counts {4, 3, 2} the body assigns maximum indices 3, 2, 1 and strides 1, 4, 12.
        // These assignments are appended before the call, so the call finds the values set.
        for (uint32_t i = 0; i < n; ++i) {
            if (n >= 2) {
                body->append(f->assignS(f->matrixElementRefE(f->varE(maxIndexVar), f->uint32E(i)),
                                        f->numericConstE(idx, bpCount(s, i) - 1)));
            }
            if (n >= 3) {
                body->append(
                    f->assignS(f->matrixElementRefE(f->varE(dimsizesVar), f->uint32E(i)), f->numericConstE(idx, stride)));
            }
            stride *= bpCount(s, i);
        }
        // Breakpoint inputs follow the n lookup inputs, hence position n + i. The double bound
        // lets constBp cover just the leading dimensions.
        for (uint32_t i = 0; i < n && i < s.constBp.size(); ++i) {
            fcn->inputVar(n + i)->setConstValue(CG::ConstFactory(ctx.get()).matrixFromDoubles(
                fcn->inputVar(n + i)->type(), nullptr, nullptr, s.constBp[i]));
        }
        if (!s.constTable.empty()) {
            fcn->inputVar(2 * n)->setConstValue(CG::ConstFactory(ctx.get()).matrixFromDoubles(
                fcn->inputVar(2 * n)->type(), nullptr, nullptr, s.constTable));
        }

        std::vector<CG::Expr*> inputs;
        // The first 2 * n + 1 function inputs are the lookup inputs, the breakpoints and the
        // table. Two dimensions in the spacing format give u0, u1, bp0, spacing 0, bp1, spacing 1,
        // table, and then the two counts.
        for (uint32_t i = 0; i < 2 * n + 1; ++i) {
            inputs.push_back(f->varE(fcn->inputVar(i)));
            if (!s.spacingFormat.empty() && i >= n && i < 2 * n) {
                inputs.push_back(f->numericConstE(bpType(s, i - n), s.spacingFormat[i - n]));
            }
        }
        for (uint32_t i = 0; i < n; ++i) {
            inputs.push_back(f->uint32E(bpCount(s, i)));
        }
        // The n-D lookup writes its result through y, passed as last operand. The staged lookup
        // returns a value, so y is left out of its list.
        if (!s.staged) {
            inputs.push_back(f->varE(fcn->outputVar(0)));
        } else {
            // The table lookup takes values.
            for (unsigned i = 0; i < inputs.size(); ++i) {
                // Constants such as counts and spacings are already values; only variable
                // references are replaced by dereferences.
                if (CG::VarExpr::isa(inputs[i])) {
                    CG::Var* v = inputs[i]->var();
                    inputs[i] = f->derefE(v);
                }
            }
        }
        // Types must be collected after the replacement above, because they describe the operands
        // as finally passed.
        std::vector<CG::Type*> types;
        for (CG::Expr* e : inputs) {
            types.push_back(e->type());
        }
        CG::AlgorithmFcnInfo info(nullptr, 0, 0, 0);
        info.setNumDims(static_cast<int32_t>(n));
        // The locals created here stand in the record for their types. The type for interDiffVar
        // falls back first to the intermediate type and then to the table type. prevIndexVar also
        // adds a global to the module, so it is called only when the spec asks for a previous
        // index.
        info.setInternals(internals(s, f->localV(s.index ? s.index : u32(), "indexTypeVar"),
                                    f->localV(s.fraction ? s.fraction : dbl(), "fractionTypeVar"),
                                    f->localV(s.difference ? s.difference : tableType(s), "differenceVar"),
                                    f->localV(s.intermediate ? s.intermediate : tableType(s), "intermediateVar"),
                                    f->localV(s.interDiff   ? s.interDiff
                                              : s.intermediate ? s.intermediate
                                                               : tableType(s),
                                              "interDiffVar"),
                                    maxIndexVar, dimsizesVar, s.prevIndex ? prevIndexVar(aName, s) : nullptr));
        if (s.staged) {
            // Relies on the staged lookups having consecutive ids. Three dimensions select
            // LOOKUP_1D + 2, and six or more share LOOKUP_1D + 5. With 0 dimensions the unsigned
            // subtraction would wrap.
            CG::AlgorithmIntrinsic id = static_cast<CG::AlgorithmIntrinsic>(CG::LOOKUP_1D + std::min(n, 6U) - 1);
            // The callee takes scalars: matrix inputs make the call element-wise.
            for (uint32_t i = 0; i < n; ++i) {
                // The operand list starts with the n lookup inputs, so the first n types are
                // theirs and can be overwritten by index.
                types[i] = uType(s, i);
            }
            CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(id, types, {yType(s)}, inputs, nullptr, &info);
            // Element by element over matrix inputs: the call's value is the whole output.
            call->setType(fcn->outputVar(0)->type());
            body->append(f->assignS(fcn->outputVar(0), call));
        } else {
            // The result type list is empty because this form delivers its result through the y
            // operand; the call is therefore a plain statement.
            CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::LOOKUPND, types, {}, inputs, nullptr, &info);
            body->append(f->exprS(call));
        }
        f->insertRegionAtEnd(body);
        return fcn;
    }

    // The previous indices, one per dimension and element: state that outlives a call, so a
    // global (globals start at zero).
    CG::Var* prevIndexVar(const char* aName, const LookupSpec& s)
    {
        // Two dimensions with 8 elements need 16 entries. Scalar inputs have elements 0, which
        // counts as 1, so two dimensions need 2.
        size_t count = s.dims * std::max<size_t>(s.elements, 1);
        // The function's name is part of the variable's name, which keeps the state of differently
        // named functions in one module apart.
        CG::Var* var = ctx->newVar(ctx->intern(std::string(aName) + "PrevIndex"),
                                   t().staticMatrixType(u32(), {count, 1}), CG::Var::GLOBAL, 0, nullptr);
        module->addSymbol(var);
        return var;
    }

    // Builds the record from the spec and the variables that lookupFcn created. aPrevIndex is null
    // when no previous index is used, and the record then holds a null variable with the matching
    // flag at 0.
    std::vector<CG::AlgorithmInternals> internals(const LookupSpec& s, CG::Var* aIndex, CG::Var* aFraction,
                                                  CG::Var* aDifference, CG::Var* aIntermediate, CG::Var* aInterDiff,
                                                  CG::Var* aMaxIndex, CG::Var* aDimsizes, CG::Var* aPrevIndex)
    {
        auto key = [&](const std::string& aKey) { return ctx->intern(aKey); };
        std::vector<CG::AlgorithmInternals> in = {
            {key("evenSpacingFormat"), s.spacingFormat.empty() ? 0 : 1},
            {key("isEveryDimPower2Spaced"), 0},
            {key("aSupportTunableTableSize"), 0},
            {key("maxIndexVar"), aMaxIndex},
            {key("dimsizesVar"), aDimsizes},
            {key("aUseOneInputPortForAllInputData"), 0},
            {key("BeginIndexSearchUsingPreviousIndexResult"), s.prevIndex ? 1 : 0},
            {key("cgMultiplePrevIndexDworks"), 0},
            {key("PreviousIndexVar"), aPrevIndex},
            {key("cgComplexTable"), s.complexTable ? 1 : 0},
            {key("IndexSearchMethod"), s.search},
            {key("InterpMethod"), s.interp},
            {key("ExtrapMethod"), s.extrap},
            {key("IndexingMode"), s.classic ? 1 : 0},
            {key("RndMeth"), s.rndMeth},
            {key("SaturateOnIntegerOverflow"), s.overflow},
            {key("cgInlineFunction"), s.inlineRequested ? 1 : 0},
            {key("commonIndexTypeVar"), aIndex},
            {key("commonFractionTypeVar"), aFraction},
            {key("differenceVar"), aDifference},
            {key("intermediateVar"), aIntermediate},
            {key("interDiffVar"), aInterDiff},
            {key("cgLinterpHow"), s.linterpHow},
            {key("cgInterLinterpHow"), 0},
            {key("cgCheckRangeInCode"), s.checkRange ? 1 : 0},
            {key("UseIntermediateType4Output"), 0},
            {key("addTableSlopeBiasBack"), 0},
        };
        // Computes the strides a second time, as constants. They must agree with the values
        // lookupFcn assigns to dimsizesVar, so a change to the layout belongs in both loops.
        uint32_t stride = 1;
        for (uint32_t i = 0; i < s.dims; ++i) {
            std::string d = std::to_string(i);
            in.push_back({key("maxIndexConst" + d), CG::SymbolicSizeFactory::size64(ctx.get(), bpCount(s, i) - 1)});
            in.push_back({key("dimsizesConst" + d), CG::SymbolicSizeFactory::size64(ctx.get(), stride)});
            stride *= bpCount(s, i);
            // The length check comes first, so a list shorter than dims is not read past its end
            // and the remaining dimensions get 0.
            in.push_back({key("cgIsEvenspacing" + d), i < s.even.size() && s.even[i] ? 1 : 0});
            in.push_back({key("cgHasPower2EvenSpacing" + d), i < s.pow2.size() && s.pow2[i] ? 1 : 0});
            in.push_back({key("cgLog2Evenspacing" + d), i < s.log2.size() ? s.log2[i] : 0});
            in.push_back({key("cgOutputMode" + d), 0});
            // An explicit entry wins. Without one, scalar inputs (elements 0) record 1 and matrix
            // inputs record 0.
            in.push_back({key("UsIsScalar" + d),
                          i < s.uIsScalar.size() ? (s.uIsScalar[i] ? 1 : 0) : (s.elements > 0 ? 0 : 1)});
            // Null for each dimension: the previous indices of all dimensions live in the one
            // variable recorded under PreviousIndexVar.
            in.push_back({key("prevIndicesVars" + d), static_cast<CG::Var*>(nullptr)});
        }
        return in;
    }
};

}  // namespace qxtest
