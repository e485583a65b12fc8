// Base of the objects a context owns. A context frees its objects only when it dies, so
// pointers to removed nodes and destroyed functions stay valid until then.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace CG {

class CtxObject {
public:
    CtxObject() = default;
    virtual ~CtxObject() = default;
    CtxObject(const CtxObject&) = delete;
    CtxObject& operator=(const CtxObject&) = delete;
};

// Storage of a context's objects: they are placed one after another in large chunks, so the
// nodes of a function lie close together, and are destroyed in creation order with the arena.
class CtxObjectArena {
public:
    CtxObjectArena() = default;
    ~CtxObjectArena();
    CtxObjectArena(const CtxObjectArena&) = delete;
    CtxObjectArena& operator=(const CtxObjectArena&) = delete;

    // Room for one object; the caller constructs it there and hands it to add.
    void* allocate(size_t aSize, size_t aAlign);
    void add(CtxObject* aObject) { fObjects.push_back(aObject); }

private:
    std::vector<CtxObject*> fObjects;
    std::vector<std::unique_ptr<unsigned char[]>> fChunks;
    unsigned char* fNext = nullptr;
    size_t fLeft = 0;
};

}  // namespace CG
