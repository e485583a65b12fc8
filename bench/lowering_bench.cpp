// Lowering of square-root calls against building the same output IR directly, for modules of
// N functions (N from 10 to 100,000) in three shapes:
//   NewUtility: every call needs a utility function of its own (fixed-point types that differ
//               only in their slope), so each call builds a bisection body;
//   CacheHit:   every call finds the one utility function of its type (a cache or name hit);
//   Mixed:      four calls per function of four types: double and single expanded in place,
//               two fixed-point formats calling shared utility functions.
// The lowering benchmarks time ALG::AlgorithmLowerModule over the module; the direct ones build
// the same output with the builders. Each reports seconds per call ("per_call"), the bytes the
// heap grew by per node of the output ("bytes_per_node", from mallinfo2 and the context's
// large-page storage, from the empty module to the finished one: for lowering that includes the
// input it was given) and the peak resident memory per output node ("peak_rss_per_node",
// measured once per case in a child process). LowerAgain times lowering a lowered module, where
// no walk has anything to do. Before timing, the lowered module of each shape is printed beside
// its direct twin: they must agree.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "lowering/algorithmlowermodule.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"

namespace {

enum class Shape { NewUtility, CacheHit, Mixed };

struct Module {
    explicit Module(Shape aShape) : shape(aShape)
    {
        CG::TypeFactory& t = ctx->types();
        mixedTypes = {t.doubleType(), t.singleType(), t.fixptType(false, 16, 1.0, -8, 0.0),
                      t.fixptType(true, 16, 1.0, -4, 0.0)};
    }

    std::unique_ptr<CG_Ctx> ctx = std::make_unique<CG_Ctx>();
    CG::CoreDomainTypeChecker checker{ctx.get()};
    CG::Scope* module = ctx->createScope("m");
    CG::Scope* utilities = ctx->createScope("utilities");
    Shape shape;
    std::vector<CG::Type*> mixedTypes;
    // Utility functions built directly, by type.
    std::unordered_map<CG::Type*, CG::Fcn*> directUtilities;

    int callsPerFunction() const { return shape == Shape::Mixed ? 4 : 1; }
    static bool inUtility(size_t aCall) { return aCall >= 2; }

    // The types of function k's calls.
    std::vector<CG::Type*> typesOf(int aIndex)
    {
        if (shape == Shape::Mixed) {
            return mixedTypes;
        }
        double slope = shape == Shape::NewUtility ? 1.0 + 1e-5 * (aIndex + 1) : 1.0;
        return {ctx->types().fixptType(false, 16, slope, -8, 0.0)};
    }

    CG::Fcn* signature(int aIndex, const std::vector<CG::Type*>& aTypes)
    {
        return CG::FcnBuilder(module, ("f" + std::to_string(aIndex)).c_str(), ctx->pool())
            .addParameters(aTypes, aTypes)
            .create();
    }

    // y_i = sqrt(u_i) for every type of function k.
    void addCalls(int aIndex)
    {
        std::vector<CG::Type*> types = typesOf(aIndex);
        CG::Fcn* fcn = signature(aIndex, types);
        CG::FixptConstructionFacade f(fcn, &checker);
        CG::Region* body = f.basicBlockR();
        for (size_t i = 0; i < types.size(); ++i) {
            CG::AbstractCallExpr* call =
                f.getIntrinsicFcnCall(CG::INTRINSIC_SQRT, types[i], types[i], f.derefE(fcn->inputVar(i)), nullptr);
            bool inlined = shape == Shape::Mixed && !inUtility(i);
            CG::CalleeFcn::cast(call->calleeFcn())->attributes().generateInlinedCode = inlined;
            body->append(f.assignS(fcn->outputVar(i), call));
        }
        f.insertRegionAtEnd(body);
    }

    void lower() { ALG::AlgorithmLowerModule(module, utilities, nullptr, false, true, true, false, true, nullptr); }

