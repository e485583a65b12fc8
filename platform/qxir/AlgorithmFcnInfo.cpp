// Lookups of algorithm records.
#include "qxir/AlgorithmFcnInfo.hpp"

#include <cstring>

#include "qxir/Assert.hpp"

namespace CG {

namespace {

// Finds entries of algorithm records by key, reads their values as a requested type, and compares
// whole records by content. A caller gets an index from indexOf() or getAParamIdx() and passes it
// to a getter, which checks the range first. Getters for internals go through valueAs(), which
// yields zero or null when the entry holds another type. Comparison goes through contentKey(),
// which writes a record out as one string.
template <class T>
T valueAs(const AlgorithmInternalValue& aValue)
{
    const T* v = boost::get<T>(&aValue);
    return v ? *v : T();
}

// A null key matches nothing, not even another null, so looking up null gives -1.
bool sameKey(const char* aA, const char* aB)
{
    return aA != nullptr && aB != nullptr && std::strcmp(aA, aB) == 0;
}

// The leading letter keeps types apart: the integer 5 becomes 'i5', the text '5' becomes 't5'.
// Text has its own overload so that it is compared by its characters; the template would use its
// address, as it does for other pointers.
struct KeyOfValue : boost::static_visitor<std::string> {
    std::string operator()(int32_t aValue) const { return "i" + std::to_string(aValue); }
    std::string operator()(const char* aValue) const { return std::string("t") + (aValue ? aValue : "<null>"); }
    template <class P>
    std::string operator()(P* aPointer) const
    {
        return "p" + std::to_string(reinterpret_cast<uintptr_t>(aPointer));
    }
};

}  // namespace

int CGAlgorithmInternals::indexOf(const char* aKey) const
{
    for (size_t i = 0; i < fEntries.size(); ++i) {
        // With duplicate keys the first entry wins; later ones can be reached by index alone.
        if (sameKey(fEntries[i].key, aKey)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Returns the result besides asserting it, so that a getter can fall back to null or 0 instead of
// reading outside fEntries. The -1 of a failed indexOf() counts as out of range.
bool CGAlgorithmInternals::checkIndex(int aIndex) const
{
    bool inRange = aIndex >= 0 && aIndex < size();
    CG_ASSERT_TEXT(inRange, "The operand index is out of range");
    return inRange;
}

const char* CGAlgorithmInternals::getKey(int aIndex) const
{
    return checkIndex(aIndex) ? fEntries[static_cast<size_t>(aIndex)].key : nullptr;
}

int32_t CGAlgorithmInternals::getValueI(int aIndex) const
{
    // A result of 0 can mean a stored 0, an entry of another type or a bad index.
    return checkIndex(aIndex) ? valueAs<int32_t>(fEntries[static_cast<size_t>(aIndex)].value) : 0;
}

Var* CGAlgorithmInternals::getValueV(int aIndex) const
{
    return checkIndex(aIndex) ? valueAs<Var*>(fEntries[static_cast<size_t>(aIndex)].value) : nullptr;
}

Const* CGAlgorithmInternals::getValueC(int aIndex) const
{
    return checkIndex(aIndex) ? valueAs<Const*>(fEntries[static_cast<size_t>(aIndex)].value) : nullptr;
}

const char* CGAlgorithmInternals::getValueText(int aIndex) const
{
    return checkIndex(aIndex) ? valueAs<const char*>(fEntries[static_cast<size_t>(aIndex)].value) : nullptr;
}

SymbolicSize* CGAlgorithmInternals::getValueS(int aIndex) const
{
    return checkIndex(aIndex) ? valueAs<SymbolicSize*>(fEntries[static_cast<size_t>(aIndex)].value) : nullptr;
}

const BXDateTime::DateTimeType* CGAlgorithmInternals::getDateTimeType(int aIndex) const
{
    return checkIndex(aIndex) ? valueAs<const BXDateTime::DateTimeType*>(fEntries[static_cast<size_t>(aIndex)].value)
                              : nullptr;
}

int AlgorithmFcnInfo::getAParamIdx(const char* aKey) const
{
    for (size_t i = 0; i < fParameters.size(); ++i) {
        if (sameKey(fParameters[i].key, aKey)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const char* AlgorithmFcnInfo::getParamValue(int aIndex) const
{
    bool inRange = aIndex >= 0 && aIndex < static_cast<int>(fParameters.size());
    CG_ASSERT_TEXT(inRange, "The operand index is out of range");
    return inRange ? fParameters[static_cast<size_t>(aIndex)].value : nullptr;
}

// Entries are written in stored order, so the same entries in another order give another key. An
// internal 'n' with the integer 4 adds '|In=i4'. The operation type and pointer values enter as
// addresses, so the key has meaning just within the running process.
std::string AlgorithmFcnInfo::contentKey() const
{
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(fOperationType)) + "/" + std::to_string(fAlgorithmId) +
                      "/" + std::to_string(fNumIterations) + "/" + std::to_string(fIntAfterIterations) + "/" +
                      std::to_string(fNumDims) + "/" + (fHasBeenScalarized ? "s" : "-") + "/" +
                      std::to_string(fFcnKind) + "/" + std::to_string(fFlags);
    for (const AlgorithmParameter& p : fParameters) {
        key += "|P" + std::string(p.key ? p.key : "") + "=" + (p.value ? p.value : "<null>");
    }
    for (const AlgorithmInternals& e : fInternals.entries()) {
        key += "|I" + std::string(e.key ? e.key : "") + "=" + boost::apply_visitor(KeyOfValue(), e.value);
    }
    return key;
}

bool AlgorithmFcnInfo::sameContent(const AlgorithmFcnInfo& aOther) const { return contentKey() == aOther.contentKey(); }

}  // namespace CG
