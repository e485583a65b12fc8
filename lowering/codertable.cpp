// The coder table; the standard table lists every coder the library has.
#include "lowering/codertable.hpp"

#include "datetime/cg_getcurrtime.hpp"
#include "datetime/cg_getdatetime.hpp"
#include "lookup/cg_interpid.hpp"
#include "lookup/cg_lookupid.hpp"
#include "lookup/cg_lookupnddirect.hpp"
#include "lookup/cg_prelookup.hpp"
#include "math/cg_absval.hpp"
#include "math/cg_arithmetic.hpp"
#include "math/cg_atan2.hpp"
#include "math/cg_ceil.hpp"
#include "math/cg_cexp.hpp"
#include "math/cg_convergent.hpp"
#include "math/cg_copysign.hpp"
#include "math/cg_cos.hpp"
#include "math/cg_dotproduct.hpp"
#include "math/cg_exponential.hpp"
#include "math/cg_fix.hpp"
#include "math/cg_floor.hpp"
#include "math/cg_frexp.hpp"
#include "math/cg_getnonfinite.hpp"
#include "math/cg_hypot.hpp"
#include "math/cg_inv.hpp"
#include "math/cg_invtrigfcn.hpp"
#include "math/cg_isfinite.hpp"
#include "math/cg_isinf.hpp"
#include "math/cg_isnan.hpp"
#include "math/cg_ldexp.hpp"
#include "math/cg_logarithm.hpp"
#include "math/cg_lookup.hpp"
#include "math/cg_magang2cmpx.hpp"
#include "math/cg_minmax.hpp"
#include "math/cg_minmaxnan.hpp"
#include "math/cg_mod.hpp"
#include "math/cg_nearest.hpp"
#include "math/cg_nrand.hpp"
#include "math/cg_nrandom.hpp"
#include "math/cg_power.hpp"
#include "math/cg_quantize.hpp"
#include "math/cg_rcpsqrt.hpp"
#include "math/cg_reciprocal.hpp"
#include "math/cg_rem.hpp"
#include "math/cg_round.hpp"
#include "math/cg_saturate.hpp"
#include "math/cg_sign.hpp"
#include "math/cg_signedpow.hpp"
#include "math/cg_signedsqrt.hpp"
#include "math/cg_sin.hpp"
#include "math/cg_sincos.hpp"
#include "math/cg_sqrt.hpp"
#include "math/cg_sum.hpp"
#include "math/cg_urand.hpp"
#include "math/cg_urandom.hpp"
#include "math/cg_zcfcn.hpp"
#include "math/scalarmathcoder.hpp"
#include "qxir/Assert.hpp"
#include "qxir/Intrinsic.hpp"

