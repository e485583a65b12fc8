// Index-search calls for the tests of the index-search lowerers: a module function
// f(u, bp, startIndex, maxIndex) -> y whose body is the library call with y as its index
// target, the tables of breakpoints and inputs per element type, the closed-form reference and
// runs of the lowered function.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "LoweringHarness.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/Symbol.hpp"

namespace qxtest {

// The constant inputs of one index-search call.
struct SearchSpec {
    std::string name;
    uint32_t method = 1;
    bool prevIndex = false;
    bool classic = false;
    bool checkRange = false;
    // The suffix the utility-function name gets ("ga", "g", "", "_prevIdx").
    std::string suffix;
};

inline std::vector<SearchSpec> searchSpecs()
{
    return {
        {"Linear", 1, false, false, false, "ga"},
        {"LinearClassic", 1, false, true, false, "g"},
        {"LinearRangeChecked", 1, false, false, true, ""},
        {"Binary", 2, false, false, false, ""},
        {"BinaryPrevIndex", 2, true, false, false, "_prevIdx"},
    };
}

// Element types of u and the breakpoints, with a table and inputs.
enum class Elements { DOUBLE, SINGLE, INT16, MIXED, FIXPT };

struct ElementCase {
    std::string name;
    Elements elements;
    std::vector<double> bp;
    std::vector<double> inRange;  // bp[0] <= u < bp[max]
    std::vector<double> below;    // u < bp[0]
    std::vector<double> above;    // u >= bp[max]
    std::string typeNames;        // the u and breakpoint parts of the name
};

inline std::vector<ElementCase> elementCases()
{
    const double e23 = std::ldexp(1.0, -23);
    return {
        {"Double", Elements::DOUBLE, {-2, 0, 1, 4, 4.5}, {-2, -1, 0, 0.5, 1, 3.5, 4, 4.25, 4.49}, {-3}, {4.5, 7}, "d"},
        {"Single", Elements::SINGLE, {-2, 0, 1, 4, 4.5}, {-2, -1.5, 0, 0.75, 1, 3.5, 4, 4.25, 4.375}, {-2.5}, {4.5, 9}, "f"},
        {"Int16",
         Elements::INT16,
         {-100, -10, 0, 50, 32767},
         {-100, -50, -10, -1, 0, 49, 50, 1000, 32766},
         {-32768, -101},
         {32767},
         "s16"},
        // Rounding u = 1 + 3 * 2^-25 to single gives 1 + 2^-23 = bp[2] and the index 2; its
        // interval is 1.
        {"DoubleInputSingleBreakpoints",
         Elements::MIXED,
         {0, 1, 1 + e23},
         {0, 0.5, 1, 1 + 3 * std::ldexp(1.0, -25)},
         {-1},
         {1 + e23, 2},
         "df"},
        // s12En3: a scaled type whose container, int16, is another type; matching types are
        // named without their scaling (the search compares stored integers).
        {"FixedPoint",
         Elements::FIXPT,
         {-100, -10.5, 0, 50.125, 200},
         {-100, -50, -10.5, -0.125, 0, 50, 50.125, 199.875},
         {-256, -100.125},
         {200, 255.875},
         "s12"},
    };
}

// k(u) = max{i : bp[i] <= u}, 0 below the breakpoints.
inline uint32_t intervalOf(double aU, const std::vector<double>& aBp)
{
    uint32_t k = 0;
    for (uint32_t i = 0; i < aBp.size(); ++i) {
        if (aBp[i] <= aU) {
            k = i;
        }
    }
    return k;
}

// Overrides of call inputs by position, for calls the lowerer must refuse.
using IndexSearchInputOverride = std::function<CG::Expr*(CG::FixptConstructionFacade& aF, CG::Fcn* aFcn)>;

// A function aName(u, bp, startIndex, maxIndex) -> y of the test's module whose body is the
// index-search call with y as its index target (uint32 unless aIndex is given).
inline CG::Fcn* indexSearchFcn(LoweringTest& aTest, const char* aName, CG::Type* aU, CG::Type* aBp,
                               const SearchSpec& aSpec,
                               const std::map<unsigned, IndexSearchInputOverride>& aOverrides = {},
                               CG::Type* aIndex = nullptr)
{
    CG::Type* uint32 = aTest.integer(32, false);
    CG::Fcn* fcn = CG::FcnBuilder(aTest.module, aName, aTest.ctx->pool())
                       .addInput("u", aU)
                       .addInput("bp", aTest.t().staticUnknownMatrixType(aBp))
                       .addInput("startIndex", uint32)
                       .addInput("maxIndex", uint32)
                       .addOutput("y", aIndex ? aIndex : uint32)
                       .create();
    auto f = aTest.facade(fcn);
    auto var = [&](unsigned aInput) { return f->varE(fcn->inputVar(aInput)); };
    std::vector<CG::Expr*> inputs = {var(0),
                                     var(1),
                                     var(2),
                                     f->uint32E(aSpec.method),
                                     f->uint32E(0),
                                     f->varE(fcn->outputVar(0)),
                                     var(3),
                                     f->boolE(aSpec.prevIndex),
                                     f->boolE(aSpec.classic),
                                     f->boolE(false),
                                     f->uint32E(0),
                                     f->boolE(aSpec.checkRange)};
    for (const auto& o : aOverrides) {
        if (o.first < inputs.size()) {
            inputs[o.first] = o.second(*f, fcn);
        } else {
            inputs.push_back(o.second(*f, fcn));
        }
    }
    std::vector<CG::Type*> types;
    for (CG::Expr* e : inputs) {
        types.push_back(e->type());
    }
    CG::AbstractCallExpr* call = f->getIntrinsicFcnCall(CG::INDEXSEARCH, types, {}, inputs, nullptr);
    f->insertRegionAtEnd(f->basicBlockR(f->exprS(call)));
    return fcn;
}

class IndexSearchTest : public LoweringTest {
public:
    CG::Type* uTypeOf(Elements aElements)
    {
        switch (aElements) {
        case Elements::SINGLE: return sgl();
        case Elements::INT16: return integer(16);
        case Elements::FIXPT: return fix(true, 12, 3);
        default: return dbl();
        }
    }
    CG::Type* bpTypeOf(Elements aElements) { return aElements == Elements::MIXED ? sgl() : uTypeOf(aElements); }

