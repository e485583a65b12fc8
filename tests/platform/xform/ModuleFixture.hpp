// A small hand-built module for the transformation tests:
//   sq(u) -> y          y = u * u
//   poly(u) -> y        t = sq(u); y = t + sq(u + 1)          (a call nested in an expression)
//   split(u) -> (a, b)  a = u * 2; b = poly(u) - 2            (two outputs)
//   top(u) -> (p, q)    [p, q] = split(u); p = p + sq(p)      (exported complete)
//   rec(u) -> y         if (u > 0) y = rec(u - 1) + 1 else y = 0   (calls itself)
//   unused(u) -> y      y = sq(u) (called by no one)
// with the values each computes for a few inputs, to compare after a transformation.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/FixptConstructionFacade.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/Printer.hpp"
#include "qxir/Region.hpp"
#include "qxir/TypeChecker.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"
#include "support/CallGraph.hpp"

namespace xformtest {

// Builds six small functions that call each other, runs each on three inputs and keeps the
// results, so that a test can transform the module and compare. Tests derive their expectations
// from the call structure through calleeNames and from the values through expectUnchanged. The
// functions are created callee first, since a call expression needs the function it calls, and
// tests also rely on this order where they list functions.
class ModuleTest : public ::testing::Test {
protected:
    ModuleTest()
    {
        sq = fcn("sq", 1, 1);
        {
            auto f = facade(sq);
            f->insertRegionAtEnd(f->basicBlockR(f->assignS(sq->outputVar(0), f->multiplyE(in(f, sq), in(f, sq)))));
        }
        poly = fcn("poly", 1, 1);
        {
            auto f = facade(poly);
            CG::Var* t = f->localV(d(), "t");
            // The first call is a whole right side, the second an operand of the sum, so both
            // forms occur. poly(3) = 9 + 16 = 25.
            f->insertRegionAtEnd(f->basicBlockR(
                {f->assignS(t, f->callE(sq, {in(f, poly)})),
                 f->assignS(poly->outputVar(0),
                            f->addE(f->derefE(t), f->callE(sq, {f->addE(in(f, poly), f->numericConstE(d(), 1))})))}));
        }
        split = fcn("split", 1, 2);
        {
            auto f = facade(split);
            f->insertRegionAtEnd(f->basicBlockR(
                {f->assignS(split->outputVar(0), f->multiplyE(in(f, split), f->numericConstE(d(), 2))),
                 f->assignS(split->outputVar(1), f->minusE(f->callE(poly, {in(f, split)}), f->numericConstE(d(), 2)))}));
        }
        top = fcn("top", 1, 2);
        // The only function marked this way here, which makes it the start from which call graphs
        // reach split, poly and sq, but neither rec nor unused.
        top->setIsExportedComplete(true);
        {
            auto f = facade(top);
            CG::Var* p = top->outputVar(0);
            // The second statement reads the p that split has just written, so the order matters.
            // top(3): split gives 6 and 25 - 2 = 23, then p = 6 + 36 = 42 and q = 23.
            f->insertRegionAtEnd(f->basicBlockR(
                {f->exprS(f->multiOutputCallE(split, {in(f, top)}, {f->varE(p), f->varE(top->outputVar(1))})),
                 f->assignS(p, f->addE(f->derefE(p), f->callE(sq, {f->derefE(p)})))}));
        }
        rec = fcn("rec", 1, 1);
        {
            auto f = facade(rec);
            CG::Var* u = rec->inputVar(0);
            CG::Var* y = rec->outputVar(0);
            // rec is already set when its body is built, so the body can call it. The recursion
            // ends once u is no longer positive: rec(3) goes through 2, 1 and 0 and gives 3.
            f->insertRegionAtEnd(f->ifR(f->greaterThanE(f->derefE(u), f->numericConstE(d(), 0)),
                                        f->basicBlockR(f->assignS(y, f->addE(f->callE(rec, {f->minusE(f->derefE(u), f->numericConstE(d(), 1))}),
                                                                             f->numericConstE(d(), 1)))),
                                        f->basicBlockR(f->assignS(y, f->numericConstE(d(), 0)))));
        }
        unused = fcn("unused", 1, 1);
        {
            auto f = facade(unused);
            f->insertRegionAtEnd(f->basicBlockR(f->assignS(unused->outputVar(0), f->callE(sq, {in(f, unused)}))));
        }
        // Runs only after all bodies are in place, because running top also runs split, poly and
        // sq.
        for (CG::Fcn* f : {sq, poly, split, top, rec, unused}) {
            for (double x : INPUTS) {
                before[f].push_back(outputs(f, x));
            }
        }
    }

