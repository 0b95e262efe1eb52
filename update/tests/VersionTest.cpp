/*
 * Checks TVersion, four numbers that are read from comma or dotted text, written back in several
 * forms, packed into one integer, compared and assigned. The parsing tests go through
 * SplitCommaText, directly or by way of the setters. Comparison works on the parts and not on the
 * packed integer, whose limits are tested here too.
 */
#include "update/Version.h"

#include <gtest/gtest.h>

namespace {

TVersion parsed3d(const std::string &text)
{
    TVersion v;
    v.SetString3d(text);
    return v;
}

TEST(Version, DefaultIsOneZeroZeroZero)
{
    TVersion v;
    EXPECT_EQ(v._AsString(), "1.0.0.0");
    EXPECT_EQ(v._AsString3d(), "001.000.000.000");
    EXPECT_EQ(v.GetCommaText(), "1,0,0,0");
}

TEST(Version, TextForms)
{
    const TVersion v(2, 1, 2, 2);
    EXPECT_EQ(v._AsString(), "2.1.2.2");
    EXPECT_EQ(v._AsString3d(), "002.001.002.002");
    EXPECT_EQ(v.GetCommaText(), "2,1,2,2");
    // Three digits are a minimum width, not a limit: 7890 is written whole.
    EXPECT_EQ(TVersion(12, 345, 6, 7890)._AsString3d(), "012.345.006.7890");
}

TEST(Version, CommaTextRules)
{
    struct Case {
        const char *text;
        const char *expected;
        bool threeD;
    } cases[] = {
        {"2,1,2", "0.0.0.0", false},       {"2,1,2,x", "0.0.0.0", false},   {"2,1,2,2,9", "2.1.2.2", false},
        {"2.1.2.2", "0.0.0.0", false},     {"2 1 2 2", "2.1.2.2", false},   {"\"2\",1,2,2", "2.1.2.2", false},
        {"2.1.2.2", "2.1.2.2", true},      {"002.001.002.010", "2.1.2.10", true},
        {"", "0.0.0.0", false},            {"2,,2,2", "0.0.0.0", false},
    };
    for (const auto &c : cases) {
        TVersion v(7, 7, 7, 7);
        if (c.threeD)
            v.SetString3d(c.text);
        else
            v.SetCommaText(c.text);
        EXPECT_EQ(v._AsString(), c.expected) << "input: " << c.text;
    }
}

TEST(Version, ToIntPacksDigitGroups)
{
    EXPECT_EQ(TVersion(2, 1, 2, 2).ToInt(3), 20102002);  // "020102002" read as a number
    EXPECT_EQ(TVersion(3, 0, 2, 21).ToInt(3), 30002021);
    EXPECT_EQ(TVersion(2, 1, 2, 2).ToInt(4), 201020002);
    // With 0 the build is joined without padding: 2, 01, 02, 2.
    EXPECT_EQ(TVersion(2, 1, 2, 2).ToInt(0), 201022);
    EXPECT_EQ(TVersion(99, 99, 99, 999).ToInt(3), 999999999);
    EXPECT_EQ(TVersion(100, 0, 0, 0).ToInt(3), 1000000000);
    // 2150000000 is above 2147483647, the largest 32-bit int, so the result is -1.
    EXPECT_EQ(TVersion(215, 0, 0, 0).ToInt(3), -1);
}

TEST(Version, OrderingComparesPartsInTurn)
{
    const TVersion a(2, 1, 2, 2), b(2, 1, 2, 10), same(2, 1, 2, 2);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a == same && a <= same && a >= same);
    EXPECT_FALSE(a < same || a > same);
    // Where the packed integer went wrong: a build past three digits, a major past 214.
    EXPECT_TRUE(TVersion(2, 1, 2, 1000) < TVersion(2, 1, 3, 0));
    EXPECT_TRUE(TVersion(215, 0, 0, 0) > TVersion(2, 1, 3, 0));
    EXPECT_TRUE(TVersion(3, 0, 0, 0) > TVersion(2, 99, 99, 999));
}

TEST(Version, AssignmentCopiesNumbersNotOwner)
{
    // A made-up address that serves for comparison only and must not be dereferenced.
    TPrograma *owner = reinterpret_cast<TPrograma *>(0x1);
    TVersion source(4, 3, 2, 1);
    source.Texto1 = "uno";
    source.Texto2 = "dos";
    TVersion target;
    target.Programa = owner;
    // Assignment copies the numbers and Texto1, but leaves the target's Texto2 and Programa as
    // they were.
    target = source;
    EXPECT_EQ(target._AsString(), "4.3.2.1");
    EXPECT_EQ(target.Texto1, "uno");
    EXPECT_EQ(target.Texto2, "");
    EXPECT_EQ(target.Programa, owner);
}

TEST(Version, CommaTextSplitsLikeThePlatform)
{
    // A comma with blanks around it, or a run of blanks, is one separator; quotes keep "d e"
    // together.
    EXPECT_EQ(SplitCommaText("a, b  c,\"d e\""), (std::vector<std::string>{"a", "b", "c", "d e"}));
    // A comma at the end still opens an item, which is empty.
    EXPECT_EQ(SplitCommaText("a,"), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(parsed3d("1.2.3.4.5")._AsString(), "1.2.3.4");
}

}  // namespace
