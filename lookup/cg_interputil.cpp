// The interpolation utility functions: the function of N interpolated dimensions (split into
// calls of the function of N - 1 dimensions from six dimensions on), its call, its long and
// packed short names and its description comment.
#include "facade/checks.hpp"
#include "lookup/bitpacker.hpp"
#include "lookup/cg_interp.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Region.hpp"
#include "qxir/Stmt.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/SymbolicSize.hpp"
#include "qxir/Type.hpp"

namespace CG {

namespace {

// Generates, names and calls the shared functions that interpolate over N = aDims + 1 dimensions.
// mGenerateUtilFcn first builds the name, the signature and the body options, looks for a function
// that fits all three, and creates one only when none is found; either way it returns a region
// holding the call. Up to five dimensions the body is written directly, and above that it calls
// itself for N - 1 dimensions twice and joins the two results. The signature, the builder's inputs
// and the call's arguments must keep the same order. The name fields and the current utility
// function are shared state that each nested generation overwrites.
bool isFloatProp(const fxpDataTypeProp& aProp) { return aProp.isDouble() || aProp.isSingle(); }

// The code of a fixed-point type: its container's word length and its sign bit.
uint32_t fixedCode(const fxpDataTypeProp& aProp, FixptConstructionFacade& aFacade)
{
    // The length is that of the container, not of the type itself: a signed type in a 16-bit
    // container gives 16 | 128 = 144, an unsigned one in 32 bits gives 32.
    Type* container = aFacade.containerT(aProp);
    unsigned wordLength = FixptType::isa(container) ? FixptType::cast(container)->wordLength() : aProp.wordLength;
    return (wordLength & 127U) | (aProp.isSigned ? 128U : 0U);
}

// The code of a type in the packed short name and its exponent byte.
uint32_t typeCode(const fxpDataTypeProp& aProp, FixptConstructionFacade& aFacade, int& aExponent)
{
    // Double and single share the code 0x81 and are told apart only by the exponent, 0 against 1.
    // A scaled double is coded like a double.
    if (aProp.isDouble() || aProp.isScaledDouble()) {
        aExponent = 0;
        return 0x81;
    }
    if (aProp.isSingle()) {
        aExponent = 1;
        return 0x81;
    }
    aExponent = aProp.fixedExponent;
    return fixedCode(aProp, aFacade);
}

}  // namespace

// Builds the text that separates functions whose names agree but whose bodies differ. Any nonzero
// step form counts as 1: with fLinterpHow = 2, fInterLinterpHow = 0 and aDims = 2 the text starts
// with "how1/inner0/", followed by three type names.
std::string CGInterpndLower::utilityBodyOptions(uint32_t aDims) const
{
    // The step forms and the difference types shape the body; the long name leaves out the
    // inner-step form and the packed short name more.
    std::string options = "how" + std::to_string(fLinterpHow != 0 ? 1 : 0);
    // One interpolated dimension has no inner step, so its form is left out and cannot split
    // otherwise equal functions.
    if (aDims >= 1) {
        options += "/inner" + std::to_string(fInterLinterpHow != 0 ? 1 : 0);
    }
    options += "/" + FixptConstructionFacade::typeName(fxpDtProp(fDifferenceType), true, true, true);
    options += "/" + FixptConstructionFacade::typeName(fxpDtProp(fInterDiffType), true, true, true);
    options += "/" + FixptConstructionFacade::typeName(fFxpDtpTable, true, true, true);
    return options;
}

// Gives the parameter types in the order that mGenerateUtilFcn names them and mGenerateUtilFcnCall
// passes them; a change here has to be made in both.
void CGInterpndLower::utilityFcnSignature(uint32_t aDims, std::vector<Type*>& aInputs, std::vector<Type*>& aOutputs)
{
    const uint32_t N = aDims + 1;
    // Vectors of indices and fractions and the table are passed whole: their parameters take
    // the elements' own types, which the name encodes.
    Type* tableElement = fComplexTable ? complexT(fTableRealType) : fTableRealType;
    if (N >= 2) {
        aInputs = {staticUnknownMatrixT(fIndexType), staticUnknownMatrixT(fFractionType),
                   staticUnknownMatrixT(tableElement)};
        // Two dimensions need a single stride, passed as a scalar; from three on the whole vector
        // is passed.
        aInputs.push_back(N >= 3 ? staticUnknownMatrixT(fDimSizeType) : fDimSizeType);
    } else {
        aInputs = {containerT(fIndexType), containerT(fFractionType), staticUnknownMatrixT(tableElement)};
    }
    // The index limit is always the last parameter, and it exists only without classic indexing.
    if (!classicIndexing) {
        aInputs.push_back(N >= 2 ? staticUnknownMatrixT(fMaxIndexType) : fMaxIndexType);
    }
    aOutputs = {mActIntermediateCType};
}

// Returns the region that calls the function, or null when its body or the call cannot be built.
// aSubTableOffset is given by the nested calls of the split form and moves the start of the table.
Region* CGInterpndLower::mGenerateUtilFcn(uint32_t aDims, Var* aIndexVar, Var* aFractionVar, Var* aMaxIndexVar,
                                          Var* aTableVar, Var* aStrideVar, Var* aSubTableOffset, Var* aOutputVar)
{
    const uint32_t N = aDims + 1;
    mGenerateUtilFcnName(aDims);
    const char* name = getUtilityFcnName();
    ALG_REQUIRE_TEXT(name != nullptr, "the interpolation has a utility-function name");
    std::vector<Type*> inputs;
    std::vector<Type*> outputs;
    utilityFcnSignature(aDims, inputs, outputs);
    std::string options = utilityBodyOptions(aDims);
    const char* freeName = nullptr;
    // A function is reused only if name, types and options all fit; otherwise freeName comes back
    // as the name for the new one.
    Fcn* fcn = findFittingFcn(name, inputs, outputs, options, freeName);
    if (fcn == nullptr) {
        FcnBuilder builder(utilityScope(), freeName, pool(), 0, false, 1);
        builder.addInput("bpIndex", inputs[0]);
        builder.addInput("frac", inputs[1]);
        builder.addInput("table", inputs[2]);
        unsigned next = 3;
        if (N >= 2) {
            builder.addInput("stride", inputs[next++]);
        }
        if (!classicIndexing) {
            builder.addInput("maxIndex", inputs[next++]);
        }
        builder.addOutput("y", outputs[0]);
        fcn = builder.create();
        ALG_REQUIRE_TEXT(fcn != nullptr, "interpFcn != 0");
        EffectTools::raiseClassicFcnLevel(fcn, 2);
        fcn->setStoreAddr(false);
        fcn->setBodyOptions(context()->intern(options));
        insertFcn(freeName, fcn);
        // Locals and regions built from here on belong to the new function. The caller's function
        // is put back below on success and on failure alike.
        Fcn* previous = setCurrentConstructionFcn(fcn);
        // The comment is built before any nested generation, which would replace the name fields
        // it reads.
        SeseStmt* comment = mGenerateFcnComment(aDims);
        if (comment != nullptr) {
            insertRegionAtEnd(basicBlockR(comment));
        }
        Var* bpIndex = fcn->inputVar(0);
        Var* frac = fcn->inputVar(1);
        Var* table = fcn->inputVar(2);
        Var* stride = N >= 2 ? fcn->inputVar(3) : nullptr;
        // These positions repeat the order of the addInput calls: the limit is input 3 for one
        // dimension and input 4 from two on.
        Var* maxIndex = classicIndexing ? nullptr : fcn->inputVar(N >= 2 ? 4 : 3);
        Var* y = fcn->outputVar(0);
        Region* body = nullptr;
        // Five dimensions, aDims = 4, is the last case written out directly; six is the first to
        // be split.
        if (N <= 5) {
            body = mGenerateInterpBody(aDims, bpIndex, frac, maxIndex, table, stride, nullptr, y);
        } else {
            mMarkUtilFcn(fcn, aDims);
            Var* yL = localV(mActIntermediateCType, "yL");
            Var* yR = localV(mActIntermediateCType, "yR");
            Var* offset = localV(uint32T(), "offset");
            // The split form exists only as calls, so body stays null on this branch.
            if (inlineFunction) {
                client_assertion_failed(__FILE__, __LINE__, "!inlineFunction");
            } else {
                // The stride is requested twice so that the product and the later sum each get an
                // expression of their own.
                Expr* strideK = mGetStride(stride, aDims);
                Region* left = mGenerateUtilFcn(aDims - 1, bpIndex, frac, maxIndex, table, stride, offset, yL);
                Expr* strideK2 = mGetStride(stride, aDims);
                // Both halves pass the same variables and differ only in their output. What
                // selects the sub-table is the value offset holds when each call runs, so the
                // assignments must stay between them.
                Region* right = mGenerateUtilFcn(aDims - 1, bpIndex, frac, maxIndex, table, stride, offset, yR);
                Region* step = mGenerateInterpStep(aDims, frac, yL, yR, y, false);
                if (strideK != nullptr && left != nullptr && strideK2 != nullptr && right != nullptr && step != nullptr) {
                    // With index 2 and stride 100 in the outermost dimension, the left half reads
                    // the table from 200 and the right half from 300.
                    body = basicBlockR(assignS(
                        offset, multiplyE(varElementE(bpIndex, aDims), strideK, uint32T(), &fMathModes)));
                    body->append(left);
                    Region* upper =
                        basicBlockR(assignS(offset, addE(derefE(offset), strideK2, uint32T(), &fMathModes)));
                    upper->append(right);
                    upper->append(step);
                    Expr* maxIndexK = classicIndexing ? nullptr : mGetMaxIndex(maxIndex, aDims);
                    if (classicIndexing) {
                        // Classic indexing always evaluates both halves, so the outermost index
                        // must leave one more sub-table after it.
                        body->append(upper);
                    } else if (maxIndexK != nullptr) {
                        // At the last index there is no following sub-table: with limit 4 and
                        // index 4 the result is yL alone, and the right half and the step are
                        // skipped.
                        body->append(ifR(equalE(indexAsUint32E(bpIndex, aDims), maxIndexK),
                                         basicBlockR(assignS(varE(y), derefE(yL))), upper));
                    } else {
                        body = nullptr;
                    }
                }
            }
        }
        // The body has to be inserted while the new function is still the current one.
        if (body != nullptr) {
            insertRegionAtEnd(body);
        }
        setCurrentConstructionFcn(previous);
        // The failed function is destroyed only after the caller's function is current again, so
        // construction does not continue in a destroyed one.
        if (body == nullptr) {
            cg_fcn_destroy(fcn);
            return nullptr;
        }
    }
    // Nested generations have set this to the inner functions; setting it last leaves the
    // outermost one in place.
    setUtilityFcn(fcn);
    Expr* call = mGenerateUtilFcnCall(aDims, fcn, aIndexVar, aFractionVar, aMaxIndexVar, aTableVar, aStrideVar,
                                      aSubTableOffset, aOutputVar);
    if (call == nullptr) {
        return nullptr;
    }
    return basicBlockR(exprS(call));
}

// Builds the arguments in signature order, calls aFcn and assigns the result to aOutputVar.
// Returns null only when the single stride for two dimensions is not available.
Expr* CGInterpndLower::mGenerateUtilFcnCall(uint32_t aDims, Fcn* aFcn, Var* indexVar, Var* fractionVar,
                                            Var* maxIndexVar, Var* tableVar, Var* dimsizesVar, Var* aSubTableOffset,
                                            Var* aOutputVar)
{
    const uint32_t N = aDims + 1;
    // One dimension takes index, fraction and table; more dimensions add the stride input, and
    // non-classic indexing adds the limit: 3 to 5 inputs, compared below with what was really
    // pushed.
    const uint32_t numInputs = (N == 1 ? 3U : 4U) + (classicIndexing ? 0U : 1U);
    ALG_REQUIRE(isStaticMatrix(tableVar->type()));
    // With an offset, the callee sees a table that begins at the chosen sub-table and needs no
    // offset parameter.
    Expr* table = aSubTableOffset != nullptr ? subMatrixE(derefE(tableVar), derefE(aSubTableOffset)) : derefE(tableVar);
    std::vector<Expr*> args;
    if (N >= 2) {
        ALG_REQUIRE(isStaticMatrix(indexVar->type()));
        ALG_REQUIRE(isStaticMatrix(fractionVar->type()));
        args.push_back(derefE(indexVar));
        args.push_back(derefE(fractionVar));
        args.push_back(table);
        if (N >= 3) {
            uint32_t dims = N - 1;
            ALG_REQUIRE_TEXT(dims >= 2U, "dims >= 2U");
            ALG_REQUIRE(dimsizesVar != nullptr && isStaticMatrix(dimsizesVar->type()));
            args.push_back(derefE(dimsizesVar));
        } else {
            Expr* stride = mGetStride(dimsizesVar, 1);
            if (stride == nullptr) {
                return nullptr;
            }
            args.push_back(stride);
        }
        if (!classicIndexing) {
            ALG_REQUIRE_TEXT(maxIndexVar != nullptr, "v != 0");
            args.push_back(derefE(maxIndexVar));
        }
    } else {
        ALG_REQUIRE_TEXT(isNumeric(indexVar) || isNumeric(baseT(indexVar->type())),
                         "isNumeric(indexVar) || isNumeric(baseT(indexVar))");
        ALG_REQUIRE_TEXT(isNumeric(fractionVar) || isNumeric(baseT(fractionVar->type())), "isNumeric(fractionVar)");
        args.push_back(varElementE(indexVar, 0u));
        args.push_back(varElementE(fractionVar, 0u));
        args.push_back(table);
        if (!classicIndexing) {
            // A known constant limit is passed directly; otherwise it is read from the variable
            // and cast to the parameter's type.
            Expr* maxIndex = canUseMaxIndexValue ? maybeCastExpr(*this, fMaxIndexConsts[0], fMaxIndexType)
                                                 : castE(mGetMaxIndex(maxIndexVar, 0), fMaxIndexType, &fMathModes);
            ALG_REQUIRE_TEXT(maxIndex != nullptr, "v != 0");
            args.push_back(maxIndex);
        }
    }
    const uint32_t inputIdx = static_cast<uint32_t>(args.size());
    ALG_REQUIRE(numInputs == inputIdx);
    // Only scalar arguments are fitted to the parameter types; vectors and the table go through as
    // they are.
    for (unsigned i = 0; i < args.size(); ++i) {
        if (!MatrixType::isa(args[i]->type())) {
            args[i] = sameBitsAs(args[i], aFcn->inputType(i));
        }
    }
    Expr* call = callE(aFcn, args);
    Expr* target = outputRefE(aOutputVar);
    Type* targetType = baseT(target->type());
    if (!typesMatch(targetType, call->type())) {
        // The outermost function, where N equals numFractions, gives its result in the
        // intermediate type; a nested one takes the type of the variable that receives it.
        call = N == numFractions ? sameBitsAs(call, mIntermediateType) : sameBitsAs(call, targetType);
    }
    return assignE(target, call);
}

// Builds the long name from the types, the method and the modes, leaving out whatever follows from
// another part. With table, intermediate and difference all double, a u32 index and a double
// fraction, every type name drops out, and a two-dimensional name is "intrp2d_" plus the method
// and mode marks.
void CGInterpndLower::mGenerateUtilFcnName(uint32_t aDims)
{
    const uint32_t N = aDims + 1;
    auto typeName = [](const fxpDataTypeProp& aProp, bool aScaling) {
        return FixptConstructionFacade::typeName(aProp, true, aScaling, true);
    };
    fxpDataTypeProp differenceProp = fxpDtProp(fDifferenceType);
    fxpDataTypeProp interDiffProp = fxpDtProp(fInterDiffNoBiasType);
    std::string indexName = typeName(fFxpDtpIndex, false);
    std::string fractionName = typeName(fFxpDtpFraction, true);
    fxpDataTypeProp tableProp = fFxpDtpTable;
    std::string intermediateName;
    const bool tFloat = isFloatProp(fFxpDtpTable);
    const bool iFloat = isFloatProp(fFxpDtpIntermediate);
    const bool dFloat = isFloatProp(differenceProp);
    if (typesMatch(fIntermediateRealType, fTableRealType)) {
        // When table and intermediate types match, their common scaling stays out of the name;
        // utilityBodyOptions still records the table's full type.
        tableProp.setFixedExponent(0);
    } else {
        if (!iFloat && !tFloat && !dFloat) {
            // Only the distance between the scalings enters the name: table exponent -12 and
            // intermediate exponent -8 give -4.
            tableProp.setFixedExponent(fFxpDtpTable.fixedExponent - fFxpDtpIntermediate.fixedExponent);
        }
        // The intermediate type's own scaling is named only where fixed point and floating point
        // meet, since no relative exponent covers that case.
        bool scaling = (tFloat && !iFloat) || (!tFloat && dFloat);
        intermediateName = typeName(fFxpDtpIntermediate, scaling);
    }
    std::string tableName = typeName(tableProp, true);
    if (tableName == intermediateName) {
        intermediateName.clear();
    }
    std::string differenceName = typesMatch(fDifferenceType, fTableRealType) ? "" : typeName(differenceProp, false);
    std::string interDiffName =
        typesMatch(fInterDiffNoBiasType, fIntermediateNoBiasRealType) ? "" : typeName(interDiffProp, false);
    if (intermediateName.empty() && tableName == differenceName) {
        differenceName.clear();
    }
    // A plain "d" stands for the all-double case. A differing difference type dropped here still
    // separates functions through the body options.
    if (tableName == "d" && intermediateName.empty()) {
        tableName.clear();
        differenceName.clear();
        intermediateName.clear();
        interDiffName.clear();
    }
    if (indexName == "u32" && fractionName == "d") {
        indexName.clear();
        fractionName.clear();
    }
    const char* method = interpMethodShortName(interpMethod);
    // The rounding mode is named only when a step can lose bits, for example a table exponent of
    // -12 going into an intermediate exponent of -8, which drops four low bits.
    const char* rounding = (fFxpDtpFraction.fixedExponent < 0 || fFxpDtpTable.fixedExponent < fFxpDtpIntermediate.fixedExponent ||
                            (dFloat && !iFloat))
                               ? roundingModeShortName(fNamingMathModes)
                               : "";
    const char* overflow = overflowModeShortName(fNamingMathModes);
    const char* e = fLinterpHow == 1 ? "e" : "";
    // The underscore appears only when at least one of the three marks follows it.
    const char* separator = (*rounding == '\0' && *overflow == '\0' && *e == '\0') ? "" : "_";
    StringBuffer name;
    name.appendFormat("%sintrp%s%dd_%s%s%s%s%s%s%s%s%s%s%s%s%s", prefix() ? prefix() : "", fComplexTable ? "c" : "",
                      static_cast<int>(N), tableName.c_str(), differenceName.c_str(), intermediateName.c_str(),
                      interDiffName.c_str(), indexName.c_str(), fractionName.c_str(), method ? method : "", "",
                      classicIndexing ? "" : "a", separator, rounding, overflow, e);
    setUtilityFcnName(name.c_str());
    if (getSharedUtilities() == nullptr) {
        // Names of up to 31 characters stand alone, and clearing the alternative removes one left
        // by another dimension count. Longer names get a packed short form as well.
        if (name.length() < 32) {
            setAltUtilityFcnName(nullptr);
        } else {
            mGenerateShortUtilFcnName(aDims, tableProp);
        }
    }
}

// Packs the properties that make up the long name into a bit string and stores its text as the
// alternative name. The order and width of the fields are part of the name, so changing either
// renames the functions.
void CGInterpndLower::mGenerateShortUtilFcnName(uint32_t aDims, const fxpDataTypeProp& aTableProp)
{
    const uint32_t N = aDims + 1;
    BitPacker packer(17);
    bool inRange = true;
    auto push = [&](int64_t aValue, uint32_t aBits) {
        // The mask keeps the low bits of a negative value in two's complement: -3 in 8 bits
        // becomes 253.
        uint64_t mask = (aBits >= 32) ? 0xffffffffULL : ((1ULL << aBits) - 1ULL);
        packer.pushBits(static_cast<uint32_t>(static_cast<uint64_t>(aValue) & mask), aBits);
    };
    int tableExponent = 0;
    uint32_t tableCode = typeCode(aTableProp, *this, tableExponent);
    if (tableCode != 0x81) {
        tableExponent = aTableProp.fixedExponent;
    }
    inRange = inRange && tableExponent >= -32768 && tableExponent <= 32767;
    fxpDataTypeProp differenceProp = fxpDtProp(fDifferenceType);
    int unused = 0;
    // Single and double differences get the same code here, and no exponent is packed for them;
    // the body options keep them apart.
    uint32_t differenceCode = isFloatProp(differenceProp) || differenceProp.isScaledDouble()
                                  ? 0x81U
                                  : typeCode(differenceProp, *this, unused);
    int intermediateExponent = 0;
    uint32_t intermediateCode = typeCode(fFxpDtpIntermediate, *this, intermediateExponent);
    // The code 0x81 alone does not prove a floating-point type, because typeCode gives it to
    // scaled doubles too.
    if (intermediateCode != 0x81 || !isFloatProp(fFxpDtpIntermediate)) {
        if (tableCode == 0x81) {
            intermediateExponent = fFxpDtpIntermediate.fixedExponent;
            inRange = inRange && intermediateExponent >= -128 && intermediateExponent <= 126;
        } else {
            // With a fixed-point table the exponent is already relative to the intermediate type,
            // so 127 is stored as a marker. The range test above ends at 126, so a real exponent
            // cannot look like it.
            intermediateExponent = 127;
        }
    }
    uint32_t indexCode = fixedCode(fFxpDtpIndex, *this);
    int fractionExponent = 0;
    uint32_t fractionCode = typeCode(fFxpDtpFraction, *this, fractionExponent);
    // An exponent outside the field would be cut and clash with another: 130 and -126 both pack as
    // 130 in 8 bits.
    inRange = inRange && fractionExponent >= -128 && fractionExponent <= 127;
    push(tableCode, 8);
    push(tableExponent, 16);
    push(differenceCode, 8);
    push(intermediateCode, 8);
    push(intermediateExponent, 8);
    push(indexCode, 8);
    push(fractionCode, 8);
    push(fractionExponent, 8);
    uint8_t methodBits = 0;
    uint32_t methodCount = 2;
    // The call can change both the bits and their count, so the field may be wider or narrower
    // than the 2 set beforehand.
    interpMethodBits(interpMethod, methodBits, methodCount);
    push(methodBits, methodCount);
    push(fComplexTable ? 1 : 0, 1);
    unsigned value = 0;
    unsigned bits = 0;
    roundingModeBinary(fNamingMathModes, value, bits);
    push(value, bits);
    overflowModeBinary(fNamingMathModes, value, bits);
    push(value, bits);
    push(fLinterpHow == 1 ? 1 : 0, 1);
    // If the bits do not fit the packer, the method returns and leaves the alternative name as it
    // was.
    ALG_CHECK_OR_RETURN(packer.isValid(), "Bit packing overflow", );
    StringBuffer name;
    // When an exponent is out of range no name is formatted, and the empty buffer is what gets
    // stored.
    if (inRange) {
        name.appendFormat("%sintrp%s%dd_%s%s", prefix() ? prefix() : "", fComplexTable ? "c" : "", static_cast<int>(N),
                          "2", packer.getString());
    }
    setAltUtilityFcnName(name.c_str());
}

SeseStmt* CGInterpndLower::mGenerateFcnComment(uint32_t aDims)
{
    const uint32_t N = aDims + 1;
    StringBuffer text;
    text.appendFormat("Interpolation %d-D\n", static_cast<int>(N));
    // When the short name is in use, the comment also gives the long one, so the packed text can
    // be traced back to its types.
    if (mUseAltUtilityFcnName) {
        text.appendFormat("   Canonical function name: %s\n", selectUtilityFcnName(false));
    }
    const char* method = interpMethod == LOOKUP_FLAT_INTRP      ? "Flat"
                         : interpMethod == LOOKUP_NEAREST_INTRP ? "Nearest"
                         : interpMethod == LOOKUP_LINEAR_INTRP  ? "Linear"
                                                                : nullptr;
    // The check must come before the text is formatted, since an unknown method leaves a null
    // pointer that cannot be printed as a string.
    ALG_REQUIRE_TEXT(method != nullptr, "interpMethod == LOOKUP_LINEAR_INTRP");
    text.appendFormat("   Interpolation method: '%s'\n", method);
    text.appendFormat("   Use last breakpoint for index at or above upper limit: '%s'\n", classicIndexing ? "off" : "on");
    // The rounding line appears only when the fraction has fractional bits or the table is scaled
    // more finely than the intermediate type.
    if (fFxpDtpFraction.fixedExponent < 0 || fFxpDtpIntermediate.fixedExponent > fFxpDtpTable.fixedExponent) {
        text.appendFormat("   Rounding mode: '%s'\n", roundingModeFullName(fNamingMathModes));
    }
    text.appendFormat("   Overflow mode: '%s'\n", overflowModeFullName(fNamingMathModes));
    if (fComplexTable) {
        text.append("   Table: 'complex'\n");
    }
    // The buffer ends with this method, so the statement is given the text interned in the
    // context.
    return commentS(context()->intern(text.c_str()));
}

}  // namespace CG
