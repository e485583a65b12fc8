// The arithmetic shift lowerer: the facade lowerer of library algorithm 12, which shifts a value u
// by a number of bits and a binary-point shift into y, both passed by address.
#pragma once

#include <cstdint>
#include <functional>

#include "facade/algorithmloweringfacade.hpp"
#include "fxp/fxpDataTypeProp.hpp"

namespace CG {

// Replaces the statement of the call by one of three bodies: a floating-point scaling by a
// power of two through the target library (u or y not fixed point), a reinterpretation of u's
// stored integer with a moved binary point (the power-of-two flag), or a shift of u's stored
// integer, element by element for vectors. Shift amounts outside the limits never reach a shift:
// they give u itself, zero or the sign fill, with or without the range-handling flag.
//
// The call's nine inputs: u's address, y's address, the shift amount (or, with the power-of-two
// flag and a floating u or y, the address of the exponent), the binary-point shift (or, with the
// flag and fixed-point u and y, the constant exponent), then the constants direction (-1 left,
// 1 right, 0 by the amount's sign), range handling, power-of-two flag, rounding flags and
// overflow flags.
class CGArithShiftLower : public AlgorithmLoweringFacade {
public:
    CGArithShiftLower(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope, const char* aPrefix,
                      CG_Prop* aNameMap, AbstractCallExpr* aCallExpr, const MathModes* aMathModes,
                      SCM::SharedUtilityInterface* aSharedUtilities);
    ~CGArithShiftLower() override;

    // Puts the body in place of the call's statement; a call that was reported stays unchanged.
    void lower();

private:
    // A variable read or written as a whole, at a loop index, or at a constant element.
    struct Operand {
        Var* var = nullptr;
        Var* index = nullptr;
        int element = -1;
    };
    // Builds the value to assign to y from one part of the operands: -1 the whole real value,
    // 0 the real part, 1 the imaginary part.
    using PartE = std::function<Expr*(int aPart)>;
    using AmountE = std::function<Expr*()>;

    // Reads the call into the fields; false when it was reported.
    bool mInitFromCallExpr();
    bool describeElement(Expr* aAddress, Type*& aType, fxpDataTypeProp& aDesc, const char* aComplexText,
                         const char* aRealText);
    bool isFloatingKind(int aKind) const { return aKind == 1 || aKind == 2 || aKind == 3; }

    Region* floatingBodyR();
    Expr* exponentE();
    Region* power2BodyR();
    Region* shiftBodyR();
    // The shift of element x by s into the target, by direction.
    Region* shiftR(const Operand& x, const Operand& s, const Operand& target);
    Region* shiftLeftR(const Operand& x, const AmountE& s, const Operand& target, bool aGuarded);
    Region* shiftRightR(const Operand& x, const AmountE& s, const Operand& target, bool aGuarded);
    Region* shiftBothR(const Operand& x, const Operand& s, const Operand& target);
    // The amounts below the lower and above the upper limit, in the amount's type.
    Expr* belowLimitE(const AmountE& s);
    Expr* aboveLimitE(const AmountE& s);
    Expr* limitE(Type* p2EType, int32_t aLimit);
    // Whether shifts need the guards of the range handling: always unless every value of the
    // amount's type lies within the limits.
    bool needsRangeGuard(Type* aAmountType) const;

    Expr* valueE(const Operand& aOperand);
    Expr* addressE(const Operand& aOperand);
    Expr* partE(const Operand& aOperand, int aPart);
    // The element count of the loop (aCount); false (reported) when the vector operands u, the
    // amounts and y do not all have one length.
    bool vectorLengthsAgree(size_t aAmountCount, size_t& aCount);
    Region* assignTargetR(const Operand& aTarget, const PartE& aPart);
    Expr* inYBaseE(Expr* aValue);
    Expr* zeroE();
    Expr* signFillE(const Operand& x, int aPart);
    Type* storedIntegerTypeOfY() const;

    fxpDataTypeProp fxpDtpU;
    fxpDataTypeProp fxpDtpY;
    Type* pTypeU = nullptr;
    Type* pTypeY = nullptr;
    Expr* u = nullptr;
    Expr* y = nullptr;
    Expr* power2Exponent = nullptr;
    Var* bitShift = nullptr;
    Expr* binPtShift = nullptr;
    Var* uVar = nullptr;
    Var* yVar = nullptr;
    int32_t shiftDirection = 0;
    int32_t checkShiftRange = 0;
    bool isPower2Shift = false;
    int32_t shiftLowerLimit = 0;
    int32_t shiftUpperLimit = 0;

    // The call was read and fits one of the bodies.
    bool mCallFits = false;
    // Element counts of u, y and the amount (or exponents); 1 for scalars.
    size_t nU = 1;
    size_t nY = 1;
    bool mComplex = false;
    // Amounts are compared with the limits before they are shifted.
    bool mGuarded = true;
    Type* mIntT = nullptr;
};

}  // namespace CG
