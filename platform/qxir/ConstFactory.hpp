// Constants of a context that are not literals: declarations of extern functions, named
// matrix constants in a scope.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CG_Ctx;

namespace FXP {
class DataValue;
}

namespace CG {

class Fcn;
class Scope;
class Type;
class MatrixConst;
class Const;

class ConstFactory {
public:
    explicit ConstFactory(CG_Ctx* aCtx) : fCtx(aCtx) {}

    // The declaration (no body) of an extern function of that name and signature, made once per
    // context and kept outside every module scope. Parameters are named by aParamNames when
    // given, else "u"/"u%d" and "y"/"y%d".
    Fcn* externFcn(const char* aName, const std::vector<Type*>& aInTypes, const std::vector<Type*>& aOutTypes,
                   const std::vector<const char*>& aParamNames = {});
    // A named static matrix constant of real values, quantised into its element type, added to
    // aScope (null name: an unnamed literal in no scope).
    MatrixConst* matrixFromDoubles(Type* aMatrixType, const char* aName, Scope* aScope, const std::vector<double>& aValues);
    // A named static matrix constant of integer values, which must fit the integer element type
    // (null otherwise), added to aScope (null name: an unnamed literal in no scope).
    MatrixConst* staticMatrixConstOfIntegers(Type* aMatrixType, const char* aName, Scope* aScope,
                                             const std::vector<int64_t>& aValues);

private:
    CG_Ctx* fCtx;
};

// A named matrix constant of doubles (C-style spelling of ConstFactory::matrixFromDoubles).
MatrixConst* cg_const_create_matrix_numeric_from_double(Type* aMatrixType, const char* aName, Scope* aScope,
                                                        size_t aCount, const double* aValues);

// A numeric constant of a numeric type holding a value of that type's description (null when
// the value's type is not the type's description).
Const* cg_const_create_numeric_from_fxp(Type* aType, const FXP::DataValue& aValue);

}  // namespace CG
