// A sale's stock moved while another terminal holds one of the rows the move
// writes: a ticket's or a point-of-sale invoice's stock taken out or put
// back is refused whole, in Spanish naming the document; nothing of it
// stays, the lines' rebates in memory are as before, and once the row is let
// go the same move takes each row once.
#include "invoices/FacturaTPV.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "tickets/tests/LineasPrueba.h"
#include "tickets/tests/StockPrueba.h"
#include "treasury/Caja.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Customer 7's agreements on the beer's family and the water's subfamily,
// the stock of the three articles in A01 and ticket 41's rows of the beer
// and the water, each marked with an older rebate (99).
void Escribir(const std::function<void(const std::string &)> &exec) {
    prueba::CatalogoRapeles(exec);
    for (const prueba::LineaRapel &l : prueba::LineasRapel()) {
        exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + l.articulo +
             "', 'A01', 50)");
        if (l.numLin < 2) prueba::FilaRapel(exec, l);
    }
    prueba::Rapel(exec, 20, 7, "FAMILIA_", "BEB", 0.5, "2026-05-01", "2026-05-31");
    prueba::Rapel(exec, 21, 7, "SUBFAMILIA_", "MIN", 0.25, "2026-05-01", "2026-05-31");
}

enum class Documento { Ticket, FacturaTPV };
enum class Movimiento { Actualizar, Deshacer };

// The sale as the till holds it: the beer, the water and the bread of
// customer 7 sold from warehouse A01 in May 2026; the invoice's first two
// lines made from ticket 41's.
std::unique_ptr<TDocumentoVenta> Venta(Documento d) {
    std::unique_ptr<TDocumentoVenta> doc;
    if (d == Documento::Ticket) {
        auto t = std::make_unique<TTicket>();
        t->SetNumero(41);
        t->SetSerie(3);
        t->FechaApertura = db::DateTime::fromParts(2026, 5, 10, 12, 0, 0);
        doc = std::move(t);
    } else {
        auto f = std::make_unique<TFacturaTPV>();
        f->SetNumero(25);
        f->SetSerie(3);
        f->SetFechaCierre(db::DateTime::fromParts(2026, 5, 20, 14, 0, 0));
        doc = std::move(f);
    }
    doc->Turno.Caja->SetCodigo(2);
    doc->Turno.Caja->Almacen.SetCodigo("A01");
    doc->Cliente.SetCodigo(7);
    for (const prueba::LineaRapel &l : prueba::LineasRapel()) {
        TLineaVenta &linea = prueba::Linea(*doc->Lineas, *doc, l.articulo, l.cantidad);
        linea.Articulo.SetFactor(1);
        linea.Articulo.Familia->SetCodigo(l.familia);
        linea.Articulo.SubFamilia->SetCodigo(l.subfamilia);
        linea.NUM_LIN = l.numLin;
        linea.SetRapelGenerado(99);
        linea.SetRapelCodigo(99);
        if (d == Documento::FacturaTPV && l.numLin < 2) {
            linea.SERIE_TICKET = 3;
            linea.NUM_TICKET = 41;
            linea.ConTicket = true;
        }
    }
    return doc;
}

void Mover(TDocumentoVenta &doc, Movimiento m, db::Statement &s) {
    if (m == Movimiento::Actualizar)
        doc.ActualizarStock(s);
    else
        doc.DeshacerStock(s);
}

// What a move may change of the sale in memory: what a save may, and each
// line's rebate.
std::string MemoriaDe(const TDocumentoVenta &doc) {
    std::ostringstream m;
    m << prueba::MemoriaDeVenta(doc);
    for (const auto &l : *doc.Lineas) m << "; rappel " << l->RAPEL_GENERADO << " " << l->RAPEL_CODIGO;
    return m.str();
}

// The water's stock row (the second line's article) is written after the
// beer's; the water's ticket line row is the rebates' second write, after
// every stock row and the beer's rebate.
const char *const kStockRetenido = "UPDATE ARTALMACEN SET STOCK = 0 WHERE ALMACEN_ = 'A01' AND ARTICULO_ = 'AGUA'";
const char *const kRapelRetenido = "UPDATE LINEAVENTA SET COMENTARIO = 'otro' WHERE TICKET_ = 41 AND SERIE_ = 3 AND "
                                   "NUM_LIN = 1";

