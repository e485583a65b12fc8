// Memory pools: what is allocated in a pool dies with it. Pools count their live bytes, and a
// process-wide test switch makes the n-th allocation fail.
#pragma once

#include <cstddef>

class CG_Ctx;
struct MemPool;

// Makes a pool of the context.
MemPool* cg_pool_create_(CG_Ctx* aCtx);
// Frees everything still allocated in the pool and runs the clean-ups registered with it.
void cg_pool_destroy(MemPool* aPool);
// Allocates aSize bytes (suitably aligned for any object); null when the allocation fails.
void* mempool_alloc_fast(MemPool* aPool, size_t aSize);
// Returns a block to its pool; the block comes from mempool_alloc_fast (of this pool, else the
// call is reported and changes nothing). The size is the one it was allocated with.
void mempool_recycle(MemPool* aPool, void* aBlock, size_t aSize = 0);

// Bytes allocated in the pool and not yet recycled.
size_t mempool_live_bytes(const MemPool* aPool);
// The context the pool belongs to.
CG_Ctx* mempool_ctx(const MemPool* aPool);
// Registers a clean-up that cg_pool_destroy runs (latest first) unless it was withdrawn.
void mempool_add_cleanup(MemPool* aPool, void (*aCleanup)(void*), void* aData);
void mempool_remove_cleanup(MemPool* aPool, void* aData);

namespace CG {

// Allocations that fail on purpose: the n-th allocation from now (1 = the next one) in any
// pool returns null; 0 turns the switch off.
void mempoolFailNthAllocation(long aN);
// The switch is on and its allocation has not come yet.
bool mempoolFailurePending();

// Owns a pool for its lifetime.
class ManagedCGPool {
public:
    explicit ManagedCGPool(CG_Ctx* aCtx);
    // Takes ownership of an existing pool.
    ManagedCGPool(CG_Ctx* aCtx, MemPool* aPool);
    ~ManagedCGPool();
    ManagedCGPool(const ManagedCGPool&) = delete;
    ManagedCGPool& operator=(const ManagedCGPool&) = delete;

    MemPool* pool() const { return fPool; }
    operator MemPool*() const { return fPool; }

private:
    MemPool* fPool;
};

}  // namespace CG
