// The compile context and the compiler object of the coder interface.
#include "oztinterface/coderapi.hpp"

#include <new>

#include "ozt/zumath.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/Symbol.hpp"
#include "services/i18n.hpp"

namespace ALG {

OztFail::~OztFail() = default;

namespace {

OZT::SessionOptions coderSessionOptions()
{
    OZT::SessionOptions options;
    options.setDebuggingEnabled(false);
    options.setPreserveUserComments(false);
    options.setFixedPointWidthLimit(128);
    return options;
}

OZT::GlobalOptions coderGlobalOptions(CG_Ctx* aCtx)
{
    OZT::GlobalOptions options;
    options.setReadOnlyFlag(128);
    options.setMustInlineFlag(4);
    options.setMustNotInlineFlag(8);
    options.setEchoExpressions(false);
    options.setVYArrayCodeGen(false);
    options.setTargetType(static_cast<OZT::TargetEnum>(0));
    options.setInitializePersistentVars(true);
    options.setDeveloper(true);
    options.setNonFinitesSupport(cg_c_target_supports_nonfinites(aCtx));
    options.setUnrollLimit(2147483647);
    options.setUnrollBudgetSize(2147483647);
    options.setVariableSizing(true);
    options.setUseBXVQFunctions(true);
    options.setSupportManyCallsToCompile(true);
    return options;
}

// The base takes the options by pointer and copies them; the temporaries live until the base is
// constructed.
template <class T>
const T* addressOf(const T& aValue)
{
    return &aValue;
}

CG::Scope* machineScope(CG_Ctx* aCtx)
{
    return cg_scope_create(aCtx->rootScope(), cg_string_create(aCtx, "Quenor Coder Scope Machine"), aCtx->pool());
}

}  // namespace

CoderApi::CoderApi(CG_Ctx* aCtx, CG::Scope* aCommonScope)
    : OZT::API(aCtx, aCommonScope, machineScope(aCtx), addressOf(coderGlobalOptions(aCtx)), addressOf(coderSessionOptions()),
               nullptr, nullptr),
      mCtx(aCtx),
      mCommonScope(aCommonScope)
{
    void* memory = mempool_alloc_fast(aCtx->pool(), sizeof(zumath));
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    mZumath = new (memory) zumath();
    // Floor rounding and saturation.
    mZumath->fRoundingMode = 3;
    mZumath->fOverflowMode = 1;
    set_default_zumath(mZumath, 0);
}

CoderApi::~CoderApi()
{
    cg_scope_destroy(quenor_scope());
    set_default_zumath(nullptr, 0);
    mZumath->~zumath();
    mempool_recycle(mCtx->pool(), mZumath, sizeof(zumath));
    mZumath = nullptr;
    mDirectories.clear();
}

void CoderApi::report_message(const OZT::Message& aMessage)
{
    int kind = aMessage.getKind();
    if (kind != OZT::MSG_ERROR && kind != OZT::MSG_INTERNAL_ERROR) {
        return;
    }
    CG::StringBuffer text;
    text.append("\nError during Quenor Coder compilation:");
    const OZT::TextBuffer* buffer = aMessage.getLocation().getBuffer();
    int row = 0;
    int column = 0;
    std::string path;
    // The compiler gives every message a buffer; a message without one reports position 0.
    if (buffer != nullptr) {
        buffer->mapPos2RowCol(aMessage.getLocation().getPos(), row, column);
        path = wq::i18n::to_string(buffer->getPath());
    }
    text.appendFormat("\nError Path: %s", path.c_str());
    CG::StringBuffer message;
    aMessage.messageLCP(message);
    text.appendFormat("\nError Location: (@Row: --> %d @Column: --> %d)\n%s\n\n", row, column, message.c_str());
    throw OztFail(text.str());
}

OZT::ustring CoderApi::product_name() const { return u"Quenor Coder"; }

CG::Const* CoderApi::cg_const_of_top_level_input(CG::Var* aInput, OZT::ConstQueryError& aError,
                                                 OZT::ustring& aErrorText)
{
    CG::Const* out = OZT::API::cg_const_of_top_level_input(aInput, aError, aErrorText);
    if (out != nullptr) {
        CG_ASSERT_TEXT(!(out != 0 && mConstArgMap != 0), "!(out != 0 && mConstArgMap != 0)");
        return out;
    }
    return mConstArgMap != nullptr ? mConstArgMap->get(aInput) : nullptr;
}

void CoderApi::pushDirectory(const std::string& aDirectory) { mDirectories.push_back(aDirectory); }

void CoderApi::addDirectories()
{
    for (const std::string& directory : mDirectories) {
        add_directory(directory, true);
    }
}

}  // namespace ALG

OztCtx::OztCtx(CG_Ctx* aCtx, MemPool* aPool) : fCtx(aCtx), fPool(aPool) {}

OztCtx::~OztCtx()
{
    try {
        if (mCoderApi != nullptr) {
            ALG::CoderApi* api = mCoderApi;
            mCoderApi = nullptr;
            api->~CoderApi();
            mempool_recycle(fPool, api, sizeof(ALG::CoderApi));
        }
        if (mCommonScope != nullptr) {
            CG::Scope* common = mCommonScope;
            mCommonScope = nullptr;
            cg_scope_destroy(common);
        }
    } catch (...) {
        // Teardown ends here; nothing escapes a destructor.
    }
}

CG::Scope* OztCtx::getCommonScope()
{
    if (mCommonScope == nullptr) {
        mCommonScope = cg_scope_create(fCtx->rootScope(), cg_string_create(fCtx, "Common Scope"), fPool);
    }
    return mCommonScope;
}

CG::Scope* OztCtx::createSessionScope()
{
    return cg_scope_create(getCommonScope(), cg_string_create(fCtx, "Session Scope"), fPool);
}

ALG::CoderApi* OztCtx::getCoderApi()
{
    if (mCoderApi == nullptr) {
        CG::Scope* common = getCommonScope();
        void* memory = mempool_alloc_fast(fPool, sizeof(ALG::CoderApi));
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        try {
            mCoderApi = new (memory) ALG::CoderApi(fCtx, common);
        } catch (...) {
            mempool_recycle(fPool, memory, sizeof(ALG::CoderApi));
            throw;
        }
    }
    return mCoderApi;
}
