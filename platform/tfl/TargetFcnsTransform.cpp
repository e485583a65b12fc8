// The recording target-function transform.
#include "tfl/TargetFcnsTransform.hpp"

namespace CG {
namespace lowering {

namespace {
// Keeps a process-wide log of transform applications and one installed callback, both created on
// first use. An application is logged before the callback runs, so the callback finds its own
// entry last in the log.
std::vector<TransformApplication>& applications()
{
    static std::vector<TransformApplication> log;
    return log;
}
std::function<void(Scope*)>& installedTransform()
{
    static std::function<void(Scope*)> transform;
    return transform;
}
}  // namespace

TargetFcnsUsage::~TargetFcnsUsage() = default;

void cg_transform_target_fcns(Scope* aScope, MemPool* aPool, const char* aName, bool aFlag, int aLoweringMode,
                              TargetFcnsUsage* aUsage)
{
    // A null name is stored as empty text with nameGiven false, which keeps it distinct from an
    // empty name that was given.
    applications().push_back(
        TransformApplication{aScope, aPool, aName ? aName : "", aName != nullptr, aFlag, aLoweringMode, aUsage});
    if (installedTransform()) {
        installedTransform()(aScope);
    }
}

const std::vector<TransformApplication>& recordedTransformApplications() { return applications(); }

void clearRecordedTransformApplications() { applications().clear(); }

std::function<void(Scope*)> setTargetFcnsTransform(std::function<void(Scope*)> aTransform)
{
    // The previous function is returned so that a caller can put it back; installing an empty one
    // turns the callback off.
    std::function<void(Scope*)> previous = installedTransform();
    installedTransform() = std::move(aTransform);
    return previous;
}

}  // namespace lowering
}  // namespace CG
