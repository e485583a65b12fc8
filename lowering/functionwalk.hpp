// Walks over the functions of a scope and the name map of utility functions, shared by the
// facade pass and the driver.
#pragma once

#include "qxir/Assert.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Prop.hpp"
#include "qxir/Symbol.hpp"

namespace ALG {

// Visits the function of every function symbol of the scope (constant symbols whose constant is
// a function) in symbol order: those present when the walk began, skipping any destroyed since.
template <class Visit>
void forEachFunction(CG::Scope* aScope, Visit aVisit)
{
    for (CG::SymbolIterator it(aScope); it.hasCurrent(); it.next()) {
        CG::Const* c = CG::cg_const(it.current());
        if (!CG::cg_const_is_function(c)) {
            continue;
        }
        CG_ASSERT(CG::Fcn::isa(c));
        if (CG::Fcn* fcn = CG::Fcn::cast(c)) {
            aVisit(fcn);
        }
    }
}

// Registers every named function of the scope in the name map under its name.
inline void registerFunctionNames(CG_Prop* aNameMap, CG::Scope* aScope)
{
    cg_prop_reserve(aNameMap, aScope->numSymbols());
    forEachFunction(aScope, [aNameMap](CG::Fcn* aFcn) {
        if (aFcn->name() != nullptr) {
            cg_prop_insert_entry(aNameMap, aFcn->name(), aFcn);
        }
    });
}

}  // namespace ALG
