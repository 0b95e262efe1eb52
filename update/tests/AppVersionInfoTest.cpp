/*
 * Checks what TAppVersionInfo reads from a program's version resource and how the names of systems
 * and languages are put together. The file-based tests name a file, enable reading and then query;
 * one test feeds the resource as text instead. The expected numbers and strings belong to the
 * program at ZEL_VERSIONED_FIXTURE, so a change to its resource has to be matched here. The naming
 * tests need no fixture and work from filled-in records, language identifiers or the running
 * system.
 */
#include "update/AppVersionInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

TEST(AppVersionInfo, ReadsKnownValuesOfAProgram)
{
    TAppVersionInfo info;
    int changes = 0;
    info.OnChange = [&](TAppVersionInfo &) { ++changes; };
    // The blanks around the path are part of the test: FileName() has to give it back trimmed.
    info.SetFileName(std::string("  ") + ZEL_VERSIONED_FIXTURE + " ");
    EXPECT_EQ(info.FileName(), ZEL_VERSIONED_FIXTURE);
    EXPECT_EQ(info.GetProductName(), "") << "nothing is read while disabled";

    info.SetEnabled(true);
    ASSERT_TRUE(info.HasVersionInfo());
    // One change for the file name and one for enabling, so the listener hears of a new name even
    // while reading is disabled.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(info.GetFileVersionMajor(), 3u);
    EXPECT_EQ(info.GetFileVersionMinor(), 4u);
    EXPECT_EQ(info.GetFileVersionRelease(), 5u);
    EXPECT_EQ(info.GetFileVersionBuild(), 678u);
    EXPECT_EQ(info.GetProductVersionMajor(), 2u);
    EXPECT_EQ(info.GetProductVersionBuild(), 2u);
    // The raw value packs four 16-bit parts with the major on top: 0x00020001 is 2.1 and
    // 0x00020002 is 2.2, together 2.1.2.2.
    EXPECT_EQ(info.GetRawProductVersion(), (std::uint64_t(0x00020001) << 32) | 0x00020002);
    EXPECT_TRUE(info.GetIsDebugBuild());
    EXPECT_TRUE(info.GetIsSpecialBuild());
    EXPECT_FALSE(info.GetIsPatched());
    EXPECT_FALSE(info.GetIsDll());
    EXPECT_EQ(info.GetFileDate().parts().year, 2020);

    // An item is four hex digits of language and four of code page: 040904E4 is language 0x0409
    // with code page 0x04E4, which is 1252. The first item is in use until an index is set, as the
    // path built next shows.
    EXPECT_EQ(info.Translations(), (std::vector<std::string>{"040904E4", "0C0A04E4"}));
    EXPECT_EQ(info.BuildStringFileInfo("DBVersion"), "\\StringFileInfo\\040904E4\\DBVersion");
    EXPECT_EQ(info.QueryStringValue("DBVersion"), "9.3.0.0");
    EXPECT_EQ(info.QueryStringValue("Telefono"), "900 123 456");
    EXPECT_EQ(info.QueryStringValue("NoSuchKey"), "");
    EXPECT_EQ(info.GetCompanyName(), "Test Company");
    info.SetLanguageCharsetIndex(1);
    EXPECT_EQ(info.GetProductName(), "PRUEBA");

    std::string raw;
    ASSERT_TRUE(info.QueryValue("\\VarFileInfo\\Translation", raw));
    // Two translations of four bytes each.
    ASSERT_EQ(raw.size(), 8u);
    ASSERT_TRUE(info.QueryValue("\\", raw));
    EXPECT_EQ(raw.size(), sizeof(TVSFixedFileInfo));
}

TEST(AppVersionInfo, EnableTwiceReadsOnceAndDisableClears)
{
    TAppVersionInfo info;
    info.SetFileName(ZEL_VERSIONED_FIXTURE);
    // Counting starts after the file name is set, so enabling gives 1, enabling again adds nothing
    // and disabling gives 2.
    int changes = 0;
    info.OnChange = [&](TAppVersionInfo &) { ++changes; };
    info.SetEnabled(true);
    info.SetEnabled(true);
    EXPECT_EQ(changes, 1);
    info.SetEnabled(false);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(info.HasVersionInfo());
    EXPECT_EQ(info.GetFileVersionMajor(), 0u);
    EXPECT_EQ(info.LanguageCharsetIndex(), -1);
    EXPECT_EQ(info.GetCompanyName(), "");
}

