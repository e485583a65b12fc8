// Scope walks and moves.
#include "support/ScopeTools.hpp"

#include <cstring>
#include <string>

#include "qxir/CG_Ctx.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Symbol.hpp"

namespace CG {

// Flattens a scope tree into a list with an explicit stack, gathers functions from that list, and
// moves symbols between two scopes while keeping function names distinct in the destination. The
// function walk takes its order from the scope walk. The move works on the two given scopes alone
// and does not descend into their children.
std::vector<Scope*> scopesInTree(Scope* aScope)
{
    std::vector<Scope*> out;
    if (aScope == nullptr) {
        return out;
    }
    std::vector<Scope*> work{aScope};
    while (!work.empty()) {
        Scope* s = work.back();
        work.pop_back();
        out.push_back(s);
        // Children are pushed last to first because the stack pops the newest entry: with children
        // A and B, B is pushed and then A, so A's whole subtree comes out before B.
        for (unsigned i = s->numChildren(); i > 0; --i) {
            work.push_back(s->child(i - 1));
        }
    }
    return out;
}

std::vector<Fcn*> functionsInScopeTree(Scope* aScope)
{
    std::vector<Fcn*> out;
    for (Scope* s : scopesInTree(aScope)) {
        for (Symbol* symbol : s->symbols()) {
            if (Fcn* f = Fcn::cast(symbol)) {
                out.push_back(f);
            }
        }
    }
    return out;
}

namespace {

// Only functions count: a variable of the same name forces no rename.
bool holdsOtherFcnNamed(const Scope* aScope, const char* aName, const Fcn* aExcept)
{
    for (Symbol* s : aScope->symbols()) {
        if (s != aExcept && Fcn::isa(s) && s->name() != nullptr && std::strcmp(s->name(), aName) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void cg_move_scope_contents_to_another_scope(Scope* aFrom, Scope* aTo, std::vector<Symbol*>* aMoved,
                                             std::vector<Fcn*>* aRenamed, void* /*aReserved*/)
{
    if (aFrom == nullptr || aTo == nullptr || aFrom == aTo) {
        return;
    }
    // The loop walks a copy, so moving symbols out of aFrom cannot disturb it.
    std::vector<Symbol*> symbols = aFrom->symbols();
    for (Symbol* s : symbols) {
        Fcn* f = Fcn::cast(s);
        if (f != nullptr && f->name() != nullptr && holdsOtherFcnNamed(aTo, f->name(), f)) {
            std::string base = f->name();
            std::string name;
            for (int n = 1;; ++n) {
                name = base + "_" + std::to_string(n);
                // The name must be free in both scopes: with foo in aTo and foo and foo_1 in
                // aFrom, foo becomes foo_2, and foo_1 can still move under its own name.
                if (!holdsOtherFcnNamed(aTo, name.c_str(), f) && !holdsOtherFcnNamed(aFrom, name.c_str(), f)) {
                    break;
                }
            }
            f->rename(name.c_str());
            if (aRenamed != nullptr) {
                aRenamed->push_back(f);
            }
        }
        aTo->addSymbol(s);
        if (aMoved != nullptr) {
            aMoved->push_back(s);
        }
    }
}

}  // namespace CG
