// Text conversion, console output and switch objects.
#include <gtest/gtest.h>

#include "services/BxSwitch.hpp"
#include "services/i18n.hpp"
#include "services/vzpPrintf.hpp"

namespace {

TEST(TextConversion, Utf8AndUtf16RoundTripAndBadBytesBecomeReplacements)
{
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case valid[] = {
        {"plain", u"plain"},
        {"\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : valid) {
        EXPECT_EQ(wq::i18n::to_ustring(c.utf8), c.utf16);
        EXPECT_EQ(wq::i18n::to_string(c.utf16), c.utf8);
    }
    const Case invalid[] = {
        {"\x80", u"\uFFFD"},                          // a stray continuation byte
        {"\xC3", u"\uFFFD"},                          // a truncated sequence
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                // an overlong encoding
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},      // an encoded surrogate
        {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"x\xFFy", u"x\uFFFDy"},
    };
    for (const Case& c : invalid) {
        EXPECT_EQ(wq::i18n::to_ustring(c.utf8), c.utf16);
    }
    EXPECT_EQ(wq::i18n::to_string(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(wq::i18n::to_ustring(nullptr), u"");
}

TEST(ConsoleOutput, ACaptureReceivesWhatWouldBePrinted)
{
    VZP::OutputCapture outer;
    EXPECT_EQ(vzpPrintf("%s=%d\n", "x", 42), 5);
    {
        VZP::OutputCapture inner;
        vzpPrintf("\n\n%s\n", "inner");
        EXPECT_EQ(inner.text(), "\n\ninner\n");
    }
    vzpPrintf("%s", "after");
    EXPECT_EQ(outer.text(), "x=42\nafter");
}

}  // namespace

TEST(Switches, ReadsAreCountedAndScopedSettingsRestored)
{
    BxTestingHook hook("hook", "a hook");
    EXPECT_STREQ(hook.name(), "hook");
    EXPECT_STREQ(hook.description(), "a hook");
    EXPECT_FALSE(hook.isOn());
    {
        ScopedSwitch on(hook, true);
        EXPECT_TRUE(hook.isOn());
    }
    EXPECT_FALSE(hook.isOn());
    EXPECT_EQ(hook.readCount(), 3u);
    hook.resetReadCount();
    EXPECT_EQ(hook.readCount(), 0u);
}
