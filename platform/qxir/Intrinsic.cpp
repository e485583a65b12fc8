// Names of the intrinsic and algorithm callees.
#include "qxir/Intrinsic.hpp"

#include <string>
#include <vector>

namespace CG {

// Both functions here turn an enumerator into a printable name and return a C string that the
// caller must not free. The first indexes a table by the enumerator's value, the second searches a
// table of id and name pairs and falls back to a numbered name. A value outside the enumeration's
// range gives a generic word instead of an error.
const char* intrinsicName(Intrinsic aIntrinsic)
{
    // Position is the key: entry 0 is "acos" and entry 43 is "intrinsic43", so an insertion or a
    // swap renames everything after it. The table must hold at least INTRINSIC_COUNT entries,
    // since the check below tests against that count and not the array's size.
    static const char* const names[] = {
        "acos",    "asin",  "atan",     "acosh",   "asinh",  "atanh",      "cos",     "sin",
        "tan",     "cosh",  "sinh",     "tanh",    "convergent", "exp",    "log",     "log10",
        "sqrt",    "ceil",  "abs",      "min",     "max",    "rem",        "floor",   "pow",
        "fmod",    "atan2", "frexp",    "ldexp",   "isinf",  "isnan",      "getNaN",  "getInf",
        "getMinusInf", "saturate", "copysign", "fix", "isfinite", "mod", "nearest", "round",
        "sincos",  "sign",  "hypot",    "intrinsic43", "intrinsic44", "intrinsic45", "intrinsic46"};
    int i = static_cast<int>(aIntrinsic);
    return (i >= 0 && i < INTRINSIC_COUNT) ? names[i] : "intrinsic";
}

const char* algorithmIntrinsicName(AlgorithmIntrinsic aIntrinsic)
{
    struct Entry {
        int id;
        const char* name;
    };
    // Each entry carries its own id, so the order is free; if an id appeared twice, the first
    // entry would win.
    static const Entry names[] = {
        {CONV_CORR_1D, "convcorr1d"}, {FIR_2D, "fir2d"},          {ARITHSHIFT, "arithshift"},
        {DOTPRODUCT, "dotproduct"}, {PRELOOKUP, "prelookup"},  {PRELOOKUP_FCN, "prelookupfcn"},
        {INTERPND, "interpnd"},     {INTERP_1D, "interp1d"},   {INTERP_2D, "interp2d"},
        {INTERP_3D, "interp3d"},    {INTERP_4D, "interp4d"},   {INTERP_5D, "interp5d"},
        {INTERP_ND, "interpn"},     {INTERP_POSITIONAL, "interpsfun"}, {INDEXSEARCH, "indexsearch"},
        {LOOKUPND, "lookupnd"},     {LOOKUP_1D, "lookup1d"},   {LOOKUP_2D, "lookup2d"},
        {LOOKUP_3D, "lookup3d"},    {LOOKUP_4D, "lookup4d"},   {LOOKUP_5D, "lookup5d"},
        {LOOKUP_ND, "lookupn"},     {LOOKUP, "lookup"},        {LOOKUPND_DIRECT, "lookupnddirect"},
        {ZEROCROSSING, "zcfcn"},    {MAGSQUARED, "magsquared"}, {RECIPROCAL, "reciprocal"},
        {RSQRT, "rsqrt"},           {SIGNEDSQRT, "signedsqrt"}, {SIGNEDPOW, "signedpow"},
        {MAGANG2CMPX, "magang2cmpx"}, {MULTIPLY, "multiply"}, {MLDIVIDE, "mldivide"},
        {MRDIVIDE, "mrdivide"},     {INVERSE, "inverse"},      {CEXP, "cexp"},
        {QUANTIZE, "quantize"},     {URAND, "urand"},          {NRAND, "nrand"},
        {MINNAN, "minnan"},         {MAXNAN, "maxnan"},        {SUM, "sum"},
        {NRANDOM, "nrandom"},       {URANDOM, "urandom"},      {GETCURRTIME, "getcurrtime"},
        {GETDATETIME, "getdatetime"}};
    for (const Entry& e : names) {
        if (e.id == static_cast<int>(aIntrinsic)) {
            return e.name;
        }
    }
    // Static because the function returns pointers into these strings. The list is filled
    // completely before a pointer is handed out and isn't changed afterwards, as growing it could
    // move the strings.
    static std::vector<std::string> numbered;
    if (numbered.empty()) {
        for (int i = 0; i < ALGORITHM_INTRINSIC_COUNT; ++i) {
            numbered.push_back("algorithm" + std::to_string(i));
        }
    }
    int i = static_cast<int>(aIntrinsic);
    // An in-range value of 5 without a table entry would give "algorithm5".
    return (i >= 0 && i < ALGORITHM_INTRINSIC_COUNT) ? numbered[static_cast<size_t>(i)].c_str() : "algorithm";
}

}  // namespace CG