namespace ALG {

void reportOutOfMemory() { client_assertion_failed(__FILE__, __LINE__, "out of memory"); }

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
        for (CG::Intrinsic id : {CG::INTRINSIC_TAN, CG::INTRINSIC_COSH, CG::INTRINSIC_SINH, CG::INTRINSIC_TANH}) {
            t.setIntrinsicCoder(id, &runCoder<BasicOztBody>);
        }
        t.setIntrinsicCoder(CG::INTRINSIC_EXP, &runCoder<ExponentialCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_LOG, &runCoder<LogarithmCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_LOG10, &runCoder<LogarithmCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_SQRT, &runCoder<SqrtCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_ABS, &runCoder<AbsCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_POW, &runCoder<PowerCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_FREXP, &runCoder<FrexpCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_LDEXP, &runCoder<LdexpCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_COPYSIGN, &runCoder<CopysignCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_SIGN, &runCoder<SignCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_CONVERGENT, &runCoder<ConvergentCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_CEIL, &runCoder<CeilCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_FLOOR, &runCoder<FloorCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_ISINF, &runCoder<IsInfCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_ISNAN, &runCoder<IsNaNCoder>);
        for (CG::Intrinsic id : {CG::INTRINSIC_GET_NAN, CG::INTRINSIC_GET_INF, CG::INTRINSIC_GET_MINUS_INF}) {
            t.setIntrinsicCoder(id, &runCoder<GetNonFiniteCoder>);
        }
        t.setIntrinsicCoder(CG::INTRINSIC_SATURATE, &runCoder<SaturateCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_FIX, &runCoder<FixCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_ISFINITE, &runCoder<IsFiniteCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_NEAREST, &runCoder<NearestCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_ROUND, &runCoder<RoundCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_HYPOT, &runCoder<HypotCoder>);
        for (CG::Intrinsic id : {CG::INTRINSIC_ACOS, CG::INTRINSIC_ASIN, CG::INTRINSIC_ATAN, CG::INTRINSIC_ACOSH,
                                 CG::INTRINSIC_ASINH, CG::INTRINSIC_ATANH}) {
            t.setIntrinsicCoder(id, &runCoder<InvTrigFcn>);
        }
        t.setIntrinsicCoder(CG::INTRINSIC_COS, &runCoder<CosCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_SIN, &runCoder<SinCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_ATAN2, &runCoder<Atan2Coder>);
        t.setIntrinsicCoder(CG::INTRINSIC_SINCOS, &runCoder<SinCosCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_REM, &runCoder<RemCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_FMOD, &runCoder<RemCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_MOD, &runCoder<ModCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_MIN, &runCoder<MinMaxCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_MAX, &runCoder<MinMaxCoder>);
        t.setIntrinsicCoder(CG::INTRINSIC_GENERIC, &runCoder<ScalarMathCoder>);
        // CG::AlgorithmIntrinsic: one line per coder.
        for (CG::AlgorithmIntrinsic id :
             {CG::SCRIPTED_ALGORITHM_11, CG::SCRIPTED_ALGORITHM_48, CG::SCRIPTED_ALGORITHM_49, CG::SCRIPTED_ALGORITHM_54,
              CG::SCRIPTED_ALGORITHM_55, CG::SCRIPTED_ALGORITHM_56, CG::SCRIPTED_ALGORITHM_57, CG::SCRIPTED_ALGORITHM_58,
              CG::SCRIPTED_ALGORITHM_59, CG::SCRIPTED_ALGORITHM_60, CG::SCRIPTED_ALGORITHM_61, CG::SCRIPTED_ALGORITHM_62,
              CG::SCRIPTED_ALGORITHM_63, CG::SCRIPTED_ALGORITHM_64, CG::SCRIPTED_ALGORITHM_65, CG::SCRIPTED_ALGORITHM_71,
              CG::SCRIPTED_ALGORITHM_74, CG::SCRIPTED_ALGORITHM_76, CG::SCRIPTED_ALGORITHM_81, CG::SCRIPTED_ALGORITHM_86}) {
            t.setLibraryCoder(id, &runCoder<BasicOztBody>);
        }
        t.setLibraryCoder(CG::LOOKUP, &runCoder<LookupCoder>);
        t.setLibraryCoder(CG::LOOKUPND_DIRECT, &runCoder<CGLookupNDDirectCoder>);
        for (CG::AlgorithmIntrinsic id :
             {CG::LOOKUP_1D, CG::LOOKUP_2D, CG::LOOKUP_3D, CG::LOOKUP_4D, CG::LOOKUP_5D, CG::LOOKUP_ND}) {
            t.setLibraryCoder(id, &runCoder<LookupIDCoder>);
        }
        t.setLibraryCoder(CG::PRELOOKUP_FCN, &runCoder<PreLookupCoder>);
        for (CG::AlgorithmIntrinsic id :
             {CG::INTERP_1D, CG::INTERP_2D, CG::INTERP_3D, CG::INTERP_4D, CG::INTERP_5D, CG::INTERP_ND}) {
            t.setLibraryCoder(id, &runCoder<InterpIDCoder>);
        }
        t.setLibraryCoder(CG::SIGNEDSQRT, &runCoder<SignedSqrtCoder>);
        t.setLibraryCoder(CG::QUANTIZE, &runCoder<QuantizeCoder>);
        t.setLibraryCoder(CG::RECIPROCAL, &runCoder<ReciprocalCoder>);
        t.setLibraryCoder(CG::RSQRT, &runCoder<RSqrtCoder>);
        t.setLibraryCoder(CG::MAGANG2CMPX, &runCoder<MagAng2CmpxCoder>);
        t.setLibraryCoder(CG::INVERSE, &runCoder<InverseCoder>);
        t.setLibraryCoder(CG::CEXP, &runCoder<CExpCoder>);
        t.setLibraryCoder(CG::ZEROCROSSING, &runCoder<ZcFcnCoder>);
        t.setLibraryCoder(CG::MINNAN, &runCoder<MinMaxWithNanCoder>);
        t.setLibraryCoder(CG::MAXNAN, &runCoder<MinMaxWithNanCoder>);
        t.setLibraryCoder(CG::MAGSQUARED, &runCoder<MagSquaredCoder>);
        t.setLibraryCoder(CG::MULTIPLY, &runCoder<MultiplyCoder>);
        t.setLibraryCoder(CG::MLDIVIDE, &runCoder<MLDivideCoder>);
        t.setLibraryCoder(CG::MRDIVIDE, &runCoder<MRDivideCoder>);
        t.setLibraryCoder(CG::SUM, &runCoder<Sum>);
        t.setLibraryCoder(CG::DOTPRODUCT, &runCoder<DotProductCoder>);
        t.setLibraryCoder(CG::URAND, &runCoder<URandCoder>);
        t.setLibraryCoder(CG::NRAND, &runCoder<NRandCoder>);
        t.setLibraryCoder(CG::URANDOM, &runCoder<uRandom>);
        t.setLibraryCoder(CG::NRANDOM, &runCoder<nRandom>);
        t.setLibraryCoder(CG::GETCURRTIME, &runCoder<GetCurrTimeCoder>);
        t.setLibraryCoder(CG::GETDATETIME, &runCoder<GetDateTimeCoder>);
        t.setLibraryCoder(CG::SIGNEDPOW, &runCoder<SignedPowCoder>);
        return t;
    }();
    return table;
}

CoderRunner CoderTable::intrinsicCoder(int aIntrinsic) const
{
    return (aIntrinsic >= 0 && aIntrinsic < CG::INTRINSIC_COUNT) ? fIntrinsic[aIntrinsic] : nullptr;
}

CoderRunner CoderTable::libraryCoder(int aAlgorithm) const
{
    return (aAlgorithm >= 0 && aAlgorithm < CG::ALGORITHM_INTRINSIC_COUNT) ? fLibrary[aAlgorithm] : nullptr;
}

void CoderTable::setIntrinsicCoder(int aIntrinsic, CoderRunner aRunner)
{
    if (aIntrinsic >= 0 && aIntrinsic < CG::INTRINSIC_COUNT) {
        fIntrinsic[aIntrinsic] = aRunner;
    }
}

void CoderTable::setLibraryCoder(int aAlgorithm, CoderRunner aRunner)
{
    if (aAlgorithm >= 0 && aAlgorithm < CG::ALGORITHM_INTRINSIC_COUNT) {
        fLibrary[aAlgorithm] = aRunner;
    }
}

}  // namespace ALG
