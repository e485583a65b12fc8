// Parses a Quenor text into its functions (grammar: platform/ozt/README.md).
#pragma once

#include <memory>

#include "ozt/internal/Ast.hpp"
#include "ozt/internal/Diagnostics.hpp"

namespace OZT {
namespace detail {

// The functions of the text; the first syntax error is reported and ends the step.
std::unique_ptr<SourceFile> parseSource(const TextBuffer& aBuffer, const std::string& aPath, Diagnostics& aDiagnostics);

}  // namespace detail
}  // namespace OZT