    // What lowering makes of addCalls' body.
    void addDirect(int aIndex)
    {
        std::vector<CG::Type*> types = typesOf(aIndex);
        CG::Fcn* fcn = signature(aIndex, types);
        CG::FixptConstructionFacade f(fcn, &checker);
        CG::ConstFactory constants(ctx.get());
        // Lowering takes a function's calls last first: their utility functions appear in that order.
        for (size_t i = types.size(); i-- > 0;) {
            if (!types[i]->containsRealOrSingle()) {
                directUtility(types[i]);
            }
        }
        CG::Region* body = f.basicBlockR();
        for (size_t i = 0; i < types.size(); ++i) {
            CG::Var* u = fcn->inputVar(static_cast<unsigned>(i));
            CG::Var* y = fcn->outputVar(static_cast<unsigned>(i));
            if (types[i]->containsRealOrSingle()) {
                CG::Fcn* sqrtFcn = constants.externFcn("sqrt", {types[i]}, {types[i]});
                body->append(f.ifR(f.equalE(f.derefE(u), f.numericConstE(types[i], 0)),
                                   f.basicBlockR(f.assignS(y, f.numericConstE(types[i], 0))),
                                   f.basicBlockR(f.assignS(y, f.castE(f.callE(sqrtFcn, {f.derefE(u)}), types[i])))));
                continue;
            }
            body->append(f.assignS(y, f.callE(directUtility(types[i]), {f.derefE(u)})));
        }
        f.insertRegionAtEnd(body);
    }

    // The utility function of a fixed-point type, with the body the square-root coder builds
    // (floor rounding, non-finite support, the operation type it derives).
    CG::Fcn* directUtility(CG::Type* aType)
    {
        auto known = directUtilities.find(aType);
        if (known != directUtilities.end()) {
            return known->second;
        }
        const fxpDataTypeProp& prop = CG::FixptType::cast(aType)->getDtprop();
        int wl = static_cast<int>(prop.wordLength);
        int s = prop.isSigned ? 1 : 0;
        int fl = -prop.fixedExponent;
        CG::Type* op = ctx->types().fixptType(s != 0, static_cast<unsigned>(2 * (wl - s - fl) + 2 * fl + s), 1.0, -2 * fl, 0.0);
        std::string name = std::string("rt_sqrt_U") + code(aType) + "_Y" + code(aType) + "_I" + code(op) + "_floor";
        if (aType->equals(op)) {
            name = "rt_sqrt" + code(aType) + "_floor";
        }
        CG::Fcn* fcn = CG::FcnBuilder(utilities, name.c_str(), ctx->pool()).addParameters({aType}, {aType}).create();
        fcn->setStoreAddr(false);
        fcn->setShared(true);
        CG::FixptConstructionFacade f(fcn, &checker);
        CG::Var* uV = fcn->inputVar(0);
        CG::Var* yV = fcn->outputVar(0);
        CG::Type* cy = f.containerT(aType);
        int k = s ? wl - 2 : wl - 1;
        auto viewed = [&](CG::Expr* aExpr, CG::Type* aAs) { return f.fxpReInterpretWithContainerChangeE(aExpr, aAs); };
        CG::Region* body = f.basicBlockR(f.commentS("Fixed-Point Sqrt Computation by the bisection method."));
        CG::Var* yOut = f.localV(aType, "yOut");
        CG::Var* tmp01 = f.localV(aType, "tmp01_y");
        CG::Var* shiftMask = f.localV(cy, "shiftMask");
        CG::Var* tmp02 = f.localV(op, "tmp02_ySquare");
        CG::Var* tmp03 = f.localV(op, "tmp03_u");
        CG::Var* iBit = f.localV(f.sint32T(), "iBit");
        CG::MathModes modes(OVERFLOW_MODE_PORTWRAP, FXP_ROUND_FLOOR);
        f.setMathModes(modes);
        CG::Region* b = f.basicBlockR({f.assignS(yOut, f.numericConstE(aType, 0)),
                                       f.assignS(shiftMask, f.numericConstE(cy, std::ldexp(1.0, k))),
                                       f.assignS(tmp03, f.castE(viewed(f.derefE(uV), aType), op))});
        CG::Region* tryBit = f.basicBlockR(f.assignS(
            tmp01, f.castE(viewed(f.bitwiseOrE(viewed(f.derefE(yOut), cy), f.derefE(shiftMask), cy), aType), aType)));
        tryBit->append(f.assignS(tmp02, f.multiplyE(f.derefE(tmp01), f.derefE(tmp01), op)));
        tryBit->append(f.ifR(f.lessThanEqualE(f.derefE(tmp02), f.derefE(tmp03)), f.basicBlockR(f.assignS(yOut, f.derefE(tmp01)))));
        tryBit->append(f.assignS(shiftMask, f.shiftRightLogicE(f.derefE(shiftMask), f.numericConstE(f.intT(32, false), 1), cy)));
        b->append(f.forLoopR(iBit, f.sint32E(k), tryBit));
        b->append(f.assignS(yV, f.derefE(yOut)));
        body->append(f.ifR(f.greaterThanE(f.derefE(uV), f.numericConstE(aType, 0)), b,
                           f.basicBlockR(f.assignS(yV, f.numericConstE(aType, 0)))));
        f.insertRegionAtEnd(body);
        directUtilities.emplace(aType, fcn);
        return fcn;
    }