struct Caso {
    const char *nombre;
    Documento documento;
    Movimiento movimiento;
    const char *retenida;
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

const std::vector<Caso> &Casos() {
    static const std::vector<Caso> casos = {
        {"TicketActualizaStock", Documento::Ticket, Movimiento::Actualizar, kStockRetenido},
        {"TicketDeshaceStock", Documento::Ticket, Movimiento::Deshacer, kStockRetenido},
        {"FacturaTPVActualizaStock", Documento::FacturaTPV, Movimiento::Actualizar, kStockRetenido},
        {"FacturaTPVDeshaceStock", Documento::FacturaTPV, Movimiento::Deshacer, kStockRetenido},
        {"TicketActualizaRapeles", Documento::Ticket, Movimiento::Actualizar, kRapelRetenido},
        {"FacturaTPVActualizaRapeles", Documento::FacturaTPV, Movimiento::Actualizar, kRapelRetenido},
    };
    return casos;
}

// The rows committed once for the suite: another terminal sees them.
class StockVentaRechazadoTest : public MasterDbTest<>, public ::testing::WithParamInterface<Caso> {
protected:
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        db::Transaction tr(db_->db());
        db::Statement s(tr);
        Escribir([&s](const std::string &sql) {
            s.sql().clear();
            s.sql().add(sql);
            s.execute();
            s.close();
        });
        tr.commit();
    }
};

TEST_P(StockVentaRechazadoTest, TheMoveIsRefusedWholeAndNamed) {
    const Caso &c = GetParam();
    testsupport::Rechazo r;
    r.retenida = c.retenida;
    r.registro = c.documento == Documento::Ticket ? "el ticket 3/41" : "la factura TPV 3/25";
    r.motivo = "otro terminal";
    r.aviso = testsupport::Aviso::Lanzado;
    r.guardar = [c](db::Query &, db::Statement &s) {
        auto doc = Venta(c.documento);
        testsupport::MemoriaDevuelta([&] { return MemoriaDe(*doc); }, [&] { Mover(*doc, c.movimiento, s); });
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, r));
}

// Refused, then let go: the same object moves again, and each row moves
// once; the ticket lines carry the rebates of that one move.
TEST_P(StockVentaRechazadoTest, MovedAgainOnceLetGoEachRowMovesOnce) {
    const Caso &c = GetParam();
    const std::map<std::string, double> antes = prueba::Stocks(*tr_);
    auto doc = Venta(c.documento);
    {
        testsupport::OtraTerminal otra(*db_, c.retenida);
        EXPECT_THROW(Mover(*doc, c.movimiento, *s_), db::Error);
    }
    Mover(*doc, c.movimiento, *s_);

    std::map<std::string, double> esperado = antes;
    const double signo = c.movimiento == Movimiento::Actualizar ? 1 : -1;
    for (const prueba::LineaRapel &l : prueba::LineasRapel()) esperado[l.articulo] -= signo * l.cantidad;
    EXPECT_EQ(prueba::Stocks(*tr_), esperado);
    const bool aplicado = c.movimiento == Movimiento::Actualizar;
    for (int i : {0, 1}) {
        const TLineaVenta &l = *(*doc->Lineas)[static_cast<std::size_t>(i)];
        const std::string donde =
            " FROM LINEAVENTA WHERE TICKET_ = 41 AND SERIE_ = 3 AND NUM_LIN = " + std::to_string(i);
        EXPECT_EQ(l.RAPEL_CODIGO, aplicado ? 20 + i : 0) << i;
        EXPECT_EQ(Scalar("SELECT RAPEL_CODIGO" + donde).toInt(), l.RAPEL_CODIGO) << i;
        EXPECT_DOUBLE_EQ(Scalar("SELECT RAPEL_GENERADO" + donde).toDouble(), l.RAPEL_GENERADO) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, StockVentaRechazadoTest, ::testing::ValuesIn(Casos()), testsupport::NombreDeCaso());

}  // namespace
