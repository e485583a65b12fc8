// Turns the checked specialisations of a session into IR functions.
#pragma once

#include <map>
#include <string>

#include "ozt/Options.hpp"
#include "ozt/internal/Diagnostics.hpp"
#include "ozt/internal/Session.hpp"

class CG_Ctx;

namespace OZT {
namespace detail {

// Names of helper functions, unique over the compiler object's life.
class FunctionNames {
public:
    // aName the first time, then "aName_1", "aName_2", ...
    std::string unique(const std::string& aName);
    // Records a name given elsewhere, so that unique() avoids it.
    void reserve(const std::string& aName) { fUsed.emplace(aName, 0); }

private:
    std::map<std::string, int> fUsed;
};

struct GeneratorSetup {
    CG_Ctx* ctx = nullptr;
    Diagnostics* diagnostics = nullptr;
    const GlobalOptions* options = nullptr;
    FunctionNames* names = nullptr;
    CG::MathModes modes;
    bool verify = false;
};

// Creates the functions of the session's specialisations in its scope and fills their graphs
// and the kernel's.
void generateSession(const GeneratorSetup& aSetup, Session& aSession);

}  // namespace detail
}  // namespace OZT
