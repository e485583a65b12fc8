// The design-verification index search: the fixed-length linear scan.
#include "lookup/cg_vq_prelookup.hpp"

#include "facade/checks.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"

namespace CG {

CGVQIndexSearchLower::~CGVQIndexSearchLower() = default;

void CGVQIndexSearchLower::lower()
{
    if (!readCall()) {
        return;
    }
    // The scan is built for two breakpoints or more.
    uint32_t maxIndex = 0;
    ALG_CHECK_OR_RETURN(!knownMaxIndex(maxIndex) || maxIndex > 0,
                        "a design-verification index search needs two or more breakpoints", );
    replaceCall();
}

bool CGVQIndexSearchLower::searchMethodKnown() const
{
    return searchMeth == LOOKUP_LINEAR_SEARCH || searchMeth == LOOKUP_BINARY_SEARCH;
}

void CGVQIndexSearchLower::mCreateIndexInputs(FcnBuilder& aBuilder)
{
    ALG_CHECK_OR_RETURN(searchMethodKnown(), "0", );
    aBuilder.addInput("startIndex", uint32T());
    aBuilder.addInput("maxIndex", uint32T());
}

uint32_t CGVQIndexSearchLower::mNumSearchArgs()
{
    ALG_CHECK_OR_RETURN(searchMethodKnown(), "0", 0);
    return 4;
}

std::vector<Expr*> CGVQIndexSearchLower::mGetSearchArgs(uint32_t aNumInputs)
{
    ALG_CHECK_OR_RETURN(searchMethodKnown(), "0", {});
    std::vector<Expr*> args = {derefE(uExpr->clone()), derefE(bpExpr->clone()), derefE(startIndexExpr->clone()),
                               isPointer(maxIndexExpr->type()) ? derefE(maxIndexExpr->clone()) : maxIndexExpr->clone()};
    uint32_t numInputs = aNumInputs;
    uint32_t inputIdx = static_cast<uint32_t>(args.size());
    ALG_CHECK_OR_RETURN(numInputs == inputIdx, "numInputs == inputIdx", {});
    return args;
}

void CGVQIndexSearchLower::mGenerateSearchBody(Fcn* aFcn)
{
    ALG_CHECK_OR_RETURN(searchMethodKnown(), "0", );
    mGenerateLinearSearchBody(aFcn);
}

void CGVQIndexSearchLower::mGenerateLinearSearchBody(Fcn* /*aFcn*/)
{
    insertRegionAtEnd(basicBlockR(commentS("Linear Search For VQ")));
    Var* found = localV(uint32T(), "found");
    Var* bpIdx = localV(uint32T(), "bpIdx");
    insertRegionAtEnd(basicBlockR({assignS(found, uint32E(0)), assignS(bpIdx, uint32E(0))}));
    Var* loopIdx = localV(uint32T(), "loopIdx");
    // if (found == 0) { if (u < B(bpIdx + 1)) found = 1; else bpIdx++; }
    Expr* next = addE(derefE(bpIdx), uint32E(1), uint32T(), &fMathModes);
    Region* step = ifR(lessThanE(derefE(uVar), bpElementE(next)), basicBlockR(assignS(found, uint32E(1))),
                       basicBlockR(assignS(bpIdx, addE(derefE(bpIdx), uint32E(1), uint32T(), &fMathModes))));
    Region* body = ifR(equalE(derefE(found), uint32E(0)), step);
    Region* scan = forLoopR(loopIdx, minusE(derefE(maxIndexVar), uint32E(1), uint32T(), &fMathModes), body);
    // A single breakpoint has no interval to scan (maxIndex - 1 would wrap).
    insertRegionAtEnd(ifR(greaterThanE(derefE(maxIndexVar), uint32E(0)), scan));
    insertRegionAtEnd(basicBlockR(assignIndexS(bpIdx)));
}

}  // namespace CG
