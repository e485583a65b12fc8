// The compile step of one scripted algorithm.
#include "oztinterface/codercallback.hpp"

#include "oztinterface/coderapi.hpp"
#include "oztinterface/coderinterface.hpp"
#include "oztinterface/poolobject.hpp"
#include "qxir/Assert.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Expr.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/StringBuffer.hpp"
#include "services/i18n.hpp"
#include "services/vzpPrintf.hpp"

namespace ALG {

namespace {

// "u" for one parameter, else "u0, u1, ..."; empty for none.
std::string parameterList(const char* aStem, unsigned aCount)
{
    std::string list;
    for (unsigned i = 0; i < aCount; ++i) {
        if (i > 0) {
            list += ", ";
        }
        list += aCount == 1 ? std::string(aStem) : aStem + std::to_string(i);
    }
    return list;
}

// The constant inputs of the lowered call, keyed by the kernel's input variables: input i of
// the kernel stands for input i of the call.
void fillConstArgs(CG::IdMap<CG::Var*, CG::Const*>& aMap, CG::Fcn* aKernel, CG::AbstractCallExpr* aCall)
{
    if (aKernel == nullptr || aCall == nullptr) {
        return;
    }
    for (unsigned i = 0; i < aKernel->numInputs() && i < aCall->numInputs(); ++i) {
        if (CG::ConstExpr* c = CG::ConstExpr::cast(aCall->input(i))) {
            aMap.insert(aKernel->inputVar(i), c->value());
        }
    }
}

// The constant-argument map of one compile step, in the compile context's pool; the compiler
// object never keeps it beyond the step.
class ConstArgMap {
public:
    using Map = CG::IdMap<CG::Var*, CG::Const*>;

    ConstArgMap(MemPool* aPool, CoderApi* aApi) : fPool(aPool), fApi(aApi), fMap(makeInPool<Map>(aPool, aPool, 5)) {}
    ~ConstArgMap()
    {
        if (fSet) {
            fApi->setConstArgMap(nullptr);
        }
        destroyInPool(fPool, fMap);
    }
    ConstArgMap(const ConstArgMap&) = delete;
    ConstArgMap& operator=(const ConstArgMap&) = delete;

    Map& map() { return *fMap; }
    void handToCompiler()
    {
        fApi->setConstArgMap(fMap);
        fSet = true;
    }

private:
    MemPool* fPool;
    CoderApi* fApi;
    Map* fMap;
    bool fSet = false;
};

// The parsed functions go back to the compiler's pool however the step ends.
class ParsedFunctions {
public:
    explicit ParsedFunctions(CoderApi* aApi) : fApi(aApi) {}
    ~ParsedFunctions() { fApi->release_functions(fFunctions); }
    ParsedFunctions(const ParsedFunctions&) = delete;
    ParsedFunctions& operator=(const ParsedFunctions&) = delete;
    OZT::FunctionArray* fFunctions = nullptr;

private:
    CoderApi* fApi;
};

const char* const COMPILATION_ERRORS = "\nCompilation errors when generating code for: ";
const char* const STOPPING_QUENOR = "\n\nStopping compilation due to the above Quenor Coder errors";
const char* const STOPPING = "\n\nStopping compilation due to the above compilation errors";

}  // namespace

CoderCallback::~CoderCallback() = default;

bool CoderCallback::isPlainIdentifier(const std::string& aName)
{
    if (aName.empty()) {
        return false;
    }
    for (size_t i = 0; i < aName.size(); ++i) {
        char c = aName[i];
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) {
            return false;
        }
    }
    return true;
}

std::string CoderCallback::wrapperText(CG::Fcn* aKernel, const std::string& aImplName)
{
    std::string ins = parameterList("u", aKernel->numInputs());
    std::string outs = parameterList("y", aKernel->numOutputs());
    std::string text = "function [";
    text += outs;
    text += "] = ";
    text += aKernel->name() ? aKernel->name() : "";
    text += "( " + ins + " )\n[" + outs + "] = ";
    text += aImplName;
    text += "( " + ins + " );\n";
    return text;
}

void CoderCallback::compileAlgorithm()
{
    CoderFcnInfo& record = *fRecord;
    OztCtx* context = record.mOztCtx;
    CoderApi* api = context->getCoderApi();
    record.mSessionScope = context->createSessionScope();
    CG::Fcn* reset = record.getResetFcn();
    CG::Fcn* kernel = record.getOutputFcn();

    ConstArgMap constArgs(context->pool(), api);
    if (record.mConstArgs) {
        fillConstArgs(constArgs.map(), kernel, record.mOrigCallExpr);
        constArgs.handToCompiler();
    }

    bool failed = false;
    std::string msg;
    try {
        // The name is pasted into the wrapper source as a function name: anything else would
        // change what the source says, so it is refused as a compile error.
        if (!isPlainIdentifier(record.mImplName)) {
            throw OztFail("\nError during Quenor Coder compilation:\nError Path: " + record.mImplPath +
                          "\nThe implementation name '" + record.mImplName +
                          "' is not a plain identifier (a letter or '_', then letters, digits or '_'); it is not "
                          "compiled.\n\n");
        }
        if (kernel == nullptr || reset == nullptr) {
            failed = true;  // reported when they were made
        } else {
            CG::StringBuffer wrapper;
            wrapper.append(wrapperText(kernel, record.mImplName));
            OZT::ResourcePath path = OZT::ResourcePath::getDefault(u"oztinterface/codercallback.cpp:compileAlgorithm");
            path.setBufferId(api->takeBufferId());
            OZT::TextBuffer* buffer = api->new_buffer(path, wq::i18n::to_ustring(wrapper.str()));
            ParsedFunctions fcns(api);
            api->start_new_session(record.mSessionScope, nullptr, reset, nullptr);
            fcns.fFunctions = api->parse_function(kernel, buffer);
            api->check_functions(fcns.fFunctions);
        }
    } catch (OztFail& e) {
        failed = true;
        msg = COMPILATION_ERRORS + record.mImplName + e.text();
    } catch (OZT::FatalException&) {
        failed = true;
        msg = COMPILATION_ERRORS + record.mImplName;
    }
    if (failed) {
        record.mState = CoderFcnInfo::FAILED;
    }
    if (!msg.empty()) {
        vzpPrintf("%s", msg.c_str());
        msg += STOPPING_QUENOR;
        client_assertion_failed(__FILE__, __LINE__, msg.c_str());
        client_assertion_failed(__FILE__, __LINE__, STOPPING);
    }
}

}  // namespace ALG
