// The bit packer: exact strings for a table of pushes, type codes and their refusals, the
// capacity and value checks, and a round trip of every letter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lookup/bitpacker.hpp"
#include "qxir/Assert.hpp"

namespace {

// Container word lengths as the n-D lookup naming answers them: the smallest of 8, 16, 32,
// 64 and 128 bits that holds the word length; a test can force another answer.
class StandardContainers : public ContainerGetter {
public:
    // The word length picks the answer: 16 bits gives 16, 17 bits gives 32. The signedness and
    // exponent of the property play no part.
    uint32_t getContainerWordLength(const fxpDataTypeProp* aProp) override
    {
        if (forced != 0) {
            return forced;
        }
        for (uint32_t w : {8u, 16u, 32u, 64u, 128u}) {
            if (aProp->wordLength <= w) {
                return w;
            }
        }
        // Reached above 128 bits. The Container256IsRefused case forces the same answer and shows
        // that pushType refuses it.
        return 256;
    }
    // 0 means no override. PackTest makes a new getter for each case, so an answer forced by one
    // case does not reach the next.
    uint32_t forced = 0;
};

// One row of the table. The push runs on an empty packer, and the string, the bit count and the
// returned flag are then compared with the row. A refused type has result false, an empty string
// and 0 bits.
struct PackCase {
    std::string name;
    std::function<bool(BitPacker&, StandardContainers&)> push;  // the result of the last push
    std::string expected;
    bool result = true;
    uint32_t bits = 0;
};

// googletest finds this overload by argument-dependent lookup and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const PackCase& aCase, std::ostream* aOut) { *aOut << aCase.name; }

std::vector<PackCase> packCases()
{
    using P = fxpDataTypeProp;
    // The closures copy their arguments because they run long after packCases has returned.
    // pushBits yields no flag here, so the case reports true.
    auto bits = [](uint32_t aValue, uint32_t aCount) {
        return [=](BitPacker& p, StandardContainers&) {
            p.pushBits(aValue, aCount);
            return true;
        };
    };
    // The address handed to pushType is that of the closure's own copy of the property, which
    // lives as long as the PackCase.
    auto type = [](P aProp, bool aWithExponent) {
        return [=](BitPacker& p, StandardContainers&) { return p.pushType(&aProp, aWithExponent); };
    };
    // The answer is forced before pushType asks for it; the 16-bit property alone would give 16.
    auto forcedType = [](uint32_t aWordLength) {
        return [=](BitPacker& p, StandardContainers& c) {
            c.forced = aWordLength;
            P prop = P::fixpt(true, 16);
            return p.pushType(&prop, false);
        };
    };
    // Bits are cut into pieces of five from the front, and each piece picks a letter. In the type
    // cases the first piece is the container length / 8 + 1: 8 bits gives 2 ("d"), 24 gives 4
    // ("g"), 128 gives 17 ("w"). A sign bit follows, then the exponent as eight two's complement
    // bits when asked for. 12 is no multiple of 8, and 256 would give 33, too large for five bits.
    // Exponent -129 is refused even where the exponent is not pushed.
    return {
        {"Nothing", [](BitPacker&, StandardContainers&) { return true; }, "", true, 0},
        {"Piece0", bits(0, 5), "b", true, 5},
        {"Piece21", bits(21, 5), "a", true, 5},
        {"Piece22", bits(22, 5), "0", true, 5},
        {"Piece31", bits(31, 5), "9", true, 5},
        // 13 bits: three letters, the last piece filled with zero bits (11111 11111 111|00).
        {"ThirteenOnes", bits(0x1FFF, 13), "996", true, 13},
        {"ThirtyTwoBits", bits(0x80000001u, 32), "vbbbbbl", true, 32},
        {"Bit", [](BitPacker& p, StandardContainers&) { p.pushBit(true); return true; }, "v", true, 1},
        // 00011 1 11111100: code 3 (16 bits), signed, exponent -4.
        {"Signed16En4WithExponent", type(P::fixpt(true, 16, -4), true), "f92", true, 14},
        {"Signed16En4", type(P::fixpt(true, 16, -4), false), "fv", true, 6},
        {"Unsigned8", type(P::fixpt(false, 8), true), "dbb", true, 14},
        {"Signed32", type(P::fixpt(true, 32, 3), true), "hvj", true, 14},
        {"Unsigned128", type(P::fixpt(false, 128), false), "wb", true, 6},
        // Floating kinds: code 0 (double, scaled double) or 1 (single), sign 1.
        {"DoubleWithExponent", type(P::doubleProp(), true), "bvb", true, 14},
        {"ScaledDouble", type(P::scaledDouble(true, 16, -4), false), "bv", true, 6},
        {"Single", type(P::singleProp(), false), "cv", true, 6},
        {"NoDescription", [](BitPacker& p, StandardContainers&) { return p.pushType(nullptr, false); }, "bb", true, 6},
        {"ExponentMinus128", type(P::fixpt(true, 16, -128), true), "f2b", true, 14},
        {"Exponent126", type(P::fixpt(true, 16, 126), true), "f16", true, 14},
        {"Exponent127IsRefused", type(P::fixpt(true, 16, 127), true), "", false, 0},
        {"ExponentMinus129IsRefused", type(P::fixpt(true, 16, -129), false), "", false, 0},
        {"Container24", forcedType(24), "gv", true, 6},
        {"Container12IsRefused", forcedType(12), "", false, 0},
        {"Container256IsRefused", forcedType(256), "", false, 0},
    };
}

class PackTest : public ::testing::TestWithParam<PackCase> {};

TEST_P(PackTest, Spells)
{
    BitPacker packer(23);
    StandardContainers containers;
    packer.setContainerGetter(&containers);
    // A refused type must answer false without raising an assertion, so the list of texts stays
    // empty for those cases too.
    CG::AssertionRecorder recorder;
    EXPECT_EQ(GetParam().push(packer, containers), GetParam().result);
    EXPECT_EQ(packer.numBits(), GetParam().bits);
    EXPECT_EQ(std::string(packer.getString()), GetParam().expected);
    // A refusal does not make the packer invalid; running out of capacity does, as
    // CapacityIsFiveBitsAPiece shows.
    EXPECT_TRUE(packer.isValid());
    EXPECT_TRUE(recorder.texts().empty());
}

INSTANTIATE_TEST_SUITE_P(BitPacker, PackTest, ::testing::ValuesIn(packCases()),
                         [](const ::testing::TestParamInfo<PackCase>& aInfo) { return aInfo.param.name; });

TEST(BitPackerTest, CapacityIsFiveBitsAPiece)
{
    BitPacker packer(23);
    for (int i = 0; i < 115; ++i) {
        packer.pushBit(i % 2 == 0);
    }
    EXPECT_TRUE(packer.isValid());
    // Bit 116 no longer fits into 23 pieces. It is dropped, the count stays at 115 and the packer
    // turns invalid, while the string of the first 115 bits can still be read.
    packer.pushBit(true);
    EXPECT_FALSE(packer.isValid());
    EXPECT_EQ(packer.numBits(), 115u);
    // 10101 01010 ...: pieces 21 ("a") and 10 ("n"), alternating.
    std::string expected;
    for (int i = 0; i < 23; ++i) {
        expected += i % 2 == 0 ? "a" : "n";
    }
    EXPECT_EQ(std::string(packer.getString()), expected);
    // A type that overflows reports false.
    BitPacker small(1);
    // A null description needs no container getter, but with its exponent it takes 14 bits and one
    // piece holds 5.
    EXPECT_FALSE(small.pushType(nullptr, true));
    EXPECT_FALSE(small.isValid());
}

TEST(BitPackerTest, ValuesWiderThanTheirCountAreReportedAndNotPushed)
{
    BitPacker packer(4);
    // In this mode a failed assertion is noted and the function that raised it returns, so one
    // test can go through several failures.
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    // 4 is binary 100 and needs three bits; 1u << 31 needs 32; and with a count of 0 the value 1
    // is already too wide.
    packer.pushBits(4, 2);
    packer.pushBits(1u << 31, 31);
    packer.pushBits(1, 0);
    EXPECT_EQ(recorder.texts(), std::vector<std::string>(3, "(inBits & (~((uint32_T)(1<<inNumBits) - 1U))) == 0"));
    EXPECT_EQ(packer.numBits(), 0u);
    packer.pushBits(0, 0);
    // With a count of 32 each value fits, so no fourth text appears. The four pieces are full
    // after 20 bits, where the count stops.
    packer.pushBits(0xFFFFFFFFu, 32);
    EXPECT_EQ(packer.numBits(), 20u);
    EXPECT_EQ(recorder.texts().size(), 3u);
    // A fixed-point type needs the container getter.
    fxpDataTypeProp prop;
    EXPECT_FALSE(packer.pushType(&prop, false));
    EXPECT_EQ(recorder.texts().back(), "mGetter != 0");
    EXPECT_EQ(recorder.reports().back().file, "lookup/bitpacker.cpp");
}

TEST(BitPackerTest, TheStringIsMadeOnceFromTheReadPosition)
{
    BitPacker packer(4);
    packer.pushBits(0x3FF, 10);
    EXPECT_EQ(packer.popBit(), 1u);
    EXPECT_EQ(std::string(packer.getString()), "98");  // 11111 1111|0 read from bit 1
    // The string was already built by the first getString, so these five bits do not show up in
    // it; reset drops it.
    packer.pushBits(0, 5);
    EXPECT_EQ(std::string(packer.getString()), "98");
    packer.reset();
    EXPECT_EQ(packer.numBits(), 0u);
    EXPECT_EQ(std::string(packer.getString()), "");
    // Popping from an empty packer gives 0 and needs no check by the caller.
    EXPECT_EQ(packer.popBit(), 0u);
    EXPECT_EQ(packer.popPiece(), 0u);
}

TEST(BitPackerTest, EveryLetterRoundTrips)
{
    // The position of a letter is its five-bit value: "b" is 0, "v" is 16, "a" is 21, "0" is 22
    // and "9" is 31.
    const std::string alphabet = "bcdfghjklmnpqrstvwxyza0123456789";
    BitPacker packer(32);
    for (uint32_t v = 0; v < 32; ++v) {
        EXPECT_EQ(BitPacker::pieceToChar(static_cast<uint8_t>(v)), alphabet[v]);
        packer.pushBits(v, 5);
    }
    std::string spelled = packer.getString();
    // An assert, because the loop below indexes the spelled string up to position 31.
    ASSERT_EQ(spelled, alphabet);
    for (uint32_t v = 0; v < 32; ++v) {
        EXPECT_EQ(alphabet.find(spelled[v]), v);
    }
    CG::AssertionRecorder recorder(CG::AssertionRecorder::RECORD_AND_RETURN);
    // 32 is the first value that does not fit into five bits; after the assertion the answer is
    // the null character.
    EXPECT_EQ(BitPacker::pieceToChar(32), '\0');
    EXPECT_EQ(recorder.texts(), std::vector<std::string>{"inPiece < (1 << kBitsPerPiece)"});
}

}  // namespace
