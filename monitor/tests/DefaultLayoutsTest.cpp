/*
 * Compares the ready-dish layout built into the program with the shipped file, then parses it to
 * check its parameter and columns.
 */
#include "monitor/startup/DefaultLayouts.h"

#include "reports/ReportLayout.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string SourceDir()
{
    // Set but empty, the variable still wins over the default.
    if (const char *s = std::getenv("ZEL_SOURCE_DIR")) return s;
    return ZEL_SOURCE_DIR_DEFAULT;
}

TEST(DefaultLayouts, TheProgramCarriesTheReadyDishLayoutAsShipped)
{
    std::ifstream in(SourceDir() + "/reports/layouts/PlatoListo.zrl", std::ios::binary);
    ASSERT_TRUE(in) << "the shipped layout";
    std::stringstream shipped;
    shipped << in.rdbuf();
    EXPECT_EQ(DefaultReadyDishLayout(), shipped.str());

    const TReportLayout layout = TReportLayout::Parse(DefaultReadyDishLayout(), "PlatoListo.zrl");
    // Fatal on mismatch, because the next line indexes the first parameter.
    ASSERT_EQ(layout.Parameters.size(), 1u);
    EXPECT_EQ(layout.Parameters[0].name, "pIdLin");
    EXPECT_EQ(layout.Columns, 42);
}

}  // namespace
