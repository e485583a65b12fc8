// Reads the two switches that the library registers when it loads and exports: their names,
// groups and values.
#include <cstdio>

#include "facade/loweringswitches.hpp"

int main()
{
    for (BxSwitch* s : {static_cast<BxSwitch*>(BXFEAT_bxvqApproxFxpLUT),
                        static_cast<BxSwitch*>(BXFEAT_KMZCGUtilFunctionSanityChecker)}) {
        std::printf("%s %s %s\n", s->name(), s->group(), s->isOn() ? "on" : "off");
    }
    return BxSwitch::find("bxvqApproxFxpLUT") == BXFEAT_bxvqApproxFxpLUT ? 0 : 1;
}
