// Options of the script compiler: those of the whole compiler object and those of one session.
#pragma once

#include <cstdint>

namespace OZT {

// Targets the generated code is meant for; this compiler generates the same IR for each.
enum TargetEnum : int { TARGET_DEFAULT = 0, TARGET_EMBEDDED = 1, TARGET_HOST = 2 };

// Options of one compilation session. What this compiler does with them:
// - fixed-point width limit: the largest word length a fixed-point operation result may grow
//   to (values below 2 or above 128 count as 128); a result that would be wider keeps its
//   integer bits and drops fraction bits.
// - debugging enabled: each generated statement is preceded by a comment naming its source
//   row ("<file>:<row>").
// - preserve user comments: accepted; comments are not carried into the IR.
class SessionOptions {
public:
    void setDebuggingEnabled(bool aOn) { fDebuggingEnabled = aOn; }
    void setPreserveUserComments(bool aOn) { fPreserveUserComments = aOn; }
    void setFixedPointWidthLimit(int aBits) { fFixedPointWidthLimit = aBits; }

    bool debuggingEnabled() const { return fDebuggingEnabled; }
    bool preserveUserComments() const { return fPreserveUserComments; }
    int fixedPointWidthLimit() const { return fFixedPointWidthLimit; }
    // The limit as the compiler applies it (2 to 128).
    int effectiveWidthLimit() const { return fFixedPointWidthLimit < 2 || fFixedPointWidthLimit > 128 ? 128 : fFixedPointWidthLimit; }

private:
    bool fDebuggingEnabled = false;
    bool fPreserveUserComments = false;
    int fFixedPointWidthLimit = 128;
};

// Options of the compiler object. What this compiler does with them:
// - read-only, must-inline and must-not-inline flags: the object flags it sets on generated
//   functions (every generated function is read-only: it has no effect beyond its outputs;
//   helper functions, those not called directly from a kernel, are must-inline).
// - non-finites support: whether the staged builtins may be asked for non-finite results; kept
//   for the callers, the generated IR is the same.
// - persistent variables, unrolling, variable sizing, echo, array code generation, target,
//   developer mode, design-verification functions, many calls to compile: accepted and kept;
//   this compiler refuses persistent state, never unrolls, and generates the same IR whatever
//   they say.
class GlobalOptions {
public:
    void setReadOnlyFlag(unsigned aFlag) { fReadOnlyFlag = aFlag; }
    void setMustInlineFlag(unsigned aFlag) { fMustInlineFlag = aFlag; }
    void setMustNotInlineFlag(unsigned aFlag) { fMustNotInlineFlag = aFlag; }
    void setEchoExpressions(bool aOn) { fEchoExpressions = aOn; }
    void setVYArrayCodeGen(bool aOn) { fVYArrayCodeGen = aOn; }
    void setTargetType(TargetEnum aTarget) { fTargetType = aTarget; }
    void setInitializePersistentVars(bool aOn) { fInitializePersistentVars = aOn; }
    void setDeveloper(bool aOn) { fDeveloper = aOn; }
    void setNonFinitesSupport(bool aOn) { fNonFinitesSupport = aOn; }
    void setUnrollLimit(int32_t aLimit) { fUnrollLimit = aLimit; }
    void setUnrollBudgetSize(int32_t aSize) { fUnrollBudgetSize = aSize; }
    void setVariableSizing(bool aOn) { fVariableSizing = aOn; }
    void setUseBXVQFunctions(bool aOn) { fUseBXVQFunctions = aOn; }
    void setSupportManyCallsToCompile(bool aOn) { fSupportManyCallsToCompile = aOn; }

    unsigned readOnlyFlag() const { return fReadOnlyFlag; }
    unsigned mustInlineFlag() const { return fMustInlineFlag; }
    unsigned mustNotInlineFlag() const { return fMustNotInlineFlag; }
    bool echoExpressions() const { return fEchoExpressions; }
    bool vyArrayCodeGen() const { return fVYArrayCodeGen; }
    TargetEnum targetType() const { return fTargetType; }
    bool initializePersistentVars() const { return fInitializePersistentVars; }
    bool developer() const { return fDeveloper; }
    bool nonFinitesSupport() const { return fNonFinitesSupport; }
    int32_t unrollLimit() const { return fUnrollLimit; }
    int32_t unrollBudgetSize() const { return fUnrollBudgetSize; }
    bool variableSizing() const { return fVariableSizing; }
    bool useBXVQFunctions() const { return fUseBXVQFunctions; }
    bool supportManyCallsToCompile() const { return fSupportManyCallsToCompile; }

private:
    unsigned fReadOnlyFlag = 0;
    unsigned fMustInlineFlag = 0;
    unsigned fMustNotInlineFlag = 0;
    bool fEchoExpressions = false;
    bool fVYArrayCodeGen = false;
    TargetEnum fTargetType = TARGET_DEFAULT;
    bool fInitializePersistentVars = false;
    bool fDeveloper = false;
    bool fNonFinitesSupport = true;
    int32_t fUnrollLimit = 0;
    int32_t fUnrollBudgetSize = 0;
    bool fVariableSizing = false;
    bool fUseBXVQFunctions = false;
    bool fSupportManyCallsToCompile = false;
};

}  // namespace OZT
