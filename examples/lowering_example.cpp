// Lowers a small module: a fixed-point square root that becomes a shared utility function, a
// complex square root and a hypotenuse that are expanded in place, a library algorithm whose
// implementation is a script (alg_scale_offset.qn beside this file) that the script compiler
// compiles into its utility function, and a 2-D table lookup that becomes a shared lookup
// function with its breakpoint searches and interpolation. Prints the module before and after
// lowering, then runs the lowered functions in the IR interpreter beside a reference.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <string>
#include <vector>

#include "lowering/algorithmlowermodule.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/SymbolicSize.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"
#include "services/SharedUtilityInterface.hpp"

namespace {

struct Demo {
    CG_Ctx ctx;
    CG::CoreDomainTypeChecker checker{&ctx};
    CG::Scope* module = ctx.createScope("demo");
    CG::Scope* utilities = ctx.createScope("utilities");

    // fcn name(u0, ...) -> (y) { y = intrinsic(u0, ...); } of an intrinsic or library algorithm.
    template <class Identity>
    CG::Fcn* callFcn(const char* aName, Identity aIntrinsic, const std::vector<CG::Type*>& aInTypes,
                     CG::Type* aOutType, const CG::MathModes& aModes, const CG::AlgorithmFcnInfo* aRecord)
    {
        CG::FcnBuilder builder(module, aName, ctx.pool());
        for (size_t i = 0; i < aInTypes.size(); ++i) {
            builder.addInput(aInTypes.size() == 1 ? "u" : ("u" + std::to_string(i)).c_str(), aInTypes[i]);
        }
        CG::Fcn* fcn = builder.addOutput("y", aOutType).create();
        CG::FixptConstructionFacade f(fcn, &checker);
        std::vector<CG::Expr*> inputs;
        for (unsigned i = 0; i < fcn->numInputs(); ++i) {
            inputs.push_back(f.derefE(fcn->inputVar(i)));
        }
        CG::AbstractCallExpr* call = f.getIntrinsicFcnCall(aIntrinsic, aInTypes, {aOutType}, inputs, &aModes, aRecord);
        f.insertRegionAtEnd(f.basicBlockR(f.assignS(fcn->outputVar(0), call)));
        return fcn;
    }

