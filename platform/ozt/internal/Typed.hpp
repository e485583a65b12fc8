// The checked form of a specialised function: every name resolved, every expression typed,
// every call bound to a specialisation. The generator turns it into IR without further checks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ozt/internal/Ast.hpp"
#include "qxir/Expr.hpp"
#include "qxir/MathModes.hpp"

namespace CG {
class Const;
class Fcn;
class Type;
class Var;
}  // namespace CG

namespace OZT {
namespace detail {

struct Spec;

struct TVar {
    enum Role { INPUT, OUTPUT, LOCAL, LOOP, TEMP };
    std::string name;
    uint32_t pos = 0;  // where it is first named
    Role role = LOCAL;
    unsigned index = 0;            // inputs and outputs: the parameter position
    CG::Type* type = nullptr;      // null until the first assignment
    CG::Const* constant = nullptr; // an input that is a constant for this specialisation
    bool assignedInBody = false;   // an input that the body assigns (it gets a local copy)
    bool read = false;
    CG::Var* ir = nullptr;         // set by the generator
};

struct TExpr;
using TExprPtr = std::unique_ptr<TExpr>;

struct TExpr {
    // clang-format off
    enum Kind { LITERAL, VAR, ELEMENT, CAST, ARITH, NEG, COMPARE, LOGIC, NOT, SHIFT, CALL, INTRINSIC, ZEROS,
                COMPLEX, REAL, IMAG };
    // clang-format on
    Kind kind = LITERAL;
    uint32_t pos = 0;
    // Null only for an untyped numeric literal (it takes a type from where it is used).
    CG::Type* type = nullptr;
    double value = 0.0;        // LITERAL
    bool isStatic = false;     // the value is known while compiling
    double staticValue = 0.0;
    CG::OP op = CG::OP_ADD;    // ARITH, COMPARE, LOGIC, SHIFT
    CG::MathModes modes;
    TVar* var = nullptr;       // VAR
    Spec* callee = nullptr;    // CALL
    int intrinsic = 0;         // INTRINSIC
    std::vector<TExprPtr> kids;

    bool isUntypedLiteral() const { return kind == LITERAL && type == nullptr; }
};

struct TStmt;
using TStmtPtr = std::unique_ptr<TStmt>;
using TBlock = std::vector<TStmtPtr>;

struct TStmt {
    enum Kind { ASSIGN, ASSIGN_ELEMENT, CALL, IF, WHILE, FOR };
    Kind kind = ASSIGN;
    uint32_t pos = 0;
    TVar* var = nullptr;  // ASSIGN, ASSIGN_ELEMENT; FOR: the loop variable
    TExprPtr index;       // ASSIGN_ELEMENT
    TExprPtr value;       // ASSIGN, ASSIGN_ELEMENT; FOR: the first value (with a counter)
    // CALL: the callee, its arguments and one target per output.
    Spec* callee = nullptr;
    std::vector<TExprPtr> args;
    std::vector<TVar*> targets;
    // IF: the branches that remain after folding constant conditions; WHILE: one.
    std::vector<TExprPtr> conditions;
    std::vector<TBlock> bodies;
    bool hasElse = false;
    TBlock elseBody;
    // FOR: the last value of the IR loop index; the counter when the loop does not start at a
    // constant 0 (the loop variable is then first + counter, first held in firstTemp).
    TExprPtr last;
    TVar* counter = nullptr;
    TVar* firstTemp = nullptr;
};

struct Session;

// One function specialised on the types (and constant values) of its inputs and on the types
// its callers want for its outputs.
struct Spec {
    const AstFunction* decl = nullptr;
    const SourceFile* file = nullptr;
    Session* session = nullptr;
    std::vector<CG::Type*> inTypes;
    std::vector<CG::Const*> inConsts;
    std::vector<CG::Type*> outRequest;
    std::vector<std::unique_ptr<TVar>> vars;
    std::vector<TVar*> inputs;
    std::vector<TVar*> outputs;
    TBlock body;
    bool isKernel = false;  // the wrapper, bound to the kernel function
    bool isEntry = false;   // called directly from a kernel
    bool checked = false;
    CG::Fcn* fcn = nullptr;
};

}  // namespace detail
}  // namespace OZT
