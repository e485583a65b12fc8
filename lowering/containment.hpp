// What may leave the entry points: the exceptions that the assertion handler throws and
// CG::QXIR_Exception pass through; a failed allocation is reported as "out of memory" and any
// other exception by its text, and the entry point returns. The guards on the way out (functions
// under construction, graphs being lowered) have made the module consistent by then.
#pragma once

#include <exception>

namespace ALG {

class ContainedRun {
public:
    ContainedRun();
    ~ContainedRun();
    ContainedRun(const ContainedRun&) = delete;
    ContainedRun& operator=(const ContainedRun&) = delete;

    // Runs aWork under the rules above.
    template <class Work>
    void run(Work aWork)
    {
        try {
            aWork();
        } catch (...) {
            settle(std::current_exception());
        }
    }

private:
    // Rethrows what must pass; reports everything else.
    void settle(std::exception_ptr aException);
    static void handle(const char* aFile, int aLine, const char* aText);

    void (*fOuterHandler)(const char*, int, const char*);
    ContainedRun* fOuterRun;
    // The last exception the assertion handler threw while this run watched it.
    std::exception_ptr fFromHandler;
};

}  // namespace ALG
