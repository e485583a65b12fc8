// What the CORDIC coders share: the callee's algorithm record and its readers, the check of a
// CORDIC call's algorithm id and iteration count, the working types of an engine and the angle
// table constant.
#pragma once

#include <cstdint>
#include <string>

#include "facade/mathconstructionfacade.hpp"

namespace ALG {

namespace CordicTools {

// The algorithm id of the call's callee (0 without a record) and its iteration count (0 without).
uint32_t algorithmId(CG::AbstractCallExpr* aCall);
uint32_t numIterations(CG::AbstractCallExpr* aCall);

// The callee a coder is built for: an intrinsic or a library function.
enum CalleeKind { INTRINSIC_CALLEE, LIBRARY_CALLEE };

// The record readers of a coder: as algorithmId and numIterations, after asserting that the
// callee is of aKind ("CG::IntrinsicFcn::isa(lowerFcnCallExpr()->calleeFcn())" or
// "CG::LibraryFcn::isa(lowerFcnCallExpr()->calleeFcn())") and, for the count, that it has a
// record ("iFcn->getAlgorithmInfo() != 0"). The assertions name aFile and aLine, the reader's
// own place.
uint32_t readAlgorithmId(CG::AbstractCallExpr* aCall, CalleeKind aKind, const char* aFile, int aLine);
uint32_t readNumIterations(CG::AbstractCallExpr* aCall, CalleeKind aKind, const char* aFile, int aLine);

// Why a call with this record cannot be lowered, empty when it can: an algorithm id other than
// 0 (exact) and 1 (the engine) would share the exact variant's name; an engine iteration count
// outside 1 .. aLimit - 1 has no table (below 1) or passes the engine's limit. aEngine names the
// engine in the text.
std::string algorithmRefusal(CG::AbstractCallExpr* aCall, uint32_t aLimit, const char* aEngine);

// The type an engine works in for a call type: double when the description is scaled double.
bool isScaledDouble(const CG::Type* aType);
// The working input and output types of an engine for the call's: both double when either is
// scaled double, otherwise unchanged.
void engineTypes(MathConstructionFacade& aBuild, CG::Type*& aIn, CG::Type*& aOut);

// The angle table of aN iterations in elements of aElement: the shared named 1 x aN constant
// "<aBase>_n<aN>_<type code>" of the context's scope (made at its first use), or for aN = 1 an
// unnamed scalar constant.
CG::Const* angleTableC(MathConstructionFacade& aBuild, const char* aBase, int aN, CG::Type* aElement);

}  // namespace CordicTools

}  // namespace ALG
