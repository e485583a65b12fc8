// Name maps over an ordered list of entries.
#include "qxir/Prop.hpp"

#include <algorithm>
#include <string>

#include "qxir/CG_Ctx.hpp"
#include "qxir/MemPool.hpp"

struct CG_Prop {
    CG_Ctx* ctx;
    MemPool* pool;
    std::string name;
    std::vector<std::pair<std::string, void*>> entries;
};

namespace {
void destroyWithPool(void* aMap)
{
    CG_Prop* map = static_cast<CG_Prop*>(aMap);
    if (map->ctx) {
        map->ctx->unregisterNameMap(map);
    }
    delete map;
}
}  // namespace

CG_Prop* cg_prop_create_1_to_n_ptr_map(CG_Ctx* aCtx, MemPool* aPool, const char* aName)
{
    CG_Prop* map = new CG_Prop{aCtx, aPool, aName ? aName : "", {}};
    if (aCtx) {
        aCtx->registerNameMap(map);
    }
    if (aPool) {
        mempool_add_cleanup(aPool, &destroyWithPool, map);
    }
    return map;
}

void cg_prop_insert_entry(CG_Prop* aMap, const void* aKey, void* aValue)
{
    if (aMap == nullptr || aKey == nullptr) {
        return;
    }
    aMap->entries.emplace_back(static_cast<const char*>(aKey), aValue);
}

void* cg_prop_lookup_first(const CG_Prop* aMap, const char* aKey)
{
    if (aMap == nullptr || aKey == nullptr) {
        return nullptr;
    }
    for (const auto& entry : aMap->entries) {
        if (entry.first == aKey) {
            return entry.second;
        }
    }
    return nullptr;
}

std::vector<void*> cg_prop_lookup_all(const CG_Prop* aMap, const char* aKey)
{
    std::vector<void*> values;
    if (aMap != nullptr && aKey != nullptr) {
        for (const auto& entry : aMap->entries) {
            if (entry.first == aKey) {
                values.push_back(entry.second);
            }
        }
    }
    return values;
}

size_t cg_prop_num_entries(const CG_Prop* aMap) { return aMap ? aMap->entries.size() : 0; }

void cg_prop_remove_value(CG_Prop* aMap, const void* aValue)
{
    if (aMap == nullptr) {
        return;
    }
    auto& e = aMap->entries;
    e.erase(std::remove_if(e.begin(), e.end(), [aValue](const auto& entry) { return entry.second == aValue; }), e.end());
}

void cg_prop_destroy(CG_Prop* aMap)
{
    if (aMap == nullptr) {
        return;
    }
    if (aMap->pool) {
        mempool_remove_cleanup(aMap->pool, aMap);
    }
    destroyWithPool(aMap);
}

void cg_prop_forget_ctx(CG_Prop* aMap)
{
    if (aMap != nullptr) {
        aMap->ctx = nullptr;
    }
}
