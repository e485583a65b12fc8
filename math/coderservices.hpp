// What a coder may ask of the driver that made it: scopes, name prefix and name map, the type
// checker of the function being lowered, the configuration, the coder interface, the shared-
// utility interface, the pool, and the two caches of implementation functions. The driver
// implements it; a test can run a coder on an implementation of its own.
#pragma once

#include <cstdint>

struct CG_Prop;
struct MemPool;
class CoderInterface;

namespace CG {
class Scope;
class Fcn;
class IntrinsicFcn;
class LibraryFcn;
class TypeChecker;
}  // namespace CG

namespace SCM {
class SharedUtilityInterface;
}

namespace ALG {

class CoderServices {
public:
    // Lowering configurations besides 0 (ordinary lowering).
    static constexpr uint32_t LOWER4BXVQ = 1;  // design verification
    static constexpr uint32_t LOWER4PLC = 2;   // PLC code

    virtual ~CoderServices();

    virtual CG::Scope* getModuleScope() const = 0;
    // Where utility functions are looked up and placed when they are shared.
    virtual CG::Scope* getUtilityScope() const = 0;
    virtual const char* getPrefix() const = 0;
    // Function name to function (or function symbol) of the utility functions known so far.
    virtual CG_Prop* getNameMap() const = 0;
    // The type checker of the function being lowered.
    virtual CG::TypeChecker* getTypeChecker() const = 0;
    virtual uint32_t getLowerConfig() const = 0;
    // Utility functions are shared through the utility scope (else they go into the module scope).
    virtual bool getUseUtilityScope() const = 0;
    // May be null: scripted algorithms then keep their calls.
    virtual CoderInterface* getCoderInterface() const = 0;
    // The caller's shared-utility interface; may be null.
    virtual SCM::SharedUtilityInterface* getSharedUtilities() const = 0;
    // The pool coders and their working arrays live in.
    virtual MemPool* getPool() const = 0;

    // The realised intrinsic that implements an intrinsic not realised in IR, or null.
    virtual CG::IntrinsicFcn* getConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn) = 0;
    virtual void setConcreteIntrinsic(const CG::IntrinsicFcn* aCalleeFcn, CG::IntrinsicFcn* aConcreteImplementation) = 0;
    // The utility function that implements a library function, or null.
    virtual CG::Fcn* getLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn) = 0;
    virtual void setLibraryFcnImpl(const CG::LibraryFcn* aLibraryFcn, CG::Fcn* aImplementation) = 0;
};

}  // namespace ALG
