// Call builders.
#include "qxir/CallExprBuilder.hpp"

#include "qxir/Fcn.hpp"
#include "qxir/Type.hpp"
#include "qxir/TypeFactory.hpp"

namespace CG {

// Each setCallee overload clears what the other one set, so the last call decides which branch
// build() takes.
CallExprBuilder& CallExprBuilder::setCallee(Fcn* aCallee)
{
    fCallee = aCallee;
    fCalleeExpr = nullptr;
    return *this;
}

CallExprBuilder& CallExprBuilder::setCallee(Expr* aCalleeExpr)
{
    fCalleeExpr = aCalleeExpr;
    fCallee = nullptr;
    return *this;
}

CallExprBuilder& CallExprBuilder::addInput(Expr* aInput)
{
    // Inputs are passed in the order they were added. build() does not clear the list, so a second
    // build would pass the same nodes again.
    fInputs.push_back(aInput);
    return *this;
}

CallExprBuilder& CallExprBuilder::setMathModes(const MathModes& aModes)
{
    fModes = aModes;
    return *this;
}

CallExprBuilder& CallExprBuilder::setType(Type* aType)
{
    fType = aType;
    return *this;
}

CallExpr* CallExprBuilder::build()
{
    if (fCallee != nullptr) {
        // The type may still be null here and is passed on unchanged.
        return fFactory.callExpr(fCallee, fInputs, fModes, fType);
    }
    if (fCalleeExpr == nullptr) {
        return nullptr;
    }
    Type* t = fType;
    if (t == nullptr) {
        // A constant that wraps a function gives that function's first output type. Any other
        // callee expression, such as a computed function pointer, falls back to void, so call
        // setType when its result is used.
        const ConstExpr* c = ConstExpr::cast(fCalleeExpr);
        const Fcn* callee = c ? Fcn::cast(c->value()) : nullptr;
        t = (callee && callee->numOutputs() > 0) ? callee->outputType(0) : fFactory.types().voidType();
    }
    // This overload takes the type before the modes, the reverse of the one above.
    return fFactory.callExpr(fCalleeExpr, fInputs, t, fModes);
}

MultiOutputCallExprBuilder& MultiOutputCallExprBuilder::setCallee(Fcn* aCallee)
{
    fCallee = aCallee;
    return *this;
}

MultiOutputCallExprBuilder& MultiOutputCallExprBuilder::addInput(Expr* aInput)
{
    fInputs.push_back(aInput);
    return *this;
}

MultiOutputCallExprBuilder& MultiOutputCallExprBuilder::addOutput(Expr* aOutput)
{
    // The order of the calls is the order of the outputs passed to the factory.
    fOutputs.push_back(aOutput);
    return *this;
}

MultiOutputCallExprBuilder& MultiOutputCallExprBuilder::setMathModes(const MathModes& aModes)
{
    fModes = aModes;
    return *this;
}

MultiOutputCallExpr* MultiOutputCallExprBuilder::build()
{
    // There is no type to choose here, because the results are written through the output
    // addresses.
    return fCallee ? fFactory.multiOutputCallExpr(fCallee, fInputs, fOutputs, fModes) : nullptr;
}

}  // namespace CG
