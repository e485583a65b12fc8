// The host side of a script compilation, driven as the coder interface drives it: one session
// per algorithm, a two-line wrapper around the implementation, parse, check, then compile and
// forget; and running the compiled kernel in the interpreter.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "ozt/API.hpp"
#include "ozt/zumath.hpp"
#include "qxir/CG_Ctx.hpp"
#include "qxir/Cfg.hpp"
#include "qxir/Fcn.hpp"
#include "qxir/Interpreter.hpp"
#include "qxir/Printer.hpp"
#include "qxir/StringBuffer.hpp"
#include "qxir/Symbol.hpp"
#include "qxir/TypeFactory.hpp"
#include "qxir/Verifier.hpp"
#include "services/i18n.hpp"

namespace ozttest {

// Reports errors by throwing, as the coder interface's compiler object does; answers constant
// queries from a table.
class HostApi : public OZT::API {
public:
    struct Failure : std::runtime_error {
        explicit Failure(const std::string& aText) : std::runtime_error(aText) {}
    };

    using OZT::API::API;

    void report_message(const OZT::Message& aMessage) override
    {
        reported.push_back(aMessage);
        if (aMessage.getKind() == OZT::MSG_ERROR || aMessage.getKind() == OZT::MSG_INTERNAL_ERROR) {
            throw Failure(aMessage.getCode() + ": " + aMessage.getText());
        }
    }
    CG::Const* cg_const_of_top_level_input(CG::Var* aInput, OZT::ConstQueryError& aError, OZT::ustring& aText) override
    {
        ++constQueries;
        CG::Const* base = OZT::API::cg_const_of_top_level_input(aInput, aError, aText);
        auto it = constantInputs.find(aInput->index());
        return base ? base : (it == constantInputs.end() ? nullptr : it->second);
    }

    std::vector<OZT::Message> reported;
    // Constants of the kernel inputs, by input position.
    std::map<unsigned, CG::Const*> constantInputs;
    int constQueries = 0;
};

inline std::string fixtureDir() { return OZT_FIXTURE_DIR; }

// The wrapper text for a kernel with aIns inputs and aOuts outputs calling aImpl.
inline std::string wrapperText(const std::string& aKernel, const std::string& aImpl, size_t aIns, size_t aOuts)
{
    auto list = [](const char* aStem, size_t aCount) {
        std::string text;
        for (size_t i = 0; i < aCount; ++i) {
            text += (i ? ", " : "") + (aCount == 1 ? std::string(aStem) : aStem + std::to_string(i));
        }
        return text;
    };
    std::string ins = list("u", aIns);
    std::string outs = list("y", aOuts);
    return "function [" + outs + "] = " + aKernel + "( " + ins + " )\n[" + outs + "] = " + aImpl + "( " + ins + " );\n";
}

class OztTest : public ::testing::Test {
protected:
    OztTest() { makeApi(); }

    void makeApi(const std::string& aDirectory = fixtureDir())
    {
        OZT::SessionOptions session;
        session.setDebuggingEnabled(false);
        session.setPreserveUserComments(false);
        session.setFixedPointWidthLimit(128);
        OZT::GlobalOptions global;
        global.setReadOnlyFlag(128);
        global.setMustInlineFlag(4);
        global.setMustNotInlineFlag(8);
        global.setTargetType(OZT::TARGET_DEFAULT);
        global.setNonFinitesSupport(cg_c_target_supports_nonfinites(&ctx));
        api.reset(new HostApi(&ctx, common, machine, &global, &session));
        // Floor rounding and saturation, as the coder interface sets them.
        math.fRoundingMode = 3;
        math.fOverflowMode = 1;
        api->set_default_zumath(&math, 0);
        api->add_directory(aDirectory, true);
    }

    CG::TypeFactory& types() { return ctx.types(); }
    CG::Type* d() { return types().doubleType(); }
    CG::Type* fx(bool aSigned, unsigned aWordLength, int aFractionLength)
    {
        return types().fixptType(aSigned, aWordLength, 1.0, -aFractionLength, 0.0);
    }
    CG::Type* intT(unsigned aBits, bool aSigned = true) { return types().integerType(aBits, aSigned); }
    CG::Type* vec(CG::Type* aElement, size_t aCount) { return types().staticMatrixType(aElement, {aCount, 1}); }

