// Type queries, names and interning.
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fxp/DataType.hpp"
#include "qxir/Assert.hpp"
#include "qxir/NumberText.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

namespace {

// Standard integers are "int16", "uint8", ...; every other fixed-point or scaled-double type is
// named as the fixed-point library names it: "fixpt<s,16,-8>", "fixpt<u,8,0,slope=1.5,bias=-2>",
// "scaled<s,16,-3>".
std::string fixptName(const fxpDataTypeProp& aProp, bool aStandard)
{
    if (aStandard) {
        return std::string(aProp.isSigned ? "int" : "uint") + std::to_string(aProp.wordLength);
    }
    return FXP::DataType(aProp).toString();
}

// Decides both the class and the name of a type in fixptType and the flag in the FixptType
// constructor, so the places agree. containerType rounds up to these same widths.
bool isStandardWordLength(unsigned aBits)
{
    return aBits == 8 || aBits == 16 || aBits == 32 || aBits == 64 || aBits == 128;
}

// The three options are merged bitwise, so their order does not matter and one argument may
// combine several flags.
bool hasOption(int aOpt1, int aOpt2, int aOpt3, int aOption)
{
    return ((aOpt1 | aOpt2 | aOpt3) & aOption) != 0;
}

bool isSignedInt32(const Type* aType)
{
    const IntegerType* t = IntegerType::cast(aType);
    return t != nullptr && t->isSigned() && t->wordLength() == 32;
}

// Compares by structure, passing the same options down to element, base, pointee, member and
// parameter types.
bool equalTypes(const Type* aA, const Type* aB, int o1, int o2, int o3)
{
    // Interned types that are the same object finish here; two null types also count as equal.
    if (aA == aB) {
        return true;
    }
    if (aA == nullptr || aB == nullptr) {
        return false;
    }
    bool ignoreEnums = hasOption(o1, o2, o3, Type::IGNORE_ENUMS);
    bool ignoreScopes = hasOption(o1, o2, o3, Type::IGNORE_SCOPES);
    bool ignoreNames = hasOption(o1, o2, o3, Type::IGNORE_NAMES);
    // Has to come before the kind check, because an enum and an integer differ in kind. With enums
    // ignored, any enum equals any other enum and the signed 32-bit integer, whatever its members;
    // an enum against int16 or uint32 is unequal.
    if (ignoreEnums && (EnumType::isa(aA) || EnumType::isa(aB))) {
        bool aInt = EnumType::isa(aA) || isSignedInt32(aA);
        bool bInt = EnumType::isa(aB) || isSignedInt32(aB);
        return aInt && bInt;
    }
    if (aA->kind() != aB->kind()) {
        return false;
    }
    switch (aA->kind()) {
    case Type::COMPLEX_KIND:
        return equalTypes(ComplexType::cast(aA)->baseType(), ComplexType::cast(aB)->baseType(), o1, o2, o3);
    case Type::MATRIX_KIND: {
        const MatrixType* a = MatrixType::cast(aA);
        const MatrixType* b = MatrixType::cast(aB);
        // Dimensions must match one by one: 1x4 and 4x1 hold as many elements but are different
        // types.
        return a->isUnknownSize() == b->isUnknownSize() && a->dimensions() == b->dimensions() &&
               equalTypes(a->elementType(), b->elementType(), o1, o2, o3);
    }
    case Type::POINTER_KIND:
        return equalTypes(PointerType::cast(aA)->pointee(), PointerType::cast(aB)->pointee(), o1, o2, o3);
    case Type::ENUM_KIND: {
        const EnumType* a = EnumType::cast(aA);
        const EnumType* b = EnumType::cast(aB);
        if (!ignoreNames && std::string(a->tag()) != b->tag()) {
            return false;
        }
        if (!ignoreScopes && a->declaringScope() != b->declaringScope()) {
            return false;
        }
        if (a->members().size() != b->members().size()) {
            return false;
        }
        // Members are compared by position, so the same members in another order make a different
        // enum. Values count even when names are ignored.
        for (size_t i = 0; i < a->members().size(); ++i) {
            if (a->members()[i].value != b->members()[i].value ||
                (!ignoreNames && a->members()[i].name != b->members()[i].name)) {
                return false;
            }
        }
        return true;
    }
    case Type::STRUCT_KIND: {
        const StructType* a = StructType::cast(aA);
        const StructType* b = StructType::cast(aB);
        if (!ignoreNames && std::string(a->tag()) != b->tag()) {
            return false;
        }
        if (!ignoreScopes && a->declaringScope() != b->declaringScope()) {
            return false;
        }
        if (a->numMembers() != b->numMembers()) {
            return false;
        }
        // Position decides here too; ignoring names still requires equal member types in the same
        // order.
        for (unsigned i = 0; i < a->numMembers(); ++i) {
            if ((!ignoreNames && a->member(i).name != b->member(i).name) ||
                !equalTypes(a->member(i).type, b->member(i).type, o1, o2, o3)) {
                return false;
            }
        }
        return true;
    }
    case Type::FUNCTION_KIND: {
        const FunctionType* a = FunctionType::cast(aA);
        const FunctionType* b = FunctionType::cast(aB);
        // Equal counts are established first, so the loops can index both types with one counter.
        if (a->numInputs() != b->numInputs() || a->numOutputs() != b->numOutputs()) {
            return false;
        }
        for (unsigned i = 0; i < a->numInputs(); ++i) {
            if (!equalTypes(a->inputType(i), b->inputType(i), o1, o2, o3)) {
                return false;
            }
        }
        for (unsigned i = 0; i < a->numOutputs(); ++i) {
            if (!equalTypes(a->outputType(i), b->outputType(i), o1, o2, o3)) {
                return false;
            }
        }
        return true;
    }
    default:
        // Scalars are interned: distinct objects are distinct types.
        return false;
    }
}

}  // namespace

