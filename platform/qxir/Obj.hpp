// Objects with flag bits: symbols (variables, constants, functions).
#pragma once

#include "qxir/CtxObject.hpp"

// Kinds of symbols that a scope lookup can ask for.
enum CG_ObjId : int { CG_OBJ_ANY = 0, CG_OBJ_VAR = 1, CG_OBJ_CONST = 2 };

class CG_Obj : public CG::CtxObject {
public:
    // Flag bits with a meaning for the library: 4 must inline, 8 must not inline, 32 compiled
    // kernel, 128 read-only. Other bits are free for the host.
    enum : unsigned {
        FLAG_MUST_INLINE = 4,
        FLAG_MUST_NOT_INLINE = 8,
        FLAG_16 = 16,
        FLAG_COMPILED_KERNEL = 32,
        FLAG_READ_ONLY = 128
    };

    unsigned getFlags() const { return fFlags; }
    void setFlags(unsigned aFlags) { fFlags |= aFlags; }
    void clearFlags(unsigned aFlags) { fFlags &= ~aFlags; }
    bool testFlags(unsigned aFlags) const { return (fFlags & aFlags) == aFlags; }

private:
    unsigned fFlags = 0;
};
