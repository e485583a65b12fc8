// An owning holder of an object constructed in a pool: on reset or destruction it runs the
// object's destructor and returns the memory to the pool.
#pragma once

#include <new>
#include <utility>

#include "qxir/MemPool.hpp"

namespace ALG {

template <class T>
class PoolOwned {
public:
    PoolOwned() = default;
    ~PoolOwned() { reset(); }
    PoolOwned(const PoolOwned&) = delete;
    PoolOwned& operator=(const PoolOwned&) = delete;

    // Constructs a T in the pool; false (and nothing held) when the pool has no memory.
    template <class... Args>
    bool make(MemPool* aPool, Args&&... aArgs)
    {
        reset();
        void* memory = mempool_alloc_fast(aPool, sizeof(T));
        if (memory == nullptr) {
            return false;
        }
        fObject = new (memory) T(std::forward<Args>(aArgs)...);
        fPool = aPool;
        fOwned = true;
        return true;
    }

    void reset()
    {
        if (fObject != nullptr && fOwned) {
            fObject->~T();
            mempool_recycle(fPool, fObject, sizeof(T));
        }
        fObject = nullptr;
        fOwned = false;
    }

    T* get() const { return fObject; }
    T* operator->() const { return fObject; }
    explicit operator bool() const { return fObject != nullptr; }

private:
    T* fObject = nullptr;
    MemPool* fPool = nullptr;
    bool fOwned = false;
};

}  // namespace ALG
