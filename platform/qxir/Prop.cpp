// Name maps: hashed by key, values of one key in insertion order, with a reverse index for
// removing a value that is built at the first removal (most maps never remove one). Each key's
// text is held once; lookups hash the caller's text without copying it, and a key's first value
// sits in its entry.
#include "qxir/Prop.hpp"

#include <algorithm>
#include <cstring>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>

#include "qxir/CG_Ctx.hpp"
#include "qxir/MemPool.hpp"

struct CG_Prop {
    // A key's values in insertion order; the first needs no allocation.
    struct Values {
        void* first = nullptr;
        std::vector<void*> more;

        bool empty() const { return first == nullptr; }
        size_t size() const { return empty() ? 0 : 1 + more.size(); }
        void push_back(void* aValue) { (first == nullptr ? first : more.emplace_back()) = aValue; }
        // Removes every copy of the value, keeping the others in order.
        void remove(const void* aValue)
        {
            std::vector<void*> kept;
            for (void* v : CG_PropValues{first, more.data(), more.size()}) {
                if (v != aValue) {
                    kept.push_back(v);
                }
            }
            first = kept.empty() ? nullptr : kept.front();
            more.assign(kept.empty() ? kept.end() : kept.begin() + 1, kept.end());
        }
    };

    CG_Ctx* ctx = nullptr;
    MemPool* pool = nullptr;
    std::string name;
    // The key texts and the entries live in one arena that goes with the map: an insertion
    // bumps a pointer instead of calling the allocator, and the map dies in a few frees.
    std::pmr::monotonic_buffer_resource arena;
    // A key with its hash, computed once per insertion or lookup.
    struct Key {
        explicit Key(std::string_view aText) : text(aText), hash(std::hash<std::string_view>()(aText)) {}
        Key(std::string_view aText, size_t aHash) : text(aText), hash(aHash) {}
        bool operator==(const Key& aOther) const { return hash == aOther.hash && text == aOther.text; }
        std::string_view text;
        size_t hash;
    };
    struct KeyHash {
        size_t operator()(const Key& aKey) const { return aKey.hash; }
    };
    std::pmr::unordered_map<Key, Values, KeyHash> byKey{&arena};
    // The keys each value is held under; almost every value has one.
    struct Keys {
        std::string_view first;
        std::vector<std::string_view> more;
    };
    std::unordered_map<const void*, Keys> keysOf;
    // Until the first removal: every insertion (value, key) in order, instead of keysOf.
    std::vector<std::pair<const void*, std::string_view>> insertions;
    bool indexed = false;
    size_t count = 0;

    // A copy of the text in the arena.
    std::string_view keep(std::string_view aText)
    {
        char* copy = static_cast<char*>(arena.allocate(aText.size() + 1, 1));
        std::memcpy(copy, aText.data(), aText.size());
        copy[aText.size()] = '\0';
        return {copy, aText.size()};
    }

    void index(const void* aValue, std::string_view aKey)
    {
        Keys& keys = keysOf[aValue];
        (keys.first.data() == nullptr ? keys.first : keys.more.emplace_back()) = aKey;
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
    CG_Prop* map = new CG_Prop;
    map->ctx = aCtx;
    map->pool = aPool;
    map->name = aName ? aName : "";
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
    std::string_view text(static_cast<const char*>(aKey));
    CG_Prop::Key key(text);
    auto entry = aMap->byKey.find(CG_Prop::Key(key));
    if (entry == aMap->byKey.end()) {
        entry = aMap->byKey.emplace(CG_Prop::Key(aMap->keep(text), key.hash), CG_Prop::Values()).first;
    }
    entry->second.push_back(aValue);
    if (aMap->indexed) {
        aMap->index(aValue, entry->first.text);
    } else {
        aMap->insertions.emplace_back(aValue, entry->first.text);
    }
    ++aMap->count;
}

void* cg_prop_lookup_first(const CG_Prop* aMap, const char* aKey)
{
    if (aMap == nullptr || aKey == nullptr) {
        return nullptr;
    }
    auto found = aMap->byKey.find(CG_Prop::Key(aKey));
    return found == aMap->byKey.end() ? nullptr : found->second.first;
}

std::vector<void*> cg_prop_lookup_all(const CG_Prop* aMap, const char* aKey)
{
    if (aMap == nullptr || aKey == nullptr) {
        return {};
    }
    auto found = aMap->byKey.find(CG_Prop::Key(aKey));
    std::vector<void*> all;
    if (found != aMap->byKey.end()) {
        const CG_Prop::Values& v = found->second;
        for (void* value : CG_PropValues{v.first, v.more.data(), v.more.size()}) {
            all.push_back(value);
        }
    }
    return all;
}

CG_PropValues cg_prop_values(const CG_Prop* aMap, const char* aKey)
{
    if (aMap == nullptr || aKey == nullptr) {
        return {};
    }
    auto found = aMap->byKey.find(CG_Prop::Key(aKey));
    if (found == aMap->byKey.end()) {
        return {};
    }
    const CG_Prop::Values& v = found->second;
    return {v.first, v.more.data(), v.more.size()};
}

void cg_prop_reserve(CG_Prop* aMap, size_t aMoreNames)
{
    if (aMap != nullptr) {
        aMap->byKey.reserve(aMap->byKey.size() + aMoreNames);
        if (!aMap->indexed) {
            aMap->insertions.reserve(aMap->insertions.size() + aMoreNames);
        }
    }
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
    std::vector<std::string_view> held = keys->second.more;
    held.push_back(keys->second.first);
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end()), held.end());
    for (std::string_view key : held) {
        auto values = aMap->byKey.find(CG_Prop::Key(key));
        if (values == aMap->byKey.end()) {
            continue;
        }
        CG_Prop::Values& v = values->second;
        size_t before = v.size();
        v.remove(aValue);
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
