// Type derivations.
#include "qxir/Assert.hpp"
#include "qxir/TypeTools.hpp"

#include "qxir/CG_Ctx.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

namespace {
// An unknown-size matrix takes the other factory call because it has no dimensions to copy. The
// factory comes from aMatrix's own context.
Type* withElement(MatrixType* aMatrix, Type* aElement)
{
    TypeFactory& f = aMatrix->ctx()->types();
    return aMatrix->isUnknownSize() ? f.staticUnknownMatrixType(aElement) : f.staticMatrixType(aElement, aMatrix->dimensions());
}
}  // namespace

Type* TypeTools::scalarBase(Type* aType)
{
    Type* t = stripMatrix(aType);
    if (ComplexType* c = ComplexType::cast(t)) {
        return c->baseType();
    }
    return t;
}

Type* TypeTools::stripMatrix(Type* aType)
{
    MatrixType* m = MatrixType::cast(aType);
    return m ? m->elementType() : aType;
}

// The whole element goes, complex part included: a 2x3 matrix of complex double with base single
// becomes a 2x3 matrix of single.
Type* TypeTools::replaceBase(Type* aType, Type* aBase)
{
    if (MatrixType* m = MatrixType::cast(aType)) {
        return withElement(m, aBase);
    }
    return aBase;
}

Type* TypeTools::replacePrimitiveBase(Type* aType, Type* aBase)
{
    if (MatrixType* m = MatrixType::cast(aType)) {
        return withElement(m, replacePrimitiveBase(m->elementType(), aBase));
    }
    // A null aBase has no context to ask, so it falls through and null is returned.
    if (ComplexType::isa(aType) && aBase != nullptr) {
        return aBase->ctx()->types().complexType(scalarBase(aBase));
    }
    return aBase;
}

Type* TypeTools::getRealType(Type* aType, Type* aBase)
{
    if (MatrixType* m = MatrixType::cast(aType)) {
        return withElement(m, getRealType(m->elementType(), aBase));
    }
    // scalarBase drops the complex part of aBase too, so the element is real even when a complex
    // base is passed.
    return scalarBase(aBase);
}

}  // namespace CG