TEST(AppVersionInfo, FilesWithoutInformationLeaveItEmpty)
{
    const std::string text = testing::TempDir() + "/not-a-program.txt";
    std::ofstream(text) << "just text";
    // A system file, a plain text file and a missing path all have to end the same way, with no
    // exception and no values.
    for (const std::string &path : {std::string("/bin/sh"), text, std::string("/no/such/file")}) {
        TAppVersionInfo info;
        info.SetFileName(path);
        info.SetEnabled(true);
        EXPECT_FALSE(info.HasVersionInfo()) << path;
        EXPECT_EQ(info.GetProductVersionMajor(), 0u) << path;
        EXPECT_EQ(info.QueryStringValue("DBVersion"), "") << path;
    }
    std::remove(text.c_str());
}

TEST(AppVersionInfo, TranslationItemsThatAreNotEightHexDigitsAreSkipped)
{
    TAppVersionInfo info;
    info.SetEnabled(true);
    // Commas, semicolons and blanks all separate items. 040904E is one digit short; 0x0904E4,
    // +40904E4 and -40904E4 have eight characters, but a number parser that accepts a prefix or
    // sign would let them through, so every character has to be a hex digit. Lower case is
    // accepted and stored as upper case.
    info.ReadVersionInfoFromText("[VarFileInfo]\n"
                                 "Translation=ZZZZZZZZ,040904e4;0409xyz1 040904E 0x0904E4 +40904E4 0C0A04E4,-40904E4\n"
                                 "[StringFileInfo\\040904E4]\nProductName=UNO\n");
    ASSERT_TRUE(info.HasVersionInfo());
    EXPECT_EQ(info.Translations(), (std::vector<std::string>{"040904E4", "0C0A04E4"}));
    std::string raw;
    ASSERT_TRUE(info.QueryValue("\\VarFileInfo\\Translation", raw));
    ASSERT_EQ(raw.size(), 8u);
    // The bytes are 09 04 E4 04, two little-endian words, which a little-endian machine reads as
    // 0x04E40409.
    std::uint32_t first = 0;
    std::memcpy(&first, raw.data(), sizeof first);
    EXPECT_EQ(first, 0x04E40409u) << "language in the low half, code page in the high half";
    EXPECT_EQ(info.GetProductName(), "UNO");

    // The second text replaces the first. With no usable item the list falls back to language 0
    // and code page 0x04B0 (1200), a single four-byte entry.
    info.ReadVersionInfoFromText("[VarFileInfo]\nTranslation=GGGGGGGG\n");
    EXPECT_EQ(info.Translations(), (std::vector<std::string>{"000004B0"})) << "none left: the neutral one";
    ASSERT_TRUE(info.QueryValue("\\VarFileInfo\\Translation", raw));
    EXPECT_EQ(raw.size(), 4u);
}

