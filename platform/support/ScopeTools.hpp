// Walks over a tree of scopes and moves of a scope's contents.
#pragma once

#include <vector>

namespace CG {

class Fcn;
class Scope;
class Symbol;

// The scope and every scope nested in it, in pre-order: a scope, then its first child's
// subtree, then the next child's.
std::vector<Scope*> scopesInTree(Scope* aScope);
// The function symbols of the scope tree in pre-order: each scope's functions in symbol
// order before those of its children. Destroyed functions are in no scope and never listed.
std::vector<Fcn*> functionsInScopeTree(Scope* aScope);

// Moves every symbol of aFrom, in order, to the end of aTo; aFrom's child scopes stay where
// they are. A function that takes a name aTo already holds for another function is renamed with
// "_%d" appended (the first free number), so no scope ends up with two functions of one name.
// aMoved, when given, receives the moved symbols in order; aRenamed the renamed functions.
// aReserved must be null.
void cg_move_scope_contents_to_another_scope(Scope* aFrom, Scope* aTo, std::vector<Symbol*>* aMoved,
                                             std::vector<Fcn*>* aRenamed, void* aReserved);

}  // namespace CG
