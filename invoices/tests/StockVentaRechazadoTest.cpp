// A document's stock moved while another terminal holds one of the rows the
// move writes: a ticket's, a point-of-sale invoice's or a delivery note's
// (sales or purchase) stock taken out or put back is refused whole, in
// Spanish naming the document; nothing of it stays, the document in memory
// is as before (its stock flags, the lines' rebates and warehouses), and once
// the row is let go the same move takes each row once.
#include "catalogue/Almacen.h"
#include "framework/Serie.h"
#include "invoices/FacturaTPV.h"
#include "parties/Proveedor.h"
#include "stockdocs/AlbaranCompra.h"
#include "stockdocs/AlbaranVenta.h"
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
#include <type_traits>
#include <vector>

namespace {

enum class Documento { Ticket, FacturaTPV, AlbaranVenta, AlbaranCompra };
enum class Movimiento { Actualizar, Deshacer };

// The delivery notes of either side: number 41 with its stock not applied
// yet, 42 with it applied (stored 'S').
int NumeroNota(Movimiento m) { return m == Movimiento::Actualizar ? 41 : 42; }

// Customer 7's agreements on the beer's family and the water's subfamily
// (marked open: a note's search takes only those), the stock of the three
// articles in A01, ticket 41's rows of the beer and the water, and sales
// notes 41 and 42 of customer 7 from A01 dated 12 May with a row for each
// article, every row marked with an older rebate (99); purchase notes 41
// and 42 into A01.
void Escribir(const std::function<void(const std::string &)> &exec) {
    prueba::CatalogoRapeles(exec);
    for (const prueba::LineaRapel &l : prueba::LineasRapel()) {
        exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('") + l.articulo +
             "', 'A01', 50)");
        if (l.numLin < 2) prueba::FilaRapel(exec, l);
    }
    prueba::Rapel(exec, 20, 7, "FAMILIA_", "BEB", 0.5, "2026-05-01", "2026-05-31");
    prueba::Rapel(exec, 21, 7, "SUBFAMILIA_", "MIN", 0.25, "2026-05-01", "2026-05-31");
    exec("UPDATE RAPEL SET CERRADO = 'N'");
    for (Movimiento m : {Movimiento::Actualizar, Movimiento::Deshacer}) {
        const std::string numero = std::to_string(NumeroNota(m));
        const std::string stock = m == Movimiento::Actualizar ? "'N'" : "'S'";
        exec("INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, CLIENTE_, ALMACEN_, FECHA, STOCK) VALUES (10, 3, " +
             numero + ", 7, 'A01', '2026-05-12', " + stock + ")");
        exec("INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, PROVEEDOR_, ALMACEN_, STOCK) VALUES (10, 3, " +
             numero + ", 'P1', 'A01', " + stock + ")");
        for (const prueba::LineaRapel &l : prueba::LineasRapel())
            exec("INSERT INTO LINEASALIDA (TIPO_, SERIE_, NUMERO_, NUM_LIN, ARTICULO_, CANTIDAD, RAPEL_GENERADO, "
                 "RAPEL_CODIGO) VALUES (10, 3, " + numero + ", " + std::to_string(l.numLin) + ", '" + l.articulo +
                 "', " + std::to_string(l.cantidad) + ", 99, 99)");
    }
}

// A document under test: the object, its lines as sale lines, and what a
// move may change of it in memory, as text.
struct Prueba {
    std::unique_ptr<TDocumento> doc;
    std::vector<TLineaVenta *> lineas;
    std::function<std::string()> memoria;
};

// The lines' rebates, after what a save may change of the document.
std::string Rapeles(const std::vector<TLineaVenta *> &lineas) {
    std::ostringstream m;
    for (const TLineaVenta *l : lineas) m << "; rappel " << l->RAPEL_GENERADO << " " << l->RAPEL_CODIGO;
    return m.str();
}

// The line's article counted by units, of the row's family and subfamily,
// the line marked with the older rebate.
void ComoLaFila(TLineaVenta &linea, const prueba::LineaRapel &l) {
    linea.Articulo.SetFactor(1);
    linea.Articulo.Familia->SetCodigo(l.familia);
    linea.Articulo.SubFamilia->SetCodigo(l.subfamilia);
    linea.SetRapelGenerado(99);
    linea.SetRapelCodigo(99);
}

// The sale as the till holds it: the beer, the water and the bread of
// customer 7 sold from warehouse A01 in May 2026; the invoice's first two
// lines made from ticket 41's.
Prueba Venta(Documento d) {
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
    Prueba p;
    for (const prueba::LineaRapel &l : prueba::LineasRapel()) {
        TLineaVenta &linea = prueba::Linea(*doc->Lineas, *doc, l.articulo, l.cantidad);
        ComoLaFila(linea, l);
        linea.NUM_LIN = l.numLin;
        if (d == Documento::FacturaTPV && l.numLin < 2) {
            linea.SERIE_TICKET = 3;
            linea.NUM_TICKET = 41;
            linea.ConTicket = true;
        }
        p.lineas.push_back(&linea);
    }
    const TDocumentoVenta &venta = *doc;
    p.memoria = [&venta, lineas = p.lineas] { return prueba::MemoriaDeVenta(venta) + Rapeles(lineas); };
    p.doc = std::move(doc);
    return p;
}

// A delivery note as read: its stock flag as stored, marked synchronised,
// and the three articles, each line's warehouse marked synchronised too.
// The water's line of the sales note names no warehouse (it moves in the
// note's); the purchase note's lines enter by the purchase factor.
template <class Clase>
Prueba Nota(Movimiento m) {
    auto nota = std::make_unique<Clase>();
    nota->Serie->SetSerie(3);
    nota->SetNumero(NumeroNota(m));
    nota->Almacen->SetCodigo("A01");
    nota->SetFecha(db::DateTime::fromParts(2026, 5, 12));
    nota->SetStockActualizado(m == Movimiento::Deshacer);
    nota->SetSincronizado(true);
    constexpr bool compra = std::is_base_of_v<TEntradaAlmacen, Clase>;
    if constexpr (compra)
        nota->Proveedor->SetCodigo("P1");
    else
        nota->Cliente.SetCodigo(7);
    Prueba p;
    for (const prueba::LineaRapel &l : prueba::LineasRapel()) {
        nota->Lineas.push_back(std::make_unique<TLineaAlmacen>());
        TLineaAlmacen &linea = *nota->Lineas.back();
        if constexpr (compra)
            linea.DocumentoCompra = nota.get();
        else
            linea.DocumentoVenta = nota.get();
        linea.SetNumLinArt(l.numLin);
        linea.Articulo.SetCodigo(l.articulo);
        linea.CANTIDAD = l.cantidad;
        ComoLaFila(linea, l);
        linea.Articulo.SetFactorCompra(1);
        if (compra || l.numLin != 1) linea.Almacen->SetCodigo("A01");
        linea.Almacen->SetSincronizado(true);
        p.lineas.push_back(&linea);
    }
    const Clase &n = *nota;
    p.memoria = [&n, lineas = p.lineas] {
        std::ostringstream t;
        t << n.GetNumero() << " nuevo " << n.GetNuevo() << " modificado " << n.GetModificado() << " stock "
          << n.GetStockActualizado() << " sincronizado " << n.GetSincronizado();
        for (const auto &l : n.Lineas)
            t << "; línea " << l->NUM_LIN_ART << " almacén «" << l->Almacen->GetCodigo() << "» sincronizado "
              << l->Almacen->SINCRONIZADO << " enlazado " << (l->Almacen->Articulo != nullptr);
        return t.str() + Rapeles(lineas);
    };
    p.doc = std::move(nota);
    return p;
}

Prueba EnPrueba(Documento d, Movimiento m) {
    switch (d) {
    case Documento::AlbaranVenta: return Nota<TAlbaranVenta>(m);
    case Documento::AlbaranCompra: return Nota<TAlbaranCompra>(m);
    default: return Venta(d);
    }
}

void Mover(TDocumento &doc, Movimiento m, db::Statement &s) {
    if (m == Movimiento::Actualizar)
        doc.ActualizarStock(s);
    else
        doc.DeshacerStock(s);
}

// The water's stock row (the second line's article) is written after the
// beer's; the water's ticket line row is the rebates' second write, after
// every stock row and the beer's rebate; so is the water's row of sales note
// 41, after its stored flag too; purchase note 41's row takes its stored
// flag after every line's stock.
const char *const kStockRetenido = "UPDATE ARTALMACEN SET STOCK = 0 WHERE ALMACEN_ = 'A01' AND ARTICULO_ = 'AGUA'";
const char *const kRapelRetenido = "UPDATE LINEAVENTA SET COMENTARIO = 'otro' WHERE TICKET_ = 41 AND SERIE_ = 3 AND "
                                   "NUM_LIN = 1";
const char *const kRapelNotaRetenido = "UPDATE LINEASALIDA SET CONCEPTO = 'otro' WHERE TIPO_ = 10 AND SERIE_ = 3 AND "
                                       "NUMERO_ = 41 AND NUM_LIN = 1";
const char *const kFlagCompraRetenido = "UPDATE ENTRADAALMACEN SET REFERENCIA = 'otro' WHERE TIPO_ = 10 AND "
                                        "SERIE_ = 3 AND NUMEROENTRADA_ = 41";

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
        {"AlbaranVentaActualizaStock", Documento::AlbaranVenta, Movimiento::Actualizar, kStockRetenido},
        {"AlbaranVentaDeshaceStock", Documento::AlbaranVenta, Movimiento::Deshacer, kStockRetenido},
        {"AlbaranVentaActualizaRapeles", Documento::AlbaranVenta, Movimiento::Actualizar, kRapelNotaRetenido},
        {"AlbaranCompraActualizaStock", Documento::AlbaranCompra, Movimiento::Actualizar, kStockRetenido},
        {"AlbaranCompraDeshaceStock", Documento::AlbaranCompra, Movimiento::Deshacer, kStockRetenido},
        {"AlbaranCompraActualizaFlag", Documento::AlbaranCompra, Movimiento::Actualizar, kFlagCompraRetenido},
    };
    return casos;
}

