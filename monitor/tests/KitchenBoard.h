#pragma once
// The board as the main window holds it, on a kitchen of the fixture: its
// read transaction and its statement on the business connection, the board's
// data, and the board host in a visible area of the offscreen screen.
#include "catalogue/Zeltora.h"
#include "monitor/widgets/PanelMonitor.h"
#include "monitor/widgets/StateImages.h"
#include "monitor/tests/KitchenFixture.h"
#include "testsupport/QtTestApp.h"

#include <QWidget>

#include <cstdint>
#include <memory>

namespace kitchen {

struct KitchenBoard {
    struct App {
        App() { testsupport::qtApp(); }
    } app;  // before any widget
    db::Transaction reads, tr;  // the board's reads; its writes
    db::Statement sql;
    TPanelMonitorData data;
    QWidget area;
    TZeltora monitor;
    std::unique_ptr<TImageList> icons = MakeStateImageList();
    TPanelMonitor *board;

    KitchenBoard(KitchenWorld &world, int modo, int width, int height)
        : reads(world.Db().db(), db::TransactionOptions::ReadOnly()), tr(world.Db().db()), sql(tr), data(reads, sql)
    {
        data.Permissions.PermisoMonitor = [] { return 15; };
        data.Permissions.PermisoCambioMenu = [] { return 15; };
        data.Monitor = BoardMonitor{"COC", modo, 4, 0};
        area.resize(width, height);
        monitor.Codigo = "COC";
        monitor.MODO = static_cast<std::int16_t>(modo);
        board = new TPanelMonitor(&area);
        board->SetData(&data);
        board->SetMonitor(monitor);
        board->SetStateImages(icons.get());
        board->setGeometry(0, 0, width, height);
        area.show();
    }
};

}  // namespace kitchen
