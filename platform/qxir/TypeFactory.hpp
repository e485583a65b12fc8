// Makes and interns the types of a context.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "qxir/Type.hpp"

namespace CG {

class TypeFactory {
public:
    explicit TypeFactory(CG_Ctx* aCtx);
    ~TypeFactory();
    TypeFactory(const TypeFactory&) = delete;
    TypeFactory& operator=(const TypeFactory&) = delete;

    VoidType* voidType() { return fVoid; }
    UnknownType* unknownType() { return fUnknown; }
    DoubleType* doubleType() { return fDouble; }
    SingleType* singleType() { return fSingle; }
    BoolType* boolType() { return fBool; }

    // An integer of any word length from 1 to 128 (exponent 0, slope 1, bias 0). Word lengths
    // 8, 16, 32, 64 and 128 give an IntegerType.
    FixptType* integerType(unsigned aBits, bool aSigned);
    IntegerType* signedInt16Type();
    // A fixed-point or scaled-double type; null for an invalid description (word length outside
    // 1 to 128, slope not positive, non-finite bias).
    FixptType* fixptType(const fxpDataTypeProp& aProp);
    FixptType* fixptType(bool aSigned, unsigned aWordLength, double aSlopeAdjustment, int aFixedExponent,
                         double aBias, bool aScaledDouble = false);
    // The numeric type of any description kind (0 to 4).
    NumericType* numericType(const fxpDataTypeProp& aProp);

    // Complex of a numeric base; the complex of a complex type is that type; null otherwise.
    ComplexType* complexType(Type* aBase);
    // A static matrix; dimensions of size 0 are allowed.
    StaticMatrixType* staticMatrixType(Type* aElement, const std::vector<size_t>& aDims);
    StaticMatrixType* staticUnknownMatrixType(Type* aElement);
    // A vector of aLength elements: the static matrix of the one dimension aLength.
    StaticMatrixType* vectorType(Type* aElement, size_t aLength) { return staticMatrixType(aElement, {aLength}); }
    StaticMatrixType* colMajorMatrixType2D(Type* aElement, size_t aRows, size_t aCols)
    {
        return staticMatrixType(aElement, {aRows, aCols});
    }
    PointerType* pointerType(Type* aPointee);
    EnumType* enumType(const std::string& aTag, const std::vector<EnumType::Member>& aMembers,
                       Scope* aScope = nullptr);
    StructType* structType(const std::string& aTag, const std::vector<StructType::Member>& aMembers,
                           Scope* aScope = nullptr);
    FunctionType* functionType(const std::vector<Type*>& aInputs, const std::vector<Type*>& aOutputs);

    // The smallest standard integer of the same signedness that holds a fixed-point type's word
    // length; double, single and boolean are their own containers, a scaled double has double.
    // Complex and matrix types give the complex or matrix of the container. Others: themselves.
    Type* containerType(Type* aType);

private:
    template <class T>
    T* intern(const std::string& aKey, T* aCandidate);

    // The structural key of the types made on every node: fixed point by its description,
    // pointers and complex types by the type they are made of.
    struct Key {
        uint64_t kindAndShape;
        uint64_t a;
        uint64_t b;
        uint64_t c;
        bool operator==(const Key& aOther) const
        {
            return kindAndShape == aOther.kindAndShape && a == aOther.a && b == aOther.b && c == aOther.c;
        }
    };
    struct KeyHash {
        size_t operator()(const Key& aKey) const;
    };
    static Key keyOf(const fxpDataTypeProp& aProp);
    template <class T>
    T* internByKey(const Key& aKey, T* aCandidate);

    CG_Ctx* fCtx;
    std::map<std::string, Type*> fTypes;
    std::unordered_map<Key, Type*, KeyHash> fByKey;
    // Types made of a list of parts: static matrices (element, then dimensions) and function
    // types (inputs, a separator, outputs), keyed by those words.
    struct WordsHash {
        size_t operator()(const std::vector<uint64_t>& aWords) const;
    };
    std::unordered_map<std::vector<uint64_t>, Type*, WordsHash> fByWords;
    std::vector<Type*> fOwned;
    VoidType* fVoid;
    UnknownType* fUnknown;
    DoubleType* fDouble;
    SingleType* fSingle;
    BoolType* fBool;
};

}  // namespace CG
