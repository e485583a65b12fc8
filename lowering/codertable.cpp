// The coder table; the standard table lists every coder the library has.
#include "lowering/codertable.hpp"

#include "lowering/algorithmloweringinterface.hpp"

namespace ALG {

MemPool* driverPool(AlgorithmLoweringInterface* aLowering) { return aLowering->getPool(); }

CoderTable::CoderTable()
{
    for (CoderRunner& r : fIntrinsic) {
        r = nullptr;
    }
    for (CoderRunner& r : fLibrary) {
        r = nullptr;
    }
}

const CoderTable& CoderTable::standard()
{
    static const CoderTable table = [] {
        CoderTable t;
        // One line per coder: t.setIntrinsicCoder(CG::INTRINSIC_..., &runCoder<...>);
        return t;
    }();
    return table;
}

CoderRunner CoderTable::intrinsicCoder(int aIntrinsic) const
{
    return (aIntrinsic >= 0 && aIntrinsic < NUM_INTRINSICS) ? fIntrinsic[aIntrinsic] : nullptr;
}

CoderRunner CoderTable::libraryCoder(int aAlgorithm) const
{
    return (aAlgorithm >= 0 && aAlgorithm < NUM_ALGORITHMS) ? fLibrary[aAlgorithm] : nullptr;
}

void CoderTable::setIntrinsicCoder(int aIntrinsic, CoderRunner aRunner)
{
    if (aIntrinsic >= 0 && aIntrinsic < NUM_INTRINSICS) {
        fIntrinsic[aIntrinsic] = aRunner;
    }
}

void CoderTable::setLibraryCoder(int aAlgorithm, CoderRunner aRunner)
{
    if (aAlgorithm >= 0 && aAlgorithm < NUM_ALGORITHMS) {
        fLibrary[aAlgorithm] = aRunner;
    }
}

}  // namespace ALG