std::string Registro(const Caso &c) {
    const std::string nota = "3/" + std::to_string(NumeroNota(c.movimiento));
    switch (c.documento) {
    case Documento::Ticket: return "el ticket 3/41";
    case Documento::FacturaTPV: return "la factura TPV 3/25";
    case Documento::AlbaranVenta: return "el albarán de venta " + nota;
    case Documento::AlbaranCompra: return "el albarán de compra " + nota;
    }
    return {};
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
    r.registro = Registro(c);
    r.motivo = "otro terminal";
    r.aviso = testsupport::Aviso::Lanzado;
    r.guardar = [c](db::Query &, db::Statement &s) {
        Prueba p = EnPrueba(c.documento, c.movimiento);
        testsupport::MemoriaDevuelta(p.memoria, [&] { Mover(*p.doc, c.movimiento, s); });
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, r));
}

// Refused, then let go: the same object moves again, and each row moves
// once; it is told once, and the lines and their rows carry the rebates of
// that one move (a purchase note's lines earn none). A note's flag, in
// memory and stored, says where its goods are.
TEST_P(StockVentaRechazadoTest, MovedAgainOnceLetGoEachRowMovesOnce) {
    const Caso &c = GetParam();
    const std::map<std::string, double> antes = prueba::Stocks(*tr_);
    Prueba p = EnPrueba(c.documento, c.movimiento);
    int avisos = 0;
    p.doc->OnCambio = [&avisos](void *) { ++avisos; };
    {
        testsupport::OtraTerminal otra(*db_, c.retenida);
        EXPECT_THROW(Mover(*p.doc, c.movimiento, *s_), db::Error);
    }
    Mover(*p.doc, c.movimiento, *s_);
    // A purchase note's totals, computed by each try, tell too.
    const bool compra = c.documento == Documento::AlbaranCompra;
    EXPECT_EQ(avisos, compra ? 3 : 1);

    std::map<std::string, double> esperado = antes;
    const double signo = (c.movimiento == Movimiento::Actualizar ? 1 : -1) * (compra ? -1 : 1);
    for (const prueba::LineaRapel &l : prueba::LineasRapel()) esperado[l.articulo] -= signo * l.cantidad;
    EXPECT_EQ(prueba::Stocks(*tr_), esperado);

    const bool aplicado = c.movimiento == Movimiento::Actualizar;
    const std::string numero = std::to_string(NumeroNota(c.movimiento));
    for (int i : {0, 1}) {
        const TLineaVenta &l = *p.lineas[static_cast<std::size_t>(i)];
        if (compra) {
            EXPECT_EQ(l.RAPEL_CODIGO, 99) << i;
            continue;
        }
        const std::string donde =
            c.documento == Documento::AlbaranVenta
                ? " FROM LINEASALIDA WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMERO_ = " + numero + " AND NUM_LIN = " +
                      std::to_string(i)
                : " FROM LINEAVENTA WHERE TICKET_ = 41 AND SERIE_ = 3 AND NUM_LIN = " + std::to_string(i);
        EXPECT_EQ(l.RAPEL_CODIGO, aplicado ? 20 + i : 0) << i;
        EXPECT_EQ(Scalar("SELECT RAPEL_CODIGO" + donde).toInt(), l.RAPEL_CODIGO) << i;
        EXPECT_DOUBLE_EQ(Scalar("SELECT RAPEL_GENERADO" + donde).toDouble(), l.RAPEL_GENERADO) << i;
    }
    if (c.documento == Documento::AlbaranVenta || compra) {
        EXPECT_EQ(p.doc->GetStockActualizado(), aplicado);
        const std::string cabecera = compra ? "ENTRADAALMACEN WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROENTRADA_ = "
                                            : "SALIDAALMACEN WHERE TIPO_ = 10 AND SERIE_ = 3 AND NUMEROSALIDA_ = ";
        EXPECT_EQ(Scalar("SELECT STOCK FROM " + cabecera + numero).toString(), aplicado ? "S" : "N");
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, StockVentaRechazadoTest, ::testing::ValuesIn(Casos()), testsupport::NombreDeCaso());

}  // namespace
