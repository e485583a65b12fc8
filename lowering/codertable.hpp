// The coders of the identities: one runner per CG::Intrinsic and per CG::AlgorithmIntrinsic. A
// runner constructs the coder of its identity in the driver's pool for one call, lowers the call
// with it, destroys it and returns the memory.
#pragma once

#include <new>

#include "lowering/algorithmloweringinterface.hpp"
#include "qxir/Intrinsic.hpp"
#include "qxir/MathModes.hpp"
#include "qxir/MemPool.hpp"

namespace CG {
class Fcn;
class AbstractCallExpr;
}  // namespace CG

namespace ALG {

// Lowers one call; 1 when the IR changed, 0 otherwise (also when no memory was left).
using CoderRunner = int (*)(AlgorithmLoweringInterface* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
                            const CG::MathModes* aMathModes);

// Reports a failed allocation ("out of memory").
void reportOutOfMemory();

// The runner of a coder class whose constructor takes (driver, function, call, modes) and
// whose lower() gives the result.
template <class Coder>
int runCoder(AlgorithmLoweringInterface* aLowering, CG::Fcn* aFcn, CG::AbstractCallExpr* aCallExpr,
             const CG::MathModes* aMathModes)
{
    MemPool* pool = aLowering->getPool();
    void* memory = mempool_alloc_fast(pool, sizeof(Coder));
    if (memory == nullptr) {
        reportOutOfMemory();
        return 0;
    }
    // The coder is destroyed and its memory returned however lower ends.
    struct Release {
        MemPool* pool;
        void* memory;
        Coder* coder;
        ~Release()
        {
            if (coder != nullptr) {
                coder->~Coder();
            }
            mempool_recycle(pool, memory, sizeof(Coder));
        }
    } release{pool, memory, nullptr};
    try {
        release.coder = new (memory) Coder(aLowering, aFcn, aCallExpr, aMathModes);
        return release.coder->lower();
    } catch (const std::bad_alloc&) {
        // What the coder built is taken back by its guards; the call stays.
        reportOutOfMemory();
        return 0;
    }
}

class CoderTable {
public:
    // Library algorithms below this identity are never handed to a coder.
    static constexpr int FIRST_CODED_ALGORITHM = CG::SCRIPTED_ALGORITHM_11;

    // A table without coders.
    CoderTable();
    // The library's coders.
    static const CoderTable& standard();

    // Null when the identity has no coder (or lies outside the table).
    CoderRunner intrinsicCoder(int aIntrinsic) const;
    CoderRunner libraryCoder(int aAlgorithm) const;
    void setIntrinsicCoder(int aIntrinsic, CoderRunner aRunner);
    void setLibraryCoder(int aAlgorithm, CoderRunner aRunner);

private:
    CoderRunner fIntrinsic[CG::INTRINSIC_COUNT];
    CoderRunner fLibrary[CG::ALGORITHM_INTRINSIC_COUNT];
};

}  // namespace ALG
