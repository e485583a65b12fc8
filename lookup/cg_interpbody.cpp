// The linear interpolation body: the n-D recursion over dimensions, its 1-D base and the single
// step yL + f * (yR - yL) in its fixed-point (one- or two-branch, complex split) and
// floating-point forms.
#include "facade/checks.hpp"
#include "lookup/cg_interp.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/SymbolicSize.hpp"
#include "qxir/Type.hpp"

namespace CG {

namespace {

// The cast gives null for a type that is not fixed-point, so the null test must come first; scaled
// doubles pass the cast but are turned down here.
bool isPlainFixpt(const Type* aType)
{
    const FixptType* f = FixptType::cast(aType);
    return f != nullptr && !f->isScaledDouble();
}

// The returned pointer belongs to aBuffer, so the buffer must outlive the use of the name. The
// text is appended, which is why callers pass a fresh buffer for each name: "yL_%dd" with 2 gives
// "yL_2d".
const char* formatName(StringBuffer& aBuffer, const char* aFormat, int aValue)
{
    aBuffer.appendFormat(aFormat, aValue);
    return aBuffer.c_str();
}

}  // namespace

// Builds the body by halving: level n interpolates over dimensions 0 to n-1 twice, at the table
// offset and one stride of dimension n further on, then joins yL and yR with one step along n.
// Level 0 hands over to the 1-D base, so level n holds 2^n bases. A null indexOffset marks the
// outermost call, the one that computes the offset from the indices. Null comes back when any part
// could not be built, and callers must pass it on.
Region* CGInterpndLower::mGenerateInterpBody(uint32_t aLevel, Var* indexVar, Var* fractionVar, Var* maxIndexVar,
                                             Var* tableVar, Var* dimsizesVar, Expr* indexOffset, Var* aOutputVar)
{
    ALG_REQUIRE(isNumeric(indexVar) || isStaticMatrix(indexVar->type()));
    ALG_REQUIRE(isNumeric(baseT(indexVar->type())));
    ALG_REQUIRE(isNumeric(fractionVar) || isStaticMatrix(fractionVar->type()));
    ALG_REQUIRE(isNumeric(baseT(fractionVar->type())));
    // The maximum-index and dimension-size variables are optional; without them mGetMaxIndex and
    // mGetStride have to work from constants.
    if (maxIndexVar != nullptr) {
        ALG_REQUIRE(isNumeric(maxIndexVar) || isStaticMatrix(maxIndexVar->type()));
        ALG_REQUIRE(isNumeric(baseT(maxIndexVar->type())));
    }
    ALG_REQUIRE(!isNumeric(tableVar));
    ALG_REQUIRE(isStaticMatrix(tableVar->type()));
    Type* tableElement = baseT(tableVar->type());
    ALG_REQUIRE_TEXT(isNumeric(tableElement) || (isComplex(tableElement) && isNumeric(baseT(tableElement))),
                     "isNumeric(baseT(tableVar->type())) || (isComplex(baseT(tableVar->type())) && "
                     "isNumeric(baseT(baseT(tableVar->type()))))");
    if (dimsizesVar != nullptr) {
        ALG_REQUIRE(isNumeric(dimsizesVar) || isStaticMatrix(dimsizesVar->type()));
        ALG_REQUIRE(isNumeric(baseT(dimsizesVar->type())));
    }
    if (indexOffset != nullptr) {
        ALG_REQUIRE_TEXT(indexOffset->type()->equals(uint32T()), "indexOffset->type()->equals((Type*)uint32T())");
        ALG_REQUIRE(isNumeric(indexOffset));
    }
    StringBuffer offsetName;
    Var* offsetVar = localV(uint32T(), formatName(offsetName, "offset_%dd", static_cast<int>(aLevel)));
    Var* yL = nullptr;
    Var* yR = nullptr;
    if (aLevel >= 1) {
        StringBuffer yLName;
        StringBuffer yRName;
        yL = localV(mActIntermediateCType, formatName(yLName, "yL_%dd", static_cast<int>(aLevel)));
        yR = localV(mActIntermediateCType, formatName(yRName, "yR_%dd", static_cast<int>(aLevel)));
    }
    Expr* offset = indexOffset;
    if (offset == nullptr) {
        Expr* expr2 = nullptr;
        // Dimension 0 has no stride factor and is added after the loop. With index {2, 3} and a
        // stride of 10 for dimension 1, the offset is 3 * 10 + 2 = 32. Stopping at 1 also keeps
        // the unsigned counter from wrapping.
        for (uint32_t i = aLevel; i >= 1; --i) {
            Expr* stride = mGetStride(dimsizesVar, i);
            if (stride == nullptr) {
                return nullptr;
            }
            Expr* term = multiplyE(varElementE(indexVar, i), stride, uint32T(), &fMathModes);
            expr2 = expr2 == nullptr ? term : addE(expr2, term, uint32T(), &fMathModes);
        }
        Expr* first = varElementE(indexVar, 0u);
        ALG_REQUIRE_TEXT(aLevel == 0U || expr2 != nullptr, "dims == 0U && i == 0U");
        offset = expr2 == nullptr ? first : addE(expr2, first, uint32T(), &fMathModes);
        ALG_REQUIRE(offset != 0);
    }
    // The offset goes into a local first because both halves below derive their own offsets from
    // it; this assignment has to stay at the head of the block.
    Region* body = basicBlockR(assignS(offsetVar, castE(offset, uint32T(), &fMathModes)));
    if (aLevel == 0) {
        Region* base = mGenerateInterpBody1d(indexVar, offsetVar, fractionVar, tableVar, maxIndexVar, aOutputVar);
        if (base == nullptr) {
            return nullptr;
        }
        body->append(base);
        return body;
    }
    // Passing a non-null offset makes the inner call skip the index sum. Continuing the example,
    // the left half reads elements 32 and 33 into yL and the right half reads 42 and 43 into yR.
    Region* left = mGenerateInterpBody(aLevel - 1, indexVar, fractionVar, maxIndexVar, tableVar, dimsizesVar,
                                       derefE(offsetVar), yL);
    Expr* stride = mGetStride(dimsizesVar, aLevel);
    if (left == nullptr || stride == nullptr) {
        return nullptr;
    }
    body->append(left);
    Region* right = mGenerateInterpBody(aLevel - 1, indexVar, fractionVar, maxIndexVar, tableVar, dimsizesVar,
                                        addE(derefE(offsetVar), stride, uint32T(), &fMathModes), yR);
    Region* step = mGenerateInterpStep(aLevel, fractionVar, yL, yR, aOutputVar, false);
    if (right == nullptr || step == nullptr) {
        return nullptr;
    }
    // The step joins the right half, not the body, because yR is assigned there alone. When the
    // right half becomes an else branch below, the step must be skipped along with it.
    right->append(step);
    // Classic indexing keeps the maximum index one lower, so a right neighbour exists for an index
    // within range and no edge test is generated.
    if (classicIndexing) {
        body->append(right);
        return body;
    }
    Expr* maxIndex = mGetMaxIndex(maxIndexVar, aLevel);
    if (maxIndex == nullptr) {
        return nullptr;
    }
    // At the last index of this dimension there is no further slice to read, so the result is yL
    // unchanged and the fraction is ignored. yL is already computed, since the left half was
    // appended before this test.
    body->append(ifR(equalE(indexAsUint32E(indexVar, aLevel), maxIndex),
                     basicBlockR(assignS(outputRefE(aOutputVar), derefE(yL))), right));
    return body;
}

// Reinterprets the element rather than converting it: the stored integer stays the same and aType
// decides which scaling later arithmetic sees.
Expr* CGInterpndLower::tableElementE(Var* aTableVar, Expr* aOffset, Type* aType)
{
    return sameBitsAs(varElementE(aTableVar, aOffset), aType);
}

// Reads two neighbouring elements and interpolates between them. The output must already have type
// Ic, compared by pointer, because the result is assigned without a conversion. Under non-classic
// indexing the reads sit behind an edge test: with five elements, index 4 yields element 4 alone
// and never touches element 5.
Region* CGInterpndLower::mGenerateInterpBody1d(Var* indexVar, Var* offsetVar, Var* fractionVar, Var* tableVar,
                                               Var* maxIndexVar, Var* yVar)
{
    ALG_REQUIRE(isStaticMatrix(tableVar->type()));
    Type* outputType = (isNumeric(yVar) || isComplex(yVar)) ? yVar->type() : baseT(yVar->type());
    ALG_REQUIRE_TEXT(mActIntermediateCType == outputType, "mActIntermediateCType == yVar->type()");
    ALG_REQUIRE_TEXT(interpMethod == LOOKUP_LINEAR_INTRP, "0");
    StringBuffer yLName;
    StringBuffer yRName;
    Var* yL = localV(fTableCType, formatName(yLName, "yL_0d%d", static_cast<int>(fNameCounter)));
    Var* yR = localV(fTableCType, formatName(yRName, "yR_0d%d", static_cast<int>(fNameCounter)));
    // Bumped per 1-D base, so the yL and yR locals of the many bases in one n-D body get different
    // names.
    ++fNameCounter;
    Region* trueRegion = nullptr;
    Expr* edge = nullptr;
    if (!classicIndexing) {
        ALG_REQUIRE_TEXT(extrapMethod == LOOKUP_CLIP_EXTRP, "extrapMethod == LOOKUP_CLIP_EXTRP");
        Expr* maxIndex = mGetMaxIndex(maxIndexVar, 0);
        if (maxIndex == nullptr) {
            return nullptr;
        }
        edge = equalE(indexAsUint32E(indexVar, 0), maxIndex);
        // No step runs at the edge, so the conversion to the intermediate type that a step would
        // make is done here. With rescaling in force the element is read as T0 instead of T.
        Expr* atEdge = tableElementE(tableVar, derefE(offsetVar), fRescaling ? fTable0Type : fTableElementType);
        Expr* expr3 = sameBitsAs(castE(atEdge, mIntermediateType, &fMathModes), mActIntermediateCType);
        Expr* expr2 = outputRefE(yVar);
        ALG_REQUIRE_TEXT(typesMatch(baseT(expr2->type()), expr3->type()), "typesMatch(baseT(expr3->type()), expr2->type())");
        trueRegion = basicBlockR(assignS(expr2, expr3));
    }
    // Extrapolating past the table lets the fraction leave 0 to 1, which is accepted for a
    // floating-point intermediate and refused for a fixed-point one.
    ALG_REQUIRE_TEXT(extrapMethod == LOOKUP_CLIP_EXTRP || isFloat(fIntermediateRealType),
                     "extrapMethod == LOOKUP_CLIP_EXTRP || isFloat(mIntermediateType)");
    // Both locals keep the table's container type Tc; the step reinterprets them with the scaling
    // it needs.
    Region* falseRegion = basicBlockR(
        {assignS(yR, tableElementE(tableVar, addE(derefE(offsetVar), uint32E(1), uint32T(), &fMathModes), fTableCType)),
         assignS(yL, tableElementE(tableVar, derefE(offsetVar), fTableCType))});
    Region* step = mGenerateInterpStep(0, fractionVar, yL, yR, yVar, true);
    if (step == nullptr) {
        return nullptr;
    }
    falseRegion->append(step);
    if (classicIndexing) {
        return falseRegion;
    }
    ALG_REQUIRE_TEXT(falseRegion != 0 && trueRegion != 0, "falseRegion != 0 && trueRegion != 0");
    return ifR(edge, trueRegion, falseRegion);
}

// A fixed-point fraction requires clipping and is wrapped in a design range check for 0 to 1. A
// floating-point fraction passes without that check, as linear extrapolation may take it outside
// the range.
Expr* CGInterpndLower::fractionValueE(uint32_t aDim, Var* aFractionVar)
{
    Expr* value = sameBitsAs(varElementE(aFractionVar, aDim), fFractionType);
    if (fFxpDtpFraction.isFixedPoint()) {
        ALG_REQUIRE_TEXT(extrapMethod == LOOKUP_CLIP_EXTRP, "aExtrapMethod == LOOKUP_CLIP_EXTRP");
        value = designRangeCheckE(value, 0.0, 1.0, true);
    }
    return value;
}

// Picks the arithmetic for one step. The fixed-point form needs both the intermediate and the
// difference type to be non-floating; one floating-point type among them is enough for the other
// form. yL and yR must be both complex or both real.
Region* CGInterpndLower::mGenerateInterpStep(uint32_t aDim, Var* aFractionVar, Var* yL, Var* yR, Var* aOutputVar,
                                             bool aFirst)
{
    if (isComplex(yL)) {
        ALG_REQUIRE(isNumeric(baseT(yL->type())));
        ALG_REQUIRE_TEXT(isComplex(yR) && isNumeric(baseT(yR->type())), "isComplex(yR) && isNumeric(baseT(yR))");
    } else {
        ALG_REQUIRE(isNumeric(yL));
        ALG_REQUIRE(isNumeric(yR));
    }
    Type* differenceType = aFirst ? fDifferenceNoBiasType : fInterDiffNoBiasType;
    if (!isFloat(fIntermediateRealType) && !isFloat(differenceType)) {
        return fixptStep(aDim, aFractionVar, yL, yR, aOutputVar, aFirst);
    }
    return floatStep(aDim, aFractionVar, yL, yR, aOutputVar, aFirst);
}

// Builds yL + f * (yR - yL) with separate overflow modes for the difference, the product and the
// sum. A complex input is split into two real steps by calling this method again, which ends there
// because the scalar locals are real.
Region* CGInterpndLower::fixptStep(uint32_t aDim, Var* aFractionVar, Var* yL, Var* yR, Var* aOutputVar, bool aFirst)
{
    const int32_t how = aFirst ? fLinterpHow : fInterLinterpHow;
    Type* differenceType = aFirst ? fDifferenceNoBiasType : fInterDiffNoBiasType;
    Type* source = aFirst ? fTableRealType : fIntermediateRealType;
    const int P = aFirst ? fProductOverflow1 : fProductOverflow2;
    if (isComplex(yL)) {
        int n = static_cast<int>(fNameCounter);
        StringBuffer n1;
        StringBuffer n2;
        StringBuffer n3;
        StringBuffer n4;
        Var* yScalarL = localV(baseT(yL->type()), formatName(n1, "yScalarL_0d%d", n));
        Var* yScalarR = localV(baseT(yR->type()), formatName(n2, "yScalarR_0d%d", n));
        Var* yScalarRe = localV(fIntermediateCRealType, formatName(n3, "yScalarRe_0d%d", n));
        Var* yScalarIm = localV(fIntermediateCRealType, formatName(n4, "yScalarIm_0d%d", n));
        Region* re = fixptStep(aDim, aFractionVar, yScalarL, yScalarR, yScalarRe, aFirst);
        Region* im = fixptStep(aDim, aFractionVar, yScalarL, yScalarR, yScalarIm, aFirst);
        if (re == nullptr || im == nullptr) {
            return nullptr;
        }
        // The real and imaginary steps share yScalarL and yScalarR, so order matters: the real
        // step must finish before the locals are overwritten with the imaginary parts. Each step
        // writes its own result local, and the two are joined at the end.
        Region* r = basicBlockR({assignS(yScalarL, complexRealE(derefE(yL))), assignS(yScalarR, complexRealE(derefE(yR)))});
        r->append(re);
        r->append(assignS(yScalarL, complexImagE(derefE(yL))));
        r->append(assignS(yScalarR, complexImagE(derefE(yR))));
        r->append(im);
        Expr* result = complexE(derefE(yScalarRe), derefE(yScalarIm), mActIntermediateCType);
        Expr* expr2 = outputRefE(aOutputVar);
        ALG_REQUIRE_TEXT(typesMatch(baseT(expr2->type()), result->type()), "typesMatch(baseT(result->type()), expr2->type())");
        r->append(assignS(expr2, result));
        return r;
    }
    Type* src = baseT(source);
    Var* intermRes = localV(fIntermediateNoBiasRealType, "intermRes");
    MathModes differenceModes(OVERFLOW_MODE_PORTWRAP, fMathModes.getRoundingMode());
    MathModes productModes(P, fMathModes.getRoundingMode());
    // One branch of the step. With aAdd it gives yL + f * (high - low), otherwise yL - f * (high -
    // low); the base term is yL in both cases.
    auto form = [&](Var* aHigh, Var* aLow, bool aAdd) -> Region* {
        Expr* fraction = fractionValueE(aDim, aFractionVar);
        if (fraction == nullptr) {
            return nullptr;
        }
        Expr* difference =
            minusE(sameBitsAs(derefE(aHigh), src), sameBitsAs(derefE(aLow), src), differenceType, &differenceModes);
        Expr* product = multiplyE(fraction, difference, fIntermediateNoBiasRealType, &productModes);
        // The product already has the bias-free intermediate type, while yL is converted to the
        // full one, so a bias enters the sum once, through this term.
        Expr* left = castE(sameBitsAs(derefE(yL), src), fIntermediateRealType, &fMathModes);
        Expr* sum = aAdd ? addE(left, derefE(intermRes), fIntermediateRealType, &fMathModes)
                         : minusE(left, derefE(intermRes), fIntermediateRealType, &fMathModes);
        Expr* expr3 = sameBitsAs(sum, fIntermediateCRealType);
        Expr* expr2 = outputRefE(aOutputVar);
        ALG_REQUIRE_TEXT(typesMatch(baseT(expr2->type()), expr3->type()), "typesMatch(baseT(expr3->type()), expr2->type())");
        return basicBlockR({assignS(intermRes, product), assignS(expr2, expr3)});
    };
    Region* first = form(yR, yL, true);
    // A zero form means a single branch, whose difference may be negative and must be
    // representable in the difference type.
    if (first == nullptr || how == 0) {
        return first;
    }
    Region* second = form(yL, yR, false);
    if (second == nullptr) {
        return nullptr;
    }
    // Two branches keep the difference from going negative. For yL = 10, yR = 4 and f = 0.5 the
    // second computes 10 - 0.5 * 6 = 7; for yL = 4 and yR = 10 the first computes 4 + 0.5 * 6 = 7.
    // Equal values take the first with a zero difference.
    return ifR(greaterThanEqualE(derefE(yR), derefE(yL)), first, second);
}

// Handles real and complex values in one expression, without the split used for fixed point. It
// also changes state: fNoSlopeBias, once set, affects the steps generated after it, so the order
// in which steps are built matters. The 1-D bases are built before the outer steps that use their
// results.
Region* CGInterpndLower::floatStep(uint32_t aDim, Var* aFractionVar, Var* yL, Var* yR, Var* aOutputVar, bool aFirst)
{
    Type* differenceType = aFirst ? fDifferenceNoBiasType : fInterDiffNoBiasType;
    auto complexIf = [&](Type* aType) { return fComplexTable ? complexT(aType) : aType; };
    Type* W = complexIf(differenceType);
    // With a floating-point intermediate the difference is computed in that type, unless the
    // difference type is double, which is kept.
    if (isFloat(fIntermediateRealType) && !DoubleType::isa(differenceType)) {
        W = mIntermediateType;
    }
    Type* source = aFirst ? fTableElementType : mIntermediateType;
    if (isFloat(differenceType)) {
        if (aFirst && fTableRescaled) {
            source = fTable0Type;
            fNoSlopeBias = true;
        } else if (!aFirst && fIntermediateRescaled) {
            source = fIntermediate0Type;
            fNoSlopeBias = true;
        }
    }
    // When table and intermediate share one fixed-point type, the step can work on container
    // values, as the common scaling cancels. With exponent -4, 1.0 and 3.0 are stored as 16 and
    // 48; at f = 0.5 the product is 0.5 * 32 = 16, which read back in the intermediate type is
    // 1.0, and the sum is 2.0.
    const bool direct = isFloat(differenceType) && isFloat(fFractionType) && isPlainFixpt(fIntermediateRealType) &&
                        isPlainFixpt(fTableRealType) && fIntermediateRealType == fTableRealType &&
                        FixptType::cast(fTableRealType)->fixedExponent() != 0;
    Type* readAs = direct ? fTableCType : source;
    Expr* right = castE(sameBitsAs(derefE(yR), readAs), W, &fMathModes);
    Expr* left = castE(sameBitsAs(derefE(yL), readAs), W, &fMathModes);
    Expr* difference = minusE(right, left, W, &fMathModes);
    Expr* fraction = fractionValueE(aDim, aFractionVar);
    if (fraction == nullptr) {
        return nullptr;
    }
    Type* productType = fNoSlopeBias ? fIntermediate0Type : fIntermediateNoBiasType;
    Expr* product = multiplyE(fraction, difference, direct ? mActIntermediateCType : productType, &fMathModes);
    // The product is already in stored units here, so it is reinterpreted; a cast would apply the
    // scaling a second time.
    if (direct) {
        product = sameBitsAs(product, productType);
    }
    Type* sumType = fNoSlopeBias ? fIntermediate0Type : mIntermediateType;
    // yL is read through source, not readAs, because the sum needs its scaled value even when the
    // difference was taken on containers.
    Expr* sum = addE(castE(sameBitsAs(derefE(yL), source), sumType, &fMathModes), product, sumType, &fMathModes);
    // The output local has the container type Ic, so a fixed-point sum is handed over by its bits,
    // without another conversion or rounding.
    if (!isFloat(fIntermediateRealType)) {
        sum = sameBitsAs(sum, mActIntermediateCType);
    }
    Expr* expr2 = outputRefE(aOutputVar);
    ALG_REQUIRE_TEXT(typesMatch(baseT(expr2->type()), sum->type()), "typesMatch(baseT(result->type()), expr2->type())");
    return basicBlockR(assignS(expr2, sum));
}

}  // namespace CG
