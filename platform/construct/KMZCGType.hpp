// A handle on an IR type that size propagation is asked to give a node; it may be empty.
#pragma once

namespace CG {
class Type;
}

namespace KMZCG {

class KMZCGType {
public:
    KMZCGType() = default;
    explicit KMZCGType(CG::Type* aType) : fType(aType) {}

    // Null when the handle is empty.
    CG::Type* type() const { return fType; }
    bool isNull() const { return fType == nullptr; }
    // Empties the handle.
    void reset() { fType = nullptr; }

private:
    CG::Type* fType = nullptr;
};

}  // namespace KMZCG