    // fcn table2d(u0, u1, bp0, bp1, table) -> (y) { y = lookup2d(u0, u1, bp0, bp1, table, 3, 2); }:
    // a table of 3 by 2 doubles over uneven breakpoints, searched by bisection, interpolated
    // linearly and clipped at its edges.
    CG::Fcn* lookupFcn(const char* aName)
    {
        CG::TypeFactory& t = ctx.types();
        CG::Type* d = t.doubleType();
        CG::Type* u32 = t.integerType(32, false);
        CG::Fcn* fcn = CG::FcnBuilder(module, aName, ctx.pool())
                           .addInput("u0", d)
                           .addInput("u1", d)
                           .addInput("bp0", t.staticMatrixType(d, {3, 1}))
                           .addInput("bp1", t.staticMatrixType(d, {2, 1}))
                           .addInput("table", t.staticMatrixType(d, {3, 2}))
                           .addOutput("y", d)
                           .create();
        CG::FixptConstructionFacade f(fcn, &checker);
        CG::Var* maxIndex = f.localV(t.staticMatrixType(u32, {2, 1}), "maxIndexVar");
        CG::Region* body = f.basicBlockR();
        body->append(f.assignS(f.matrixElementRefE(f.varE(maxIndex), f.uint32E(0)), f.uint32E(2)));
        body->append(f.assignS(f.matrixElementRefE(f.varE(maxIndex), f.uint32E(1)), f.uint32E(1)));
        auto key = [&](const std::string& aKey) { return ctx.intern(aKey); };
        CG::Var* index = f.localV(u32, "indexTypeVar");
        CG::Var* real = f.localV(d, "fractionTypeVar");
        CG::Var* none = nullptr;
        // What the model says of the lookup: binary search, linear interpolation, clip.
        std::vector<CG::AlgorithmInternals> internals = {
            {key("evenSpacingFormat"), 0}, {key("isEveryDimPower2Spaced"), 0}, {key("aSupportTunableTableSize"), 0},
            {key("maxIndexVar"), maxIndex}, {key("dimsizesVar"), none}, {key("aUseOneInputPortForAllInputData"), 0},
            {key("BeginIndexSearchUsingPreviousIndexResult"), 0}, {key("cgMultiplePrevIndexDworks"), 0},
            {key("PreviousIndexVar"), none}, {key("cgComplexTable"), 0}, {key("IndexSearchMethod"), 2},
            {key("InterpMethod"), 1}, {key("ExtrapMethod"), 0}, {key("IndexingMode"), 1}, {key("RndMeth"), 3},
            {key("SaturateOnIntegerOverflow"), 0}, {key("cgInlineFunction"), 0}, {key("commonIndexTypeVar"), index},
            {key("commonFractionTypeVar"), real}, {key("differenceVar"), real}, {key("intermediateVar"), real},
            {key("interDiffVar"), real}, {key("cgLinterpHow"), 0}, {key("cgInterLinterpHow"), 0},
            {key("cgCheckRangeInCode"), 1}, {key("UseIntermediateType4Output"), 0}, {key("addTableSlopeBiasBack"), 0}};
        const uint32_t counts[] = {3, 2};
        for (uint32_t i = 0; i < 2; ++i) {
            std::string n = std::to_string(i);
            internals.push_back({key("maxIndexConst" + n), CG::SymbolicSizeFactory::size64(&ctx, counts[i] - 1)});
            internals.push_back({key("dimsizesConst" + n), CG::SymbolicSizeFactory::size64(&ctx, i == 0 ? 1 : 3)});
            for (const char* flag : {"cgIsEvenspacing", "cgHasPower2EvenSpacing", "cgLog2Evenspacing", "cgOutputMode"}) {
                internals.push_back({key(flag + n), 0});
            }
            internals.push_back({key("UsIsScalar" + n), 1});
            internals.push_back({key("prevIndicesVars" + n), none});
        }
        CG::AlgorithmFcnInfo record(nullptr, 0, 0, 0);
        record.setNumDims(2);
        record.setInternals(std::move(internals));
        std::vector<CG::Expr*> inputs;
        std::vector<CG::Type*> types;
        for (unsigned i = 0; i < 5; ++i) {
            inputs.push_back(f.derefE(fcn->inputVar(i)));
            types.push_back(fcn->inputType(i));
        }
        for (uint32_t c : counts) {
            inputs.push_back(f.uint32E(c));
            types.push_back(u32);
        }
        CG::AbstractCallExpr* call = f.getIntrinsicFcnCall(CG::LOOKUP_2D, types, {d}, inputs, nullptr, &record);
        body->append(f.assignS(fcn->outputVar(0), call));
        f.insertRegionAtEnd(body);
        return fcn;
    }
};

// The bilinear interpolation of a 3-by-2 column-major table over ascending breakpoints, each
// input clipped into its breakpoints' range.
double tableReference(double aU0, double aU1, const std::vector<double>& aBp0, const std::vector<double>& aBp1,
                      const std::vector<double>& aTable)
{
    auto cell = [](double aU, const std::vector<double>& aBp, size_t& aIndex, double& aFraction) {
        double u = std::min(std::max(aU, aBp.front()), aBp.back());
        aIndex = 0;
        while (aIndex + 2 < aBp.size() && aBp[aIndex + 1] <= u) {
            ++aIndex;
        }
        aFraction = (u - aBp[aIndex]) / (aBp[aIndex + 1] - aBp[aIndex]);
    };
    size_t i = 0;
    size_t j = 0;
    double fi = 0;
    double fj = 0;
    cell(aU0, aBp0, i, fi);
    cell(aU1, aBp1, j, fj);
    auto at = [&](size_t aI, size_t aJ) { return aTable[aI + 3 * aJ]; };
    return (1 - fi) * (1 - fj) * at(i, j) + fi * (1 - fj) * at(i + 1, j) + (1 - fi) * fj * at(i, j + 1) +
           fi * fj * at(i + 1, j + 1);
}

// Arguments print short; results print with every digit a double holds.
std::string show(std::complex<double> aZ, bool aComplex, int aDigits = 6)
{
    char text[96];
    if (aComplex) {
        std::snprintf(text, sizeof(text), "%.*g %+.*gi", aDigits, aZ.real(), aDigits, aZ.imag());
    } else {
        std::snprintf(text, sizeof(text), "%.*g", aDigits, aZ.real());
    }
    return text;
}

}  // namespace

