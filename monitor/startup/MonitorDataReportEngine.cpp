// The data module's report engines (ready-dish printing).
#include "monitor/startup/MonitorData.h"

#include "reports/ReportEngine.h"

#include <cfenv>

TReportEngine *TMonitorData::CreateReportEngine()
{
    return CreateReportEngine(ForAside());
}

TReportEngine *TMonitorData::CreateReportEngine(const AsideUses &uses)
{
    // Amounts in the layouts round half-way values to the nearest.
    std::fesetround(FE_TONEAREST);
    if (uses.EngineFactory) return uses.EngineFactory().release();
    auto *engine = new TReportEngine();
    engine->SetDatabase(&uses.H->TPVDB);
    return engine;
}

void TMonitorData::FreeReportEngine(TReportEngine *engine)
{
    delete engine;
}
