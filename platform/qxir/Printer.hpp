// C-like text of scopes, functions, regions, statements and expressions; stable across runs.
//
// Notation: a variable read is its name, a VarExpr alone is "&name"; "(a + b)" when the result
// type equals the operands' types, else "T(a + b)" (the exact result quantised to T);
// casts are "(T)x"; fixed-point results with modes other than floor and wrap show them as
// "T[near,sat]"; ">>" is the arithmetic and ">>>" the logical right shift.
#pragma once

#include <string>

namespace CG {

class Scope;
class Fcn;
class Region;
class Stmt;
class Expr;

class Printer {
public:
    static std::string print(const Scope* aScope);
    static std::string print(const Fcn* aFcn);
    static std::string print(const Region* aRegion);
    static std::string printStmt(const Stmt* aStmt);
    static std::string printExpr(const Expr* aExpr);
    // The expression, or the statement's, with every operand more than aMaxDepth levels below
    // the top shown as "...", so that printing an expression of any depth takes bounded stack.
    static std::string printExpr(const Expr* aExpr, unsigned aMaxDepth);
    static std::string printStmt(const Stmt* aStmt, unsigned aMaxDepth);
};

}  // namespace CG
