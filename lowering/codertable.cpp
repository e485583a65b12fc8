// The coder table; the standard table lists every coder the library has.
#include "lowering/codertable.hpp"

#include "lowering/algorithmloweringinterface.hpp"
#include "math/cg_hypot.hpp"
#include "math/cg_signedsqrt.hpp"
#include "math/cg_sqrt.hpp"
#include "math/scalarmathcoder.hpp"
#include "qxir/Intrinsic.hpp"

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
        // CG::Intrinsic: one line per coder.
        for (int id : {8, 9, 10, 11}) {
            t.setIntrinsicCoder(id, &runCoder<BasicOztBody>);
        }
        t.setIntrinsicCoder(CG::INTRINSIC_SQRT, &runCoder<SqrtCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_HYPOT, &runCoder<HypotCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_GENERIC, &runCoder<ScalarMathCoder>);
        // CG::AlgorithmIntrinsic: one line per coder.
        for (int id : {11, 48, 49, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 71, 74, 76, 81, 86}) {
            t.setLibraryCoder(id, &runCoder<BasicOztBody>);
        }
        t.setLibraryCoder(CG::SIGNEDSQRT, &runCoder<SignedSqrtCoder>);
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
