// Pools over the system allocator, tracking every live block in a list threaded through a
// header before it, so allocating and recycling cost no lookup.
#include "qxir/MemPool.hpp"

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "qxir/Assert.hpp"

namespace {
// Precedes every block; its size keeps the block aligned as malloc aligns.
struct alignas(alignof(std::max_align_t)) BlockHeader {
    // The pool that allocated the block; mempool_recycle compares it with the pool it is given.
    MemPool* owner;
    BlockHeader* prev;
    BlockHeader* next;
    // Size as requested, so a zero-byte request counts as 0 although one byte is reserved for it.
    size_t size;
};
}  // namespace

struct MemPool {
    CG_Ctx* ctx = nullptr;
    BlockHeader* blocks = nullptr;
    size_t liveBytes = 0;
    std::vector<std::pair<void (*)(void*), void*>> cleanups;
};

namespace {
// Allocations left until the forced failure, counted over all pools; 0 means the switch is off.
long gFailCountdown = 0;
}

MemPool* cg_pool_create_(CG_Ctx* aCtx)
{
    MemPool* pool = new MemPool();
    pool->ctx = aCtx;
    return pool;
}

void cg_pool_destroy(MemPool* aPool)
{
    if (aPool == nullptr) {
        return;
    }
    // Each entry is popped before it runs, so a clean-up that registers or withdraws others leaves
    // the loop valid. All of them run before the blocks are freed, because their data may live in
    // the pool.
    while (!aPool->cleanups.empty()) {
        auto cleanup = aPool->cleanups.back();
        aPool->cleanups.pop_back();
        cleanup.first(cleanup.second);
    }
    for (BlockHeader* block = aPool->blocks; block != nullptr;) {
        // Read before the free, since the link lies inside the block being released.
        BlockHeader* next = block->next;
        std::free(block);
        block = next;
    }
    delete aPool;
}

void* mempool_alloc_fast(MemPool* aPool, size_t aSize)
{
    CG_ASSERT(aPool != nullptr);
    // With the countdown at 2, the next call brings it to 1 and allocates, and the one after
    // reaches 0 and returns null. The switch is then off again.
    if (gFailCountdown > 0 && --gFailCountdown == 0) {
        return nullptr;
    }
    auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (aSize == 0 ? 1 : aSize)));
    if (block == nullptr) {
        return nullptr;
    }
    *block = BlockHeader{aPool, nullptr, aPool->blocks, aSize};
    if (aPool->blocks != nullptr) {
        aPool->blocks->prev = block;
    }
    aPool->blocks = block;
    aPool->liveBytes += aSize;
    // Steps over the header, so the caller's pointer is what mempool_recycle later steps back
    // from.
    return block + 1;
}

void mempool_recycle(MemPool* aPool, void* aBlock, size_t /*aSize*/)
{
    if (aPool == nullptr || aBlock == nullptr) {
        return;
    }
    BlockHeader* block = static_cast<BlockHeader*>(aBlock) - 1;
    CG_ASSERT_TEXT(block->owner == aPool, "block recycled into a pool that does not own it");
    if (block->owner != aPool) {
        return;
    }
    (block->prev != nullptr ? block->prev->next : aPool->blocks) = block->next;
    if (block->next != nullptr) {
        block->next->prev = block->prev;
    }
    // Uses the size in the header; the caller's size argument is ignored.
    aPool->liveBytes -= block->size;
    block->owner = nullptr;
    std::free(block);
}

size_t mempool_live_bytes(const MemPool* aPool) { return aPool ? aPool->liveBytes : 0; }

CG_Ctx* mempool_ctx(const MemPool* aPool) { return aPool ? aPool->ctx : nullptr; }

void mempool_add_cleanup(MemPool* aPool, void (*aCleanup)(void*), void* aData)
{
    aPool->cleanups.emplace_back(aCleanup, aData);
}

void mempool_remove_cleanup(MemPool* aPool, void* aData)
{
    // Matches on the data pointer alone and drops the earliest such entry; no match changes
    // nothing.
    for (auto it = aPool->cleanups.begin(); it != aPool->cleanups.end(); ++it) {
        if (it->second == aData) {
            aPool->cleanups.erase(it);
            return;
        }
    }
}

namespace CG {

void mempoolFailNthAllocation(long aN) { gFailCountdown = aN > 0 ? aN : 0; }

bool mempoolFailurePending() { return gFailCountdown > 0; }

ManagedCGPool::ManagedCGPool(CG_Ctx* aCtx) : fPool(cg_pool_create_(aCtx)) {}

ManagedCGPool::ManagedCGPool(CG_Ctx* aCtx, MemPool* aPool) : fPool(aPool ? aPool : cg_pool_create_(aCtx)) {}

ManagedCGPool::~ManagedCGPool() { cg_pool_destroy(fPool); }

}  // namespace CG
