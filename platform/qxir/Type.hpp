// IR types. Types are interned per context: one object per distinct type, so type identity is
// pointer identity. Matrices are not numeric types; complex types are not numeric either (their
// base is). Integers are fixed-point types with exponent 0, slope 1 and bias 0.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fxp/fxpDataTypeProp.hpp"
#include "qxir/CtxObject.hpp"

class CG_Ctx;

namespace CG {

class Scope;

class Type : public CtxObject {
public:
    enum Kind {
        VOID_KIND,
        UNKNOWN_KIND,
        FIXPT_KIND,
        DOUBLE_KIND,
        SINGLE_KIND,
        BOOL_KIND,
        COMPLEX_KIND,
        MATRIX_KIND,
        POINTER_KIND,
        ENUM_KIND,
        STRUCT_KIND,
        FUNCTION_KIND
    };

    // Options of equals: an enumeration compares as the 32-bit integer it is stored in, the
    // declaring scope of enumerations and structures is ignored, their names are ignored.
    enum EqualityOption { IGNORE_NONE = 0, IGNORE_ENUMS = 1, IGNORE_SCOPES = 2, IGNORE_NAMES = 4 };

    Kind kind() const { return fKind; }
    CG_Ctx* ctx() const { return fCtx; }

    // Structural equality under the options (0 means exact, which is pointer identity).
    bool equals(const Type* aOther, int aOption1 = 0, int aOption2 = 0, int aOption3 = 0) const;
    // The type is or holds (through complex, matrix, pointer, structure members) a double or single.
    bool containsRealOrSingle() const;
    // The type is complex, or a matrix of complex elements.
    bool containsComplexHigh() const;
    // C-like text of the type, stable across runs ("int16", "fixpt<s,16,-10>", "cdouble",
    // "double[2x3]", "double*").
    const char* name() const { return fName.c_str(); }

protected:
    Type(CG_Ctx* aCtx, Kind aKind) : fCtx(aCtx), fKind(aKind) {}
    void setName(std::string aName) { fName = std::move(aName); }

private:
    friend class TypeFactory;
    CG_Ctx* fCtx;
    Kind fKind;
    std::string fName;
};

// isa/cast helpers: isa is false for null; cast returns null when the type is of another kind.
#define CG_TYPE_CASTS(aClass, aTest)                                                 \
    static bool isa(const Type* aType) { return aType != nullptr && (aTest); }     \
    static aClass* cast(Type* aType) { return isa(aType) ? static_cast<aClass*>(aType) : nullptr; } \
    static const aClass* cast(const Type* aType) { return isa(aType) ? static_cast<const aClass*>(aType) : nullptr; }

class VoidType : public Type {
public:
    CG_TYPE_CASTS(VoidType, aType->kind() == VOID_KIND)

private:
    friend class TypeFactory;
    explicit VoidType(CG_Ctx* aCtx) : Type(aCtx, VOID_KIND) {}
};

class UnknownType : public Type {
public:
    CG_TYPE_CASTS(UnknownType, aType->kind() == UNKNOWN_KIND)

private:
    friend class TypeFactory;
    explicit UnknownType(CG_Ctx* aCtx) : Type(aCtx, UNKNOWN_KIND) {}
};

// Fixed point, integer, scaled double, double, single and boolean.
class NumericType : public Type {
public:
    CG_TYPE_CASTS(NumericType, aType->kind() == FIXPT_KIND || aType->kind() == DOUBLE_KIND ||
                                   aType->kind() == SINGLE_KIND || aType->kind() == BOOL_KIND)
    // The type description (kind 0 fixed point, 1 scaled double, 2 double, 3 single, 4 boolean).
    const fxpDataTypeProp& getDtprop() const { return fProp; }

protected:
    NumericType(CG_Ctx* aCtx, Kind aKind, const fxpDataTypeProp& aProp) : Type(aCtx, aKind), fProp(aProp) {}

private:
    fxpDataTypeProp fProp;
};

// Fixed point (kinds 0 and 1 of the description): word length 1 to 128.
class FixptType : public NumericType {
public:
    CG_TYPE_CASTS(FixptType, aType->kind() == FIXPT_KIND)

