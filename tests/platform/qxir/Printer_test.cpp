// Every statement and region kind built through the facade, verified and printed.
#include "IrFixture.hpp"

#include "qxir/Region.hpp"

namespace {

using CG::Expr;
using CG::Region;

class PrinterTest : public qxtest::IrFixture {};

struct PrintCase {
    const char* name;
    // Builds the body of f(int16 u, double v) -> (double y) with the facade.
    std::function<Region*(CG::FixptConstructionFacade&, CG::Fcn*)> build;
    const char* expected;
};

Expr* u(CG::FixptConstructionFacade& f, CG::Fcn* aFcn) { return f.derefE(aFcn->inputVar(0)); }
Expr* v(CG::FixptConstructionFacade& f, CG::Fcn* aFcn) { return f.derefE(aFcn->inputVar(1)); }
CG::Var* y(CG::Fcn* aFcn) { return aFcn->outputVar(0); }

TEST_F(PrinterTest, EveryRegionAndStatementKind)
{
    const char* header = "fcn f(int16 u, double v) -> (double y)\n{\n";
    std::vector<PrintCase> cases = {
        {"assignment and comment",
         [](auto& f, auto* fcn) {
             return f.basicBlockR({f.commentS("start"), f.assignS(y(fcn), f.addE(f.castE(u(f, fcn), f.doubleT()), v(f, fcn)))});
         },
         "    /* start */\n    y = (double)u + v;\n"},
        {"if without else",
         [](auto& f, auto* fcn) {
             return f.ifR(f.greaterThanE(u(f, fcn), f.numericConstE(f.sint16T(), 0)), f.basicBlockR(f.assignS(y(fcn), v(f, fcn))));
         },
         "    if (u > 0) {\n        y = v;\n    }\n"},
        {"if with else",
         [](auto& f, auto* fcn) {
             return f.ifR(f.lessThanE(v(f, fcn), f.numericConstE(f.doubleT(), 0.5)),
                          f.basicBlockR(f.assignS(y(fcn), f.numericConstE(f.doubleT(), 1))),
                          f.basicBlockR(f.assignS(y(fcn), f.unaryMinusE(v(f, fcn)))));
         },
         "    if (v < 0.5) {\n        y = 1.0;\n    } else {\n        y = -v;\n    }\n"},
        {"if, else if, else",
         [](auto& f, auto* fcn) {
             return f.ifR(f.lessThanE(v(f, fcn), f.numericConstE(f.doubleT(), 0)),
                          f.greaterThanE(v(f, fcn), f.numericConstE(f.doubleT(), 0)),
                          f.basicBlockR(f.assignS(y(fcn), f.numericConstE(f.doubleT(), -1))),
                          f.basicBlockR(f.assignS(y(fcn), f.numericConstE(f.doubleT(), 1))),
                          f.basicBlockR(f.assignS(y(fcn), f.numericConstE(f.doubleT(), 0))));
         },
         "    if (v < 0.0) {\n        y = -1.0;\n    } else if (v > 0.0) {\n        y = 1.0;\n    } else {\n"
         "        y = 0.0;\n    }\n"},
        {"while",
         [](auto& f, auto* fcn) {
             Region* r = f.basicBlockR(f.assignS(y(fcn), v(f, fcn)));
             r->append(f.whileR(f.lessThanE(f.derefE(y(fcn)), f.numericConstE(f.doubleT(), 10)),
                                f.basicBlockR(f.assignS(y(fcn), f.multiplyE(f.derefE(y(fcn)), f.numericConstE(f.doubleT(), 2))))));
             return r;
         },
         "    y = v;\n    while (y < 10.0) {\n        y = y * 2.0;\n    }\n"},
        {"do-while",
         [](auto& f, auto* fcn) {
             Region* r = f.basicBlockR(f.assignS(y(fcn), v(f, fcn)));
             r->append(f.doWhileR(f.basicBlockR(f.assignS(y(fcn), f.minusE(f.derefE(y(fcn)), f.numericConstE(f.doubleT(), 1)))),
                                  f.greaterThanE(f.derefE(y(fcn)), f.numericConstE(f.doubleT(), 0))));
             return r;
         },
         "    y = v;\n    do {\n        y = y - 1.0;\n    } while (y > 0.0);\n"},
        {"for with a nested if",
         [](auto& f, auto* fcn) {
             CG::Var* i = f.localV(f.indexT(), "i");
             Region* r = f.basicBlockR(f.assignS(y(fcn), f.numericConstE(f.doubleT(), 0)));
             Region* body = f.ifR(f.notEqualE(f.derefE(i), f.sint32E(2)),
                                  f.basicBlockR(f.assignS(y(fcn), f.addE(f.derefE(y(fcn)), v(f, fcn)))));
             r->append(f.forLoopR(i, f.sint32E(3), body));
             return r;
         },
         "    int32 i;\n\n    y = 0.0;\n    for (i = 0; i <= 3; i++) {\n        if (i != 2) {\n            y = y + v;\n"
         "        }\n    }\n"},
        {"typed fixed-point arithmetic with modes",
         [](auto& f, auto* fcn) {
             CG::MathModes sat(OVERFLOW_MODE_SATURATE, FXP_ROUND_NEAREST);
             CG::Var* t = f.localV(f.typeFactory().fixptType(true, 16, 1.0, -4, 0.0), "t");
             return f.basicBlockR({f.assignS(t, f.multiplyE(u(f, fcn), u(f, fcn), t->type(), &sat)),
                                   f.assignS(y(fcn), f.castE(f.derefE(t), f.doubleT()))});
         },
         "    fixpt<s,16,-4> t;\n\n    t = fixpt<s,16,-4>[near,sat](u * u);\n    y = (double)t;\n"},
    };
    for (const PrintCase& c : cases) {
        SCOPED_TRACE(c.name);
        CG::Fcn* fcn = makeFcn("f", {{"u", intT(16)}, {"v", dbl()}}, {{"y", dbl()}});
        auto f = facade(fcn);
        f->insertRegionAtEnd(c.build(*f, fcn));
        fcn->cfg()->makeCompact();
        EXPECT_EQ(verify(fcn), "");
        EXPECT_EQ(CG::Printer::print(fcn), std::string(header) + c.expected + "}\n");
        CG::cg_fcn_destroy(fcn);
    }
}

}  // namespace
