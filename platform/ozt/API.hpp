// The script compiler: compiles functions written in the scripting language Quenor into IR
// functions (see platform/ozt/README.md for the language).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ozt/Message.hpp"
#include "ozt/Options.hpp"
#include "ozt/TextBuffer.hpp"
#include "qxir/Array.hpp"

class CG_Ctx;
class zumath;

namespace CG {
class Const;
class Fcn;
class Scope;
class Var;
}  // namespace CG

namespace OZT {

class Compiler;

// A function that parse_function parsed, to be handed to check_functions. Opaque.
struct ParsedFunction;
// The parsed functions of one parse_function call: allocated, with its storage, in the
// compiler object's pool (pool()); give it back with release_functions.
using FunctionArray = CG::Array<ParsedFunction*>;
// Text buffers that a host hands to the compiler; this compiler keeps its own and takes none.
class TextBufferMap;

// Outcome of a constant query about a kernel input.
enum ConstQueryError : int { CONST_QUERY_OK = 0, CONST_QUERY_FAILED = 1 };

// The compiler object. What it promises its callers:
// - A compilation goes: start_new_session (the scope that receives the functions, the reset
//   function), parse_function (a text buffer whose first function is the kernel function given:
//   same name and as many inputs and outputs; its parameters are bound to the kernel's by
//   position), check_functions (resolves every function the kernel calls through the
//   implementation files found in the directories added, specialises each on the types of its
//   arguments, checks types, asks cg_const_of_top_level_input once for every kernel input),
//   then, for all sessions at once, compile_functions (creates one IR function per
//   specialisation in its session's scope and fills the kernel's graph) and
//   forget_specializations (drops sessions, parsed files and text buffers; keeps directories,
//   options and math settings).
// - A function that a kernel calls directly is named exactly like the implementation file it
//   comes from; other helpers get names unique over the object's life ("name", "name_1", ...)
//   and the must-inline flag. Every generated function gets the read-only flag. The reset
//   function is left as it is (persistent state is refused).
// - Every problem in a text is reported through report_message with a real location (the
//   buffer of the text, a position in it) and ends the step: report_message may throw (the
//   exception passes through and the object stays usable), and when it returns after an error
//   the step ends with FatalException. Warnings (kind 1) are reported and the step goes on.
// - No text can make it crash, hang or read outside a buffer: nesting, sizes and
//   specialisations are limited and reaching a limit is an error of the text; the work of one
//   call is limited too (set_step_limit), and reaching that limit ends the call with
//   FatalException.
class API {
public:
    // Copies both option sets (null: defaults). aBufferMap and aFurtherScope must be null.
    API(CG_Ctx* aCtx, CG::Scope* aCommonScope, CG::Scope* aMachineScope, const GlobalOptions* aGlobalOptions,
        const SessionOptions* aSessionOptions, TextBufferMap* aBufferMap = nullptr, CG::Scope* aFurtherScope = nullptr);
    // Frees the compiler's own state; touches no scope.
    virtual ~API();
    API(const API&) = delete;
    API& operator=(const API&) = delete;

    // One message of the compiler. The base keeps it (messages()) and returns.
    virtual void report_message(const Message& aMessage);
    // The product's name, used in the texts of FatalException. The base: "Quenor".
    virtual ustring product_name() const;
    // The constant value of a kernel input, or null when it is not a constant. A non-null
    // result must have the input's type; an input whose query sets aError is reported as an
    // error at the kernel's parameter with aErrorText. The base: null, no error.
    virtual CG::Const* cg_const_of_top_level_input(CG::Var* aInput, ConstQueryError& aError, ustring& aErrorText);
    // A text buffer owned by the compiler object until forget_specializations or its end.
    virtual TextBuffer* new_buffer(const ResourcePath& aPath, const ustring& aText);

    // Math settings of the compiled fixed-point code: aSessionId 0 sets the default of every
    // session, a session id (start_new_session's result) that of one session. Not owned; null
    // restores the built-in settings.
    void set_default_zumath(zumath* aMath, int aSessionId);
    // Adds a directory to the list searched, in order, for "<name>.qn"; a directory already
    // listed is not added again. aAtEnd: searched after the others, else before them. An empty
    // directory is the working directory. Never fails: a missing directory just holds no file.
    void add_directory(const std::string& aDirectory, bool aAtEnd);
    const std::vector<std::string>& directories() const;

    // Starts a session; functions compiled in it go into aSessionScope (the common scope when
    // null). aOptions null: the session options given at construction. aResetFcn is kept for
    // the caller and left untouched. aFurtherFcn must be null. Returns the session id (1, 2, ...).
    int start_new_session(CG::Scope* aSessionScope, const SessionOptions* aOptions, CG::Fcn* aResetFcn,
                          CG::Fcn* aFurtherFcn);
    // Parses aBuffer (a buffer of this object) for the latest session and binds its first
    // function to aKernel, which must have a graph. Returns one parsed function.
    FunctionArray* parse_function(CG::Fcn* aKernel, TextBuffer* aBuffer);
    // Checks the parsed functions (see above).
    void check_functions(FunctionArray* aFunctions);
    // Generates the IR of every session checked since the last forget_specializations.
    // aVerify: check every generated function with the IR verifier and report a fault as an
    // internal error.
    void compile_functions(bool aVerify);
    void forget_specializations();
    // Returns an array made by parse_function to its pool; null is allowed.
    void release_functions(FunctionArray* aFunctions);

    // The scopes given at construction.
    CG::Scope* quenor_scope() const;
    CG::Scope* common_scope() const;
    CG_Ctx* ctx() const;
    MemPool* pool() const;
    const GlobalOptions& globalOptions() const;
    const SessionOptions& sessionOptions() const;

    // The largest number of work steps (tokens read, nodes checked and generated) that one call
    // may take; reaching it ends the call with FatalException. Default 50 million.
    void set_step_limit(uint64_t aLimit);
    // The messages the base report_message kept, oldest first.
    const std::vector<Message>& messages() const;
    void clear_messages();

private:
    friend class Compiler;
    std::unique_ptr<Compiler> fCompiler;
};

}  // namespace OZT