    // The type code of the utility-function names.
    static std::string code(CG::Type* aType)
    {
        const fxpDataTypeProp& p = CG::FixptType::cast(aType)->getDtprop();
        std::string c = std::string(p.isSigned ? "s" : "u") + std::to_string(p.wordLength);
        if (p.fixedExponent < 0) {
            c += "En" + std::to_string(-p.fixedExponent);
        }
        if (p.slopeAdjustmentFactor != 1.0) {
            char slope[32];
            std::snprintf(slope, sizeof slope, "S%f", p.slopeAdjustmentFactor);
            c += slope;
        }
        return c;
    }

    // Nodes of every graph of both scopes.
    size_t outputNodes() const
    {
        size_t nodes = 0;
        for (CG::Scope* scope : {module, utilities}) {
            for (CG::Symbol* s : scope->symbols()) {
                CG::Fcn* fcn = CG::Fcn::cast(s);
                if (fcn == nullptr || fcn->cfg() == nullptr) {
                    continue;
                }
                for (CG::Node* n = fcn->cfg()->firstNode(); n != nullptr; n = n->nextNode()) {
                    ++nodes;
                }
            }
        }
        return nodes;
    }
};

// The lowered module and its direct twin print alike.
bool sameOutput(Shape aShape, std::string& aDifference)
{
    Module lowered(aShape);
    Module direct(aShape);
    for (int k = 0; k < 2; ++k) {
        lowered.addCalls(k);
        direct.addDirect(k);
    }
    lowered.lower();
    std::string a = CG::Printer::print(lowered.module) + CG::Printer::print(lowered.utilities);
    std::string b = CG::Printer::print(direct.module) + CG::Printer::print(direct.utilities);
    aDifference = "lowered:\n" + a + "direct:\n" + b;
    return a == b;
}

// Peak resident memory per output node of building (and lowering) one module, measured in a
// child process so that each case starts from the same resident set: the child's peak minus
// that of a child that builds nothing.
double peakResidentPerNode(Shape aShape, int aFunctions, bool aLower)
{
    auto childPeak = [&](bool aBuild, size_t& aNodes) -> long {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return -1;
        }
        pid_t pid = fork();
        if (pid == 0) {
            size_t nodes = 0;
            if (aBuild) {
                Module m(aShape);
                for (int k = 0; k < aFunctions; ++k) {
                    aLower ? m.addCalls(k) : m.addDirect(k);
                }
                if (aLower) {
                    m.lower();
                }
                nodes = m.outputNodes();
            }
            ssize_t written = write(pipeEnds[1], &nodes, sizeof nodes);
            _exit(written == sizeof nodes ? 0 : 1);
        }
        close(pipeEnds[1]);
        size_t nodes = 0;
        bool read_ok = pid > 0 && read(pipeEnds[0], &nodes, sizeof nodes) == static_cast<ssize_t>(sizeof nodes);
        close(pipeEnds[0]);
        struct rusage usage {};
        int status = 0;
        if (pid <= 0 || wait4(pid, &status, 0, &usage) != pid || !read_ok) {
            return -1;
        }
        aNodes = nodes;
        return usage.ru_maxrss;
    };
    // Free memory that the parent keeps would be reused by the child and hide its growth.
    malloc_trim(0);
    size_t none = 0;
    size_t nodes = 0;
    long base = childPeak(false, none);
    long peak = childPeak(true, nodes);
    if (base < 0 || peak < 0 || nodes == 0) {
        return 0;
    }
    return 1024.0 * static_cast<double>(peak - base) / static_cast<double>(nodes);
}

