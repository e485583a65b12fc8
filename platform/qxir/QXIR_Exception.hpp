// The exception that the IR containers raise when they are misused.
#pragma once

#include <stdexcept>

namespace CG {

class QXIR_Exception : public std::runtime_error {
public:
    explicit QXIR_Exception(const char* aText) : std::runtime_error(aText) {}
    ~QXIR_Exception() override;
    [[noreturn]] static void throwBasic(const char* aText) { throw QXIR_Exception(aText); }
};

}  // namespace CG
