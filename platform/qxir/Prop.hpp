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
// The same values without a copy (valid until the map changes); null when there are none.
const std::vector<void*>* cg_prop_values(const CG_Prop* aMap, const char* aKey);
size_t cg_prop_num_entries(const CG_Prop* aMap);
// Removes every entry holding the value.
void cg_prop_remove_value(CG_Prop* aMap, const void* aValue);
void cg_prop_destroy(CG_Prop* aMap);
// The map's context is going away: the map stops reporting to it.
void cg_prop_forget_ctx(CG_Prop* aMap);
