// The compiler object: sessions, text buffers, implementation files, diagnostics.
#include "ozt/API.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <unordered_set>

#include "ozt/internal/Checker.hpp"
#include "ozt/internal/Generator.hpp"
#include "ozt/internal/Parser.hpp"
#include "ozt/internal/Session.hpp"
#include "ozt/zumath.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/MemPool.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/Type.hpp"

namespace OZT {

// Drives script compilation through an API object that forwards to Compiler, where the state is
// kept. Each session moves from OPEN to PARSED, CHECKED and COMPILED, one step per call, and an
// error or an exhausted step budget marks the current one FAILED. Compiler hands itself to the
// parser, checker and generator as their diagnostics sink and, for the checker, as the finder of
// implementation files. Messages, new buffers and constant queries go back out through virtual
// methods of API, so a subclass can step in. Sessions, parsed files and buffers stay alive until
// forget_specializations drops them together.
struct ParsedFunction {
    detail::Session* session = nullptr;
};

namespace {
// Implementation files larger than this are refused.
constexpr uintmax_t FILE_SIZE_LIMIT = 1u << 20;
}  // namespace

class Compiler : public detail::Diagnostics, public detail::FileResolver {
public:
    // Runs while the API base is still under construction, so it keeps the reference but calls
    // none of its virtual methods. Null option sets leave the default-constructed ones in place.
    Compiler(API& aApi, CG_Ctx* aCtx, CG::Scope* aCommon, CG::Scope* aMachine, const GlobalOptions* aGlobal,
             const SessionOptions* aSession)
        : fApi(aApi), fCtx(aCtx), fCommon(aCommon), fMachine(aMachine)
    {
        if (aGlobal != nullptr) {
            fGlobal = *aGlobal;
        }
        if (aSession != nullptr) {
            fSessionDefaults = *aSession;
        }
    }

    // Diagnostics.
    std::string reportError(MessageKind aKind, const char* aCode, const TextBuffer* aBuffer, uint32_t aPos,
                            const std::string& aText) override
    {
        // The state is set before the message goes out, because an overridden report_message may
        // throw. A FAILED session is passed over by check and compile, and parse refuses it as no
        // longer OPEN.
        if (fCurrent != nullptr) {
            fCurrent->state = detail::Session::FAILED;
        }
        Message m(aKind, Location(aBuffer, aPos), aCode, aText);
        fApi.report_message(m);
        std::ostringstream what;
        what << wq::i18n::to_string(fApi.product_name()) << ": " << m.path() << ":" << m.row() << ":" << m.column() << ": "
             << aCode << ": " << aText;
        // Builds the text but does not throw; ending the step is left to the code that called it.
        return what.str();
    }
    void warning(const char* aCode, const TextBuffer* aBuffer, uint32_t aPos, const std::string& aText) override
    {
        fApi.report_message(Message(MSG_WARNING, Location(aBuffer, aPos), aCode, aText));
    }
    void step() override
    {
        // A limit of 3 lets three steps through and stops at the fourth. The count covers one
        // whole parse, check or compile call, not one function.
        if (++fSteps > fStepLimit) {
            if (fCurrent != nullptr) {
                fCurrent->state = detail::Session::FAILED;
            }
            fatal("the step limit of " + std::to_string(fStepLimit) + " was reached");
        }
    }
    // For misuse by the caller and for the step limit: no message is recorded, and the session
    // state is left to whoever calls it.
    [[noreturn]] void fatal(const std::string& aText)
    {
        throw FatalException(wq::i18n::to_string(fApi.product_name()) + ": " + aText);
    }