    using InputOverride = IndexSearchInputOverride;

    // f(u, bp, startIndex, maxIndex) -> y with y = the index that the call finds.
    CG::Fcn* searchFcn(const char* aName, CG::Type* aU, CG::Type* aBp, const SearchSpec& aSpec,
                       const std::map<unsigned, InputOverride>& aOverrides = {}, CG::Type* aIndex = nullptr)
    {
        return indexSearchFcn(*this, aName, aU, aBp, aSpec, aOverrides, aIndex);
    }

    // The index that the lowered f finds.
    uint32_t search(CG::Fcn* aFcn, double aU, const std::vector<double>& aBp, uint32_t aStart)
    {
        return searchWithMax(aFcn, aU, aBp, aStart, static_cast<uint32_t>(aBp.size() - 1));
    }
    uint32_t searchWithMax(CG::Fcn* aFcn, double aU, const std::vector<double>& aBp, uint32_t aStart, uint32_t aMax)
    {
        CG::Type* uint32 = integer(32, false);
        std::vector<CG::Value> out =
            interp().run(aFcn, {interp().make(aFcn->inputType(0), aU), interp().makeMatrix(aFcn->inputType(1), aBp),
                                interp().make(uint32, aStart), interp().make(uint32, aMax)});
        return static_cast<uint32_t>(out.at(0).toDouble());
    }

    // The one function that aFcn calls.
    static CG::Fcn* calledFcn(CG::Fcn* aFcn)
    {
        CG::AbstractCallExpr* call = onlyCall(aFcn);
        return call ? call->calleeFcn() : nullptr;
    }

    static std::vector<std::string> parameterNames(CG::Fcn* aFcn)
    {
        std::vector<std::string> names;
        for (unsigned i = 0; i < aFcn->numInputs(); ++i) {
            names.push_back(aFcn->inputVar(i)->name());
        }
        for (unsigned j = 0; j < aFcn->numOutputs(); ++j) {
            names.push_back(aFcn->outputVar(j)->name());
        }
        return names;
    }

    // The locals of a function, in creation order.
    static std::vector<std::string> localNames(CG::Fcn* aFcn)
    {
        std::vector<std::string> names;
        for (CG::Symbol* s : aFcn->localScope()->symbols()) {
            CG::Var* v = CG::Var::cast(s);
            if (v != nullptr && v->role() == CG::Var::LOCAL) {
                names.push_back(v->name());
            }
        }
        return names;
    }

    static std::vector<std::string> comments(CG::Fcn* aFcn)
    {
        std::vector<std::string> texts;
        for (CG::Stmt* s : aFcn->cfg()->statementsInOrder()) {
            if (CG::CommentStmt* c = CG::CommentStmt::cast(s)) {
                texts.push_back(c->text());
            }
        }
        return texts;
    }
};

}  // namespace qxtest
