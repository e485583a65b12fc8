// Algorithm records of replacement queries: equality, pool copies, the FIR and lookup fields.
#include "tfl/AlgorithmTflInfo.hpp"

#include <new>
#include <typeinfo>

#include "qxir/Assert.hpp"
#include "qxir/MemPool.hpp"

namespace CG {

namespace {
// Compares algorithm records and clones them into pool memory. Equality goes through sameBase,
// whose class check is what allows a derived record to cast the other side and compare its own
// fields. Cloning constructs a copy of the concrete class in a pool block, and destroyCopy undoes
// it. A null pool or a failed allocation gives a null copy, so callers must check the result.
template <class T>
AlgorithmTflInfo* copyInto(MemPool* aPool, const T& aRecord)
{
    void* block = aPool ? mempool_alloc_fast(aPool, sizeof(T)) : nullptr;
    return block ? new (block) T(aRecord) : nullptr;
}
}  // namespace

AlgorithmTflInfo::~AlgorithmTflInfo() = default;

void AlgorithmTflInfo::updateAlgorithmTflInfo() {}

bool AlgorithmTflInfo::sameBase(const AlgorithmTflInfo& aOther) const
{
    // typeid looks at the dynamic class, so a base record whose id was set to 24 still differs
    // from a FIR record with the same id and modes.
    return fAlgorithmId == aOther.fAlgorithmId && typeid(*this) == typeid(aOther) &&
           fRoundingMode == aOther.fRoundingMode && fOverflowMode == aOther.fOverflowMode;
}

bool AlgorithmTflInfo::operator==(const AlgorithmTflInfo& aOther) const { return sameBase(aOther); }

AlgorithmTflInfo* AlgorithmTflInfo::getCopy(MemPool* aPool) const
{
    // Size and constructor are those of the base class, so a subclass without its own getCopy
    // would lose its added fields in the copy.
    void* block = aPool ? mempool_alloc_fast(aPool, sizeof(AlgorithmTflInfo)) : nullptr;
    return block ? new (block) AlgorithmTflInfo(*this) : nullptr;
}

void AlgorithmTflInfo::destroyCopy(MemPool* aPool, AlgorithmTflInfo* aCopy)
{
    if (aCopy == nullptr) {
        return;
    }
    // The block starts at the most derived object, which getCopy constructed there.
    void* block = dynamic_cast<void*>(aCopy);
    // The block address is taken before this call because dynamic_cast needs an object that is
    // still alive.
    aCopy->~AlgorithmTflInfo();
    mempool_recycle(aPool, block);
}

AlgorithmTflInfoFir2d::AlgorithmTflInfoFir2d() : AlgorithmTflInfo(TflAlgorithmId::FIR2D) {}

AlgorithmTflInfoFir2d::~AlgorithmTflInfoFir2d() = default;

int32_t AlgorithmTflInfoFir2d::field(int aIndex) const
{
    CG_ASSERT_TEXT(aIndex >= 0 && aIndex < kNumFields, "FIR record field index out of range");
    // The range is tested again so that, if execution goes on after the failed check, index 8
    // gives 0 instead of reading past the array.
    return aIndex >= 0 && aIndex < kNumFields ? fFields[static_cast<size_t>(aIndex)] : 0;
}

void AlgorithmTflInfoFir2d::setField(int aIndex, int32_t aValue)
{
    CG_ASSERT_TEXT(aIndex >= 0 && aIndex < kNumFields, "FIR record field index out of range");
    if (aIndex >= 0 && aIndex < kNumFields) {
        fFields[static_cast<size_t>(aIndex)] = aValue;
    }
}

bool AlgorithmTflInfoFir2d::operator==(const AlgorithmTflInfo& aOther) const
{
    // sameBase establishes that aOther is a FIR record too.
    return sameBase(aOther) && fFields == static_cast<const AlgorithmTflInfoFir2d&>(aOther).fFields;
}

AlgorithmTflInfo* AlgorithmTflInfoFir2d::getCopy(MemPool* aPool) const { return copyInto(aPool, *this); }

AlgorithmTflInfoLookup::AlgorithmTflInfoLookup() : AlgorithmTflInfo(TflAlgorithmId::LOOKUPND) {}

AlgorithmTflInfoLookup::~AlgorithmTflInfoLookup() = default;

bool AlgorithmTflInfoLookup::operator==(const AlgorithmTflInfo& aOther) const
{
    // This test must come first: it proves the class of aOther, on which the static_cast below
    // relies.
    if (!sameBase(aOther)) {
        return false;
    }
    const AlgorithmTflInfoLookup& o = static_cast<const AlgorithmTflInfoLookup&>(aOther);
    return fN == o.fN && fIndexSearchMethod == o.fIndexSearchMethod && fInterpMethod == o.fInterpMethod &&
           fExtrapMethod == o.fExtrapMethod;
}

AlgorithmTflInfo* AlgorithmTflInfoLookup::getCopy(MemPool* aPool) const { return copyInto(aPool, *this); }

}  // namespace CG
