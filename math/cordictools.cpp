// What the CORDIC coders share.
#include "math/cordictools.hpp"

#include <vector>

#include "facade/codertools.hpp"
#include "fxp/fxpCordic.hpp"
#include "qxir/AlgorithmFcnInfo.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstFactory.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/TypeTools.hpp"

namespace ALG {

namespace CordicTools {

namespace {

// Reads CORDIC settings from a callee's algorithm record and prepares the types and angle table an
// engine needs. The readers all go through recordOf, which gives null for a callee without a
// record. algorithmRefusal gives its verdict as text, whereas the two read functions assert and
// report the place of their caller.
CG::AlgorithmFcnInfo* recordOf(CG::AbstractCallExpr* aCall)
{
    CG::CalleeFcn* callee = CG::CalleeFcn::cast(aCall->calleeFcn());
    return callee != nullptr ? callee->getAlgorithmInfo() : nullptr;
}

}  // namespace

// A missing record reads as 0, the same as the exact variant, so the result alone does not show
// whether a record exists.
uint32_t algorithmId(CG::AbstractCallExpr* aCall)
{
    CG::AlgorithmFcnInfo* info = recordOf(aCall);
    return info != nullptr ? info->getAlgorithmId() : 0;
}

uint32_t numIterations(CG::AbstractCallExpr* aCall)
{
    CG::AlgorithmFcnInfo* info = recordOf(aCall);
    return info != nullptr ? info->getNumIterations() : 0;
}

namespace {

void assertCalleeKind(CG::AbstractCallExpr* aCall, CalleeKind aKind, const char* aFile, int aLine)
{
    CG::Fcn* callee = aCall->calleeFcn();
    if (aKind == INTRINSIC_CALLEE && !CG::IntrinsicFcn::isa(callee)) {
        client_assertion_failed(aFile, aLine, "CG::IntrinsicFcn::isa(lowerFcnCallExpr()->calleeFcn())");
    }
    if (aKind == LIBRARY_CALLEE && !CG::LibraryFcn::isa(callee)) {
        client_assertion_failed(aFile, aLine, "CG::LibraryFcn::isa(lowerFcnCallExpr()->calleeFcn())");
    }
}

}  // namespace

// Asserts only the kind of callee; a missing record still reads as 0 here, unlike in
// readNumIterations.
uint32_t readAlgorithmId(CG::AbstractCallExpr* aCall, CalleeKind aKind, const char* aFile, int aLine)
{
    assertCalleeKind(aCall, aKind, aFile, aLine);
    return algorithmId(aCall);
}

uint32_t readNumIterations(CG::AbstractCallExpr* aCall, CalleeKind aKind, const char* aFile, int aLine)
{
    assertCalleeKind(aCall, aKind, aFile, aLine);
    if (recordOf(aCall) == nullptr) {
        client_assertion_failed(aFile, aLine, "iFcn->getAlgorithmInfo() != 0");
    }
    return numIterations(aCall);
}

std::string algorithmRefusal(CG::AbstractCallExpr* aCall, uint32_t aLimit, const char* aEngine)
{
    uint32_t id = algorithmId(aCall);
    // The id is unsigned, so a stored -1 reads as 4294967295 and is refused here as well.
    if (id > 1) {
        return "algorithm id " + std::to_string(id) + " is neither 0 (exact) nor 1 (" + aEngine + ")";
    }
    if (id == 1) {
        // The count is unsigned in the record; read as the signed number the table name prints.
        int32_t n = static_cast<int32_t>(numIterations(aCall));
        // With a limit of 50, counts 1 to 49 pass and 50 is refused. The test for n < 1 comes
        // first, so a negative count never reaches the unsigned comparison. For id 0 the count is
        // not looked at.
        if (n < 1 || static_cast<uint32_t>(n) >= aLimit) {
            return std::string("the ") + aEngine + " iteration count " + std::to_string(n) + " is outside 1 to " +
                   std::to_string(aLimit - 1);
        }
    }
    return std::string();
}

bool isScaledDouble(const CG::Type* aType)
{
    // The scalar base is examined, so a matrix of scaled doubles counts too. The const_cast is
    // there because scalarBase takes a non-const pointer.
    return CG::CoreAnalysisFacade::fxpDtProp(CG::TypeTools::scalarBase(const_cast<CG::Type*>(aType))).kind ==
           FXP_KIND_SCALED_DOUBLE;
}

void engineTypes(MathConstructionFacade& aBuild, CG::Type*& aIn, CG::Type*& aOut)
{
    // Both types are tested before either is overwritten; one scaled double is enough to move
    // input and output to double together.
    if (isScaledDouble(aIn) || isScaledDouble(aOut)) {
        aIn = aBuild.doubleT();
        aOut = aBuild.doubleT();
    }
}

// Needs aN of at least 1: it sizes the vector, and entry 0 is read when aN is 1. The range
// enforced by algorithmRefusal meets this.
CG::Const* angleTableC(MathConstructionFacade& aBuild, const char* aBase, int aN, CG::Type* aElement)
{
    std::vector<double> table(static_cast<size_t>(aN));
    fxp_cordic_getDblLutData(aN, table.data());
    if (aN == 1) {
        return aBuild.numericC(aElement, table[0]);
    }
    CG::StringBuffer name;
    name.appendFormat("%s_n%d_", aBase, aN);
    CoderTools::getTypeCode(name, aElement, true);
    CG_Ctx* ctx = aBuild.context();
    CG::Scope* scope = ctx->rootScope();
    // The lookup precedes creation so that a later call with the same base name, count and element
    // type gets the same constant. The name must therefore carry everything that tells two tables
    // apart.
    if (CG::Const* found = CG::Const::cast(CG::cg_scope_find_by_name(scope, name.str().c_str(), 2))) {
        return found;
    }
    return CG::cg_const_create_matrix_numeric_from_double(aBuild.staticMatrixT(aElement, 1, static_cast<size_t>(aN)),
                                                          cg_string_create(ctx, name.str().c_str()), scope,
                                                          table.size(), table.data());
}

}  // namespace CordicTools

}  // namespace ALG
