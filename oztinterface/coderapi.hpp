// The library's side of the script compiler: the compile context that holds the compiler object
// and the scopes in which scripted algorithms are compiled, and the compiler object itself,
// which fixes the compiler's options and turns its error messages into exceptions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lowering/idcontainers.hpp"
#include "ozt/API.hpp"

class CG_Ctx;
class zumath;
struct MemPool;

namespace CG {
class Const;
class Scope;
class Var;
}  // namespace CG

namespace ALG {

// A compile error: the text composed from the compiler's message.
class OztFail : public std::exception {
public:
    explicit OztFail(std::string aText) : fText(std::move(aText)) {}
    ~OztFail() override;
    const std::string& text() const { return fText; }
    const char* what() const noexcept override { return fText.c_str(); }

private:
    std::string fText;
};

// The compiler object of the coder interface.
class CoderApi : public OZT::API {
public:
    // Session options: no debugging, no user comments, fixed-point width limit 128. Global
    // options: read-only flag 128, must-inline flag 4, must-not-inline flag 8, no echo, no array
    // code generation, target 0, persistent variables initialised, developer mode, non-finites as
    // the target supports them, unroll limit and budget 2147483647, variable sizing, design-
    // verification functions, many calls to compile. Makes the machine scope "Quenor Coder Scope
    // Machine" under the context's root scope and the default math settings (floor rounding,
    // saturation) in the context's pool.
    CoderApi(CG_Ctx* aCtx, CG::Scope* aCommonScope);
    ~CoderApi() override;

    // A message of kind 2 or 3 raises OztFail with "\nError during Quenor Coder compilation:",
    // the path, row, column and text of the message; other kinds are dropped.
    void report_message(const OZT::Message& aMessage) override;
    OZT::ustring product_name() const override;
    // The compiler's own constant for a kernel input, else the one of the constant-argument map.
    CG::Const* cg_const_of_top_level_input(CG::Var* aInput, OZT::ConstQueryError& aError,
                                           OZT::ustring& aErrorText) override;

    // Appends an implementation directory (duplicates kept).
    void pushDirectory(const std::string& aDirectory);
    // Hands every listed directory to the compiler, in list order.
    void addDirectories();
    // The constant inputs of the algorithm being compiled; null when there are none.
    void setConstArgMap(CG::IdMap<CG::Var*, CG::Const*>* aMap) { mConstArgMap = aMap; }

    // The directories pushed so far, in order.
    const std::vector<std::string>& pushedDirectories() const { return mDirectories; }
    // The id the next wrapper buffer gets; it counts up by one per compiled algorithm.
    uint32_t takeBufferId() { return mNextBufferId++; }
    uint32_t nextBufferId() const { return mNextBufferId; }
    zumath* defaultMath() const { return mZumath; }
    // The Common Scope it compiles into.
    CG::Scope* commonScope() const { return mCommonScope; }

private:
    CG_Ctx* mCtx;
    CG::Scope* mCommonScope;
    zumath* mZumath = nullptr;
    std::vector<std::string> mDirectories;
    uint32_t mNextBufferId = 0;
    CG::IdMap<CG::Var*, CG::Const*>* mConstArgMap = nullptr;
};

}  // namespace ALG

// The compile context of a coder interface: the "Common Scope" under the context's root scope,
// in which every algorithm is compiled in a "Session Scope" of its own, and the compiler
// object; both are made on first use.
class OztCtx {
public:
    OztCtx(CG_Ctx* aCtx, MemPool* aPool);
    // Destroys the compiler object and the Common Scope; lets no exception out.
    ~OztCtx();
    OztCtx(const OztCtx&) = delete;
    OztCtx& operator=(const OztCtx&) = delete;

    CG::Scope* getCommonScope();
    // A new "Session Scope" under the Common Scope on every call.
    CG::Scope* createSessionScope();
    ALG::CoderApi* getCoderApi();
    // The compiler object when it was made, else null.
    ALG::CoderApi* coderApiIfMade() const { return mCoderApi; }

    CG_Ctx* context() const { return fCtx; }
    MemPool* pool() const { return fPool; }

private:
    CG_Ctx* fCtx;
    MemPool* fPool;
    CG::Scope* mCommonScope = nullptr;
    ALG::CoderApi* mCoderApi = nullptr;
};
