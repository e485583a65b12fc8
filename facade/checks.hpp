// Checks that report a failed condition and give up: the code that follows them never runs on
// what they found missing, whether the assertion handler returns or not.
#pragma once

#include "qxir/Assert.hpp"

// A check of a builder: when aCondition fails, the text is reported as a failed check and the
// builder gives up, returning aResult, so the call it was building for stays unchanged.
#define ALG_CHECK_OR_RETURN(aCondition, aText, aResult)         \
    do {                                                        \
        if (!(aCondition)) {                                    \
            client_assertion_failed(__FILE__, __LINE__, aText); \
            return aResult;                                     \
        }                                                       \
    } while (0)
// The same for builders of nodes, which give up with null.
#define ALG_REQUIRE_TEXT(aCondition, aText) ALG_CHECK_OR_RETURN(aCondition, aText, nullptr)
// The same, reporting the condition as written.
#define ALG_REQUIRE(aCondition) ALG_REQUIRE_TEXT(aCondition, #aCondition)
