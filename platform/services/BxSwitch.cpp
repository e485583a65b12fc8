// Switch objects.
#include "services/BxSwitch.hpp"

#include <algorithm>
#include <cstring>

namespace {

// The switches that exist, in the order they were made.
std::vector<BxSwitch*>& registry()
{
    // Built on first use, so a switch with static storage in another source file can register
    // during start-up whatever the initialization order, and the list outlives such a switch.
    static std::vector<BxSwitch*> switches;
    return switches;
}

}  // namespace

BxSwitch::BxSwitch(const char* aName, const char* aDescription, bool aOn) : BxSwitch(aName, aDescription, "", "", aOn) {}

BxSwitch::BxSwitch(const char* aName, const char* aDescription, const char* aSourceFile, const char* aGroup, bool aOn)
    : fName(aName ? aName : ""),
      fDescription(aDescription ? aDescription : ""),
      fSourceFile(aSourceFile ? aSourceFile : ""),
      fGroup(aGroup ? aGroup : ""),
      fOn(aOn)
{
    // Stores the bare address while a derived object is still under construction, so the entry
    // must not be used as a BxFeature or BxTestingHook yet.
    registry().push_back(this);
}

BxSwitch::~BxSwitch()
{
    auto& switches = registry();
    switches.erase(std::remove(switches.begin(), switches.end(), this), switches.end());
}

BxSwitch* BxSwitch::find(const char* aName)
{
    for (BxSwitch* s : registry()) {
        // Names are not checked for uniqueness: of two switches with the same name, the one made
        // first is found. A null name matches nothing.
        if (aName != nullptr && s->fName == aName) {
            return s;
        }
    }
    return nullptr;
}

std::vector<BxSwitch*> BxSwitch::registered() { return registry(); }

BxFeature::BxFeature(const char* aName, const char* aDescription, const char* aSourceFile, const char* aGroup,
                     int aNumber, int aDefaultEnabled, BxSwitchCallback aCallback)
    : BxSwitch(aName, aDescription, aSourceFile, aGroup, aDefaultEnabled != 0), fNumber(aNumber), fCallback(aCallback)
{
}

BxTestingHook::BxTestingHook(const char* aName, const char* aDescription, const char* aSourceFile, const char* aGroup,
                             int aValue, BxSwitchCallback aCallback)
    : BxSwitch(aName, aDescription, aSourceFile, aGroup, aValue != 0), fCallback(aCallback)
{
}

bool BxSwitch::isOn() const
{
    // The counter is mutable so that a const read can still be counted.
    ++fReads;
    return fOn;
}

BxFeature::~BxFeature() = default;

BxTestingHook::~BxTestingHook() = default;

// Reads fOn directly because isOn() would add to the read count. The old value is saved before the
// body changes it, and the switch must outlive this object.
ScopedSwitch::ScopedSwitch(BxSwitch& aSwitch, bool aOn) : fSwitch(aSwitch), fWasOn(aSwitch.fOn)
{
    fSwitch.setOn(aOn);
}

ScopedSwitch::~ScopedSwitch() { fSwitch.setOn(fWasOn); }
