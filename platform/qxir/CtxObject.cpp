#include "qxir/CtxObject.hpp"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <new>

// Under the address sanitizer every chunk comes from the heap: its leak checker does not look
// for pointers in memory mapped past it, and the objects hold pointers to heap blocks.
#if defined(__SANITIZE_ADDRESS__)
#define QXIR_ARENA_HEAP_ONLY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QXIR_ARENA_HEAP_ONLY 1
#endif
#endif

namespace CG {

namespace {
constexpr size_t FIRST_CHUNK_BYTES = 64 * 1024;
// Regular chunks grow to one large page of the processor and stay there.
constexpr size_t LARGE_PAGE_BYTES = 2 * 1024 * 1024;

// Bytes from aPlace to the next multiple of aAlign (a power of two, as alignof gives).
size_t padding(const unsigned char* aPlace, size_t aAlign)
{
    return static_cast<size_t>(-reinterpret_cast<std::uintptr_t>(aPlace)) & (aAlign - 1);
}

// A large page's worth of memory on a large-page boundary, marked for large pages; null when
// the system gives none.
unsigned char* mapLargePage()
{
#if defined(QXIR_ARENA_HEAP_ONLY) || !defined(MADV_HUGEPAGE)
    return nullptr;
#else
    // Twice the size, so that an aligned page lies inside; the ends are given back.
    size_t span = 2 * LARGE_PAGE_BYTES;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    auto* start = static_cast<unsigned char*>(mapped);
    size_t head = padding(start, LARGE_PAGE_BYTES);
    if (head > 0) {
        munmap(start, head);
    }
    munmap(start + head + LARGE_PAGE_BYTES, span - head - LARGE_PAGE_BYTES);
    unsigned char* page = start + head;
    // Advice only: without large pages the chunk is an ordinary mapping.
    madvise(page, LARGE_PAGE_BYTES, MADV_HUGEPAGE);
    return page;
#endif
}
}  // namespace

CtxObjectArena::~CtxObjectArena()
{
    for (CtxObject* object : fObjects) {
        object->~CtxObject();
    }
    for (const Chunk& chunk : fChunks) {
        if (chunk.mapped) {
            munmap(chunk.base, chunk.bytes);
        } else {
            delete[] chunk.base;
        }
    }
}

CtxObjectArena::Chunk CtxObjectArena::newChunk(size_t aBytes, bool aRegular)
{
    if (aRegular && aBytes == LARGE_PAGE_BYTES) {
        if (unsigned char* page = mapLargePage()) {
            fMappedBytes += aBytes;
            return Chunk{page, aBytes, true};
        }
    }
    return Chunk{new unsigned char[aBytes], aBytes, false};
}

void* CtxObjectArena::allocate(size_t aSize, size_t aAlign)
{
    size_t pad = padding(fNext, aAlign);
    if (fNext == nullptr || pad + aSize > fLeft) {
        size_t next = fChunkBytes == 0 ? FIRST_CHUNK_BYTES : std::min(2 * fChunkBytes, LARGE_PAGE_BYTES);
        // Objects larger than a chunk get a chunk of their own.
        bool regular = aSize + aAlign <= next;
        if (fChunks.size() == fChunks.capacity()) {
            fChunks.reserve(2 * fChunks.size() + 4);
        }
        fChunks.push_back(newChunk(regular ? next : aSize + aAlign, regular));
        if (regular) {
            fChunkBytes = next;
        }
        fNext = fChunks.back().base;
        fLeft = fChunks.back().bytes;
        pad = padding(fNext, aAlign);
    }
    void* place = fNext + pad;
    fNext += pad + aSize;
    fLeft -= pad + aSize;
    return place;
}

}  // namespace CG
