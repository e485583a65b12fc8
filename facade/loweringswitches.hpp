// The library's switch objects. Until they are registered with the services at load time they
// are plain objects that start off and that tests set.
#pragma once

#include "services/BxSwitch.hpp"

// "KMZCGUtilFunctionSanityChecker": while it is on, every n-D lookup call builds a utility
// function of its own and the facade lowerers use no short alternate name.
extern BxTestingHook BXFEAT_KMZCGUtilFunctionSanityChecker;