    // A negative value, zero and a positive one: the first two send rec straight to its else
    // branch, the third makes it recurse.
    static constexpr double INPUTS[] = {-2.5, 0.0, 3.0};

    CG::Type* d() { return ctx.types().doubleType(); }
    CG::Fcn* fcn(const char* aName, unsigned aIns, unsigned aOuts, CG::Scope* aScope = nullptr)
    {
        // Without a scope the function goes into module. A single variable is called u or y;
        // several are numbered from 0, so the outputs of split and top are named y0 and y1.
        CG::FcnBuilder b(aScope ? aScope : module, aName, ctx.pool());
        for (unsigned i = 0; i < aIns; ++i) {
            b.addInput(aIns == 1 ? "u" : ("u" + std::to_string(i)).c_str(), d());
        }
        for (unsigned j = 0; j < aOuts; ++j) {
            b.addOutput(aOuts == 1 ? "y" : ("y" + std::to_string(j)).c_str(), d());
        }
        return b.create();
    }
    std::unique_ptr<CG::FixptConstructionFacade> facade(CG::Fcn* aFcn)
    {
        return std::unique_ptr<CG::FixptConstructionFacade>(new CG::FixptConstructionFacade(aFcn, &checker));
    }
    static CG::Expr* in(const std::unique_ptr<CG::FixptConstructionFacade>& aF, CG::Fcn* aFcn)
    {
        // Reads the first input only, which is enough for functions with one input; sq calls this
        // twice, once for each factor.
        return aF->derefE(aFcn->inputVar(0));
    }
    std::vector<double> outputs(CG::Fcn* aFcn, double aInput)
    {
        CG::Interpreter interp(&ctx);
        std::vector<double> out;
        for (const CG::Value& v : interp.run(aFcn, {interp.make(d(), aInput)})) {
            out.push_back(v.toDouble());
        }
        return out;
    }
    // The function verifies and computes what it did before the transformation.
    void expectUnchanged(CG::Fcn* aFcn)
    {
        EXPECT_EQ(CG::Verifier::report(CG::Verifier::verify(aFcn)), "") << CG::Printer::print(aFcn);
        size_t i = 0;
        for (double x : INPUTS) {
            // aFcn must be one of the six functions the constructor ran, as before holds values
            // for no others. The results pair up by position in INPUTS and are compared exactly,
            // without a tolerance.
            EXPECT_EQ(outputs(aFcn, x), before[aFcn][i++]) << aFcn->name() << "(" << x << ")";
        }
    }
    // The names of the functions the graph calls, in node order, each once.
    static std::vector<std::string> calleeNames(CG::Fcn* aFcn)
    {
        std::vector<std::string> names;
        for (CG::AbstractCallExpr* call : CG::CallGraph::callsIn(aFcn)) {
            std::string n = call->calleeFcn()->name();
            // A linear search instead of a set, because the names must stay in the order of the
            // calls.
            if (std::find(names.begin(), names.end(), n) == names.end()) {
                names.push_back(n);
            }
        }
        return names;
    }

    CG_Ctx ctx;
    CG::Scope* module = ctx.createScope("module");
    CG::CoreDomainTypeChecker checker{&ctx};
    CG::Fcn* sq = nullptr;
    CG::Fcn* poly = nullptr;
    CG::Fcn* split = nullptr;
    CG::Fcn* top = nullptr;
    CG::Fcn* rec = nullptr;
    CG::Fcn* unused = nullptr;
    // Results by function, then by position in INPUTS, then by output: before[top][2] is {42, 23}.
    std::map<CG::Fcn*, std::vector<std::vector<double>>> before;
};

}  // namespace xformtest
