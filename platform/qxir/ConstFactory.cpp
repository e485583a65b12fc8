// Extern function declarations and named matrix constants.
#include "qxir/ConstFactory.hpp"

#include <cstring>

#include "fxp/DataValue.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/ConstTools.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Type.hpp"

namespace CG {

Fcn* ConstFactory::externFcn(const char* aName, const std::vector<Type*>& aInTypes, const std::vector<Type*>& aOutTypes,
                             const std::vector<const char*>& aParamNames)
{
    // The name, the number of inputs, then the interned types' addresses byte for byte.
    const char* name = aName ? aName : "";
    size_t nameLength = std::strlen(name);
    size_t inputs = aInTypes.size();
    std::string key;
    key.reserve(nameLength + 1 + sizeof inputs + (inputs + aOutTypes.size()) * sizeof(Type*));
    key.append(name, nameLength).push_back('\0');
    key.append(reinterpret_cast<const char*>(&inputs), sizeof inputs);
    for (const std::vector<Type*>* types : {&aInTypes, &aOutTypes}) {
        for (Type* t : *types) {
            key.append(reinterpret_cast<const char*>(&t), sizeof t);
        }
    }
    if (Fcn* known = fCtx->findExtern(key)) {
        return known;
    }
    FcnBuilder builder(fCtx->externScope(), aName ? aName : "", fCtx->pool());
    size_t p = 0;
    for (size_t i = 0; i < aInTypes.size(); ++i, ++p) {
        std::string n = p < aParamNames.size() && aParamNames[p] ? aParamNames[p] : FcnBuilder::parameterName("u", i, aInTypes.size());
        builder.addInput(n.c_str(), aInTypes[i]);
    }
    for (size_t j = 0; j < aOutTypes.size(); ++j, ++p) {
        std::string n = p < aParamNames.size() && aParamNames[p] ? aParamNames[p] : FcnBuilder::parameterName("y", j, aOutTypes.size());
        builder.addOutput(n.c_str(), aOutTypes[j]);
    }
    Fcn* fcn = builder.setNoBody().create();
    fCtx->rememberExtern(key, fcn);
    return fcn;
}

MatrixConst* ConstFactory::matrixFromDoubles(Type* aMatrixType, const char* aName, Scope* aScope,
                                             const std::vector<double>& aValues)
{
    const MatrixType* m = MatrixType::cast(aMatrixType);
    Type* element = m ? m->elementType() : nullptr;
    std::vector<ScalarValue> re;
    std::vector<ScalarValue> im;
    for (double v : aValues) {
        re.push_back(ConstTools::scalarFromDouble(element, v));
        im.push_back(ScalarValue());
    }
    MatrixConst* c = fCtx->newMatrixConst(fCtx->intern(aName), aMatrixType, std::move(re), std::move(im));
    if (aScope != nullptr && aName != nullptr) {
        aScope->addSymbol(c);
    }
    return c;
}

MatrixConst* ConstFactory::staticMatrixConstOfIntegers(Type* aMatrixType, const char* aName, Scope* aScope,
                                                       const std::vector<int64_t>& aValues)
{
    const MatrixType* m = MatrixType::cast(aMatrixType);
    const FixptType* element = m ? FixptType::cast(m->elementType()) : nullptr;
    if (element == nullptr || !element->isStandardInteger()) {
        return nullptr;
    }
    std::vector<ScalarValue> re;
    std::vector<ScalarValue> im;
    for (int64_t v : aValues) {
        if (v < ConstTools::minStored(element) || v > ConstTools::maxStored(element)) {
            return nullptr;
        }
        ScalarValue s;
        s.stored = v;
        re.push_back(s);
        im.push_back(ScalarValue());
    }
    MatrixConst* c = fCtx->newMatrixConst(fCtx->intern(aName), aMatrixType, std::move(re), std::move(im));
    if (aScope != nullptr && aName != nullptr) {
        aScope->addSymbol(c);
    }
    return c;
}

Const* cg_const_create_numeric_from_fxp(Type* aType, const FXP::DataValue& aValue)
{
    const NumericType* n = NumericType::cast(aType);
    if (n == nullptr || !(FXP::DataType(n->getDtprop()) == aValue.type())) {
        return nullptr;
    }
    ScalarValue v;
    if (aValue.type().hasStoredInteger()) {
        v.stored = static_cast<__int128>(aValue.stored().bits());
    } else if (aValue.type().isSingle()) {
        v.real = static_cast<double>(aValue.floatValue());
    } else {
        v.real = aValue.doubleValue();
    }
    return aType->ctx()->newNumericConst(nullptr, aType, v, ScalarValue());
}

MatrixConst* cg_const_create_matrix_numeric_from_double(Type* aMatrixType, const char* aName, Scope* aScope,
                                                        size_t aCount, const double* aValues)
{
    if (aMatrixType == nullptr) {
        return nullptr;
    }
    ConstFactory factory(aMatrixType->ctx());
    return factory.matrixFromDoubles(aMatrixType, aName, aScope, std::vector<double>(aValues, aValues + aCount));
}

}  // namespace CG
