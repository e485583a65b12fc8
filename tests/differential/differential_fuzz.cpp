// The libFuzzer target: the input bytes choose the identity and every choice of the call and its
// inputs; a mismatch, crash or verifier failure aborts with the call's description.
#include <cstdio>
#include <cstdlib>

#include "Differential.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
    if (aSize < 1) {
        return 0;
    }
    const qxdiff::Identity& id = qxdiff::identities()[aData[0] % qxdiff::identities().size()];
    qxdiff::Result r = qxdiff::runCall(id, 0, 4, aData + 1, aSize - 1);
    if (r.outcome != qxdiff::PASSED) {
        std::fprintf(stderr, "%s [%s]: %s\n", id.name, r.description.c_str(), r.message.c_str());
        std::abort();
    }
    return 0;
}
