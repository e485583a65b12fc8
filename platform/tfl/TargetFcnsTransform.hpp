// The target-function transform of the target function library: applied to a scope, it would
// map calls onto the target's replacement functions. This stand-in records each application
// and runs the transform a test installed, if any.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct MemPool;

namespace CG {

class Scope;

namespace lowering {

// Which target functions a transform used; the caller owns it and the transform fills it.
class TargetFcnsUsage {
public:
    virtual ~TargetFcnsUsage();
    std::vector<std::string> used;
};

void cg_transform_target_fcns(Scope* aScope, MemPool* aPool, const char* aName, bool aFlag, int aLoweringMode,
                              TargetFcnsUsage* aUsage);

struct TransformApplication {
    Scope* scope;
    MemPool* pool;
    std::string name;
    bool nameGiven;
    bool flag;
    int loweringMode;
    TargetFcnsUsage* usage;
};

// Every application since the last clear, in order.
const std::vector<TransformApplication>& recordedTransformApplications();
void clearRecordedTransformApplications();
// The transform to run on each application (none by default); returns the previous one.
std::function<void(Scope*)> setTargetFcnsTransform(std::function<void(Scope*)> aTransform);

}  // namespace lowering
}  // namespace CG