    bool isSigned() const { return getDtprop().isSigned; }
    unsigned wordLength() const { return getDtprop().wordLength; }
    int fixedExponent() const { return getDtprop().fixedExponent; }
    double slopeAdjustmentFactor() const { return getDtprop().slopeAdjustmentFactor; }
    double bias() const { return getDtprop().bias; }
    bool isScaledDouble() const { return getDtprop().isScaledDouble(); }
    // An integer of a C word length: 8, 16, 32, 64 or 128 bits.
    bool isStandardInteger() const { return fStandardInteger; }

protected:
    FixptType(CG_Ctx* aCtx, const fxpDataTypeProp& aProp);

private:
    friend class TypeFactory;
    bool fStandardInteger;
};

// The standard integers (see FixptType::isStandardInteger).
class IntegerType : public FixptType {
public:
    CG_TYPE_CASTS(IntegerType, aType->kind() == FIXPT_KIND && static_cast<const FixptType*>(aType)->isStandardInteger())

private:
    friend class TypeFactory;
    IntegerType(CG_Ctx* aCtx, const fxpDataTypeProp& aProp) : FixptType(aCtx, aProp) {}
};

class DoubleType : public NumericType {
public:
    CG_TYPE_CASTS(DoubleType, aType->kind() == DOUBLE_KIND)

private:
    friend class TypeFactory;
    explicit DoubleType(CG_Ctx* aCtx) : NumericType(aCtx, DOUBLE_KIND, fxpDataTypeProp::doubleProp()) {}
};

class SingleType : public NumericType {
public:
    CG_TYPE_CASTS(SingleType, aType->kind() == SINGLE_KIND)

private:
    friend class TypeFactory;
    explicit SingleType(CG_Ctx* aCtx) : NumericType(aCtx, SINGLE_KIND, fxpDataTypeProp::singleProp()) {}
};

class BoolType : public NumericType {
public:
    CG_TYPE_CASTS(BoolType, aType->kind() == BOOL_KIND)

private:
    friend class TypeFactory;
    explicit BoolType(CG_Ctx* aCtx) : NumericType(aCtx, BOOL_KIND, fxpDataTypeProp::booleanProp()) {}
};

// A complex number of a numeric base type.
class ComplexType : public Type {
public:
    CG_TYPE_CASTS(ComplexType, aType->kind() == COMPLEX_KIND)
    NumericType* baseType() const { return fBase; }

private:
    friend class TypeFactory;
    ComplexType(CG_Ctx* aCtx, NumericType* aBase) : Type(aCtx, COMPLEX_KIND), fBase(aBase) {}
    NumericType* fBase;
};

// A matrix with column-major storage. Every matrix of this IR is static: its dimensions are
// known, or it is of unknown size (a view of elements that some caller owns).
class MatrixType : public Type {
public:
    CG_TYPE_CASTS(MatrixType, aType->kind() == MATRIX_KIND)

