// Pool-allocated containers keyed by pointer identity: maps, sets, linked lists and the unique
// worklist of the lowering driver. Maps and sets visit their entries in insertion order, except
// that a key inserted after a removal takes the most recently freed slot; iterators fail fast
// when the map changes under them.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "qxir/Assert.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Primes.hpp"
#include "qxir/QXIR_Exception.hpp"

namespace CG {

template <class K>
struct IdComparator {
    static bool equal(K aA, K aB) { return aA == aB; }
    static uint32_t hash(K aKey)
    {
        uint64_t p = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(aKey));
        return static_cast<uint32_t>(p >> 3) ^ static_cast<uint32_t>(p >> 35);
    }
};

template <class K, class V>
struct MapStorageEntry {
    K key;
    V value;
    int32_t next;
};

namespace detail {
// A chain ends at END; a free slot holds the complement of the next free slot.
constexpr int32_t END = 2147483646;
constexpr int32_t FREE_END = ~END;

inline void* poolAlloc(MemPool* aPool, size_t aBytes)
{
    void* block = mempool_alloc_fast(aPool, aBytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
}  // namespace detail

template <class K, class V>
class MapInternal {
public:
    virtual bool remove(K aKey) = 0;
    virtual ~MapInternal() = default;
};

template <class K, class V, class C, class E>
class MapIterator;

template <class K, class V, class C = IdComparator<K>, class E = MapStorageEntry<K, V>>
class Map : public MapInternal<K, V> {
public:
    explicit Map(MemPool* aPool, int32_t aLevel = 5)
        : fBuckets(&MapDummyBucket::MAP_DUMMY_BUCKET), fCapacity(1 << aLevel), fPool(aPool), fLevel(aLevel)
    {
    }
    ~Map() override
    {
        if (fOwnedBuckets != nullptr) {
            mempool_recycle(fPool, fOwnedBuckets, sizeof(int32_t) * static_cast<size_t>(fAllocatedBuckets));
        }
        if (fEntries != nullptr) {
            mempool_recycle(fPool, fEntries, sizeof(E) * static_cast<size_t>(fCapacity));
        }
    }
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    // True when the key was new; otherwise the value is replaced (the old one reported through
    // aOldValue when given), nothing moves and running iterators stay valid.
    bool insert(K aKey, V aValue, V* aOldValue = nullptr)
    {
        int32_t found = find(aKey);
        if (found >= 0) {
            if (aOldValue != nullptr) {
                *aOldValue = fEntries[found].value;
            }
            fEntries[found].value = aValue;
            return false;
        }
        if (4 * fLive >= 3 * fAllocatedBuckets) {
            rehash();
        }
        ++fModCount;
        place(aKey, aValue);
        return true;
    }

    V get(K aKey) const
    {
        int32_t found = find(aKey);
        return found >= 0 ? fEntries[found].value : V();
    }
    bool contains(K aKey) const { return find(aKey) >= 0; }

    bool remove(K aKey) override
    {
        uint32_t bucket = C::hash(aKey) % static_cast<uint32_t>(fBucketCount);
        int32_t previous = -1;
        for (int32_t i = fBuckets[bucket]; i != detail::END; i = fEntries[i].next) {
            if (C::equal(fEntries[i].key, aKey)) {
                if (previous < 0) {
                    fBuckets[bucket] = fEntries[i].next;
                } else {
                    fEntries[previous].next = fEntries[i].next;
                }
                fEntries[i].next = ~fFreeHead;
                fFreeHead = i;
                --fLive;
                ++fModCount;
                return true;
            }
            previous = i;
        }
        return false;
    }

    // Empties the map; the entry slots are taken again from slot 0 on. A map that never
    // allocated has nothing to clear.
    void clear()
    {
        if (fAllocatedBuckets == 0) {
            return;
        }
        ++fModCount;
        fLive = 0;
        reset();
    }

    int32_t size() const { return fLive; }
    bool empty() const { return fLive == 0; }
    int32_t bucketCount() const { return fBucketCount; }
    int32_t capacity() const { return fCapacity; }
    int32_t level() const { return fLevel; }
    MemPool* pool() const { return fPool; }

protected:
    friend class MapIterator<K, V, C, E>;

    int32_t find(K aKey) const
    {
        uint32_t bucket = C::hash(aKey) % static_cast<uint32_t>(fBucketCount);
        for (int32_t i = fBuckets[bucket]; i != detail::END; i = fEntries[i].next) {
            if (C::equal(fEntries[i].key, aKey)) {
                return i;
            }
        }
        return -1;
    }

    // Takes a slot for a new key and links it at the end of its bucket's chain.
    void place(K aKey, V aValue)
    {
        int32_t slot;
        if (fFreeHead != detail::END) {
            slot = fFreeHead;
            fFreeHead = ~fEntries[slot].next;
        } else {
            if (fUsed == fCapacity) {
                grow();
            }
            slot = fUsed++;
        }
        E& e = fEntries[slot];
        e.key = aKey;
        e.value = aValue;
        e.next = detail::END;
        uint32_t bucket = C::hash(aKey) % static_cast<uint32_t>(fBucketCount);
        if (fBuckets[bucket] == detail::END) {
            fBuckets[bucket] = slot;
        } else {
            int32_t i = fBuckets[bucket];
            while (fEntries[i].next != detail::END) {
                i = fEntries[i].next;
            }
            fEntries[i].next = slot;
        }
        ++fLive;
    }

    void grow()
    {
        int32_t capacity = fCapacity * 2;
        E* entries = static_cast<E*>(detail::poolAlloc(fPool, sizeof(E) * static_cast<size_t>(capacity)));
        std::memcpy(static_cast<void*>(entries), fEntries, sizeof(E) * static_cast<size_t>(fUsed));
        mempool_recycle(fPool, fEntries, sizeof(E) * static_cast<size_t>(fCapacity));
        fEntries = entries;
        fCapacity = capacity;
    }

    void reset()
    {
        for (int32_t b = 0; b < fBucketCount; ++b) {
            fBuckets[b] = detail::END;
        }
        if (fUsed == 0) {
            fFreeHead = detail::END;
            return;
        }
        for (int32_t i = 0; i + 1 < fUsed; ++i) {
            fEntries[i].next = ~(i + 1);
        }
        fEntries[fUsed - 1].next = detail::FREE_END;
        fFreeHead = 0;
    }

    void rehash()
    {
        if (fAllocatedBuckets == 0) {
            fBucketCount = fAllocatedBuckets = Primes::nextPrime(1 << fLevel);
            fOwnedBuckets = static_cast<int32_t*>(
                detail::poolAlloc(fPool, sizeof(int32_t) * static_cast<size_t>(fAllocatedBuckets)));
            fBuckets = fOwnedBuckets;
            fEntries = static_cast<E*>(detail::poolAlloc(fPool, sizeof(E) * static_cast<size_t>(fCapacity)));
            reset();
            return;
        }
        int32_t* oldBuckets = fOwnedBuckets;
        int32_t oldBucketCount = fAllocatedBuckets;
        E* oldEntries = fEntries;
        int32_t oldUsed = fUsed;
        ++fLevel;
        fLive = 0;
        fBucketCount = fAllocatedBuckets = Primes::nextPrime(1 << fLevel);
        fOwnedBuckets = static_cast<int32_t*>(
            detail::poolAlloc(fPool, sizeof(int32_t) * static_cast<size_t>(fAllocatedBuckets)));
        fBuckets = fOwnedBuckets;
        fEntries = static_cast<E*>(detail::poolAlloc(fPool, sizeof(E) * static_cast<size_t>(fCapacity)));
        fUsed = 0;
        reset();
        for (int32_t i = 0; i < oldUsed; ++i) {
            if (oldEntries[i].next >= 0) {
                place(oldEntries[i].key, oldEntries[i].value);
            }
        }
        mempool_recycle(fPool, oldBuckets, sizeof(int32_t) * static_cast<size_t>(oldBucketCount));
        mempool_recycle(fPool, oldEntries, sizeof(E) * static_cast<size_t>(fCapacity));
    }

    int32_t fBucketCount = 1;
    int32_t* fBuckets;
    E* fEntries = nullptr;
    int32_t fUsed = 0;
    int32_t fCapacity;
    MemPool* fPool;
    int32_t fAllocatedBuckets = 0;
    int32_t fLive = 0;
    int32_t fFreeHead = detail::END;
    int32_t fModCount = 0;
    int32_t fLevel;
    int32_t* fOwnedBuckets = nullptr;
};

// Visits the live slots in slot order. Advancing after the map changed (a new key or a
// removal) raises "Fail-fast: Map modified for MapIterator".
template <class K, class V, class C = IdComparator<K>, class E = MapStorageEntry<K, V>>
class MapIterator {
public:
    MapIterator() = default;
    explicit MapIterator(const Map<K, V, C, E>& aMap) : fMap(&aMap), fExpected(aMap.fModCount) { skipFree(); }

    bool atEnd() const { return fMap == nullptr || fIndex >= fMap->fUsed; }
    K key() const { return fMap->fEntries[fIndex].key; }
    V value() const { return fMap->fEntries[fIndex].value; }
    K operator*() const { return key(); }
    void advance()
    {
        if (fMap->fModCount != fExpected) {
            QXIR_Exception::throwBasic("Fail-fast: Map modified for MapIterator");
        }
        ++fIndex;
        skipFree();
    }
    MapIterator& operator++()
    {
        advance();
        return *this;
    }
    // Iterators are equal when both are at their end, or at the same slot of the same map.
    bool operator==(const MapIterator& aOther) const
    {
        if (atEnd() || aOther.atEnd()) {
            return atEnd() && aOther.atEnd();
        }
        return fMap == aOther.fMap && fIndex == aOther.fIndex;
    }
    bool operator!=(const MapIterator& aOther) const { return !(*this == aOther); }

private:
    void skipFree()
    {
        while (fMap != nullptr && fIndex < fMap->fUsed && fMap->fEntries[fIndex].next < 0) {
            ++fIndex;
        }
    }
    const Map<K, V, C, E>* fMap = nullptr;
    int32_t fExpected = 0;
    int32_t fIndex = 0;
};

template <class K, class V>
class IdMap : public Map<K, V, IdComparator<K>, MapStorageEntry<K, V>> {
public:
    using Base = Map<K, V, IdComparator<K>, MapStorageEntry<K, V>>;
    using Iterator = MapIterator<K, V, IdComparator<K>, MapStorageEntry<K, V>>;
    explicit IdMap(MemPool* aPool, int32_t aLevel = 5) : Base(aPool, aLevel) {}
    bool remove(K aKey) override { return Base::remove(aKey); }
    Iterator begin() const { return Iterator(*this); }
    Iterator end() const { return Iterator(); }
};

// Each element is stored as key and value.
template <class T, class C = IdComparator<T>>
class Set : public Map<T, T, C, MapStorageEntry<T, T>> {
public:
    using Base = Map<T, T, C, MapStorageEntry<T, T>>;
    explicit Set(MemPool* aPool, int32_t aLevel = 5) : Base(aPool, aLevel) {}
    bool insert(T aElement) { return Base::insert(aElement, aElement); }
    bool remove(T aElement) override { return Base::remove(aElement); }
};

template <class T>
class IdSet : public Set<T, IdComparator<T>> {
public:
    using Base = Set<T, IdComparator<T>>;
    using Iterator = MapIterator<T, T, IdComparator<T>, MapStorageEntry<T, T>>;
    explicit IdSet(MemPool* aPool, int32_t aLevel = 5) : Base(aPool, aLevel) {}
    bool remove(T aElement) override { return Base::remove(aElement); }
    // A new set in the same pool with the same elements, inserted in this set's order; the
    // caller destroys it and returns its memory to the pool.
    virtual IdSet* copy() const
    {
        IdSet* result = new (detail::poolAlloc(this->fPool, sizeof(IdSet))) IdSet(this->fPool);
        for (Iterator it(*this); !it.atEnd(); it.advance()) {
            result->insert(*it);
        }
        return result;
    }
    Iterator begin() const { return Iterator(*this); }
    Iterator end() const { return Iterator(); }
};

template <class T, class C = IdComparator<T>>
class LinkedList {
public:
    struct Cell {
        T value;
        Cell* prev;
        Cell* next;
    };

    explicit LinkedList(MemPool* aPool) : fPool(aPool)
    {
        fHeader = static_cast<Cell*>(detail::poolAlloc(aPool, sizeof(Cell)));
        fHeader->value = T();
        fHeader->prev = fHeader;
        fHeader->next = fHeader;
    }
    virtual ~LinkedList()
    {
        Cell* c = fHeader->next;
        while (c != fHeader) {
            Cell* next = c->next;
            mempool_recycle(fPool, c, sizeof(Cell));
            c = next;
        }
        mempool_recycle(fPool, fHeader, sizeof(Cell));
    }
    LinkedList(const LinkedList&) = delete;
    LinkedList& operator=(const LinkedList&) = delete;

    Cell* header() const { return fHeader; }
    int32_t count() const { return fCount; }
    bool empty() const { return fCount == 0; }
    T front() const { return fHeader->next->value; }
    T back() const { return fHeader->prev->value; }
    Cell* first() const { return fHeader->next; }

    void pushBack(T aValue) { insertBefore(fHeader, aValue); }
    void insertBefore(Cell* aCell, T aValue)
    {
        Cell* c = static_cast<Cell*>(detail::poolAlloc(fPool, sizeof(Cell)));
        c->value = aValue;
        c->next = aCell;
        c->prev = aCell->prev;
        aCell->prev->next = c;
        aCell->prev = c;
        ++fCount;
    }
    T popFront() { return unlink(fHeader->next); }
    T popBack() { return unlink(fHeader->prev); }
    // Removes the cell at aIndex, counted from the first.
    T removeAt(int32_t aIndex)
    {
        Cell* c = fHeader->next;
        for (int32_t i = 0; i < aIndex && c != fHeader; ++i) {
            c = c->next;
        }
        return unlink(c);
    }

private:
    T unlink(Cell* aCell)
    {
        CG_ASSERT(aCell != header());
        if (aCell == fHeader) {
            return T();
        }
        T value = aCell->value;
        aCell->prev->next = aCell->next;
        aCell->next->prev = aCell->prev;
        mempool_recycle(fPool, aCell, sizeof(Cell));
        --fCount;
        return value;
    }

    MemPool* fPool;
    int32_t fCount = 0;
    Cell* fHeader;
};

template <class T>
class IdLinkedList : public LinkedList<T, IdComparator<T>> {
public:
    explicit IdLinkedList(MemPool* aPool) : LinkedList<T, IdComparator<T>>(aPool) {}
};

// A worklist: with the unique flag an element is admitted once (also after it was popped);
// with the last-in-first-out flag pop takes the most recently pushed element.
template <class T>
class WorkList {
public:
    WorkList(MemPool* aPool, bool aUnique, bool aLastInFirstOut)
        : fPool(aPool), fList(aPool), fSet(aPool, 5), fUnique(aUnique ? 1 : 0), fLastInFirstOut(aLastInFirstOut ? 1 : 0)
    {
    }

    void push(T aElement)
    {
        if (fUnique != 0 && fSet.contains(aElement)) {
            return;
        }
        fList.pushBack(aElement);
        fSet.insert(aElement);
    }
    // Null when the list is empty.
    T pop()
    {
        if (fList.empty()) {
            return T();
        }
        return fLastInFirstOut != 0 ? fList.popBack() : fList.popFront();
    }
    int32_t count() const { return fList.count(); }

private:
    MemPool* fPool;
    IdLinkedList<T> fList;
    IdSet<T> fSet;
    int32_t fUnique;
    int32_t fLastInFirstOut;
};

}  // namespace CG
