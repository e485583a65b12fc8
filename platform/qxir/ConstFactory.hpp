// Constants of a context that are not literals: declarations of extern functions, named
// matrix constants in a scope.
#pragma once

#include <string>
#include <vector>

class CG_Ctx;

namespace CG {

class Fcn;
class Scope;
class Type;
class MatrixConst;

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

private:
    CG_Ctx* fCtx;
};

// A named matrix constant of doubles (C-style spelling of ConstFactory::matrixFromDoubles).
MatrixConst* cg_const_create_matrix_numeric_from_double(Type* aMatrixType, const char* aName, Scope* aScope,
                                                        size_t aCount, const double* aValues);

}  // namespace CG
