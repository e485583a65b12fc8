// The algorithm record of a library or intrinsic callee: operation type, algorithm id,
// iteration count, named parameters (texts) and named internals (typed values).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <boost/variant.hpp>

class CG_Ctx;

namespace BXDateTime {
class DateTimeType;
}

namespace CG {

class Type;
class Var;
class Const;
class SymbolicSize;

using AlgorithmInternalValue =
    boost::variant<int32_t, Var*, Const*, const char*, SymbolicSize*, const BXDateTime::DateTimeType*>;

// One named internal of a record.
struct AlgorithmInternals {
    const char* key;
    AlgorithmInternalValue value;
};

// One named parameter of a record: a text value.
struct AlgorithmParameter {
    const char* key;
    const char* value;
};

// The internals of a record, read by index. An index outside the list reports
// "The operand index is out of range" and reads as the value's default.
class CGAlgorithmInternals {
public:
    CGAlgorithmInternals() = default;
    explicit CGAlgorithmInternals(std::vector<AlgorithmInternals> aEntries) : fEntries(std::move(aEntries)) {}

    int size() const { return static_cast<int>(fEntries.size()); }
    // Index of the entry with that key, or -1.
    int indexOf(const char* aKey) const;
    const char* getKey(int aIndex) const;
    int32_t getValueI(int aIndex) const;
    Var* getValueV(int aIndex) const;
    Const* getValueC(int aIndex) const;
    const char* getValueText(int aIndex) const;
    SymbolicSize* getValueS(int aIndex) const;
    const BXDateTime::DateTimeType* getDateTimeType(int aIndex) const;
    const std::vector<AlgorithmInternals>& entries() const { return fEntries; }

private:
    bool checkIndex(int aIndex) const;
    std::vector<AlgorithmInternals> fEntries;
};

class AlgorithmFcnInfo {
public:
    AlgorithmFcnInfo() = default;
    AlgorithmFcnInfo(Type* aOperationType, uint32_t aAlgorithmId, uint32_t aNumIterations, int32_t aIntAfterIterations,
                     uint32_t aFcnKind = 0)
        : fOperationType(aOperationType),
          fAlgorithmId(aAlgorithmId),
          fNumIterations(aNumIterations),
          fIntAfterIterations(aIntAfterIterations),
          fFcnKind(aFcnKind)
    {
    }

    Type* getOperationType() const { return fOperationType; }
    void setOperationType(Type* aType) { fOperationType = aType; }
    // 0 exact; 1 CORDIC or Newton-Raphson. Written as -1 for some zero-crossing records.
    uint32_t getAlgorithmId() const { return fAlgorithmId; }
    void setAlgorithmId(uint32_t aId) { fAlgorithmId = aId; }
    uint32_t getNumIterations() const { return fNumIterations; }
    void setNumIterations(uint32_t aN) { fNumIterations = aN; }
    // The integer setting that follows the iteration count.
    int32_t getIntAfterIterations() const { return fIntAfterIterations; }
    void setIntAfterIterations(int32_t aValue) { fIntAfterIterations = aValue; }
    // Number of table dimensions of a lookup record (-1 when not set).
    int32_t getNumDims() const { return fNumDims; }
    void setNumDims(int32_t aN) { fNumDims = aN; }
    bool getHasBeenScalarized() const { return fHasBeenScalarized; }
    void setHasBeenScalarized(bool aOn) { fHasBeenScalarized = aOn; }
    // 0, 1 or 2: selects the inline builder of a coder.
    uint32_t getFcnKind() const { return fFcnKind; }
    void setFcnKind(uint32_t aKind) { fFcnKind = aKind; }
    uint32_t getFlags() const { return fFlags; }
    void setFlags(uint32_t aFlags) { fFlags = aFlags; }

    // Index of the internal or parameter of that key, or -1.
    int getAInterIdx(const char* aKey) const { return fInternals.indexOf(aKey); }
    int getAParamIdx(const char* aKey) const;
    const CGAlgorithmInternals& internals() const { return fInternals; }
    CGAlgorithmInternals& internals() { return fInternals; }
    void setInternals(std::vector<AlgorithmInternals> aEntries) { fInternals = CGAlgorithmInternals(std::move(aEntries)); }
    const std::vector<AlgorithmParameter>& parameters() const { return fParameters; }
    void setParameters(std::vector<AlgorithmParameter> aParams) { fParameters = std::move(aParams); }
    const char* getParamValue(int aIndex) const;

    // Equal fields, parameters and internals (values compared by identity).
    bool sameContent(const AlgorithmFcnInfo& aOther) const;
    // Text that identifies the content, for keying shared callees.
    std::string contentKey() const;

private:
    Type* fOperationType = nullptr;
    uint32_t fAlgorithmId = 0;
    uint32_t fNumIterations = 0;
    int32_t fIntAfterIterations = 0;
    int32_t fNumDims = -1;
    bool fHasBeenScalarized = false;
    uint32_t fFcnKind = 0;
    uint32_t fFlags = 0;
    std::vector<AlgorithmParameter> fParameters;
    CGAlgorithmInternals fInternals;
};

}  // namespace CG
