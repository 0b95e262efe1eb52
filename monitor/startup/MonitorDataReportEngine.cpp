// The data module's report engines (ready-dish printing).
#include "monitor/startup/MonitorData.h"

#include "reports/ReportEngine.h"

#include <cfenv>

TReportEngine *TMonitorData::CreateReportEngine()
{
    // Amounts in the layouts round half-way values to the nearest.
    std::fesetround(FE_TONEAREST);
    if (ReportEngineFactory) return ReportEngineFactory().release();
    auto *engine = new TReportEngine();
    engine->SetDatabase(&TPVDB);
    return engine;
}

void TMonitorData::FreeReportEngine(TReportEngine *engine)
{
    delete engine;
}
