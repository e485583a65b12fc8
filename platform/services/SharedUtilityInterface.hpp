// The shared-utility manager's records and the interface through which generated utility
// functions are registered and found again across modules.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace SCM {

// What a utility is: its identity text ("ScalarMath" or "AlgorithmLowering" and its name).
class SCMBasicUtilityIdentity {
public:
    explicit SCMBasicUtilityIdentity(const char* aText) : fText(aText ? aText : "") {}
    virtual ~SCMBasicUtilityIdentity();
    const char* text() const { return fText.c_str(); }

private:
    std::string fText;
};

// What a utility holds: the name its generator proposes.
class SCMBasicUtilityData {
public:
    explicit SCMBasicUtilityData(const char* aText) : fText(aText ? aText : "") {}
    virtual ~SCMBasicUtilityData();
    const char* text() const { return fText.c_str(); }

private:
    std::string fText;
};

class SharedUtilityInterface {
public:
    virtual ~SharedUtilityInterface();
    // Registers a utility and answers the name to use for it; null or empty means "use the
    // proposed name". The caller keeps ownership of the records; the answered text belongs to
    // the interface and stays valid until the interface is destroyed.
    virtual const char* registerSharedUtility(const SCMBasicUtilityIdentity& aIdentity,
                                              const SCMBasicUtilityData& aData) = 0;
};

// An interface that records every registration and answers from a table of names by identity
// (unlisted identities: the proposed name).
class RecordingSharedUtilityInterface : public SharedUtilityInterface {
public:
    struct Registration {
        std::string identity;
        std::string data;
    };

    const char* registerSharedUtility(const SCMBasicUtilityIdentity& aIdentity, const SCMBasicUtilityData& aData) override;

    void answer(const std::string& aIdentity, const std::string& aName) { fAnswers[aIdentity] = aName; }
    const std::vector<Registration>& registrations() const { return fRegistrations; }

private:
    std::map<std::string, std::string> fAnswers;
    std::vector<Registration> fRegistrations;
    std::vector<std::unique_ptr<std::string>> fTexts;
};

}  // namespace SCM