int main()
{
    Demo demo;
    CG::TypeFactory& types = demo.ctx.types();
    // The target implements these helpers, so the expanded bodies call them as they are; isnan
    // and the NaN constant are lowered.
    for (CG::Intrinsic kept : {CG::INTRINSIC_ABS, CG::INTRINSIC_COPYSIGN, CG::INTRINSIC_ISINF}) {
        demo.ctx.intrinsicDefaults(kept).hasTflImpl = true;
    }
    // The fixed-point root goes into a utility function rather than inline.
    demo.ctx.intrinsicDefaults(CG::INTRINSIC_SQRT).generateInlinedCode = false;

    CG::Type* q8 = types.fixptType(false, 16, 1.0, -8, 0.0);     // fixpt<u,16,-8>
    CG::Type* q16 = types.fixptType(false, 32, 1.0, -16, 0.0);   // room for the squares
    CG::Type* dbl = types.doubleType();
    CG::Type* cdbl = types.complexType(dbl);
    CG::AlgorithmFcnInfo wideSquares(q16, 0, 0, 0);
    CG::MathModes nearest(OVERFLOW_MODE_WRAP, FXP_ROUND_NEAREST);
    CG::MathModes plain;
    CG::Fcn* fixptRoot = demo.callFcn("fixpt_root", CG::INTRINSIC_SQRT, {q8}, q8, nearest, &wideSquares);
    demo.ctx.intrinsicDefaults(CG::INTRINSIC_SQRT).generateInlinedCode = true;
    CG::Fcn* complexRoot = demo.callFcn("complex_root", CG::INTRINSIC_SQRT, {cdbl}, cdbl, plain, nullptr);
    CG::Fcn* hypotenuse = demo.callFcn("hypotenuse", CG::INTRINSIC_HYPOT, {dbl, dbl}, dbl, plain, nullptr);
    // A library algorithm implemented in the scripting language: its utility function gets the
    // compiled body of the script, called from the module.
    CG_CalleeDefaults& scriptedDefaults = demo.ctx.algorithmDefaults(CG::SCRIPTED_ALGORITHM_11);
    scriptedDefaults.loweredByOZT = true;
    scriptedDefaults.generateInlinedCode = false;
    scriptedDefaults.scriptPath = QXALG_EXAMPLE_DIR "/alg_scale_offset";
    CG::Fcn* scaled = demo.callFcn("scaled", CG::SCRIPTED_ALGORITHM_11, {dbl}, dbl, plain, nullptr);
    CG::Fcn* table2d = demo.lookupFcn("table2d");

    std::printf("=== before lowering ===\n%s\n", CG::Printer::print(demo.module).c_str());

    SCM::RecordingSharedUtilityInterface sharedUtilities;
    ALG::AlgorithmLowerModule(demo.module, demo.utilities, nullptr, false, true, true, false, true, &sharedUtilities);
    // Calls inside the new utility functions are lowered by a second call over that scope.
    ALG::AlgorithmLowerModule(demo.utilities, demo.utilities, nullptr, false, true, true, false, true, &sharedUtilities);

    std::printf("=== after lowering: module ===\n%s\n", CG::Printer::print(demo.module).c_str());
    std::printf("=== after lowering: utility functions ===\n%s\n", CG::Printer::print(demo.utilities).c_str());
    std::string issues = CG::Verifier::report(CG::Verifier::verify(demo.module)) +
                         CG::Verifier::report(CG::Verifier::verify(demo.utilities));
    std::printf("verifier: %s\n\n", issues.empty() ? "no issues" : issues.c_str());

    CG::Interpreter interp(&demo.ctx);
    int mismatches = 0;
    auto report = [&](const char* aCall, std::complex<double> aGot, std::complex<double> aExpected, bool aComplex,
                      double aTolerance) {
        bool ok = std::abs(aGot - aExpected) <= aTolerance * std::max(1.0, std::abs(aExpected));
        mismatches += ok ? 0 : 1;
        std::printf("%-26s = %-42s reference %-42s %s\n", aCall, show(aGot, aComplex, 17).c_str(),
                    show(aExpected, aComplex, 17).c_str(), ok ? "ok" : "MISMATCH");
    };
    std::printf("=== running the lowered functions ===\n");
    for (double u : {0.0, 2.0, 2.25, 100.0, 255.99609375}) {
        // The reference: the fixpt<u,16,-8> value nearest to sqrt(u).
        double expected = std::round(std::sqrt(u) * 256.0) / 256.0;
        double got = interp.run(fixptRoot, {interp.make(q8, u)})[0].toDouble();
        report(("fixpt_root(" + show(u, false, 12) + ")").c_str(), got, expected, false, 0.0);
    }
    for (std::complex<double> z : {std::complex<double>(3, 4), std::complex<double>(-9, 0), std::complex<double>(-1, -1)}) {
        CG::Value y = interp.run(complexRoot, {interp.makeComplex(cdbl, z.real(), z.imag())})[0];
        report(("complex_root(" + show(z, true) + ")").c_str(), {y.re().toDouble(), y.im().toDouble()}, std::sqrt(z), true,
               1e-15);
    }
    for (auto ab : std::vector<std::pair<double, double>>{{3, 4}, {1e300, 1e300}, {-5, 12}}) {
        double got = interp.run(hypotenuse, {interp.make(dbl, ab.first), interp.make(dbl, ab.second)})[0].toDouble();
        std::string call = "hypotenuse(" + show(ab.first, false) + ", " + show(ab.second, false) + ")";
        report(call.c_str(), got, std::hypot(ab.first, ab.second), false, 1e-15);
    }
    for (double u : {-2.0, 0.0, 1.5}) {
        double got = interp.run(scaled, {interp.make(dbl, u)})[0].toDouble();
        report(("scaled(" + show(u, false) + ")").c_str(), got, 3.25 * u + 1, false, 0.0);
    }
    const std::vector<double> bp0 = {0, 1, 3};
    const std::vector<double> bp1 = {10, 20};
    const std::vector<double> table = {1, 2, 4, 8, 16, 32};
    for (auto uv : std::vector<std::pair<double, double>>{{2, 15}, {0.5, 12.5}, {0, 10}, {3, 20}, {5, 25}, {-1, 5}}) {
        std::vector<CG::Value> args = {interp.make(dbl, uv.first), interp.make(dbl, uv.second),
                                       interp.makeMatrix(table2d->inputType(2), bp0),
                                       interp.makeMatrix(table2d->inputType(3), bp1),
                                       interp.makeMatrix(table2d->inputType(4), table)};
        double got = interp.run(table2d, args)[0].toDouble();
        std::string call = "table2d(" + show(uv.first, false) + ", " + show(uv.second, false) + ")";
        report(call.c_str(), got, tableReference(uv.first, uv.second, bp0, bp1, table), false, 1e-15);
    }
    std::printf("\n%d mismatch(es)\n", mismatches);
    return issues.empty() && mismatches == 0 ? 0 : 1;
}
