// The library's switch objects.
#include "facade/loweringswitches.hpp"

// Defines a testing hook, constructed from its switch name and a description text.
BxTestingHook BXFEAT_KMZCGUtilFunctionSanityChecker("KMZCGUtilFunctionSanityChecker",
                                                    "Enables sanity checker for lookupnd using checksum");
