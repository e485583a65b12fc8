// Translation of the zero-crossing and sign calls that the code generator knows only by name
// into calls of the algorithms the coders lower.
#pragma once

#include <cstdint>

#include "qxir/CoreConstructionFacade.hpp"

namespace CG {

class AlgLoweringXlateFacade : public CoreConstructionFacade {
public:
    AlgLoweringXlateFacade(Fcn* aFcn, TypeChecker* aTypeChecker, uint32_t aLowerConfig);
    ~AlgLoweringXlateFacade() override;

    // Translates every matching call of the function's graph, then compacts the graph. Only
    // in the design-verification and PLC configurations; in any other it reports and changes
    // nothing.
    void translate(Fcn* aFcn);
    // Translates one call when its callee's name matches; other calls are left alone.
    void translateCall(Fcn* aCallee, AbstractCallExpr* aCallExpr);

private:
    void translateZeroCrossing(AbstractCallExpr* aCallExpr);
    void translateSign(AbstractCallExpr* aCallExpr);
    // The direction (-1, 0, 1) of a zero-crossing call; false when it is reported as malformed.
    bool zeroCrossingDirection(Expr* aDirection, int& aAlgId);
    // The variable read by a state or output input (a read, or a conversion of a read).
    Var* readVariable(Expr* aInput, const char* aWhat);
    // The call can be hoisted out of the expression tree of its statement so that it still runs
    // exactly once each time the statement runs; reported when it cannot.
    bool canHoist(AbstractCallExpr* aCallExpr);
    // aDst = the stored bits of aSrc read in aDst's type (a plain assignment when the types
    // agree); null when the types hold matrices of different elements.
    SeseStmt* assignBitsS(Var* aDst, Expr* aSrc);
    // The types agree, or both are scalars whose stored bits can be read in the other.
    static bool bitsCopyable(Type* aFrom, Type* aTo);

    uint32_t fLowerConfig;
};

}  // namespace CG
