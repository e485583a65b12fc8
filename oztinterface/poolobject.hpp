// Objects of the coder interface constructed in place in a pool and destroyed there.
#pragma once

#include <new>
#include <utility>

#include "qxir/MemPool.hpp"

namespace ALG {

// A T constructed in the pool; std::bad_alloc when the pool has no memory.
template <class T, class... Args>
T* makeInPool(MemPool* aPool, Args&&... aArgs)
{
    void* memory = mempool_alloc_fast(aPool, sizeof(T));
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    try {
        return new (memory) T(std::forward<Args>(aArgs)...);
    } catch (...) {
        mempool_recycle(aPool, memory, sizeof(T));
        throw;
    }
}

// Runs the destructor and returns the memory; null does nothing.
template <class T>
void destroyInPool(MemPool* aPool, T* aObject)
{
    if (aObject != nullptr) {
        aObject->~T();
        mempool_recycle(aPool, aObject, sizeof(T));
    }
}

}  // namespace ALG
