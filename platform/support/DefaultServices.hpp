// What a function transform is handed besides its function, and the two ways of applying a
// transform: to one function or to every function of a tree of scopes.
#pragma once

#include <string>
#include <vector>

namespace CG {

class Fcn;
class Scope;

// The services a transform may use: it notes every function it changes, so a caller can tell
// what a sequence of transforms did.
class DefaultServices {
public:
    DefaultServices() = default;
    virtual ~DefaultServices();
    DefaultServices(const DefaultServices&) = delete;
    DefaultServices& operator=(const DefaultServices&) = delete;

    void noteChange(const char* aTransform, const Fcn* aFcn);
    unsigned numChanges() const { return static_cast<unsigned>(fLog.size()); }
    // "<transform>: <function>" per change, in order.
    const std::vector<std::string>& changes() const { return fLog; }

private:
    std::vector<std::string> fLog;
};

// A transformation of one function.
class FcnTransform {
public:
    virtual ~FcnTransform();
    virtual const char* name() const = 0;
    // Transforms a function that has a graph; true when it changed something.
    virtual bool transformFcn(Fcn* aFcn, DefaultServices& aServices) = 0;

    // Runs the transform on the function when it has a graph and notes a change with the
    // services; true when it changed something.
    static bool apply(Fcn* aFcn, FcnTransform& aTransform, DefaultServices& aServices);
};

// Applies a function transform to a whole tree of scopes.
class ScopeTransform {
public:
    // Runs the transform on every function with a graph of the scope and the scopes nested in
    // it, in pre-order; true when it changed any.
    static bool apply(Scope* aScope, FcnTransform& aTransform, DefaultServices& aServices);
};

}  // namespace CG
