// One compilation session: the kernel it binds, the wrapper it parsed, the specialisations it
// checked.
#pragma once

#include <memory>
#include <vector>

#include "ozt/Options.hpp"
#include "ozt/internal/Typed.hpp"

class zumath;

namespace CG {
class Fcn;
class Scope;
}  // namespace CG

namespace OZT {
namespace detail {

struct Session {
    enum State { OPEN, PARSED, CHECKED, FAILED, COMPILED };
    int id = 0;
    State state = OPEN;
    CG::Scope* scope = nullptr;
    SessionOptions options;
    CG::Fcn* resetFcn = nullptr;
    CG::Fcn* kernel = nullptr;
    const zumath* math = nullptr;
    std::unique_ptr<SourceFile> wrapper;
    std::vector<std::unique_ptr<Spec>> specs;
    Spec* kernelSpec = nullptr;
};

}  // namespace detail
}  // namespace OZT