    Type* elementType() const { return fElement; }
    Type* baseType() const { return fElement; }
    bool isUnknownSize() const { return fUnknownSize; }
    unsigned numDimensions() const { return static_cast<unsigned>(fDims.size()); }
    size_t dimensionSize(unsigned aIndex) const { return aIndex < fDims.size() ? fDims[aIndex] : 1; }
    const std::vector<size_t>& dimensions() const { return fDims; }
    // Product of the dimensions; 0 for a matrix of unknown size.
    size_t numElements() const;
    // "M" and the dimensions joined by "x" ("M2x3"); "Mu" for a matrix of unknown size.
    const char* sizeString() const { return fSizeString.c_str(); }

protected:
    MatrixType(CG_Ctx* aCtx, Type* aElement, std::vector<size_t> aDims, bool aUnknownSize);

private:
    friend class TypeFactory;
    Type* fElement;
    std::vector<size_t> fDims;
    bool fUnknownSize;
    std::string fSizeString;
};

class StaticMatrixType : public MatrixType {
public:
    CG_TYPE_CASTS(StaticMatrixType, aType->kind() == MATRIX_KIND)

private:
    friend class TypeFactory;
    StaticMatrixType(CG_Ctx* aCtx, Type* aElement, std::vector<size_t> aDims, bool aUnknownSize)
        : MatrixType(aCtx, aElement, std::move(aDims), aUnknownSize)
    {
    }
};

class PointerType : public Type {
public:
    CG_TYPE_CASTS(PointerType, aType->kind() == POINTER_KIND)
    Type* pointee() const { return fPointee; }
    Type* baseType() const { return fPointee; }

private:
    friend class TypeFactory;
    PointerType(CG_Ctx* aCtx, Type* aPointee) : Type(aCtx, POINTER_KIND), fPointee(aPointee) {}
    Type* fPointee;
};

// An enumeration: a tag and named values, stored as a 32-bit signed integer.
class EnumType : public Type {
public:
    struct Member {
        std::string name;
        int value;
    };
    CG_TYPE_CASTS(EnumType, aType->kind() == ENUM_KIND)
    const char* tag() const { return fTag.c_str(); }
    const std::vector<Member>& members() const { return fMembers; }
    Scope* declaringScope() const { return fScope; }

private:
    friend class TypeFactory;
    EnumType(CG_Ctx* aCtx, std::string aTag, std::vector<Member> aMembers, Scope* aScope)
        : Type(aCtx, ENUM_KIND), fTag(std::move(aTag)), fMembers(std::move(aMembers)), fScope(aScope)
    {
    }
    std::string fTag;
    std::vector<Member> fMembers;
    Scope* fScope;
};

class StructType : public Type {
public:
    struct Member {
        std::string name;
        Type* type;
    };
    CG_TYPE_CASTS(StructType, aType->kind() == STRUCT_KIND)
    const char* tag() const { return fTag.c_str(); }
    unsigned numMembers() const { return static_cast<unsigned>(fMembers.size()); }
    const Member& member(unsigned aIndex) const { return fMembers.at(aIndex); }
    // Index of the named member, or -1.
    int memberIndex(const char* aName) const;
    Scope* declaringScope() const { return fScope; }

private:
    friend class TypeFactory;
    StructType(CG_Ctx* aCtx, std::string aTag, std::vector<Member> aMembers, Scope* aScope)
        : Type(aCtx, STRUCT_KIND), fTag(std::move(aTag)), fMembers(std::move(aMembers)), fScope(aScope)
    {
    }
    std::string fTag;
    std::vector<Member> fMembers;
    Scope* fScope;
};

// The type of a function: its formal input and output types in order.
class FunctionType : public Type {
public:
    CG_TYPE_CASTS(FunctionType, aType->kind() == FUNCTION_KIND)
    unsigned numInputs() const { return static_cast<unsigned>(fInputs.size()); }
    unsigned numOutputs() const { return static_cast<unsigned>(fOutputs.size()); }
    Type* inputType(unsigned aIndex) const { return aIndex < fInputs.size() ? fInputs[aIndex] : nullptr; }
    Type* outputType(unsigned aIndex) const { return aIndex < fOutputs.size() ? fOutputs[aIndex] : nullptr; }

private:
    friend class TypeFactory;
    FunctionType(CG_Ctx* aCtx, std::vector<Type*> aInputs, std::vector<Type*> aOutputs)
        : Type(aCtx, FUNCTION_KIND), fInputs(std::move(aInputs)), fOutputs(std::move(aOutputs))
    {
    }
    std::vector<Type*> fInputs;
    std::vector<Type*> fOutputs;
};

#undef CG_TYPE_CASTS

}  // namespace CG
