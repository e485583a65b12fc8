// Switch objects of the modelling product's services: features and testing hooks, each with a
// name, a description, the source file and group that register it, and an on/off value. Every
// read of the value is counted. A switch is registered by name while it exists, so that a host
// can find and set the switches of a loaded library.
#pragma once

#include <string>
#include <vector>

class BxSwitch {
public:
    BxSwitch(const char* aName, const char* aDescription, bool aOn = false);
    virtual ~BxSwitch();
    BxSwitch(const BxSwitch&) = delete;
    BxSwitch& operator=(const BxSwitch&) = delete;

    const char* name() const { return fName.c_str(); }
    const char* description() const { return fDescription.c_str(); }
    const char* sourceFile() const { return fSourceFile.c_str(); }
    const char* group() const { return fGroup.c_str(); }
    // The switch registered under the name; null when none is.
    static BxSwitch* find(const char* aName);
    // Every registered switch, in registration order.
    static std::vector<BxSwitch*> registered();
    // The value; counted.
    bool isOn() const;
    operator bool() const { return isOn(); }
    void setOn(bool aOn) { fOn = aOn; }
    // Reads of the value since the switch was made or the count was reset.
    unsigned readCount() const { return fReads; }
    void resetReadCount() { fReads = 0; }

protected:
    BxSwitch(const char* aName, const char* aDescription, const char* aSourceFile, const char* aGroup, bool aOn);

private:
    friend class ScopedSwitch;
    std::string fName;
    std::string fDescription;
    std::string fSourceFile;
    std::string fGroup;
    bool fOn;
    mutable unsigned fReads = 0;
};

// Called when a switch changes; no callback is a null pointer.
using BxSwitchCallback = void (*)(BxSwitch& aSwitch);

// A switch of a product feature: a feature number, enabled or not by default.
class BxFeature : public BxSwitch {
public:
    using BxSwitch::BxSwitch;
    BxFeature(const char* aName, const char* aDescription, const char* aSourceFile, const char* aGroup, int aNumber,
              int aDefaultEnabled, BxSwitchCallback aCallback);
    ~BxFeature() override;
    int number() const { return fNumber; }
    // The value; counted.
    bool enabled() const { return isOn(); }
    BxSwitchCallback callback() const { return fCallback; }

private:
    int fNumber = 0;
    BxSwitchCallback fCallback = nullptr;
};

// A switch that tests turn on to make generated code checkable: non-zero means on.
class BxTestingHook : public BxSwitch {
public:
    using BxSwitch::BxSwitch;
    BxTestingHook(const char* aName, const char* aDescription, const char* aSourceFile, const char* aGroup, int aValue,
                  BxSwitchCallback aCallback);
    ~BxTestingHook() override;
    // The value as a number; counted.
    int value() const { return isOn() ? 1 : 0; }
    BxSwitchCallback callback() const { return fCallback; }

private:
    BxSwitchCallback fCallback = nullptr;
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
