// Switch objects of the modelling product's services: features and testing hooks, each with a
// name, a description and an on/off value. Every read of the value is counted.
#pragma once

#include <string>

class BxSwitch {
public:
    BxSwitch(const char* aName, const char* aDescription, bool aOn = false);
    virtual ~BxSwitch();
    BxSwitch(const BxSwitch&) = delete;
    BxSwitch& operator=(const BxSwitch&) = delete;

    const char* name() const { return fName.c_str(); }
    const char* description() const { return fDescription.c_str(); }
    // The value; counted.
    bool isOn() const;
    operator bool() const { return isOn(); }
    void setOn(bool aOn) { fOn = aOn; }
    // Reads of the value since the switch was made or the count was reset.
    unsigned readCount() const { return fReads; }
    void resetReadCount() { fReads = 0; }

private:
    friend class ScopedSwitch;
    std::string fName;
    std::string fDescription;
    bool fOn;
    mutable unsigned fReads = 0;
};

// A switch of a product feature.
class BxFeature : public BxSwitch {
public:
    using BxSwitch::BxSwitch;
    ~BxFeature() override;
};

// A switch that tests turn on to make generated code checkable.
class BxTestingHook : public BxSwitch {
public:
    using BxSwitch::BxSwitch;
    ~BxTestingHook() override;
};

// Sets a switch for the lifetime of the object and restores its value afterwards (neither
// counts as a read).
class ScopedSwitch {
public:
    ScopedSwitch(BxSwitch& aSwitch, bool aOn);
    ~ScopedSwitch();
    ScopedSwitch(const ScopedSwitch&) = delete;
    ScopedSwitch& operator=(const ScopedSwitch&) = delete;

private:
    BxSwitch& fSwitch;
    bool fWasOn;
};
