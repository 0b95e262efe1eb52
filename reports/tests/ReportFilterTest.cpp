/*
 * Checks the values a new TReportFilter starts with, and that it holds the fonts given to it by
 * value, so a later change to the caller's QFont has no effect.
 */
#include "reports/ReportFilter.h"
#include "testsupport/QtTestApp.h"

#include <gtest/gtest.h>

TEST(ReportFilterTest, DefaultsAndFontsCopiedIn) {
    testsupport::qtApp();
    QObject owner;
    // The parent deletes the filter when owner leaves scope, so there is no delete here.
    auto *filter = new TReportFilter(&owner);
    EXPECT_EQ(filter->parent(), &owner);
    EXPECT_EQ(filter->TopMargin, 30);
    EXPECT_EQ(filter->LeftMargin, 15);
    EXPECT_EQ(filter->LabelWidth, 150);
    EXPECT_EQ(filter->EditMargin, 10);
    EXPECT_EQ(filter->CRPE, nullptr);
    EXPECT_FALSE(filter->OnSearchParamValue);

    QFont bold("DejaVu Sans", 14);
    bold.setBold(true);
    filter->SetLabelFont(bold);
    bold.setPointSize(20);  // the filter keeps its own copy
    EXPECT_EQ(filter->LabelFont().pointSize(), 14);
    EXPECT_TRUE(filter->LabelFont().bold());
    filter->SetEditFont(QFont("DejaVu Sans Mono", 11));
    EXPECT_EQ(filter->EditFont().family(), "DejaVu Sans Mono");
}
