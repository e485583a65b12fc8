// Name maps: one name to any number of values (functions, in this IR), in insertion order.
// A map lives in a pool and dies with it; destroyed functions leave every map.
#pragma once

#include <cstddef>
#include <vector>

class CG_Ctx;
struct MemPool;
struct CG_Prop;

CG_Prop* cg_prop_create_1_to_n_ptr_map(CG_Ctx* aCtx, MemPool* aPool, const char* aName);
// Adds a value under a name (the name is text; duplicates are kept).
void cg_prop_insert_entry(CG_Prop* aMap, const void* aKey, void* aValue);
// The first value under the name, or null.
void* cg_prop_lookup_first(const CG_Prop* aMap, const char* aKey);
// Every value under the name, in insertion order.
std::vector<void*> cg_prop_lookup_all(const CG_Prop* aMap, const char* aKey);
// The values under a name without a copy, valid until the map changes: the first value and the
// further ones, iterated in insertion order.
struct CG_PropValues {
    void* head = nullptr;
    void* const* more = nullptr;
    size_t moreCount = 0;

    struct Iterator {
        const CG_PropValues* values;
        size_t index;
        void* operator*() const { return index == 0 ? values->head : values->more[index - 1]; }
        Iterator& operator++()
        {
            ++index;
            return *this;
        }
        bool operator!=(const Iterator& aOther) const { return index != aOther.index; }
    };
    size_t size() const { return head == nullptr ? 0 : 1 + moreCount; }
    bool empty() const { return head == nullptr; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size()}; }
};
CG_PropValues cg_prop_values(const CG_Prop* aMap, const char* aKey);
// Makes room for this many more names without rehashing.
void cg_prop_reserve(CG_Prop* aMap, size_t aMoreNames);
size_t cg_prop_num_entries(const CG_Prop* aMap);
// Removes every entry holding the value.
void cg_prop_remove_value(CG_Prop* aMap, const void* aValue);
void cg_prop_destroy(CG_Prop* aMap);
// The map's context is going away: the map stops reporting to it.
void cg_prop_forget_ctx(CG_Prop* aMap);
