// Lowers a small module: a fixed-point square root that becomes a shared utility function, a
// complex square root and a hypotenuse that are expanded in place, and a library algorithm whose
// implementation is a script (alg_scale_offset.qn beside this file) that the script compiler
// compiles into its utility function. Prints the module before and after lowering, then runs the
// lowered functions in the IR interpreter beside a reference.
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
};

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
    std::printf("\n%d mismatch(es)\n", mismatches);
    return issues.empty() && mismatches == 0 ? 0 : 1;
}
