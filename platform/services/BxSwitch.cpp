// Switch objects.
#include "services/BxSwitch.hpp"

BxSwitch::BxSwitch(const char* aName, const char* aDescription, bool aOn)
    : fName(aName ? aName : ""), fDescription(aDescription ? aDescription : ""), fOn(aOn)
{
}

BxSwitch::~BxSwitch() = default;

bool BxSwitch::isOn() const
{
    ++fReads;
    return fOn;
}

BxFeature::~BxFeature() = default;

BxTestingHook::~BxTestingHook() = default;

ScopedSwitch::ScopedSwitch(BxSwitch& aSwitch, bool aOn) : fSwitch(aSwitch), fWasOn(aSwitch.fOn)
{
    fSwitch.setOn(aOn);
}

ScopedSwitch::~ScopedSwitch() { fSwitch.setOn(fWasOn); }