size_t heapInUse()
{
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

template <bool kLower>
void runShape(benchmark::State& aState, Shape aShape)
{
    std::string difference;
    if (!sameOutput(aShape, difference)) {
        aState.SkipWithError(("lowering and direct building differ\n" + difference).c_str());
        return;
    }
    const int functions = static_cast<int>(aState.range(0));
    aState.counters["peak_rss_per_node"] = peakResidentPerNode(aShape, functions, kLower);
    double bytes = 0;
    double nodes = 0;
    int calls = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        // The heap from the empty module: the lowered module holds its input as well.
        size_t before = heapInUse();
        auto m = std::make_unique<Module>(aShape);
        calls = functions * m->callsPerFunction();
        if (kLower) {
            for (int k = 0; k < functions; ++k) {
                m->addCalls(k);
            }
        }
        aState.ResumeTiming();
        if (kLower) {
            m->lower();
        } else {
            for (int k = 0; k < functions; ++k) {
                m->addDirect(k);
            }
        }
        aState.PauseTiming();
        bytes += static_cast<double>(heapInUse() - before + m->ctx->mappedObjectBytes());
        nodes += static_cast<double>(m->outputNodes());
        m.reset();
        aState.ResumeTiming();
    }
    aState.counters["per_call"] = benchmark::Counter(static_cast<double>(calls),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
    aState.counters["bytes_per_node"] = nodes > 0 ? bytes / nodes : 0;
}

// Lowering a module that is lowered already: every walk finds nothing to do, which should cost
// next to nothing per function.
void BM_LowerAgain(benchmark::State& aState)
{
    const int functions = static_cast<int>(aState.range(0));
    int calls = 0;
    for (auto _ : aState) {
        aState.PauseTiming();
        auto m = std::make_unique<Module>(Shape::Mixed);
        calls = functions * m->callsPerFunction();
        for (int k = 0; k < functions; ++k) {
            m->addCalls(k);
        }
        m->lower();
        aState.ResumeTiming();
        m->lower();
        aState.PauseTiming();
        m.reset();
        aState.ResumeTiming();
    }
    aState.counters["per_call"] = benchmark::Counter(static_cast<double>(calls),
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_LowerNewUtility(benchmark::State& aState) { runShape<true>(aState, Shape::NewUtility); }
void BM_DirectNewUtility(benchmark::State& aState) { runShape<false>(aState, Shape::NewUtility); }
void BM_LowerCacheHit(benchmark::State& aState) { runShape<true>(aState, Shape::CacheHit); }
void BM_DirectCacheHit(benchmark::State& aState) { runShape<false>(aState, Shape::CacheHit); }
void BM_LowerMixed(benchmark::State& aState) { runShape<true>(aState, Shape::Mixed); }
void BM_DirectMixed(benchmark::State& aState) { runShape<false>(aState, Shape::Mixed); }

}  // namespace

#define QXALG_LOWERING_BENCHMARK(aName) \
    BENCHMARK(aName)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMillisecond)

QXALG_LOWERING_BENCHMARK(BM_LowerNewUtility);
QXALG_LOWERING_BENCHMARK(BM_DirectNewUtility);
QXALG_LOWERING_BENCHMARK(BM_LowerCacheHit);
QXALG_LOWERING_BENCHMARK(BM_DirectCacheHit);
QXALG_LOWERING_BENCHMARK(BM_LowerMixed);
QXALG_LOWERING_BENCHMARK(BM_DirectMixed);
QXALG_LOWERING_BENCHMARK(BM_LowerAgain);
