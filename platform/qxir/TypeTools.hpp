// Type derivations: scalar bases, matrix stripping and base replacement.
#pragma once

namespace CG {

class Type;

class TypeTools {
public:
    // The real primitive at the core of a type: matrix element, then complex base.
    static Type* scalarBase(Type* aType);
    // A matrix's element type (complex kept); other types unchanged.
    static Type* stripMatrix(Type* aType);
    // The type with its element (a matrix's element, or the type itself) replaced by aBase.
    static Type* replaceBase(Type* aType, Type* aBase);
    // The type with its real primitive replaced by aBase, keeping complex and matrix shape.
    static Type* replacePrimitiveBase(Type* aType, Type* aBase);
    // The real form of the type with its primitive replaced by aBase (matrix shape kept).
    static Type* getRealType(Type* aType, Type* aBase);
    // The type without qualifiers (this IR has none).
    static Type* plainType(Type* aType) { return aType; }
};

}  // namespace CG
