#include "qxir/CtxObject.hpp"

#include <cstdint>

namespace CG {

namespace {
constexpr size_t CHUNK_BYTES = 64 * 1024;
}

CtxObjectArena::~CtxObjectArena()
{
    for (CtxObject* object : fObjects) {
        object->~CtxObject();
    }
}

void* CtxObjectArena::allocate(size_t aSize, size_t aAlign)
{
    size_t pad = (aAlign - reinterpret_cast<std::uintptr_t>(fNext) % aAlign) % aAlign;
    if (fNext == nullptr || pad + aSize > fLeft) {
        // Objects larger than a chunk get a chunk of their own.
        size_t bytes = aSize + aAlign > CHUNK_BYTES ? aSize + aAlign : CHUNK_BYTES;
        fChunks.emplace_back(new unsigned char[bytes]);
        fNext = fChunks.back().get();
        fLeft = bytes;
        pad = (aAlign - reinterpret_cast<std::uintptr_t>(fNext) % aAlign) % aAlign;
    }
    void* place = fNext + pad;
    fNext += pad + aSize;
    fLeft -= pad + aSize;
    return place;
}

}  // namespace CG
