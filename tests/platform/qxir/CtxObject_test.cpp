// The context's object storage: objects of any size and alignment, across chunk boundaries
// and large pages, each destroyed once with the arena.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "qxir/CtxObject.hpp"

namespace {

template <size_t kBytes, size_t kAlign>
struct alignas(kAlign) Blob : CG::CtxObject {
    explicit Blob(int* aDestroyed, unsigned char aFill) : destroyed(aDestroyed) { std::memset(bytes, aFill, kBytes); }
    ~Blob() override { ++*destroyed; }
    int* destroyed;
    unsigned char bytes[kBytes];
};

template <class T>
T* make(CG::CtxObjectArena& aArena, int* aDestroyed, unsigned char aFill)
{
    T* object = new (aArena.allocate(sizeof(T), alignof(T))) T(aDestroyed, aFill);
    aArena.add(object);
    return object;
}

template <class T>
bool holds(const T* aObject, unsigned char aFill)
{
    for (unsigned char b : aObject->bytes) {
        if (b != aFill) {
            return false;
        }
    }
    return reinterpret_cast<std::uintptr_t>(aObject) % alignof(T) == 0;
}

TEST(CtxObjectArenaTest, ObjectsKeepTheirBytesAndAlignmentAcrossChunksAndDieOnce)
{
    int destroyed = 0;
    int made = 0;
    {
        CG::CtxObjectArena arena;
        std::vector<Blob<40, 8>*> small;
        std::vector<Blob<200, 64>*> aligned;
        // About 12 MB: past the growing chunks and several large pages.
        for (int i = 0; i < 50000; ++i) {
            small.push_back(make<Blob<40, 8>>(arena, &destroyed, static_cast<unsigned char>(i)));
            aligned.push_back(make<Blob<200, 64>>(arena, &destroyed, static_cast<unsigned char>(i + 1)));
            made += 2;
        }
        // Larger than any chunk: a chunk of its own, and the objects after it go on as before.
        auto* huge = make<Blob<3 * 1024 * 1024, 16>>(arena, &destroyed, 7);
        auto* after = make<Blob<40, 8>>(arena, &destroyed, 9);
        made += 2;
        for (int i = 0; i < 50000; ++i) {
            ASSERT_TRUE(holds(small[i], static_cast<unsigned char>(i))) << i;
            ASSERT_TRUE(holds(aligned[i], static_cast<unsigned char>(i + 1))) << i;
        }
        EXPECT_TRUE(holds(huge, 7));
        EXPECT_TRUE(holds(after, 9));
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, made);
}

}  // namespace
