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

namespace {
// Bytes from aPlace to the next multiple of aAlign (a power of two, as alignof gives).
size_t padding(const unsigned char* aPlace, size_t aAlign)
{
    return static_cast<size_t>(-reinterpret_cast<std::uintptr_t>(aPlace)) & (aAlign - 1);
}
}  // namespace

void* CtxObjectArena::allocate(size_t aSize, size_t aAlign)
{
    size_t pad = padding(fNext, aAlign);
    if (fNext == nullptr || pad + aSize > fLeft) {
        // Objects larger than a chunk get a chunk of their own.
        size_t bytes = aSize + aAlign > CHUNK_BYTES ? aSize + aAlign : CHUNK_BYTES;
        fChunks.emplace_back(new unsigned char[bytes]);
        fNext = fChunks.back().get();
        fLeft = bytes;
        pad = padding(fNext, aAlign);
    }
    void* place = fNext + pad;
    fNext += pad + aSize;
    fLeft -= pad + aSize;
    return place;
}

}  // namespace CG
