// Checks functions and scopes: edges consistent, every reachable statement part of the graph,
// the graph structured, operand and result types fitting each node kind, every variable in
// scope, no removed or marked node reachable, no call of a destroyed function, no two symbols
// of one name in a scope (the scope's own symbols, or a function's locals and parameters)
// unless each keeps its name by design (see Scope), no expression deeper than the
// interpreter's limit (Interpreter::MAX_EXPR_DEPTH; what lies below it is not checked).
#pragma once

#include <string>
#include <vector>

namespace CG {

class Fcn;
class Node;
class Scope;

struct VerifierIssue {
    const Node* node;
    std::string message;  // "<function>: <node>: <fault>"
};

class Verifier {
public:
    static std::vector<VerifierIssue> verify(const Fcn* aFcn);
    // Every function with a graph among the scope's symbols.
    static std::vector<VerifierIssue> verify(const Scope* aScope);
    // One issue per line; empty when there is none.
    static std::string report(const std::vector<VerifierIssue>& aIssues);
};

}  // namespace CG
