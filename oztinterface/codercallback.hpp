// The compile step of one scripted algorithm: a two-line wrapper function around the
// algorithm's implementation, parsed and checked into the algorithm's kernel in a session of
// its own.
#pragma once

#include <string>

class CoderFcnInfo;

namespace CG {
class Fcn;
}

namespace ALG {

class CoderCallback {
public:
    explicit CoderCallback(CoderFcnInfo* aRecord) : fRecord(aRecord) {}
    virtual ~CoderCallback();

    // Compiles the record's algorithm up to its check. A compile error is printed with
    // vzpPrintf and reported; the record is then marked failed.
    virtual void compileAlgorithm();

    // The wrapper source for a kernel calling the implementation aImplName:
    // "function [" OUTS "] = " kernel "( " INS " )\n[" OUTS "] = " impl "( " INS " );\n", where
    // INS is "u" for one input, else "u0, u1, ..." (empty without inputs), OUTS likewise "y".
    static std::string wrapperText(CG::Fcn* aKernel, const std::string& aImplName);
    // The name can stand in the wrapper source as a function name: a letter or '_' followed by
    // letters, digits and '_'.
    static bool isPlainIdentifier(const std::string& aName);

private:
    CoderFcnInfo* fRecord;
};

}  // namespace ALG