bool Type::equals(const Type* aOther, int aOption1, int aOption2, int aOption3) const
{
    return equalTypes(this, aOther, aOption1, aOption2, aOption3);
}

// Looks through complex, matrix, pointer and struct types. A scaled double is of the fixed-point
// kind and therefore gives false, although containerType maps it to double; function types give
// false without their parameters being examined.
bool Type::containsRealOrSingle() const
{
    switch (fKind) {
    case DOUBLE_KIND:
    case SINGLE_KIND:
        return true;
    case COMPLEX_KIND:
        return ComplexType::cast(this)->baseType()->containsRealOrSingle();
    case MATRIX_KIND:
        return MatrixType::cast(this)->elementType()->containsRealOrSingle();
    case POINTER_KIND:
        return PointerType::cast(this)->pointee()->containsRealOrSingle();
    case STRUCT_KIND: {
        const StructType* s = StructType::cast(this);
        for (unsigned i = 0; i < s->numMembers(); ++i) {
            if (s->member(i).type->containsRealOrSingle()) {
                return true;
            }
        }
        return false;
    }
    default:
        return false;
    }
}

// Looks no deeper than the elements of a matrix: a struct with a complex member, or a pointer to a
// complex type, gives false.
bool Type::containsComplexHigh() const
{
    if (fKind == COMPLEX_KIND) {
        return true;
    }
    return fKind == MATRIX_KIND && MatrixType::cast(this)->elementType()->kind() == COMPLEX_KIND;
}

FixptType::FixptType(CG_Ctx* aCtx, const fxpDataTypeProp& aProp)
    : NumericType(aCtx, FIXPT_KIND, aProp),
      fStandardInteger(aProp.isInteger() && isStandardWordLength(aProp.wordLength))
{
}

MatrixType::MatrixType(CG_Ctx* aCtx, Type* aElement, std::vector<size_t> aDims, bool aUnknownSize)
    : Type(aCtx, MATRIX_KIND), fElement(aElement), fDims(std::move(aDims)), fUnknownSize(aUnknownSize)
{
    // Dimensions 3 and 4 give "M3x4", an unknown size "Mu". The loop reads fDims because aDims has
    // been moved from.
    if (fUnknownSize) {
        fSizeString = "Mu";
    } else {
        fSizeString = "M";
        for (size_t i = 0; i < fDims.size(); ++i) {
            fSizeString += (i ? "x" : "") + std::to_string(fDims[i]);
        }
    }
}

