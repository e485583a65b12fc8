// Sized and growable arrays whose storage lives in a pool (or on the heap without one).
#pragma once

#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>

#include "qxir/Assert.hpp"
#include "qxir/MemPool.hpp"

namespace CG {

// A fixed-size array of trivially copyable elements (pointers, numbers), zero-initialised.
template <class T>
class Array {
    // Storage is raw memory that is zeroed with memset and given back without running destructors,
    // so an element type must need neither construction nor cleanup.
    static_assert(std::is_trivially_copyable<T>::value, "Array holds trivially copyable elements");

public:
    Array() = default;
    Array(MemPool* aPool, int aSize) { allocate(aPool, aSize); }
    Array(MemPool* aPool, std::initializer_list<T> aValues)
    {
        allocate(aPool, static_cast<int>(aValues.size()));
        int i = 0;
        for (const T& v : aValues) {
            fData[i++] = v;
        }
    }
    Array(std::initializer_list<T> aValues) : Array(nullptr, aValues) {}
    ~Array() { release(); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    // The member initialisers have already set fData to null, so there is no block to release
    // before taking over the other array's.
    Array(Array&& aOther) noexcept { takeFrom(aOther); }
    Array& operator=(Array&& aOther) noexcept
    {
        // Without this test a self-move would free the block first and leave the array empty.
        if (this != &aOther) {
            release();
            takeFrom(aOther);
        }
        return *this;
    }

    int size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    T get(int aIndex) const
    {
        // An installed handler may return after the report, so the bounds are tested again for the
        // result. With fSize 3, index 3 is reported and then reads as T().
        CG_ASSERT(aIndex>=0 && aIndex<fSize);
        return (aIndex >= 0 && aIndex < fSize) ? fData[aIndex] : T();
    }
    void set(int aIndex, T aValue)
    {
        CG_ASSERT(aIndex>=0 && aIndex<fSize);
        // When the handler returns, a write outside the array is dropped.
        if (aIndex >= 0 && aIndex < fSize) {
            fData[aIndex] = aValue;
        }
    }
    T operator[](int aIndex) const { return get(aIndex); }
    const T* data() const { return fData; }
    const T* begin() const { return fData; }
    const T* end() const { return fData + fSize; }

    // Reallocates to aSize zeroed elements in aPool.
    void resize(MemPool* aPool, int aSize)
    {
        // The old elements are not kept. The release must come first, because allocate overwrites
        // fPool and fSize, which are needed to give the old block back to the pool it came from.
        release();
        allocate(aPool, aSize);
    }

private:
    void allocate(MemPool* aPool, int aSize)
    {
        fPool = aPool;
        // A negative size counts as zero. An empty array has no block, so begin() and end() are
        // both null and a loop over it does nothing.
        fSize = aSize > 0 ? aSize : 0;
        if (fSize == 0) {
            return;
        }
        size_t bytes = sizeof(T) * static_cast<size_t>(fSize);
        void* block = aPool ? mempool_alloc_fast(aPool, bytes) : ::operator new(bytes);
        // Only the pool branch can give null here, since plain operator new throws on failure.
        // Setting the size to 0 keeps it in step with the missing block.
        if (block == nullptr) {
            fSize = 0;
            return;
        }
        std::memset(block, 0, bytes);
        fData = static_cast<T*>(block);
    }
    void release()
    {
        if (fData != nullptr) {
            if (fPool) {
                // The pool is told the block's size in bytes. fSize has not changed since
                // allocate, so this is the same number that was requested.
                mempool_recycle(fPool, fData, sizeof(T) * static_cast<size_t>(fSize));
            } else {
                ::operator delete(fData);
            }
        }
        // With the pointer cleared, a second release does nothing, for example when the destructor
        // runs on an array that is already empty.
        fData = nullptr;
        fSize = 0;
    }
    void takeFrom(Array& aOther)
    {
        fPool = aOther.fPool;
        fData = aOther.fData;
        fSize = aOther.fSize;
        // The source gives up the block, so exactly one array frees it. Its pool pointer stays,
        // which is harmless without a block.
        aOther.fData = nullptr;
        aOther.fSize = 0;
    }

    MemPool* fPool = nullptr;
    T* fData = nullptr;
    int fSize = 0;
};

// An array that grows by appending.
template <class T>
class GrowableArray {
    // Growing moves the elements with memcpy and destructors are not run, which is valid only for
    // trivially copyable types.
    static_assert(std::is_trivially_copyable<T>::value, "GrowableArray holds trivially copyable elements");

public:
    explicit GrowableArray(MemPool* aPool = nullptr) : fPool(aPool) {}
    ~GrowableArray() { release(); }
    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;

    int size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    void append(T aValue)
    {
        if (fSize == fCapacity) {
            grow();
        }
        // aValue is a copy taken before grow() frees the old block, so appending an element of
        // this same array works.
        fData[fSize++] = aValue;
    }
    T get(int aIndex) const
    {
        CG_ASSERT(aIndex>=0 && aIndex<fSize);
        return (aIndex >= 0 && aIndex < fSize) ? fData[aIndex] : T();
    }
    void set(int aIndex, T aValue)
    {
        CG_ASSERT(aIndex>=0 && aIndex<fSize);
        if (aIndex >= 0 && aIndex < fSize) {
            fData[aIndex] = aValue;
        }
    }
    T operator[](int aIndex) const { return get(aIndex); }
    // On an empty array this asks for index -1, which is reported and reads as T() if the handler
    // returns.
    T last() const { return get(fSize - 1); }
    void removeLast()
    {
        if (fSize > 0) {
            --fSize;
        }
    }
    // The block and its capacity are kept, so later appends reuse them.
    void clear() { fSize = 0; }
    const T* begin() const { return fData; }
    const T* end() const { return fData + fSize; }

private:
    void grow()
    {
        // The capacity runs 0, 8, 16, 32 and so on, which keeps the number of copies low when many
        // elements are appended.
        int capacity = fCapacity == 0 ? 8 : fCapacity * 2;
        size_t bytes = sizeof(T) * static_cast<size_t>(capacity);
        void* block = fPool ? mempool_alloc_fast(fPool, bytes) : ::operator new(bytes);
        if (block == nullptr) {
            // No member has changed yet, so the array keeps its elements when this is thrown.
            throw std::bad_alloc();
        }
        if (fSize > 0) {
            std::memcpy(block, fData, sizeof(T) * static_cast<size_t>(fSize));
        }
        T* old = fData;
        int oldCapacity = fCapacity;
        fData = static_cast<T*>(block);
        fCapacity = capacity;
        // The old block goes back only after its elements are copied, and with its old capacity
        // rather than fSize, because the pool needs the size that was allocated.
        freeBlock(old, oldCapacity);
    }
    void freeBlock(T* aBlock, int aCapacity)
    {
        if (aBlock == nullptr) {
            return;
        }
        if (fPool) {
            mempool_recycle(fPool, aBlock, sizeof(T) * static_cast<size_t>(aCapacity));
        } else {
            ::operator delete(aBlock);
        }
    }
    void release()
    {
        freeBlock(fData, fCapacity);
        fData = nullptr;
        fSize = fCapacity = 0;
    }

    MemPool* fPool;
    T* fData = nullptr;
    int fSize = 0;
    int fCapacity = 0;
};

}  // namespace CG