TEST(AppVersionInfo, DisplaysAreToldOfChanges)
{
    TAppVersionInfo info;
    int a = 0, b = 0;
    // The steps of 100 expose a registration that should have been ignored, for a repeated control
    // or a null one. The file name and enabling make a 2; b stays at 1 because controlB is
    // detached between them.
    int controlA = 0, controlB = 0;
    info.AttachDisplay(&controlA, [&](TAppVersionInfo &) { ++a; });
    info.AttachDisplay(&controlA, [&](TAppVersionInfo &) { a += 100; });  // already listed
    info.AttachDisplay(nullptr, [&](TAppVersionInfo &) { b += 100; });
    info.AttachDisplay(&controlB, [&](TAppVersionInfo &) { ++b; });
    info.SetFileName(ZEL_VERSIONED_FIXTURE);
    info.DetachDisplay(&controlB);
    info.SetEnabled(true);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST(AppVersionInfo, AboutBoxText)
{
    TAppVersionInfo info;
    info.SetFileName(ZEL_VERSIONED_FIXTURE);
    info.SetEnabled(true);
    EXPECT_EQ(info.GetAboutBoxString(),
              "FIXTURE\nVersion: 3.4.5.678\n\n(c) test\n\nTest Company\n\nFixture");
}

TEST(OsName, LinuxNameNamesTheKernel)
{
    // This start text lacks "(kernel ", so returning true without writing a name fails the test.
    std::string name = "untouched";
    ASSERT_TRUE(GetOSDisplayName(name));
    EXPECT_NE(name.find("(kernel "), std::string::npos) << name;
}

TEST(OsName, WindowsNamingRules)
{
    using Arch = WindowsVersionData::Arch;
    struct Case {
        WindowsVersionData v;
        const char *expected;
    };
    WindowsVersionData win10;
    win10.build = 19045;
    win10.productType = 48;
    // Copied from win10, so the build number alone, 22631 against 19045, decides between 11 and
    // 10.
    WindowsVersionData win11 = win10;
    win11.build = 22631;
    WindowsVersionData edge = win10;
    edge.build = 22000;
    WindowsVersionData server;
    server.workstation = false;
    server.build = 17763;
    server.productType = 7;
    // XP prints its service pack after the edition and no word size, while seven, also X86, ends
    // in "32-bit".
    WindowsVersionData xp;
    xp.major = 5;
    xp.minor = 1;
    xp.build = 2600;
    xp.servicePack = "Service Pack 3";
    xp.arch = Arch::X86;
    WindowsVersionData seven;
    seven.major = 6;
    seven.minor = 1;
    seven.build = 7601;
    seven.productType = 1;
    seven.arch = Arch::X86;
    const Case cases[] = {
        {win10, "Microsoft Windows 10 Professional (build 19045), 64-bit"},
        {win11, "Microsoft Windows 11 Professional (build 22631), 64-bit"},
        {edge, "Microsoft Windows 10 Professional (build 22000), 64-bit"},
        {server, "Microsoft Windows Server 2019 Standard Edition (build 17763), 64-bit"},
        {xp, "Microsoft Windows XP Professional Service Pack 3 (build 2600)"},
        {seven, "Microsoft Windows 7 Ultimate Edition (build 7601), 32-bit"},
    };
    for (const auto &c : cases) {
        const auto name = WindowsDisplayName(c.v);
        ASSERT_TRUE(name.has_value()) << c.expected;
        EXPECT_EQ(*name, c.expected);
    }
    // Platform id 1 gives no name, so a caller has to test the optional before using it.
    WindowsVersionData nine;
    nine.platformId = 1;
    EXPECT_FALSE(WindowsDisplayName(nine).has_value());
}

TEST(AppVersionInfo, LanguageNamesForAnyIdentifierTheSystemKnows)
{
    struct Case {
        unsigned id;
        const char *display, *name;
    };
    // The low ten bits hold the primary language and the bits above them the sublanguage: 0x0C0A
    // and 0x040A share 0x0A but have sublanguages 3 and 1, hence two Spanish names. Cut to 16
    // bits, 0x10409 would pass for 0x0409, so it has to be rejected before any narrowing.
    const Case cases[] = {
        {0x0409, "en", "English (United States)"},
        {0x0C0A, "en", "Spanish (Spain)"},
        {0x040A, "en", "Spanish (Spain, Sort Order=Traditional Sort Order)"},
        {0x0403, "en", "Catalan (Spain)"},
        {0x0456, "en", "Galician (Spain)"},
        {0x0411, "en", "Japanese (Japan)"},  // outside the languages the program ships in
        {0x0404, "en", "Chinese (Traditional, Taiwan)"},
        {0x0409, "es", "inglés (Estados Unidos)"},
        {0x042D, "es", "euskera (España)"},
        {0x0000, "en", "Language Neutral"},  // a version resource without a translation
        {0x0400, "en", ""},
        {0x1234, "en", ""},                  // no such identifier
        {0x10409, "en", ""},                 // not a 16-bit identifier
    };
    for (const auto &c : cases)
        EXPECT_EQ(TAppVersionInfo::TranslateVersionLanguageName(c.id, c.display), c.name) << std::hex << c.id;
    // Without a display language: the system's.
    EXPECT_FALSE(TAppVersionInfo::TranslateVersionLanguageName(0x0409).empty());
    EXPECT_EQ(TAppVersionInfo::TranslateVersionLanguageName(0x1234), "");
}

}  // namespace