// An unknown size gives 0, but so does a known size with a zero dimension; isUnknownSize tells
// them apart. An empty dimension list gives 1, the empty product.
size_t MatrixType::numElements() const
{
    if (fUnknownSize) {
        return 0;
    }
    size_t n = 1;
    for (size_t d : fDims) {
        n *= d;
    }
    return n;
}

// Returns the position of the first member with that name, or -1 when there is none or the name is
// null.
int StructType::memberIndex(const char* aName) const
{
    for (size_t i = 0; i < fMembers.size(); ++i) {
        if (aName != nullptr && fMembers[i].name == aName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------

TypeFactory::TypeFactory(CG_Ctx* aCtx) : fCtx(aCtx)
{
    // The five types without parameters are made once and kept in fields. They also go through
    // intern so that fOwned holds them for deletion like the rest.
    fVoid = intern("void", new VoidType(aCtx));
    fVoid->setName("void");
    fUnknown = intern("unknown", new UnknownType(aCtx));
    fUnknown->setName("unknown");
    fDouble = intern("double", new DoubleType(aCtx));
    fDouble->setName("double");
    fSingle = intern("single", new SingleType(aCtx));
    fSingle->setName("single");
    fBool = intern("boolean", new BoolType(aCtx));
    fBool->setName("boolean");
}

// Types live exactly as long as the factory. Each one was put in fOwned once, when it was
// interned, so it is deleted once, however many other types refer to it.
TypeFactory::~TypeFactory()
{
    for (Type* t : fOwned) {
        delete t;
    }
}

// Takes ownership of aCandidate: if the key is already present the candidate is deleted, and
// callers must go on with the returned pointer. The cast relies on a key always being used with
// the same T, which the prefixes "mu:", "e:" and "s:" and the plain scalar names ensure.
template <class T>
T* TypeFactory::intern(const std::string& aKey, T* aCandidate)
{
    auto it = fTypes.find(aKey);
    if (it != fTypes.end()) {
        delete aCandidate;
        return static_cast<T*>(it->second);
    }
    fTypes.emplace(aKey, aCandidate);
    fOwned.push_back(aCandidate);
    return aCandidate;
}

namespace {
// Leads each binary key, so that a pointer to a type and the complex type over it, which share the
// same address word, stay distinct.
enum KeyKind : uint64_t { FIXPT_KEY = 1, POINTER_KEY = 2, COMPLEX_KEY = 3, MATRIX_KEY = 4, FUNCTION_KEY = 5 };

// Separates a function type's inputs from its outputs (no type has this address).
constexpr uint64_t OUTPUTS_FOLLOW = 1;

// Copies the bytes to get the bit pattern without breaking aliasing rules; keys then compare as
// plain integers.
uint64_t bitsOf(double aValue)
{
    uint64_t bits;
    std::memcpy(&bits, &aValue, sizeof bits);
    return bits;
}

// An address can stand for a type in a key because types are interned and are not freed before the
// factory goes, so an address is not reused meanwhile.
uint64_t addressOf(const Type* aType) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(aType)); }
}  // namespace

size_t TypeFactory::KeyHash::operator()(const Key& aKey) const
{
    // Mixes the words with the 64-bit golden-ratio multiplier; the key has no padding to hash.
    uint64_t h = aKey.kindAndShape;
    for (uint64_t word : {aKey.a, aKey.b, aKey.c}) {
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        // Multiplication carries changes only towards higher bits; this shift brings them back to
        // the low bits.
        h ^= h >> 29;
    }
    return static_cast<size_t>(h);
}

size_t TypeFactory::WordsHash::operator()(const std::vector<uint64_t>& aWords) const
{
    // Starting from the length lets keys of different lengths begin from different states.
    uint64_t h = aWords.size();
    for (uint64_t word : aWords) {
        h = (h ^ word) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    return static_cast<size_t>(h);
}

// Packs the shape into separate bit fields: key kind in bits 0 to 7, data type kind from 8, sign
// at 16, word length from 24. A signed 16-bit type gives 0x10010001 plus its kind shifted left by
// 8. Exponent, slope and bias take a word each, so types that differ in any property have
// different keys.
TypeFactory::Key TypeFactory::keyOf(const fxpDataTypeProp& aProp)
{
    uint64_t shape = FIXPT_KEY | static_cast<uint64_t>(static_cast<uint8_t>(aProp.kind)) << 8 |
                     static_cast<uint64_t>(aProp.isSigned ? 1 : 0) << 16 | static_cast<uint64_t>(aProp.wordLength) << 24;
    return Key{shape, static_cast<uint64_t>(static_cast<int64_t>(aProp.fixedExponent)), bitsOf(aProp.slopeAdjustmentFactor),
               bitsOf(aProp.bias)};
}

// Unlike intern, this does not look for an existing entry. The caller must have searched fByKey
// first, because emplace would keep the old entry while the new type was returned.
template <class T>
T* TypeFactory::internByKey(const Key& aKey, T* aCandidate)
{
    fByKey.emplace(aKey, aCandidate);
    fOwned.push_back(aCandidate);
    return aCandidate;
}

FixptType* TypeFactory::fixptType(const fxpDataTypeProp& aProp)
{
    // Returns null for doubles, singles and booleans, which numericType handles, and for
    // properties out of range. Writing !(slope > 0) also rejects NaN, which a test for slope <= 0
    // would let through; an infinite slope needs its own check.
    if (!aProp.isFixptOrScaledDouble() || aProp.wordLength < 1 || aProp.wordLength > 128 ||
        std::abs(aProp.fixedExponent) > FXP::DataType::MAX_ABS_FIXED_EXPONENT || !(aProp.slopeAdjustmentFactor > 0) || !std::isfinite(aProp.slopeAdjustmentFactor) ||
        !std::isfinite(aProp.bias)) {
        return nullptr;
    }
    Key key = keyOf(aProp);
    auto it = fByKey.find(key);
    if (it != fByKey.end()) {
        return static_cast<FixptType*>(it->second);
    }
    // Only integers of a standard width become IntegerType, so IntegerType::cast works for int16
    // but gives null for a 12-bit integer, which is a plain FixptType.
    bool standard = aProp.isInteger() && isStandardWordLength(aProp.wordLength);
    FixptType* t = standard ? new IntegerType(fCtx, aProp) : new FixptType(fCtx, aProp);
    t->setName(fixptName(aProp, standard));
    return internByKey(key, t);
}

FixptType* TypeFactory::fixptType(bool aSigned, unsigned aWordLength, double aSlopeAdjustment, int aFixedExponent,
                                  double aBias, bool aScaledDouble)
{
    // The property makers take the exponent before the slope adjustment, the reverse of this
    // method's parameters.
    fxpDataTypeProp p = aScaledDouble
                            ? fxpDataTypeProp::scaledDouble(aSigned, aWordLength, aFixedExponent, aSlopeAdjustment, aBias)
                            : fxpDataTypeProp::fixpt(aSigned, aWordLength, aFixedExponent, aSlopeAdjustment, aBias);
    return fixptType(p);
}

// The result is declared as FixptType because widths such as 12 are accepted but make no
// IntegerType; 0 or more than 128 bits gives null.
FixptType* TypeFactory::integerType(unsigned aBits, bool aSigned)
{
    return fixptType(fxpDataTypeProp::fixpt(aSigned, aBits));
}

IntegerType* TypeFactory::signedInt16Type() { return IntegerType::cast(integerType(16, true)); }

// Double, single and boolean map to the shared scalar types; every other kind goes to fixptType,
// whose null for invalid properties is passed on.
NumericType* TypeFactory::numericType(const fxpDataTypeProp& aProp)
{
    switch (aProp.kind) {
    case FXP_KIND_DOUBLE:
        return fDouble;
    case FXP_KIND_SINGLE:
        return fSingle;
    case FXP_KIND_BOOLEAN:
        return fBool;
    default:
        return fixptType(aProp);
    }
}

ComplexType* TypeFactory::complexType(Type* aBase)
{
    // A complex type is returned as it is, so complex never nests and applying this twice does no
    // harm.
    if (ComplexType::isa(aBase)) {
        return ComplexType::cast(aBase);
    }
    NumericType* base = NumericType::cast(aBase);
    if (base == nullptr) {
        return nullptr;
    }
    // The two words that this kind does not need are zero, so equal bases always give equal keys.
    Key key{COMPLEX_KEY, addressOf(base), 0, 0};
    auto it = fByKey.find(key);
    if (it != fByKey.end()) {
        return static_cast<ComplexType*>(it->second);
    }
    ComplexType* t = new ComplexType(fCtx, base);
    t->setName("c" + std::string(base->name()));
    return internByKey(key, t);
}

StaticMatrixType* TypeFactory::staticMatrixType(Type* aElement, const std::vector<size_t>& aDims)
{
    if (aElement == nullptr) {
        return nullptr;
    }
    // The key has one word per dimension after the element: a 2x3 matrix of T is {MATRIX_KEY, T,
    // 2, 3}. Order is kept, so 3x2 is another type.
    std::vector<uint64_t> key{MATRIX_KEY, addressOf(aElement)};
    key.insert(key.end(), aDims.begin(), aDims.end());
    auto it = fByWords.find(key);
    if (it != fByWords.end()) {
        return static_cast<StaticMatrixType*>(it->second);
    }
    StaticMatrixType* t = new StaticMatrixType(fCtx, aElement, aDims, false);
    std::string dims;
    for (size_t i = 0; i < aDims.size(); ++i) {
        dims += (i ? "x" : "") + std::to_string(aDims[i]);
    }
    t->setName(std::string(aElement->name()) + "[" + dims + "]");
    // The key is moved only now, after the lookup; the type then needs its own entry in fOwned,
    // since this path does not use intern.
    fByWords.emplace(std::move(key), t);
    fOwned.push_back(t);
    return t;
}

// Has no dimensions to put in a key, so it is filed by text in fTypes, apart from matrices of
// known size. One such type exists per element type.
StaticMatrixType* TypeFactory::staticUnknownMatrixType(Type* aElement)
{
    if (aElement == nullptr) {
        return nullptr;
    }
    std::string key = "mu:" + std::to_string(reinterpret_cast<uintptr_t>(aElement));
    auto it = fTypes.find(key);
    if (it != fTypes.end()) {
        return static_cast<StaticMatrixType*>(it->second);
    }
    StaticMatrixType* t = new StaticMatrixType(fCtx, aElement, {}, true);
    t->setName(std::string(aElement->name()) + "[]");
    return intern(key, t);
}

PointerType* TypeFactory::pointerType(Type* aPointee)
{
    if (aPointee == nullptr) {
        return nullptr;
    }
    Key key{POINTER_KEY, addressOf(aPointee), 0, 0};
    auto it = fByKey.find(key);
    if (it != fByKey.end()) {
        return static_cast<PointerType*>(it->second);
    }
    PointerType* t = new PointerType(fCtx, aPointee);
    t->setName(std::string(aPointee->name()) + "*");
    return internByKey(key, t);
}

EnumType* TypeFactory::enumType(const std::string& aTag, const std::vector<EnumType::Member>& aMembers, Scope* aScope)
{
    // Tag, scope and the members in order all make up the identity: Mode with Off=0 and On=1 gives
    // "e:Mode:", the scope's address, then ":Off=0:On=1". The same tag in another scope is
    // therefore a separate object, which equals can still match under IGNORE_SCOPES.
    std::string key = "e:" + aTag + ":" + std::to_string(reinterpret_cast<uintptr_t>(aScope));
    for (const auto& m : aMembers) {
        key += ":" + m.name + "=" + std::to_string(m.value);
    }
    auto it = fTypes.find(key);
    if (it != fTypes.end()) {
        return static_cast<EnumType*>(it->second);
    }
    EnumType* t = new EnumType(fCtx, aTag, aMembers, aScope);
    t->setName("enum " + aTag);
    return intern(key, t);
}

StructType* TypeFactory::structType(const std::string& aTag, const std::vector<StructType::Member>& aMembers,
                                    Scope* aScope)
{
    // Built like an enum key, except that each member contributes the address of its type instead
    // of a value. Member types must therefore exist before the struct is requested.
    std::string key = "s:" + aTag + ":" + std::to_string(reinterpret_cast<uintptr_t>(aScope));
    for (const auto& m : aMembers) {
        key += ":" + m.name + "=" + std::to_string(reinterpret_cast<uintptr_t>(m.type));
    }
    auto it = fTypes.find(key);
    if (it != fTypes.end()) {
        return static_cast<StructType*>(it->second);
    }
    StructType* t = new StructType(fCtx, aTag, aMembers, aScope);
    t->setName("struct " + aTag);
    return intern(key, t);
}

FunctionType* TypeFactory::functionType(const std::vector<Type*>& aInputs, const std::vector<Type*>& aOutputs)
{
    // The marker keeps the parameter lists apart: (A) -> (B) becomes {FUNCTION_KEY, A, 1, B}, and
    // (A, B) -> () becomes {FUNCTION_KEY, A, B, 1}. The two extra reserved words are for the kind
    // and the marker.
    std::vector<uint64_t> key{FUNCTION_KEY};
    key.reserve(aInputs.size() + aOutputs.size() + 2);
    for (Type* input : aInputs) {
        key.push_back(addressOf(input));
    }
    key.push_back(OUTPUTS_FOLLOW);
    for (Type* output : aOutputs) {
        key.push_back(addressOf(output));
    }
    auto it = fByWords.find(key);
    if (it != fByWords.end()) {
        return static_cast<FunctionType*>(it->second);
    }
    // Gives names such as "fcn(double, int16) -> (boolean)"; a null parameter type is shown as "?"
    // and is 0 in the key.
    std::string name = "fcn(";
    for (size_t i = 0; i < aInputs.size(); ++i) {
        name += (i ? ", " : "") + std::string(aInputs[i] ? aInputs[i]->name() : "?");
    }
    name += ") -> (";
    for (size_t i = 0; i < aOutputs.size(); ++i) {
        name += (i ? ", " : "") + std::string(aOutputs[i] ? aOutputs[i]->name() : "?");
    }
    name += ")";
    FunctionType* t = new FunctionType(fCtx, aInputs, aOutputs);
    t->setName(name);
    fByWords.emplace(std::move(key), t);
    fOwned.push_back(t);
    return t;
}

// Maps a type to one made of standard-width integers and floating-point types, rebuilding complex
// and matrix types around the converted inner type. Structs, enums and pointers are returned
// unchanged, without looking at their members or pointee.
Type* TypeFactory::containerType(Type* aType)
{
    if (aType == nullptr) {
        return nullptr;
    }
    switch (aType->kind()) {
    case Type::FIXPT_KIND: {
        const FixptType* f = FixptType::cast(aType);
        if (f->isScaledDouble()) {
            return fDouble;
        }
        unsigned wl = f->wordLength();
        // Rounds up to the next standard width: 12 bits go to 16 and 33 to 64. Only width and sign
        // survive, so fixpt<s,12,-4> becomes int16 and its scaling is dropped. The last branch
        // suffices because fixptType admits no more than 128 bits.
        unsigned bits = wl <= 8 ? 8 : wl <= 16 ? 16 : wl <= 32 ? 32 : wl <= 64 ? 64 : 128;
        return integerType(bits, f->isSigned());
    }
    case Type::COMPLEX_KIND:
        return complexType(containerType(ComplexType::cast(aType)->baseType()));
    case Type::MATRIX_KIND: {
        MatrixType* m = MatrixType::cast(aType);
        Type* element = containerType(m->elementType());
        // An unknown size stays unknown; otherwise the dimensions carry over and only the element
        // changes.
        return m->isUnknownSize() ? staticUnknownMatrixType(element) : staticMatrixType(element, m->dimensions());
    }
    default:
        return aType;
    }
}

}  // namespace CG
