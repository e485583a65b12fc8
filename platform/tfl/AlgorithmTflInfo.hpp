// The algorithm records handed to replacement queries of the target function library: the base
// record (algorithm id, rounding and overflow modes) and the records of 2-D FIR and n-D lookup.
#pragma once

#include <array>
#include <cstdint>

struct MemPool;

namespace CG {

// Algorithm ids of the records. Scoped because CG::AlgorithmIntrinsic already names LOOKUPND
// (with another value) in this namespace.
enum class TflAlgorithmId : int { CONVCORR1D = 23, FIR2D = 24, LOOKUPND = 25 };

class AlgorithmTflInfo {
public:
    // Algorithm id 0, rounding mode 3 (floor), overflow mode 0 (wrap).
    AlgorithmTflInfo() = default;
    virtual ~AlgorithmTflInfo();

    int getAlgorithmID() const { return fAlgorithmId; }
    void setAlgorithmIdFromInt(int aId) { fAlgorithmId = aId; }
    void setAlgorithmId(TflAlgorithmId aId) { fAlgorithmId = static_cast<int>(aId); }
    bool isAlgorithm(TflAlgorithmId aId) const { return fAlgorithmId == static_cast<int>(aId); }
    int getRoundingMode() const { return fRoundingMode; }
    void setRoundingMode(int aMode) { fRoundingMode = aMode; }
    int getOverflowMode() const { return fOverflowMode; }
    void setOverflowMode(int aMode) { fOverflowMode = aMode; }

    // Called before the record is handed to a query, so a subclass can settle derived fields.
    // The base record has nothing to settle.
    virtual void updateAlgorithmTflInfo();

    // Equal algorithm ids first; then records of different classes are unequal (so no record
    // reads fields the other lacks), else rounding, overflow and every field of the class agree.
    virtual bool operator==(const AlgorithmTflInfo& aOther) const;
    bool operator!=(const AlgorithmTflInfo& aOther) const { return !(*this == aOther); }

    // A copy of the same class placement-constructed in memory from mempool_alloc_fast(aPool,
    // size of the class); null when the allocation fails. The caller destroys it through the
    // virtual destructor and gives the memory back with mempool_recycle (destroyCopy does both).
    // Every subclass overrides it (and operator== when it adds fields).
    virtual AlgorithmTflInfo* getCopy(MemPool* aPool) const;
    // Destroys a copy made by getCopy and recycles its memory into aPool; null does nothing.
    static void destroyCopy(MemPool* aPool, AlgorithmTflInfo* aCopy);

protected:
    explicit AlgorithmTflInfo(TflAlgorithmId aId) : fAlgorithmId(static_cast<int>(aId)) {}
    AlgorithmTflInfo(const AlgorithmTflInfo&) = default;
    AlgorithmTflInfo& operator=(const AlgorithmTflInfo&) = default;
    // The base part of operator==: same id, same class, same modes.
    bool sameBase(const AlgorithmTflInfo& aOther) const;

private:
    int fAlgorithmId = 0;
    int fRoundingMode = 3;
    int fOverflowMode = 0;
};

// The record of a 2-D FIR filter: id FIR2D and eight int32 fields in a fixed order.
class AlgorithmTflInfoFir2d : public AlgorithmTflInfo {
public:
    static constexpr int kNumFields = 8;

    // Every field 0.
    AlgorithmTflInfoFir2d();
    AlgorithmTflInfoFir2d(const AlgorithmTflInfoFir2d&) = default;
    AlgorithmTflInfoFir2d& operator=(const AlgorithmTflInfoFir2d&) = default;
    ~AlgorithmTflInfoFir2d() override;

    // Fields 0 to kNumFields - 1. An index outside reports a failed check; the read gives 0 and
    // the write changes nothing.
    int32_t field(int aIndex) const;
    void setField(int aIndex, int32_t aValue);

    bool operator==(const AlgorithmTflInfo& aOther) const override;
    AlgorithmTflInfo* getCopy(MemPool* aPool) const override;

private:
    std::array<int32_t, kNumFields> fFields{};
};

// The record of an n-D lookup: id LOOKUPND, the number of dimensions and the index search,
// interpolation and extrapolation methods (all 0 at first).
class AlgorithmTflInfoLookup : public AlgorithmTflInfo {
public:
    AlgorithmTflInfoLookup();
    AlgorithmTflInfoLookup(const AlgorithmTflInfoLookup&) = default;
    AlgorithmTflInfoLookup& operator=(const AlgorithmTflInfoLookup&) = default;
    ~AlgorithmTflInfoLookup() override;

    int getN() const { return fN; }
    void setN(int aN) { fN = aN; }
    int getIndexSearchMethod() const { return fIndexSearchMethod; }
    void setIndexSearchMethod(int aMethod) { fIndexSearchMethod = aMethod; }
    int getInterpMethod() const { return fInterpMethod; }
    void setInterpMethod(int aMethod) { fInterpMethod = aMethod; }
    int getExtrapMethod() const { return fExtrapMethod; }
    void setExtrapMethod(int aMethod) { fExtrapMethod = aMethod; }

    bool operator==(const AlgorithmTflInfo& aOther) const override;
    AlgorithmTflInfo* getCopy(MemPool* aPool) const override;

private:
    int fN = 0;
    int fIndexSearchMethod = 0;
    int fInterpMethod = 0;
    int fExtrapMethod = 0;
};

}  // namespace CG
