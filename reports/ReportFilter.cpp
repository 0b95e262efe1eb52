/*
 * Construction and destruction of a component that its QObject owner deletes.
 */
#include "reports/ReportFilter.h"

#include "reports/ReportPreview.h"

TReportFilter::TReportFilter(QObject *owner) : QObject(owner) {}

TReportFilter::~TReportFilter() = default;
