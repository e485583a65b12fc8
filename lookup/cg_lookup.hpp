// The base of the lookup lowerers: the method codes of the lookup algorithms, their name words,
// letters and bits, the output-copy merge, and the reuse of utility functions found by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "facade/algorithmloweringfacade.hpp"

namespace CG {

class AssignExpr;
class Region;
class Stmt;

// Search methods of the index search and prelookup.
constexpr uint32_t LOOKUP_EVEN_SEARCH = 0;
constexpr uint32_t LOOKUP_LINEAR_SEARCH = 1;
constexpr uint32_t LOOKUP_BINARY_SEARCH = 2;
// Interpolation methods (2 is "use the value above").
constexpr uint32_t LOOKUP_FLAT_INTRP = 0;
constexpr uint32_t LOOKUP_LINEAR_INTRP = 1;
constexpr uint32_t LOOKUP_ABOVE_INTRP = 2;
constexpr uint32_t LOOKUP_NEAREST_INTRP = 3;
// Extrapolation methods.
constexpr int LOOKUP_CLIP_EXTRP = 0;
constexpr int LOOKUP_LINEAR_EXTRP = 1;

// The lowerers of index search (library 25), prelookup (14), interpolation using prelookup (17,
// 24) and n-D lookup (26) share this base. Each takes the eight arguments of a facade lowerer
// (every class of the family inherits this constructor and sets its own members' start
// values where they are declared), lives on the dispatcher's stack for one call and runs its steps in a non-virtual lower().
// Its nodes carry fMathModes (overflow 0, rounding 3 = floor, break switches off) where modes
// matter. A step that finds the call unfit reports it and returns false; lower() then stops and
// the call stays as it was.
class CGLookupLower : public AlgorithmLoweringFacade {
public:
    CGLookupLower(Fcn* aFcn, TypeChecker* aTypeChecker, Scope* aUtilityScope, const char* aPrefix, CG_Prop* aNameMap,
                  AbstractCallExpr* aCallExpr, const MathModes* aMathModes,
                  SCM::SharedUtilityInterface* aSharedUtilities);
    ~CGLookupLower() override;
    CGLookupLower(const CGLookupLower&) = delete;
    CGLookupLower& operator=(const CGLookupLower&) = delete;

    // Bits of a method for the packed short names: extrapolation one bit (0 or 1),
    // interpolation two bits (0 to 3). An unknown method is reported and leaves the outputs.
    static void extrapMethodBits(int aMethod, uint8_t& aBits, uint32_t& aNumBits);
    static void interpMethodBits(uint32_t aMethod, uint8_t& aBits, uint32_t& aNumBits);
    // Words and letters of the long names and description comments; an unknown method is
    // reported and gives null.
    static const char* extrapMethodShortName(int aMethod);      // "c", "x"
    static const char* interpMethodShortName(uint32_t aMethod);  // "f", "l", "v", "n"
    static const char* searchMethodName(uint32_t aMethod);       // "even", "linear", "binary"
    static const char* searchMethodShortName(uint32_t aMethod);  // "even", "lin", "bin"
    static const char* searchMethodLetter(uint32_t aMethod);     // "e", "l", "b"

    // After aRegion replaced a call's statement: when the region ends in "OutVar = call(...)"
    // and the statement after it is "X = OutVar", the call is moved into that copy and the
    // region's last statement is taken out ("X = call(...)"). OutVar must be a local that
    // nothing else in the function refers to, so that no reader loses its value; in every
    // other case nothing changes.
    void mergeOutputCopy(Var* OutVar, Region* aRegion);
    // An expression statement holding an assignment (handed out).
    static bool isAssignStmt(Stmt* aStmt, AssignExpr*& aAssign);
    // A dereference of a variable expression (its variable handed out).
    static bool isDerefOfVar(Expr* aExpr, Var*& aVar);

    MathModes* getMathModes() { return &fMathModes; }

protected:
    // The utility function for the call: the first function registered under aName, or under
    // aName with "_1", "_2", ... appended, whose parameter and result types are aInputs and
    // aOutputs and that was built with aOptions (the options its name leaves out, recorded with
    // the function as its body options). Null when none is; aFreeName is then the first of those
    // names under which nothing is registered, for a new function (a text of the context).
    Fcn* findFittingFcn(const char* aName, const std::vector<Type*>& aInputs, const std::vector<Type*>& aOutputs,
                        const std::string& aOptions, const char*& aFreeName);
    // aExpr read as aType with the same stored integer: itself when it has that type, a
    // reinterpretation between fixed-point types otherwise (with a container change when the
    // word lengths differ).
    Expr* sameBitsAs(Expr* aExpr, Type* aType);

    MathModes fMathModes{OVERFLOW_MODE_WRAP, FXP_ROUND_FLOOR, false, false};
};

}  // namespace CG
