// Checks a kernel's wrapper and everything it calls: resolves names, specialises functions on
// their argument types, types every expression (rules: platform/ozt/README.md).
#pragma once

#include <string>
#include <vector>

#include "ozt/internal/Diagnostics.hpp"
#include "ozt/internal/Session.hpp"
#include "qxir/MathModes.hpp"

class CG_Ctx;

namespace OZT {
namespace detail {

// Finds implementation files for names that no builtin or function of the calling file has.
class FileResolver {
public:
    virtual ~FileResolver() = default;
    // The parsed file "<name>.qn" of the first directory that holds one, or null; problems
    // reading or parsing it are reported (at aBuffer/aPos for reading, in the file for parsing).
    virtual const SourceFile* findFile(const std::string& aName, const TextBuffer* aBuffer, uint32_t aPos) = 0;
};

// At most this many specialisations per session and this deep a chain of calls.
constexpr size_t SPEC_LIMIT = 500;
constexpr size_t CALL_DEPTH_LIMIT = 64;
// The largest matrix that zeros makes.
constexpr size_t ZEROS_LIMIT = 65536;

struct CheckerSetup {
    CG_Ctx* ctx = nullptr;
    Diagnostics* diagnostics = nullptr;
    FileResolver* files = nullptr;
    CG::MathModes modes;  // the math settings of the session
    int widthLimit = 128;
};

// Checks the session's wrapper function bound to the session's kernel; aConsts holds one
// constant (or null) per kernel input. Fills the session's specialisations.
void checkKernel(const CheckerSetup& aSetup, Session& aSession, const std::vector<CG::Const*>& aConsts);

// The smallest fixed-point type (signedness, word length, fraction length) that holds aValue
// exactly when one of at most aMaxWordLength bits does; otherwise the aMaxWordLength-bit type
// with the most fraction bits whose range holds aValue rounded to nearest.
struct FixedFormat {
    bool isSigned;
    int wordLength;
    int fractionLength;
};
FixedFormat literalFormat(double aValue, int aMaxWordLength);

}  // namespace detail
}  // namespace OZT
