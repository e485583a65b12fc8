// Name maps: hashed by key, values of one key in insertion order, with a reverse index for
// removing a value that is built at the first removal (most maps never remove one).
#include "qxir/Prop.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "qxir/CG_Ctx.hpp"
#include "qxir/MemPool.hpp"

struct CG_Prop {
    CG_Ctx* ctx;
    MemPool* pool;
    std::string name;
    std::unordered_map<std::string, std::vector<void*>> byKey;
    // The keys each value is held under (pointers to byKey's keys, which stay put); almost every
    // value has one.
    struct Keys {
        const std::string* first = nullptr;
        std::vector<const std::string*> more;
    };
    std::unordered_map<const void*, Keys> keysOf;
    // Until the first removal: every insertion (value, key) in order, instead of keysOf.
    std::vector<std::pair<const void*, const std::string*>> insertions;
    bool indexed = false;
    size_t count = 0;

    void index(const void* aValue, const std::string* aKey)
    {
        Keys& keys = keysOf[aValue];
        (keys.first == nullptr ? keys.first : keys.more.emplace_back()) = aKey;
    }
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
    CG_Prop* map = new CG_Prop{aCtx, aPool, aName ? aName : "", {}, {}, {}, false, 0};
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
    auto entry = aMap->byKey.try_emplace(static_cast<const char*>(aKey)).first;
    entry->second.push_back(aValue);
    if (aMap->indexed) {
        aMap->index(aValue, &entry->first);
    } else {
        aMap->insertions.emplace_back(aValue, &entry->first);
    }
    ++aMap->count;
}

void* cg_prop_lookup_first(const CG_Prop* aMap, const char* aKey)
{
    if (aMap == nullptr || aKey == nullptr) {
        return nullptr;
    }
    auto found = aMap->byKey.find(aKey);
    return found == aMap->byKey.end() || found->second.empty() ? nullptr : found->second.front();
}

std::vector<void*> cg_prop_lookup_all(const CG_Prop* aMap, const char* aKey)
{
    if (aMap == nullptr || aKey == nullptr) {
        return {};
    }
    auto found = aMap->byKey.find(aKey);
    return found == aMap->byKey.end() ? std::vector<void*>() : found->second;
}

const std::vector<void*>* cg_prop_values(const CG_Prop* aMap, const char* aKey)
{
    if (aMap == nullptr || aKey == nullptr) {
        return nullptr;
    }
    auto found = aMap->byKey.find(aKey);
    return found == aMap->byKey.end() ? nullptr : &found->second;
}

size_t cg_prop_num_entries(const CG_Prop* aMap) { return aMap ? aMap->count : 0; }

void cg_prop_remove_value(CG_Prop* aMap, const void* aValue)
{
    if (aMap == nullptr) {
        return;
    }
    if (!aMap->indexed) {
        for (const auto& insertion : aMap->insertions) {
            aMap->index(insertion.first, insertion.second);
        }
        aMap->insertions = {};
        aMap->indexed = true;
    }
    auto keys = aMap->keysOf.find(aValue);
    if (keys == aMap->keysOf.end()) {
        return;
    }
    // A value held twice under one key lists that key twice: each key is handled once, before
    // its entry may go.
    std::vector<const std::string*> held = keys->second.more;
    held.push_back(keys->second.first);
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (const std::string* key : held) {
        auto values = aMap->byKey.find(*key);
        if (values == aMap->byKey.end()) {
            continue;
        }
        std::vector<void*>& v = values->second;
        size_t before = v.size();
        v.erase(std::remove(v.begin(), v.end(), aValue), v.end());
        aMap->count -= before - v.size();
        if (v.empty()) {
            aMap->byKey.erase(values);
        }
    }
    aMap->keysOf.erase(keys);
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
