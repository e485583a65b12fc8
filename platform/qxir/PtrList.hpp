// A list of pointers that keeps up to two in place and more on the heap: most expressions have
// two operands or fewer, and every statement has at most two in- and two out-edges, so nodes
// need no heap block for them.
#pragma once

#include <algorithm>
#include <cstddef>

namespace CG {

template <class T>
class PtrList {
public:
    PtrList() = default;
    // aSize empty slots.
    explicit PtrList(size_t aSize)
    {
        reserve(aSize);
        std::fill(fData, fData + aSize, nullptr);
        fSize = static_cast<unsigned>(aSize);
    }
    ~PtrList()
    {
        if (fData != fInline) {
            delete[] fData;
        }
    }
    PtrList(const PtrList&) = delete;
    PtrList& operator=(const PtrList&) = delete;

    size_t size() const { return fSize; }
    T*& operator[](size_t aIndex) { return fData[aIndex]; }
    T* operator[](size_t aIndex) const { return fData[aIndex]; }
    T** begin() { return fData; }
    T** end() { return fData + fSize; }
    T* const* begin() const { return fData; }
    T* const* end() const { return fData + fSize; }

    void reserve(size_t aCount)
    {
        if (aCount <= fCapacity) {
            return;
        }
        T** data = new T*[aCount];
        std::copy(fData, fData + fSize, data);
        if (fData != fInline) {
            delete[] fData;
        }
        fData = data;
        fCapacity = static_cast<unsigned>(aCount);
    }
    void push_back(T* aItem) { insert(fSize, aItem); }
    void insert(size_t aIndex, T* aItem)
    {
        if (fSize == fCapacity) {
            reserve(2 * static_cast<size_t>(fCapacity));
        }
        std::copy_backward(fData + aIndex, fData + fSize, fData + fSize + 1);
        fData[aIndex] = aItem;
        ++fSize;
    }
    // Drops the item at aIndex; the later ones move down by one.
    void erase(size_t aIndex)
    {
        if (aIndex >= fSize) {
            return;
        }
        std::copy(fData + aIndex + 1, fData + fSize, fData + aIndex);
        fData[--fSize] = nullptr;
    }

private:
    static constexpr unsigned INLINE = 2;
    T* fInline[INLINE] = {nullptr, nullptr};
    T** fData = fInline;
    unsigned fSize = 0;
    unsigned fCapacity = INLINE;
};

}  // namespace CG
