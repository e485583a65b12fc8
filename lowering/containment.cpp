// Containment of the entry points' exceptions.
#include "lowering/containment.hpp"

#include <new>
#include <string>

#include "qxir/Assert.hpp"
#include "qxir/QXIR_Exception.hpp"

namespace ALG {

namespace {
// The innermost run; the library runs on its caller's thread only.
ContainedRun* gCurrentRun = nullptr;
}  // namespace

ContainedRun::ContainedRun() : fOuterHandler(CG::setAssertionHandler(&ContainedRun::handle)), fOuterRun(gCurrentRun)
{
    gCurrentRun = this;
}

ContainedRun::~ContainedRun()
{
    gCurrentRun = fOuterRun;
    CG::setAssertionHandler(fOuterHandler);
}

void ContainedRun::handle(const char* aFile, int aLine, const char* aText)
{
    ContainedRun* run = gCurrentRun;
    try {
        run->fOuterHandler(aFile, aLine, aText);
    } catch (...) {
        run->fFromHandler = std::current_exception();
        throw;
    }
}

void ContainedRun::settle(std::exception_ptr aException)
{
    if (aException == fFromHandler) {
        std::rethrow_exception(aException);
    }
    try {
        std::rethrow_exception(aException);
    } catch (const CG::QXIR_Exception&) {
        throw;
    } catch (const std::bad_alloc&) {
        client_assertion_failed(__FILE__, __LINE__, "out of memory");
    } catch (const std::exception& e) {
        std::string text = std::string("lowering stopped by an exception: ") + e.what();
        client_assertion_failed(__FILE__, __LINE__, text.c_str());
    } catch (...) {
        client_assertion_failed(__FILE__, __LINE__, "lowering stopped by an exception");
    }
}

}  // namespace ALG