    // Implementation files.
    const detail::SourceFile* findFile(const std::string& aName, const TextBuffer* aBuffer, uint32_t aPos) override
    {
        for (const std::string& dir : fDirectories) {
            // An empty directory gives "f.qn" for the name f, while "lib" and "lib/" both give
            // "lib/f.qn".
            std::string path = dir.empty() ? aName + ".qn" : (dir.back() == '/' ? dir : dir + "/") + aName + ".qn";
            auto cached = fFiles.find(path);
            // Files are cached by path until forget, so a file changed on disk in between is not
            // read again and its callers share one parsed tree.
            if (cached != fFiles.end()) {
                return cached->second.get();
            }
            std::error_code ec;
            // A missing or non-regular file just moves the search to the next directory. Once a
            // regular file is found the search is settled, and trouble with its size or content is
            // reported instead of being skipped.
            if (!std::filesystem::is_regular_file(path, ec) || ec) {
                continue;
            }
            uintmax_t size = std::filesystem::file_size(path, ec);
            // A file of exactly 1048576 bytes is still accepted.
            if (ec || size > FILE_SIZE_LIMIT) {
                error(MSG_ERROR, "resolve:unreadable", aBuffer, aPos,
                      "the file " + path + (ec ? " cannot be read" : " is larger than " + std::to_string(FILE_SIZE_LIMIT) + " bytes"));
            }
            std::ifstream in(path, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // A failed open sets the fail bit without end of file, so it is caught here rather
            // than being parsed as an empty text.
            if (!in.good() && !in.eof()) {
                error(MSG_ERROR, "resolve:unreadable", aBuffer, aPos, "the file " + path + " cannot be read");
            }
            // Goes through the virtual new_buffer, so a subclass sees implementation files as well
            // as kernel texts. The parsed file points to this buffer for error locations, so the
            // buffer must live as long as it does.
            TextBuffer* buffer = fApi.new_buffer(ResourcePath::fromFile(path), wq::i18n::to_ustring(bytes));
            std::unique_ptr<detail::SourceFile> parsed = detail::parseSource(*buffer, path, *this);
            const detail::SourceFile* raw = parsed.get();
            // Cached only after parsing returned: if parsing throws, the next lookup reads the
            // file afresh. The raw pointer taken above stays valid, since the move changes the
            // owner and not the object.
            fFiles.emplace(path, std::move(parsed));
            return raw;
        }
        return nullptr;
    }

    TextBuffer* newBuffer(const ResourcePath& aPath, const ustring& aText)
    {
        fBuffers.push_back(std::make_unique<TextBuffer>(aPath, aText));
        // The set lets parse recognise a buffer by address alone, without reading through a
        // pointer that may be stale.
        fLiveBuffers.insert(fBuffers.back().get());
        return fBuffers.back().get();
    }

    void addDirectory(const std::string& aDirectory, bool aAtEnd)
    {
        // Compares the plain text, so "lib" and "lib/" are two entries. A directory already listed
        // keeps its place, even when it is now asked for at the front.
        for (const std::string& d : fDirectories) {
            if (d == aDirectory) {
                return;
            }
        }
        if (aAtEnd) {
            fDirectories.push_back(aDirectory);
        } else {
            // Later front insertions win: adding a and then b this way searches b first.
            fDirectories.insert(fDirectories.begin(), aDirectory);
        }
    }

    int startSession(CG::Scope* aScope, const SessionOptions* aOptions, CG::Fcn* aReset, CG::Fcn* aFurther)
    {
        if (aFurther != nullptr) {
            fatal("start_new_session takes no further function");
        }
        auto s = std::make_unique<detail::Session>();
        // Ids are not reset by forget, so an id from an earlier compilation never names a later
        // session.
        s->id = fNextSessionId++;
        // The common scope may itself be null; parse refuses such a session later.
        s->scope = aScope ? aScope : fCommon;
        s->options = aOptions ? *aOptions : fSessionDefaults;
        s->resetFcn = aReset;
        fSessions.push_back(std::move(s));
        return fSessions.back()->id;
    }

    FunctionArray* parse(CG::Fcn* aKernel, TextBuffer* aBuffer)
    {
        fSteps = 0;
        // Stays null while the arguments are checked, and a refusal there leaves the session OPEN,
        // so it can be used for another try.
        fCurrent = nullptr;
        if (fSessions.empty()) {
            fatal("parse_function needs a session (start_new_session)");
        }
        detail::Session* session = fSessions.back().get();
        if (session->state != detail::Session::OPEN) {
            fatal("parse_function: the latest session has parsed its kernel already");
        }
        if (aKernel == nullptr || aKernel->cfg() == nullptr || aKernel->isDestroyed()) {
            fatal("parse_function needs a kernel function with a graph");
        }
        // A subclass that overrides new_buffer must obtain its buffers from the base method, or
        // they are unknown here and refused.
        if (aBuffer == nullptr || fLiveBuffers.count(aBuffer) == 0) {
            fatal("parse_function needs a text buffer made by new_buffer");
        }
        if (fScope(session) == nullptr) {
            fatal("the session has no scope for its functions");
        }
        // From here on an error in the text marks this session FAILED, and a new session is needed
        // to parse again.
        fCurrent = session;
        session->wrapper = detail::parseSource(*aBuffer, "", *this);
        const detail::AstFunction& f = *session->wrapper->functions.front();
        // A kernel without a name counts as having an empty one. The equal counts matter later:
        // check indexes the wrapper's inputs by the kernel's input positions.
        if (f.name != (aKernel->name() ? aKernel->name() : "") || f.inputs.size() != aKernel->numInputs() ||
            f.outputs.size() != aKernel->numOutputs()) {
            error(MSG_ERROR, "bind:kernelMismatch", aBuffer, f.namePos,
                  "the function '" + f.name + "' with " + std::to_string(f.inputs.size()) + " inputs and " +
                      std::to_string(f.outputs.size()) + " outputs does not match the kernel '" +
                      (aKernel->name() ? aKernel->name() : "") + "' with " + std::to_string(aKernel->numInputs()) +
                      " inputs and " + std::to_string(aKernel->numOutputs()) + " outputs");
        }
        session->kernel = aKernel;
        session->state = detail::Session::PARSED;
        fHandles.push_back(std::make_unique<ParsedFunction>());
        fHandles.back()->session = session;
        // The array is built in place in the context's pool, so it cannot be deleted normally;
        // release_functions runs the destructor and returns the same size.
        void* block = mempool_alloc_fast(fCtx->pool(), sizeof(FunctionArray));
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        FunctionArray* array = new (block) FunctionArray(fCtx->pool(), 1);
        // The array holds a borrowed pointer; the handle belongs to fHandles and lives until
        // forget.
        array->set(0, fHandles.back().get());
        return array;
    }

    void check(FunctionArray* aFunctions)
    {
        fSteps = 0;
        fCurrent = nullptr;
        if (aFunctions == nullptr) {
            return;
        }
        for (ParsedFunction* handle : *aFunctions) {
            // Handles are compared by address before being read, so one that forget has already
            // freed is refused without touching its memory.
            bool known = false;
            for (const auto& h : fHandles) {
                known = known || h.get() == handle;
            }
            if (!known) {
                fatal("check_functions: a parsed function of an earlier compilation");
            }
            detail::Session* session = handle->session;
            // Sessions that were already checked, or that failed, are passed over without an
            // error, so a repeated call does no work for them.
            if (session->state != detail::Session::PARSED) {
                continue;
            }
            fCurrent = session;
            const detail::AstFunction& wrapper = *session->wrapper->functions.front();
            CG::Fcn* kernel = session->kernel;
            // Gets one entry per kernel input, in order, with null for an input that is not
            // constant; skipping the nulls would shift the later positions.
            std::vector<CG::Const*> consts;
            for (unsigned i = 0; i < kernel->numInputs(); ++i) {
                ConstQueryError err = CONST_QUERY_OK;
                ustring text;
                CG::Var* input = kernel->inputVar(i);
                // The host reports failure through err, not through a null result, which only
                // means that the input is not a constant.
                CG::Const* c = fApi.cg_const_of_top_level_input(input, err, text);
                uint32_t pos = wrapper.inputs[i].pos;
                if (err != CONST_QUERY_OK) {
                    error(MSG_ERROR, "check:constant", session->wrapper->buffer, pos,
                          "no constant for the input '" + wrapper.inputs[i].name + "': " + wq::i18n::to_string(text));
                }
                // Types are compared by address, so the constant must carry the very type object
                // of the input.
                if (c != nullptr && c->type() != input->type()) {
                    error(MSG_ERROR, "check:constant", session->wrapper->buffer, pos,
                          std::string("the constant given for the input '") + wrapper.inputs[i].name + "' has type " +
                              (c->type() ? c->type()->name() : "none") + ", the input " + input->type()->name());
                }
                consts.push_back(c);
            }
            detail::CheckerSetup setup;
            setup.ctx = fCtx;
            setup.diagnostics = this;
            setup.files = this;
            setup.modes = modesOf(*session);
            setup.widthLimit = session->options.effectiveWidthLimit();
            detail::checkKernel(setup, *session, consts);
            // Reached only when checkKernel returns, so a session whose check throws is never
            // picked up by compile.
            session->state = detail::Session::CHECKED;
        }
        fCurrent = nullptr;
    }

    void compile(bool aVerify)
    {
        // One step budget is shared by all sessions generated in this call.
        fSteps = 0;
        for (const auto& s : fSessions) {
            // COMPILED sessions are skipped, so calling again does not fill a kernel's graph
            // twice. If generation throws, sessions not yet reached stay CHECKED and a later call
            // takes them up.
            if (s->state != detail::Session::CHECKED) {
                continue;
            }
            fCurrent = s.get();
            detail::GeneratorSetup setup;
            setup.ctx = fCtx;
            setup.diagnostics = this;
            setup.options = &fGlobal;
            // The name table belongs to the compiler object and survives forget, which keeps
            // helper names unique across compilations.
            setup.names = &fNames;
            // The modes are looked up afresh here, so they reflect the math settings at the time
            // of this call.
            setup.modes = modesOf(*s);
            setup.verify = aVerify;
            detail::generateSession(setup, *s);
            s->state = detail::Session::COMPILED;
        }
        fCurrent = nullptr;
    }

    // Pointers go before what they point to: handles refer to sessions, and parsed files refer to
    // buffers. Directories, options, generated names and the default math settings are kept.
    void forget()
    {
        fCurrent = nullptr;
        fHandles.clear();
        fSessions.clear();
        fFiles.clear();
        fLiveBuffers.clear();
        fBuffers.clear();
        // The keys are ids of the sessions just dropped, so these entries could not match a later
        // session.
        fSessionMath.clear();
    }

    CG::MathModes modesOf(const detail::Session& aSession) const
    {
        auto it = fSessionMath.find(aSession.id);
        // An entry for the session wins even when it is null, and null means the built-in modes.
        // Setting null for session 2 therefore bypasses the default settings instead of falling
        // back to them.
        const zumath* z = it != fSessionMath.end() ? it->second : fDefaultMath;
        return z ? z->mathModes() : zumath().mathModes();
    }
    CG::Scope* fScope(const detail::Session* aSession) const { return aSession->scope; }

    API& fApi;
    CG_Ctx* fCtx;
    CG::Scope* fCommon;
    CG::Scope* fMachine;
    GlobalOptions fGlobal;
    SessionOptions fSessionDefaults;
    std::vector<std::string> fDirectories;
    std::vector<std::unique_ptr<TextBuffer>> fBuffers;
    // Addresses of the buffers in fBuffers; both are filled and cleared together.
    std::unordered_set<const TextBuffer*> fLiveBuffers;
    std::vector<std::unique_ptr<detail::Session>> fSessions;
    std::vector<std::unique_ptr<ParsedFunction>> fHandles;
    std::map<std::string, std::unique_ptr<detail::SourceFile>> fFiles;
    detail::FunctionNames fNames;
    // Borrowed, like the pointers in fSessionMath: the caller must keep the objects alive while
    // sessions are checked and compiled.
    const zumath* fDefaultMath = nullptr;
    std::map<int, const zumath*> fSessionMath;
    int fNextSessionId = 1;
    uint64_t fStepLimit = 50000000;
    uint64_t fSteps = 0;
    // The session to be marked FAILED by an error or by the step limit; null when none is to
    // blame.
    detail::Session* fCurrent = nullptr;
    std::vector<Message> fMessages;
};

API::API(CG_Ctx* aCtx, CG::Scope* aCommonScope, CG::Scope* aMachineScope, const GlobalOptions* aGlobalOptions,
         const SessionOptions* aSessionOptions, TextBufferMap* aBufferMap, CG::Scope* aFurtherScope)
    : fCompiler(new Compiler(*this, aCtx, aCommonScope, aMachineScope, aGlobalOptions, aSessionOptions))
{
    // An override of product_name cannot be reached from a base constructor, so the name is
    // written out in the text.
    if (aBufferMap != nullptr || aFurtherScope != nullptr) {
        throw FatalException("Quenor: the compiler takes no text-buffer map and no further scope");
    }
}

// Defined here because the unique_ptr needs the complete Compiler type to destroy it, and the
// header only declares that type.
API::~API() = default;

// An override that does not call this leaves messages() empty, since nothing else adds to the
// list.
void API::report_message(const Message& aMessage) { fCompiler->fMessages.push_back(aMessage); }

ustring API::product_name() const { return u"Quenor"; }

CG::Const* API::cg_const_of_top_level_input(CG::Var* /*aInput*/, ConstQueryError& aError, ustring& aErrorText)
{
    aError = CONST_QUERY_OK;
    aErrorText.clear();
    return nullptr;
}

TextBuffer* API::new_buffer(const ResourcePath& aPath, const ustring& aText) { return fCompiler->newBuffer(aPath, aText); }

void API::set_default_zumath(zumath* aMath, int aSessionId)
{
    // Session ids start at 1, which leaves 0 free to mean the default. Other ids are stored
    // without checking that such a session exists.
    if (aSessionId == 0) {
        fCompiler->fDefaultMath = aMath;
    } else {
        fCompiler->fSessionMath[aSessionId] = aMath;
    }
}

void API::add_directory(const std::string& aDirectory, bool aAtEnd) { fCompiler->addDirectory(aDirectory, aAtEnd); }

const std::vector<std::string>& API::directories() const { return fCompiler->fDirectories; }

int API::start_new_session(CG::Scope* aSessionScope, const SessionOptions* aOptions, CG::Fcn* aResetFcn, CG::Fcn* aFurtherFcn)
{
    return fCompiler->startSession(aSessionScope, aOptions, aResetFcn, aFurtherFcn);
}

FunctionArray* API::parse_function(CG::Fcn* aKernel, TextBuffer* aBuffer) { return fCompiler->parse(aKernel, aBuffer); }

void API::check_functions(FunctionArray* aFunctions) { fCompiler->check(aFunctions); }

void API::compile_functions(bool aVerify) { fCompiler->compile(aVerify); }

void API::forget_specializations() { fCompiler->forget(); }

void API::release_functions(FunctionArray* aFunctions)
{
    if (aFunctions != nullptr) {
        // The destructor must run before the block goes back to the pool, because recycling takes
        // only raw memory and its size. The parsed function itself stays registered, so its
        // session can still be compiled.
        aFunctions->~FunctionArray();
        mempool_recycle(fCompiler->fCtx->pool(), aFunctions, sizeof(FunctionArray));
    }
}

CG::Scope* API::quenor_scope() const { return fCompiler->fMachine; }
CG::Scope* API::common_scope() const { return fCompiler->fCommon; }
CG_Ctx* API::ctx() const { return fCompiler->fCtx; }
MemPool* API::pool() const { return fCompiler->fCtx->pool(); }
const GlobalOptions& API::globalOptions() const { return fCompiler->fGlobal; }
const SessionOptions& API::sessionOptions() const { return fCompiler->fSessionDefaults; }
// Applies from the next step on and does not reset the count of a call in progress.
void API::set_step_limit(uint64_t aLimit) { fCompiler->fStepLimit = aLimit; }
const std::vector<Message>& API::messages() const { return fCompiler->fMessages; }
void API::clear_messages() { fCompiler->fMessages.clear(); }

}  // namespace OZT
