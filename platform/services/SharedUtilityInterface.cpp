// Shared-utility records and the recording interface.
#include "services/SharedUtilityInterface.hpp"

namespace SCM {

SCMBasicUtilityIdentity::~SCMBasicUtilityIdentity() = default;
SCMBasicUtilityData::~SCMBasicUtilityData() = default;
SharedUtilityInterface::~SharedUtilityInterface() = default;

const char* RecordingSharedUtilityInterface::registerSharedUtility(const SCMBasicUtilityIdentity& aIdentity,
                                                                   const SCMBasicUtilityData& aData)
{
    // Recorded before the lookup, so repeated registrations of one identity each leave an entry.
    fRegistrations.push_back(Registration{aIdentity.text(), aData.text()});
    auto it = fAnswers.find(aIdentity.text());
    // Each text has its own heap string: growing the vector moves only the pointers, so addresses
    // returned by earlier calls stay valid.
    fTexts.emplace_back(new std::string(it != fAnswers.end() ? it->second : std::string(aData.text())));
    return fTexts.back()->c_str();
}

}  // namespace SCM