    // Compiles a kernel that calls aImpl; null when the compilation reported an error (the
    // messages are in api->reported, the exception text in lastFailure).
    CG::Fcn* compile(const std::string& aImpl, const std::vector<CG::Type*>& aIns, const std::vector<CG::Type*>& aOuts,
                     const std::string* aWrapper = nullptr)
    {
        CG::Scope* session = cg_scope_create(common, "Session Scope", ctx.pool());
        std::string kernelName = "kernel_" + aImpl + "_internal";
        CG::FcnBuilder kb(session, kernelName.c_str(), ctx.pool());
        for (size_t i = 0; i < aIns.size(); ++i) {
            kb.addInput((aIns.size() == 1 ? std::string("u") : "u" + std::to_string(i)).c_str(), aIns[i]);
        }
        for (size_t j = 0; j < aOuts.size(); ++j) {
            kb.addOutput((aOuts.size() == 1 ? std::string("y") : "y" + std::to_string(j)).c_str(), aOuts[j]);
        }
        kernel = kb.create();
        kernel->setIsExportedComplete(true);
        kernel->setFlags(8);
        reset = CG::FcnBuilder(session, ("init_" + aImpl + "_internal").c_str(), ctx.pool()).create();
        reset->setIsExportedComplete(true);
        std::string text = aWrapper ? *aWrapper : wrapperText(kernelName, aImpl, aIns.size(), aOuts.size());
        OZT::ResourcePath path = OZT::ResourcePath::getDefault(u"tests/platform/ozt/OztFixture.hpp:compile");
        path.setBufferId(nextBufferId++);
        OZT::TextBuffer* buffer = api->new_buffer(path, wq::i18n::to_ustring(text));
        lastFailure.clear();
        bool ok = true;
        OZT::FunctionArray* fcns = nullptr;
        try {
            api->start_new_session(session, nullptr, reset, nullptr);
            fcns = api->parse_function(kernel, buffer);
            api->check_functions(fcns);
        } catch (const HostApi::Failure& e) {
            lastFailure = e.what();
            ok = false;
        } catch (const OZT::FatalException& e) {
            lastFailure = e.what();
            ok = false;
        }
        api->release_functions(fcns);
        if (ok) {
            try {
                api->compile_functions(true);
            } catch (const HostApi::Failure& e) {
                lastFailure = e.what();
                ok = false;
            } catch (const OZT::FatalException& e) {
                lastFailure = e.what();
                ok = false;
            }
        }
        api->forget_specializations();
        return ok ? kernel : nullptr;
    }

    // Runs a function on inputs given as real-world values (matrices: every element).
    std::vector<CG::Value> run(CG::Fcn* aFcn, const std::vector<std::vector<double>>& aInputs)
    {
        CG::Interpreter interp(&ctx);
        interp.setStepLimit(10000000);
        std::vector<CG::Value> ins;
        for (unsigned i = 0; i < aFcn->numInputs(); ++i) {
            CG::Type* t = aFcn->inputType(i);
            ins.push_back(CG::MatrixType::isa(t) ? interp.makeMatrix(t, aInputs[i]) : interp.make(t, aInputs[i][0]));
        }
        return interp.run(aFcn, ins);
    }
    // The real-world values an input takes once quantised into its type.
    std::vector<double> quantised(CG::Type* aType, const std::vector<double>& aValues)
    {
        CG::Interpreter interp(&ctx);
        std::vector<double> out;
        if (CG::MatrixType::isa(aType)) {
            CG::Value m = interp.makeMatrix(aType, aValues);
            for (const CG::Value& v : m.elements()) {
                out.push_back(v.toDouble());
            }
        } else {
            out.push_back(interp.make(aType, aValues[0]).toDouble());
        }
        return out;
    }
    static std::vector<double> flatten(const std::vector<CG::Value>& aValues)
    {
        std::vector<double> out;
        for (const CG::Value& v : aValues) {
            if (v.isAggregate()) {
                for (const CG::Value& e : v.elements()) {
                    out.push_back(e.toDouble());
                }
            } else {
                out.push_back(v.toDouble());
            }
        }
        return out;
    }
    // The functions of the session scopes made so far (kernels, resets, compiled functions).
    std::vector<CG::Fcn*> compiledFunctions()
    {
        std::vector<CG::Fcn*> out;
        for (unsigned i = 0; i < common->numChildren(); ++i) {
            for (CG::Symbol* s : common->child(i)->symbols()) {
                if (CG::Fcn* f = CG::Fcn::cast(s)) {
                    out.push_back(f);
                }
            }
        }
        return out;
    }
    // The latest compiled function of that name.
    CG::Fcn* compiledFunction(const std::string& aName)
    {
        CG::Fcn* found = nullptr;
        for (CG::Fcn* f : compiledFunctions()) {
            if (f->name() && aName == f->name()) {
                found = f;
            }
        }
        return found;
    }

    CG_Ctx ctx;
    CG::Scope* common = cg_scope_create(ctx.rootScope(), "Common Scope", ctx.pool());
    CG::Scope* machine = cg_scope_create(ctx.rootScope(), "Quenor Coder Scope Machine", ctx.pool());
    zumath math;
    std::unique_ptr<HostApi> api;
    CG::Fcn* kernel = nullptr;
    CG::Fcn* reset = nullptr;
    uint32_t nextBufferId = 0;
    std::string lastFailure;
};

// A directory of its own under the system's temporary directory, removed with the object.
class TempDir {
public:
    TempDir()
    {
        static int counter = 0;
        fPath = std::filesystem::temp_directory_path() /
                ("ozt_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::create_directories(fPath);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }
    std::string path() const { return fPath.string(); }
    void write(const std::string& aName, const std::string& aText) const
    {
        std::ofstream out(fPath / aName, std::ios::binary);
        out << aText;
    }

private:
    std::filesystem::path fPath;
};

}  // namespace ozttest
