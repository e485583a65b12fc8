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
    // Bytes of the chunks mapped from the system rather than taken from the heap.
    size_t mappedBytes() const { return fMappedBytes; }

private:
    struct Chunk {
        unsigned char* base;
        size_t bytes;
        // Mapped from the system (a large-page chunk) rather than taken from the heap.
        bool mapped;
    };
    // A chunk of at least aBytes; aRegular: of the growing regular size.
    Chunk newChunk(size_t aBytes, bool aRegular);

    std::vector<CtxObject*> fObjects;
    std::vector<Chunk> fChunks;
    // The size of the next regular chunk: chunks grow from small to large pages, so a small
    // context stays small and a large one faults its memory in a page of 2 MB at a time.
    size_t fChunkBytes = 0;
    size_t fMappedBytes = 0;
    unsigned char* fNext = nullptr;
    size_t fLeft = 0;
};

}  // namespace CG
