// Pools over the system allocator, tracking every live block.
#include "qxir/MemPool.hpp"

#include <cstdlib>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qxir/Assert.hpp"

struct MemPool {
    CG_Ctx* ctx = nullptr;
    std::unordered_map<void*, size_t> blocks;
    size_t liveBytes = 0;
    std::vector<std::pair<void (*)(void*), void*>> cleanups;
};

namespace {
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
    while (!aPool->cleanups.empty()) {
        auto cleanup = aPool->cleanups.back();
        aPool->cleanups.pop_back();
        cleanup.first(cleanup.second);
    }
    for (auto& block : aPool->blocks) {
        std::free(block.first);
    }
    delete aPool;
}

void* mempool_alloc_fast(MemPool* aPool, size_t aSize)
{
    CG_ASSERT(aPool != nullptr);
    if (gFailCountdown > 0 && --gFailCountdown == 0) {
        return nullptr;
    }
    void* block = std::malloc(aSize == 0 ? 1 : aSize);
    if (block == nullptr) {
        return nullptr;
    }
    aPool->blocks.emplace(block, aSize);
    aPool->liveBytes += aSize;
    return block;
}

void mempool_recycle(MemPool* aPool, void* aBlock, size_t /*aSize*/)
{
    if (aPool == nullptr || aBlock == nullptr) {
        return;
    }
    auto it = aPool->blocks.find(aBlock);
    CG_ASSERT_TEXT(it != aPool->blocks.end(), "block recycled into a pool that does not own it");
    if (it == aPool->blocks.end()) {
        return;
    }
    aPool->liveBytes -= it->second;
    aPool->blocks.erase(it);
    std::free(aBlock);
}

size_t mempool_live_bytes(const MemPool* aPool) { return aPool ? aPool->liveBytes : 0; }

CG_Ctx* mempool_ctx(const MemPool* aPool) { return aPool ? aPool->ctx : nullptr; }

void mempool_add_cleanup(MemPool* aPool, void (*aCleanup)(void*), void* aData)
{
    aPool->cleanups.emplace_back(aCleanup, aData);
}

void mempool_remove_cleanup(MemPool* aPool, void* aData)
{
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
