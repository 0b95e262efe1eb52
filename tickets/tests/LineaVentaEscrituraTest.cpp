// Writing sale lines against the engine: the rows' numbering, each line
// table's columns and NULL rules, the property rows of a breakdown, the
// customer vouchers of a voucher line and the rebate update.
#include "catalogue/Bono.h"
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "documents/tests/DocumentosPrueba.h"
#include "framework/Magnitud.h"
#include "invoices/FacturaTPV.h"
#include "parties/Proveedor.h"
#include "testsupport/Instantanea.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/tests/LineasPrueba.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Filas = std::vector<std::vector<db::Value>>;

using prueba::ExtraDe;
using prueba::Grupo;
using prueba::Menu;
using prueba::Plato;

using FacturaPrueba = prueba::Venta<TFacturaTPV>;

// Writes sale lines into the line tables and compares the stored rows with expected ones. A test
// builds lines on ticket_ through Linea, which keeps them in lineas_, then Escribir has each line
// insert itself and its dishes, extras and property values through s_. Leer fetches the raw rows
// through tr_, so the checks see column values and NULLs rather than objects. LecturaLineasTest
// adds the way back: it loads the written rows into a second ticket, leido_, and compares objects
// with objects. Order matters throughout, since row numbers come from a counter in the document
// that moves on with each row written.
class LineaVentaEscrituraTest : public MasterDbTest<> {
public:
    void SetUp() override {
        MasterDbTest::SetUp();
        // The three identities of the ticket use different numbers on purpose: 41 with series 3
        // and till 2 for the sale, 77 for the temporary copy, 12 with series 5 and till 6 for the
        // parked one. A table that took its key from the wrong set would then show a wrong value.
        ticket_.SetNumero(41);
        ticket_.SetSerie(3);
        ticket_.Turno.Caja->CAJA_ = 2;
        ticket_.NumeroTemporal = 77;
        ticket_.TicketAparcado = 12;
        ticket_.SerieAparcado = 5;
        ticket_.CajaAparcado = 6;
        // Read back as CLIENTE_ by the voucher tests.
        ticket_.Cliente.CLIENTE_ = 15;
    }

    // A plain line of the ticket at the next position.
    TLineaVenta &Linea(const std::string &articulo, double cantidad = 1) {
        return prueba::Linea(lineas_, ticket_, articulo, cantidad);
    }
    // Writes every line, the counter from 0.
    void Escribir(const std::string &tabla, TDocumentoVenta &doc) {
        // The counter belongs to the document and carries over between writes. Without this reset,
        // a test that writes the same lines to a second table would get rows starting at, say, 4
        // instead of 0, and its NUM_LIN=0 lookups would miss. The document passed must be the one
        // the lines point to, because that is whose counter is meant to restart.
        doc.NumLinea = 0;
        for (auto &l : lineas_) l->Insertar(*s_, tabla);
    }
    // Suits lines that still belong to ticket_; the tests whose lines point to an invoice pass
    // that invoice instead.
    void Escribir(const std::string &tabla) { Escribir(tabla, ticket_); }

    // Returns one inner vector per row, with the values in SELECT order, and an empty result when
    // nothing matches. Expected rows are compared by position, so a query that can return several
    // rows needs an ORDER BY.
    Filas Leer(const std::string &sql) {
        Filas filas;
        db::Query q(*tr_);
        q.sql().add(sql);
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            std::vector<db::Value> fila;
            for (int i = 0; i < q.fieldCount(); ++i) fila.push_back(q.field(i).value());
            filas.push_back(fila);
        }
        return filas;
    }

    // The document that Linea attaches new lines to. Invoice tests replace that link through the
    // line's Documento pointer.
    TTicket ticket_;
    // The lines are held by pointer, so the references that Linea returns stay valid while the
    // vector grows. They dangle after lineas_.clear(), which is why the loops fetch new ones in
    // every case.
    std::vector<std::unique_ptr<TLineaVenta>> lineas_;
};

// ---- numbering --------------------------------------------------------------------------

struct CasoNumeracion {
    const char *nombre;
    // Adds the lines of the case to the fixture it is given; the test does the clearing, writing
    // and reading.
    std::function<void(LineaVentaEscrituraTest &)> lineas;
    Filas esperado;  // NUM_LIN, NUM_LIN_ART, NUM_LIN_REF, ESEXTRA
};

TEST_F(LineaVentaEscrituraTest, RowsAreNumberedInWritingOrder) {
    // A default-constructed value stands for NULL in the expected rows.
    const db::Value n;
    const std::vector<CasoNumeracion> casos = {
        {"three plain lines",
         [](auto &t) {
             // Each plain line takes exactly one row, so NUM_LIN and NUM_LIN_ART advance together
             // here. The following cases pull them apart.
             t.Linea("A");
             t.Linea("B");
             t.Linea("C");
         },
         {{0, 0, n, 0}, {1, 1, n, 0}, {2, 2, n, 0}}},
        {"a menu line then a plain line",
         [](auto &t) {
             // NUM_LIN counts rows and NUM_LIN_ART counts ticket lines. The menu and its dishes
             // take rows 0 to 2 and the extra X1 row 3, all with NUM_LIN_ART 0; B then gets row 4
             // but NUM_LIN_ART 1. X1 names row 2, its dish P2.
             TMenuTPV &m = Menu(t.Linea("M"));
             Plato(Grupo(m, "PRIMEROS"), "P1");
             Plato(Grupo(m, "SEGUNDOS"), "P2", {"X1"});
             t.Linea("B");
         },
         {{0, 0, n, 0}, {1, 0, n, 0}, {2, 0, n, 0}, {3, 0, 2, 1}, {4, 1, n, 0}}},
        {"dishes with extras and a line with extras",
         [](auto &t) {
             // An extra names the row of the article it belongs to, not the row just before it. P1
             // is row 1, so X1 on row 2 and X2 on row 3 both name 1; P2 is row 4 and X3 names 4; B
             // is row 6 and X4 names 6.
             TMenuTPV &m = Menu(t.Linea("M"));
             TGrupo &g = Grupo(m, "PRIMEROS");
             Plato(g, "P1", {"X1", "X2"});
             Plato(g, "P2", {"X3"});
             TLineaVenta &b = t.Linea("B");
             ExtraDe(b.Articulo, "X4");
         },
         {{0, 0, n, 0}, {1, 0, n, 0}, {2, 0, 1, 1}, {3, 0, 1, 1}, {4, 0, n, 0}, {5, 0, 4, 1}, {6, 1, n, 0},
          {7, 1, 6, 1}}},
        // The menu's own extras follow its dishes and name the menu's row.
        {"a menu's own extras",
         [](auto &t) {
             TLineaVenta &l = t.Linea("M");
             Plato(Grupo(Menu(l), "PRIMEROS"), "P1", {"X1"});
             ExtraDe(l.Articulo, "X9");
             t.Linea("B");
         },
         {{0, 0, n, 0}, {1, 0, n, 0}, {2, 0, 1, 1}, {3, 0, 0, 1}, {4, 1, n, 0}}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // Every case writes under the same ticket key and expects its rows to start at 0, so the
        // rows and lines of the previous case must go first.
        Exec("DELETE FROM LINEAVENTA");
        lineas_.clear();
        caso.lineas(*this);
        Escribir("LINEAVENTA");
        EXPECT_EQ(Leer("SELECT NUM_LIN, NUM_LIN_ART, NUM_LIN_REF, ESEXTRA FROM LINEAVENTA "
                       "WHERE TICKET_=41 AND SERIE_=3 ORDER BY NUM_LIN"),
                  caso.esperado);
        // After writing, the counter equals the number of rows, ready to be the number of the next
        // one.
        EXPECT_EQ(ticket_.NumLinea, static_cast<int>(caso.esperado.size()));
        // Insertar also leaves the row number on the line object; later work such as the rebate
        // update finds the row again through it.
        EXPECT_EQ(lineas_.front()->NUM_LIN, 0);
    }
}

// The table name must match one of the accepted names exactly: lower case, extra text after a
// valid name and an empty name all throw std::invalid_argument.
TEST_F(LineaVentaEscrituraTest, OnlyTheFiveLineTablesAreAccepted) {
    TLineaVenta &l = Linea("A");
    ticket_.NumLinea = 4;
    for (const char *tabla : {"LINEASALIDA", "lineaventa", "LINEAVENTA; DELETE FROM TICKET", ""})
        EXPECT_THROW(l.Insertar(*s_, tabla), std::invalid_argument) << tabla;
    // The refusal comes before a row number is used up, so a failed call leaves no gap in the
    // numbering.
    EXPECT_EQ(ticket_.NumLinea, 4);
}

// ---- each table's columns -----------------------------------------------------------------

// A full line with a menu of one dish with an extra; written to every table.
TEST_F(LineaVentaEscrituraTest, EachTableGetsItsKeyAndColumns) {
    TLineaVenta &l = Linea("M", 2);
    l.Articulo.Magnitud->SetCodigo("UN");
    l.Articulo.Iva->SetCodigo(2);
    l.Articulo.SubFamilia->SetCodigo("SF");
    l.Articulo.Familia->SetCodigo("FA");
    l.Articulo.Proveedor->SetCodigo("PR");
    l.Vendedor.VENDEDOR_ = "V01";
    // The line's comment also turns up on its dishes, as COMENTARIO_MENU, in the temporary table.
    l.SetComentario("Sin sal");
    l.SetCodBarras("8400000000001");
    l.SetIdTerminalLin("T1");
    l.SetCodTarifa("TAR");
    l.CITA_ = 7;
    l.Oferta = std::make_unique<TOfertaDto>();
    l.Oferta->SetCodigo(9);
    l.SetComandaImpresa(true);
    // Together with the 10 percent below, this gives the COMISION checked further down: 5 * 10 /
    // 100 = 0.5.
    l.SetBase(5);
    l.SetPorComision(10);
    TMenuTPV &m = Menu(l);
    TGrupo &primeros = Grupo(m, "PRIMEROS");
    Plato(primeros, "P1", {"X1"});
    // The two dishes differ on purpose. P1 is marked as printed, has menu quantity 3 and no
    // kitchen-order number; P2 is not printed and already has number 2001. The parked table must
    // give P1 a number and leave that of P2 alone.
    primeros.GetArticulo(0)->SetComandaImpresa(true);
    primeros.GetArticulo(0)->CantidadComponente = 3;
    TGrupo &segundos = Grupo(m, "SEGUNDOS");
    Plato(segundos, "P2");
    segundos.GetArticulo(0)->SetNumLinComanda(2001);
    // Asked for before anything is written, as the number the parked write is expected to hand to
    // P1.
    const int asignado = primeros.GetNumLinComandaLibre(0, 0);

    struct Caso {
        const char *tabla;
        const char *clave;  // the document key column
        // Expected document number, till and series for the table.
        int ndoc, caja, serie;
    };
    // The temporary and parked tables take their own identities from the ticket; the other three
    // use the sale's. ticket_ is also the document written to LINEAFACTURA, so FACTURA_ holds its
    // number 41.
    for (const Caso &c : {Caso{"LINEAVENTA", "TICKET_", 41, 2, 3}, Caso{"LINEAFACTURA", "FACTURA_", 41, 2, 3},
                          Caso{"LINEAVENTA_TEMP", "TICKET_", 77, 2, 3},
                          Caso{"LINEAVENTA_APARCADO", "TICKET_", 12, 6, 5},
                          Caso{"LINEAVENTA_RESERVADO", "TICKET_", 41, 2, 3}}) {
        SCOPED_TRACE(c.tabla);
        const std::string t = c.tabla;
        // No SERIE_ is asked of the reserved table. A constant 0 fills its place in the SELECT so
        // that the column positions below are the same for all five tables.
        const bool reservado = t == "LINEAVENTA_RESERVADO";
        Escribir(t);
        // Positions used below: 0 to 2 are the key, 3 ARTICULO_, 4 CODIGOMENU, 5 GRUPO, 6
        // PARTEDEMENU, 7 ENOFERTA, 8 CANTIDAD, 9 OFERTA_, 10 CONCEPTO and 11 NUM_LIN_REF. Adding a
        // column in the middle shifts every index after it.
        const Filas filas = Leer(std::string("SELECT ") + c.clave + ", CAJA_, " + (reservado ? "0" : "SERIE_") +
                                 ", ARTICULO_, CODIGOMENU, GRUPO, PARTEDEMENU, ENOFERTA, CANTIDAD, OFERTA_, "
                                 "CONCEPTO, NUM_LIN_REF FROM " + t + " ORDER BY NUM_LIN");
        // An assertion rather than an expectation, because the checks below index rows 0 to 3.
        ASSERT_EQ(filas.size(), 4u);
        for (const auto &f : filas) {
            EXPECT_EQ(f[0], db::Value(c.ndoc));
            EXPECT_EQ(f[1], db::Value(c.caja));
            if (!reservado) {
                EXPECT_EQ(f[2], db::Value(c.serie));
            }
            EXPECT_EQ(f[3 + 6], db::Value(9));  // the line's offer on every row
        }
        const db::Value n;
        // line, dish 1, its extra, dish 2
        EXPECT_EQ(filas[0][3], db::Value("M"));
        EXPECT_EQ(filas[0][5], n);
        EXPECT_EQ(filas[0][6], db::Value("N"));
        EXPECT_EQ(filas[0][7], db::Value("N"));
        EXPECT_EQ(filas[1][3], db::Value("P1"));
        EXPECT_EQ(filas[1][4], db::Value("M"));
        EXPECT_EQ(filas[1][5], db::Value("PRIMEROS"));
        EXPECT_EQ(filas[1][6], db::Value("S"));
        // Dish rows hold "0" in ENOFERTA where the line's own row holds "N", even though both
        // carry offer 9 in OFERTA_.
        EXPECT_EQ(filas[1][7], db::Value("0"));
        EXPECT_EQ(filas[1][8], db::Value(3.0));  // the dish's menu quantity
        EXPECT_EQ(filas[2][3], db::Value("X1"));
        EXPECT_EQ(filas[2][10], db::Value("Extra X1"));
        // Row 1 is P1, the dish this extra was added to.
        EXPECT_EQ(filas[2][11], db::Value(1));
        EXPECT_EQ(filas[2][8], db::Value(2.0));  // the line's quantity
        EXPECT_EQ(filas[3][5], db::Value("SEGUNDOS"));

        if (t == "LINEAVENTA_TEMP") {
            // In this table CODBARRAS holds an article code, not the barcode set on the line, and
            // an extra repeats the code of its dish: X1 shows P1. CAJAS is 0 for the first course
            // and 1 for the second. The line's comment goes to the dishes only, so the menu row
            // and the extra have NULL.
            EXPECT_EQ(Leer("SELECT CODBARRAS, CAJAS, COMENTARIO_MENU FROM LINEAVENTA_TEMP ORDER BY NUM_LIN"),
                      (Filas{{"M", 0.0, n}, {"P1", 0.0, "Sin sal"}, {"P1", 0.0, n}, {"P2", 1.0, "Sin sal"}}));
        }
        if (t == "LINEAVENTA_APARCADO") {
            // The first dish had no kitchen-order line number: it got one, kept on the dish.
            EXPECT_EQ(primeros.GetArticulo(0)->NUM_LIN_COMANDA, asignado);
            // The extra copies the printed mark, kitchen number and units of its dish. Units are
            // the line's quantity 2 when printed and 0 when not, as for P2. VAT type and base
            // appear on the line's own row alone; dish and extra rows hold 0, so summing BASE
            // counts the menu once.
            EXPECT_EQ(Leer("SELECT COMANDAIMPRESA, NUM_LIN_COMANDA, UDS_COMANDA, IVA_, BASE FROM "
                           "LINEAVENTA_APARCADO ORDER BY NUM_LIN"),
                      (Filas{{"S", n, 2.0, 2, 5.0},
                             {"S", asignado, 2.0, 0, 0.0},
                             {"S", asignado, 2.0, 0, 0.0},
                             {"N", 2001, 0.0, 0, 0.0}}));
        }
        if (t == "LINEAVENTA" || t == "LINEAFACTURA") {
            // Here CODBARRAS is the line's real barcode, unlike in the temporary table.
            EXPECT_EQ(Leer("SELECT MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, VENDEDOR_, COMENTARIO, "
                           "CODBARRAS, ID_TERMINAL_LIN, CODTARIFA, CITA_, COMISION, UDS_COMANDA FROM " + t +
                           " WHERE NUM_LIN=0"),
                      (Filas{{"UN", 2, "SF", "FA", "PR", "V01", "Sin sal", "8400000000001", "T1", "TAR", 7, 0.5,
                              2.0}}));
            // The dishes' kitchen units follow their printed mark.
            EXPECT_EQ(Leer("SELECT UDS_COMANDA FROM " + t + " WHERE NUM_LIN>0 ORDER BY NUM_LIN"),
                      (Filas{{2.0}, {2.0}, {0.0}}));
        }
    }
}

TEST_F(LineaVentaEscrituraTest, EmptyOptionalValuesAreWrittenNull) {
    TLineaVenta &l = Linea("A");
    // Text made only of blanks counts as empty, and appointment 0 counts as none, so all of these
    // end up NULL.
    l.SetIdTerminalLin("   ");
    l.SetCodTarifa(" ");
    l.CITA_ = 0;
    Escribir("LINEAVENTA");
    const db::Value n;
    // CODIGOMENU is the exception: a line without a menu stores "0" there, and the reader takes
    // that value as no menu.
    EXPECT_EQ(Leer("SELECT CODBARRAS, ID_TERMINAL_LIN, CODTARIFA, CITA_, NUM_LIN_ANULADA, COMBINADO_, OFERTA_, "
                   "GRUPO, CODIGOMENU FROM LINEAVENTA"),
              (Filas{{n, n, n, n, n, n, n, n, "0"}}));
}

TEST_F(LineaVentaEscrituraTest, CancelledLineAndCombinedArticleAreNamed) {
    TLineaVenta &a = Linea("A");
    TLineaVenta &b = Linea("B", -1);
    b.SetLinAnulada(true);
    // The link is a pointer in memory and a number in the row. A must be written before B; it gets
    // row 0, which is the number B stores.
    b.LineaAnulada = &a;
    b.Kit = std::make_unique<TCombinado>();
    b.Kit->SetCodigo("CB1");
    Escribir("LINEAVENTA");
    const db::Value n;
    EXPECT_EQ(Leer("SELECT LIN_ANULADA, NUM_LIN_ANULADA, COMBINADO_ FROM LINEAVENTA ORDER BY NUM_LIN"),
              (Filas{{0, n, n}, {1, 0, "CB1"}}));
}

TEST_F(LineaVentaEscrituraTest, AnInvoiceLineNamesItsTicketOnlyWhenItHasOne) {
    FacturaPrueba factura;
    factura.SetNumero(8);
    factura.Turno.Caja->CAJA_ = 2;
    // For an invoice, SERIE_ comes from the series of its till, whereas the ticket tests set the
    // series on the document itself.
    factura.Turno.Caja->Serie.SERIE_ = 4;
    TLineaVenta &con = Linea("A");
    // Linea attaches new lines to ticket_, so the line has to be pointed at the invoice before
    // writing. Its ticket is then known only through ConTicket and the two fields below.
    con.Documento = &factura;
    con.ConTicket = true;
    con.SERIE_TICKET = 3;
    con.NUM_TICKET = 41;
    Linea("B").Documento = &factura;
    Escribir("LINEAFACTURA", factura);
    const db::Value n;
    EXPECT_EQ(Leer("SELECT FACTURA_, SERIE_, NUM_LIN, SERIE_TICKET, NUM_TICKET FROM LINEAFACTURA ORDER BY NUM_LIN"),
              (Filas{{8, 4, 0, 3, 41}, {8, 4, 1, n, n}}));
}

// ---- property rows ----------------------------------------------------------------------------

TEST_F(LineaVentaEscrituraTest, ABreakdownWritesOneRowPerValueAndIsStoredOnce) {
    // The article, the properties and their values are in the catalogue beforehand, but the
    // breakdown is not: writing the line has to create its DESGLOSE row.
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('CAM', 'Camiseta')");
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')");
    Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('TALLA', 'M', 'Mediana')");
    Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('COLOR', 'R', 'Rojo')");
    TLineaVenta &l = Linea("CAM");
    auto desglose = std::make_unique<TDesglose>();
    desglose->DESGLOSE_ = 4;
    // Ends up as FACTORV on the line's row.
    desglose->SetFactor(3);
    desglose->Articulo = &l.Articulo;
    // Marks this as the breakdown the line is sold with, the one GetSeleccionado looks for in the
    // reading tests.
    desglose->Seleccionado = true;
    for (const auto &[propiedad, valor, descripcion] :
         {std::tuple{"TALLA", "M", "Mediana"}, std::tuple{"COLOR", "R", "Rojo"}}) {
        auto v = std::make_unique<TValorPropiedad>();
        v->SetValor(valor);
        v->SetDescripcion(descripcion);
        auto p = std::make_unique<TPropiedad>();
        p->SetCodigo(propiedad);
        // The breakdown takes ownership of both the value and its property; v and p are empty
        // afterwards.
        desglose->AddValor(std::move(v), std::move(p));
    }
    l.Articulo.Desgloses->Add(std::move(desglose));
    // A line without a breakdown, so that the property rows can be seen to belong to row 0 only.
    Linea("B");

    Escribir("LINEAVENTA");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DESGLOSE WHERE ARTICULO_='CAM'").toInt(), 1);
    // COLOR comes first because of the ORDER BY, although TALLA was added first. VALOR_ keeps the
    // code and VALOR_LIN the description as it was at the sale.
    EXPECT_EQ(Leer("SELECT NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_, VALOR_LIN, CAJA_, SERIE_, TICKET_ "
                   "FROM VAL_PROP_LINEAVENTA ORDER BY NUM_LIN, PROPIEDAD_"),
              (Filas{{0, "COLOR", 4, "CAM", "R", "Rojo", 2, 3, 41}, {0, "TALLA", 4, "CAM", "M", "Mediana", 2, 3, 41}}));
    EXPECT_EQ(Scalar("SELECT FACTORV FROM LINEAVENTA WHERE NUM_LIN=0").toDouble(), 3);

    // Written again (as a parked ticket is): the breakdown is stored already.
    Escribir("LINEAVENTA_APARCADO");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DESGLOSE WHERE ARTICULO_='CAM'").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VAL_PROP_LINEAVENTA_APARCADO WHERE NUM_LIN=0").toInt(), 2);
    // Deleting the lines takes their values.
    Exec("DELETE FROM LINEAVENTA_APARCADO");
    // The statement above touches the line table only; the database itself removes the property
    // rows. The loops below that clear LINEAVENTA between cases rely on the same behaviour.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM VAL_PROP_LINEAVENTA_APARCADO").toInt(), 0);
}

// ---- customer vouchers ----------------------------------------------------------------------

TEST_F(LineaVentaEscrituraTest, AVoucherLineIssuesOneVoucherPerWholeUnitOfANewSale) {
    struct Caso {
        const char *tabla;
        bool nuevo;
        double cantidad;
        int bonos;
    };
    // Vouchers are issued only for a new document written to LINEAVENTA or LINEAFACTURA with a
    // positive quantity. A quantity of 2 gives 2 vouchers and 2.5 gives 3, so a started unit
    // counts as one. Returns, stored documents and the parked, reserved and temporary tables give
    // none, which keeps a sale from issuing its vouchers twice.
    for (const Caso &c : {Caso{"LINEAVENTA", true, 2, 2}, Caso{"LINEAVENTA", true, 2.5, 3},
                          Caso{"LINEAFACTURA", true, 1, 1}, Caso{"LINEAVENTA", true, 0, 0},
                          Caso{"LINEAVENTA", true, -2, 0}, Caso{"LINEAVENTA", false, 2, 0},
                          Caso{"LINEAVENTA_APARCADO", true, 2, 0}, Caso{"LINEAVENTA_RESERVADO", true, 2, 0},
                          Caso{"LINEAVENTA_TEMP", true, 2, 0}}) {
        SCOPED_TRACE(std::string(c.tabla) + " " + std::to_string(c.cantidad) + (c.nuevo ? " new" : " stored"));
        // The count below covers the whole table, so vouchers of the previous case must be gone.
        Exec("DELETE FROM CLIBONO");
        Exec(std::string("DELETE FROM ") + c.tabla);
        lineas_.clear();
        TLineaVenta &l = Linea("BONO10", c.cantidad);
        auto bono = std::make_unique<TBono>();
        bono->SetCodigo("BONO10");
        l.Kit = std::move(bono);
        l.EsKit = true;
        // ticket_ is shared by all the cases, so the mark is set each time, in both directions.
        ticket_.SetNuevo(c.nuevo);
        Escribir(c.tabla);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CLIBONO").toInt(), c.bonos);
    }
}

TEST_F(LineaVentaEscrituraTest, AVoucherNamesItsTicketAndExpiresAfterItsDays) {
    // 0 days means a voucher that does not expire, stored as a NULL date; 30 means today plus 30
    // days.
    for (int dias : {0, 30}) {
        SCOPED_TRACE(dias);
        Exec("DELETE FROM CLIBONO");
        Exec("DELETE FROM LINEAVENTA");
        lineas_.clear();
        TLineaVenta &l = Linea("BONO10");
        auto bono = std::make_unique<TBono>();
        bono->SetCodigo("BONO10");
        bono->SetDiasCaducidad(dias);
        l.Kit = std::move(bono);
        // The ticket is left as constructed, and that counts as new, or no voucher would be
        // issued.
        Escribir("LINEAVENTA");
        const Filas f = Leer("SELECT CLIENTE_, TICKET_, SERIE_, OBSERVACIONES, FECHACADUCIDAD FROM CLIBONO");
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0][0], db::Value(15));
        EXPECT_EQ(f[0][1], db::Value(41));
        EXPECT_EQ(f[0][2], db::Value(3));
        // The text is the document kind followed by series and number, here series 3 and ticket
        // 41.
        EXPECT_EQ(f[0][3], db::Value("Ticket 3/41"));
        if (dias == 0) {
            EXPECT_TRUE(f[0][4].isNull());
        } else {
            // Only the date part is compared, so a time of day in the column does not matter. The
            // fixed 30 is right because it is the only non-zero value in the loop.
            EXPECT_EQ(f[0][4].toDateTime().date(), db::DateTime::today().addDays(30));
        }
    }
}

TEST_F(LineaVentaEscrituraTest, AnInvoiceVoucherTakesTheInvoicesBlock) {
    FacturaPrueba factura;
    factura.SetNumero(8);
    factura.Turno.Caja->Serie.SERIE_ = 4;
    // Start of the block of voucher numbers: with 3, the first voucher gets 3000001, that is 3 *
    // 1000000 + 1.
    factura.InicioIdCliBono = 3;
    factura.Delegacion = 2;
    TLineaVenta &l = Linea("BONO10");
    l.Documento = &factura;
    auto bono = std::make_unique<TBono>();
    bono->SetCodigo("BONO10");
    l.Kit = std::move(bono);
    Escribir("LINEAFACTURA", factura);
    EXPECT_EQ(Leer("SELECT IDCLIBONO_, FACTURA_, OBSERVACIONES, DELEGACION FROM CLIBONO"),
              (Filas{{3000001, 8, "Factura 4/8", 2}}));
}

// ---- rebates ----------------------------------------------------------------------------------

TEST_F(LineaVentaEscrituraTest, TheRebateLandsOnTheLinesOwnRow) {
    Plato(Grupo(Menu(Linea("M")), "PRIMEROS"), "P1");
    TLineaVenta &b = Linea("B");
    Escribir("LINEAVENTA");
    b.SetRapelGenerado(1.25);
    b.SetRapelCodigo(7);
    // The result is the number of rows updated: 1 here, 0 when no row matches.
    EXPECT_EQ(b.ActualizarRapel(*s_), 1);
    const db::Value n;
    EXPECT_EQ(Leer("SELECT NUM_LIN, ARTICULO_, RAPEL_GENERADO, RAPEL_CODIGO FROM LINEAVENTA ORDER BY NUM_LIN"),
              (Filas{{0, "M", 0.0, n}, {1, "P1", 0.0, n}, {2, "B", 1.25, 7}}));

    // A line never written matches nothing.
    TLineaVenta nueva;
    // The ticket has rows by now, yet this line must not claim one of them, because it was never
    // written itself.
    nueva.Documento = &ticket_;
    EXPECT_EQ(nueva.ActualizarRapel(*s_), 0);
}

TEST_F(LineaVentaEscrituraTest, AnInvoiceLineUpdatesItsTicketsRowOrNothing) {
    Linea("A");
    Linea("B");
    Escribir("LINEAVENTA");
    FacturaPrueba factura;
    TLineaVenta deTicket;
    deTicket.Documento = &factura;
    deTicket.ConTicket = true;
    // The ticket's row is found through these two fields and the line number set below, not
    // through the invoice's own key.
    deTicket.SERIE_TICKET = 3;
    deTicket.NUM_TICKET = 41;
    deTicket.SetNumLinArt(1);
    deTicket.SetRapelGenerado(2);
    deTicket.SetRapelCodigo(5);
    EXPECT_EQ(deTicket.ActualizarRapel(*s_), 1);
    EXPECT_EQ(Scalar("SELECT RAPEL_CODIGO FROM LINEAVENTA WHERE NUM_LIN=1").toInt(), 5);

    TLineaVenta sinTicket;
    sinTicket.Documento = &factura;
    // Row 0 of the ticket does exist, but without ConTicket the line must not reach it. The count
    // at the end confirms that code 6 was stored nowhere.
    sinTicket.SetNumLinArt(0);
    sinTicket.SetRapelCodigo(6);
    EXPECT_EQ(sinTicket.ActualizarRapel(*s_), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAVENTA WHERE RAPEL_CODIGO=6").toInt(), 0);
}

// ---- reading the lines back ---------------------------------------------------------------

class LecturaLineasTest : public LineaVentaEscrituraTest {
public:
    void SetUp() override {
        // The base set-up must come first: it prepares the database and ticket_, which the next
        // two statements use.
        LineaVentaEscrituraTest::SetUp();
        ticket_.SetNuevo(false);  // no customer vouchers here
        // Stores the catalogue rows the reader looks up, such as the article name "Ficha A". The
        // helper gets a function that runs SQL, so it does not depend on the fixture class.
        prueba::CatalogoLineas([this](const std::string &sql) { Exec(sql); });
    }

    // Loads the ticket written by the test into leido_ and keeps the row count in filas_. Lines
    // from an earlier read are not cleared here; the test that loops does that itself. If the read
    // throws, filas_ keeps its old value.
    TTicket &Leido() {
        leido_.SetNumero(41);
        leido_.SetSerie(3);
        filas_ = leido_.ConsultarLineas(*q_);
        return leido_;
    }
    // Uses at(), so a missing line throws instead of reading past the end.
    TLineaVenta &LineaLeida(int i) { return *(*leido_.Lineas).at(i); }

    TTicket leido_;
    // Result rows read, which can exceed the number of ticket lines and even of stored rows.
    int filas_ = 0;
};

TEST_F(LecturaLineasTest, ATicketWithoutRowsReadsNothing) {
    // Reads twice, once inside Leido and once directly, and the second result is the one checked.
    EXPECT_EQ(Leido().ConsultarLineas(*q_), 0);
    EXPECT_TRUE(leido_.Lineas->empty());
}

TEST_F(LecturaLineasTest, LinesReadBackAsTheyWereWritten) {
    // 0: a menu of two courses, the first dish with an extra, and an extra of its own.
    TLineaVenta &menu = Linea("MEN", 2);
    TMenuTPV &m = Menu(menu);
    Plato(Grupo(m, "PRIMEROS"), "P1", {"X1"});
    Plato(Grupo(m, "SEGUNDOS"), "P2");
    ExtraDe(menu.Articulo, "X9");
    // 1: a plain line with two extras, a discount offer and a surcharge.
    TLineaVenta &a = Linea("A", 3);
    ExtraDe(a.Articulo, "X1");
    ExtraDe(a.Articulo, "X2");
    // The two increments add up to the 0.75 expected in IncExtras after reading.
    a.Articulo.Extras[0]->INCEXTRA = 0.5;
    a.Articulo.Extras[1]->INCEXTRA = 0.25;
    a.Oferta = std::make_unique<TOfertaDto>();
    a.Oferta->SetCodigo(1);
    a.SetDto(10);
    // The amounts agree with each other: 3 units at 2.5 make 7.5, 10 percent of that is 0.75, and
    // the base is 6.75. A surcharge of 0.351 on 6.75 is 5.2 percent, the rate the reader has to
    // work out again.
    a.SetCuantiaDto(0.75);
    a.SetBase(6.75);
    a.SetRecargo(0.351);
    a.SetComentario("Poco hecho");
    a.Vendedor.SetVendedor("V01");
    a.Articulo.SetPrecioCoste(1.25);
    a.Articulo.SubFamilia->SetCodigo("SF");
    // 2-4: the three kits (the combined one named, pack and voucher by the
    // article); 5: a stored breakdown, written with blanks; 6: a new one.
    prueba::KitsYDesgloses([this](const std::string &art, double n) -> TLineaVenta & { return Linea(art, n); });
    // 7: cancels line 1, offer of an unknown kind, BASE 0 with a surcharge rate.
    prueba::Anula(Linea("A", -3), a);
    Escribir("LINEAVENTA");

    Leido();
    EXPECT_EQ(filas_, ticket_.NumLinea + 2);  // each breakdown line's row comes once per value
    // Must hold before the loop, which uses the same index in both lists.
    ASSERT_EQ(leido_.Lineas->size(), lineas_.size());
    for (std::size_t i = 0; i < lineas_.size(); ++i) {
        SCOPED_TRACE(i);
        const TLineaVenta &esc = *lineas_[i];
        const TLineaVenta &lei = LineaLeida(static_cast<int>(i));
        EXPECT_EQ(lei.NUM_LIN_ART, static_cast<int>(i));
        EXPECT_EQ(lei.NUM_LIN, esc.NUM_LIN);
        EXPECT_EQ(lei.Articulo.ARTICULO_, esc.Articulo.ARTICULO_);
        EXPECT_EQ(lei.CONCEPTO, esc.CONCEPTO);  // the line's own, not the article's NOMBRE
        EXPECT_EQ(lei.CANTIDAD, esc.CANTIDAD);
        EXPECT_EQ(lei.PRECIO, esc.PRECIO);
        EXPECT_EQ(lei.Documento, &leido_);
        // Offer 4 is the one of unknown kind. No offer object comes back for it, so the expected
        // code is 0 instead of 4.
        EXPECT_EQ(lei.Oferta ? lei.Oferta->OFERTA_ : 0, esc.Oferta && esc.Oferta->OFERTA_ != 4 ? esc.Oferta->OFERTA_ : 0);
    }
    // The menu.
    const TLineaVenta &lm = LineaLeida(0);
    ASSERT_TRUE(lm.Menu);
    EXPECT_TRUE(lm.EsMenu);
    EXPECT_EQ(lm.Menu->CODIGO, "MEN");
    // Its own extra, written after the dishes in no course, hangs on the menu.
    ASSERT_EQ(lm.Menu->GetNumGrupos(), 2);
    EXPECT_EQ(lm.Menu->GetGrupo(0)->NOMBRE, "PRIMEROS");
    EXPECT_EQ(lm.Menu->GetGrupo(1)->NOMBRE, "SEGUNDOS");
    const TArticulo &p1 = *lm.Menu->GetGrupo(0)->GetArticulo(0);
    const TArticulo &p2 = *lm.Menu->GetGrupo(1)->GetArticulo(0);
    EXPECT_EQ(p1.ARTICULO_, "P1");
    EXPECT_EQ(p1.FACTOR, 2);
    EXPECT_EQ(p1.CantidadComponente, 1);
    EXPECT_EQ(p1.INCPRECIO, 1.5);
    ASSERT_EQ(p1.Extras.size(), 1u);
    EXPECT_EQ(p1.Extras[0]->GetTexto(), "Extra X1");
    EXPECT_TRUE(p2.Extras.empty());
    // The extra is kept on the line's article, not in the menu object, which holds courses and
    // their dishes.
    ASSERT_EQ(lm.Articulo.Extras.size(), 1u);
    EXPECT_EQ(lm.Articulo.Extras[0]->GetTexto(), "Extra X9");

    // The plain line: extras, increment, offer kind, values.
    const TLineaVenta &la = LineaLeida(1);
    ASSERT_EQ(la.Articulo.Extras.size(), 2u);
    EXPECT_EQ(la.Articulo.Extras[1]->GetTexto(), "Extra X2");
    EXPECT_EQ(la.Articulo.IncExtras, 0.75);
    EXPECT_NE(dynamic_cast<TOfertaDto *>(la.Oferta.get()), nullptr);
    EXPECT_EQ(la.DTO, 10);
    EXPECT_EQ(la.CUANTIADTO, 0.75);
    EXPECT_EQ(la.IMPORTETOTAL, 3 * 2.5 - 0.75);
    // Worked out by a division, so it is compared with a tolerance, unlike the values that are
    // exact in binary.
    EXPECT_DOUBLE_EQ(la.PORRECARGO, 5.2);
    EXPECT_EQ(la.COMENTARIO, "Poco hecho");
    EXPECT_EQ(la.Vendedor.VENDEDOR_, "V01");
    EXPECT_EQ(la.Articulo.PRECIOCOSTE, 1.25);
    EXPECT_EQ(la.Articulo.SubFamilia->SUBFAMILIA_, "SF");
    EXPECT_EQ(la.Articulo.NOMBRE, "Ficha A");  // what only the article row has

    // Kits by kind, offers by kind.
    EXPECT_NE(dynamic_cast<TCombinado *>(LineaLeida(2).Kit.get()), nullptr);
    EXPECT_TRUE(LineaLeida(2).EsKit);
    const TKit *pack = LineaLeida(3).Kit.get();
    // Both casts are needed: the first alone would also accept a voucher class built on TPack.
    EXPECT_TRUE(pack && dynamic_cast<const TPack *>(pack) && !dynamic_cast<const TBono *>(pack));
    EXPECT_NE(dynamic_cast<TBono *>(LineaLeida(4).Kit.get()), nullptr);
    EXPECT_FALSE(LineaLeida(1).Kit);
    EXPECT_NE(dynamic_cast<TOfertaXY *>(LineaLeida(3).Oferta.get()), nullptr);
    EXPECT_NE(dynamic_cast<TOfertaVol *>(LineaLeida(4).Oferta.get()), nullptr);

    // Breakdowns: the stored one selected, the new one added.
    const TDesglose *guardado = LineaLeida(5).Articulo.Desgloses->GetSeleccionado();
    ASSERT_NE(guardado, nullptr);
    EXPECT_EQ(guardado->DESGLOSE_, 4);
    EXPECT_EQ(guardado->FACTOR, 1) << "the stored breakdown, with the factor the line was sold with";
    const TDesglose *nuevo = LineaLeida(6).Articulo.Desgloses->GetSeleccionado();
    ASSERT_NE(nuevo, nullptr);
    // Writing the line stored the breakdown, so on reading it is no longer new.
    EXPECT_FALSE(nuevo->Nuevo);
    ASSERT_EQ(nuevo->GetNumValores(), 2);
    // A set, because the order in which the two values come back is not part of the check.
    std::set<std::string> valores = {nuevo->GetValor(0)->VALOR, nuevo->GetValor(1)->VALOR};
    EXPECT_EQ(valores, (std::set<std::string>{"L", "V"}));
    EXPECT_EQ(nuevo->FACTOR, 1);
    // The article now has the breakdown that was stored beforehand and the one added by this line.
    EXPECT_EQ(LineaLeida(6).Articulo.Desgloses->GetCount(), 2);

    // The cancelled-line link; BASE 0 keeps the surcharge rate the line had.
    const TLineaVenta &l7 = LineaLeida(7);
    EXPECT_TRUE(l7.LIN_ANULADA);
    // The link leads to the very object in the list that was read, not to a copy.
    EXPECT_EQ(l7.LineaAnulada, &LineaLeida(1));
    EXPECT_FALSE(l7.Oferta);
    // The rate comes from dividing surcharge by base, which is impossible with base 0, so the line
    // keeps the 0 it started with.
    EXPECT_EQ(l7.PORRECARGO, 0);
}

// A line sold with the stored breakdown 4 at its factor of the day (2.5);
// the catalogue's factor changes afterwards. Read back, the line selects the
// stored breakdown with the factor it was sold with, so that a save writes
// the same FACTORV and the stock it gives back is what it took.
TEST_F(LecturaLineasTest, ALineKeepsTheFactorItsBreakdownWasSoldWith) {
    prueba::Desglose(Linea("CAM"), 4, "M", "R");
    // Changes the factor on the line's own object before writing, so 2.5 goes into the row as
    // FACTORV.
    lineas_.back()->Articulo.Desgloses->GetSeleccionado()->SetFactor(2.5);
    Escribir("LINEAVENTA");
    // From here on the catalogue says 3 and the line's row 2.5, so the check at the end tells
    // which of the two the reader used.
    Exec("UPDATE DESGLOSE SET FACTOR = 3 WHERE ARTICULO_ = 'CAM' AND DESGLOSE_ = 4");
    Leido();
    ASSERT_EQ(leido_.Lineas->size(), 1u);
    const TDesglose *d = LineaLeida(0).Articulo.Desgloses->GetSeleccionado();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->DESGLOSE_, 4);
    EXPECT_EQ(d->FACTOR, 2.5);
}

// Lines read back and written again in place store the rows they read,
// also what other terminals and later passes left in them: NULL or empty
// codes, NULL VAT types on dish and extra rows, a property value row of an
// article code the line no longer sells or of no article, one without its
// text or breakdown, one of no breakdown with nothing but its key, a rebate recorded
// or undone by the stock pass, dishes and their extras marked sent to the
// kitchen. The lines: A (plain), the menu MEN with dish P1 (extra X1) and
// P2, and CAM with its stored breakdown.
TEST_F(LecturaLineasTest, LinesReadAndWrittenAgainStoreTheRowsTheyRead) {
    struct Caso {
        const char *nombre;
        // Statements run after the first write and before the snapshot. The rows are A 0, MEN 1,
        // P1 2, X1 3, P2 4 and CAM 5, so a property row inserted for NUM_LIN 0 lands on A, which
        // has no breakdown of its own.
        std::vector<std::string> cambios;
    } casos[] = {
        {"NULL codes",
         {"UPDATE LINEAVENTA SET MAGNITUD_ = NULL, SUBFAMILIA_ = NULL, FAMILIA_ = NULL, PROVEEDOR_ = NULL"}},
        {"empty codes", {"UPDATE LINEAVENTA SET MAGNITUD_ = '', SUBFAMILIA_ = '', FAMILIA_ = '', PROVEEDOR_ = ''"}},
        {"NULL VAT types of dish and extra rows", {"UPDATE LINEAVENTA SET IVA_ = NULL WHERE NUM_LIN > 0"}},
        {"NULL VAT type of a line without one", {"UPDATE LINEAVENTA SET IVA_ = NULL WHERE ARTICULO_ = 'A'"}},
        {"a property row of an older article code",
         {"INSERT INTO VAL_PROP_LINEAVENTA (CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, "
          "VALOR_, VALOR_LIN) VALUES (2, 3, 41, 0, 'TALLA', 0, 'VIEJO', 'XL', 'Muy grande')"}},
        {"a property value of no article", {"UPDATE VAL_PROP_LINEAVENTA SET ARTICULO_ = NULL WHERE PROPIEDAD_ = 'COLOR'"}},
        {"a property value without its text or breakdown",
         {"UPDATE VAL_PROP_LINEAVENTA SET VALOR_LIN = NULL, DESGLOSE_ = NULL WHERE PROPIEDAD_ = 'COLOR'"}},
        {"a property row of no breakdown, all NULL",
         {"INSERT INTO VAL_PROP_LINEAVENTA (CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_) VALUES (2, 3, 41, 0, 'TALLA')"}},
        {"a rebate recorded", {"UPDATE LINEAVENTA SET RAPEL_GENERADO = 2.5, RAPEL_CODIGO = 7 WHERE ARTICULO_ = 'A'"}},
        {"a rebate undone", {"UPDATE LINEAVENTA SET RAPEL_GENERADO = 0, RAPEL_CODIGO = 0 WHERE ARTICULO_ = 'A'"}},
        {"dishes sent to the kitchen",
         {"UPDATE LINEAVENTA SET UDS_COMANDA = 2 WHERE PARTEDEMENU = 'S' OR ARTICULO_ = 'X1'"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM LINEAVENTA");
        lineas_.clear();
        // Leido does not empty the list, so lines of the previous case would be written again with
        // the new ones.
        leido_.Lineas->clear();
        TLineaVenta &a = Linea("A", 2);
        // A is the line without a VAT type that one of the cases sets to NULL.
        a.Articulo.Iva->SetCodigo(0);
        TLineaVenta &menu = Linea("MEN");
        TMenuTPV &m = Menu(menu);
        Plato(Grupo(m, "PRIMEROS"), "P1", {"X1"});
        Plato(Grupo(m, "SEGUNDOS"), "P2");
        for (const auto &g : m.Grupos)
            for (const auto &p : g->Articulos) {
                // Gives the dish rows real codes, so the cases that set the codes to NULL or empty
                // change something there too.
                p->Familia->SetCodigo("F1");
                p->Magnitud->SetCodigo("UD");
            }
        a.Articulo.Familia->SetCodigo("F1");
        prueba::Desglose(Linea("CAM"), 4, "M", "R");
        Escribir("LINEAVENTA");
        for (const std::string &sql : c.cambios) Exec(sql);
        // Taken after the changes, so the altered rows are what the rewrite has to reproduce, not
        // the ones first written.
        const testsupport::Instantanea antes = testsupport::TomarInstantanea(*tr_);

        Leido();
        // Leido sets only number and series. The till is part of the key of the rows, which were
        // written under till 2.
        leido_.Turno.Caja->SetCodigo(2);
        // Deleting must come first, since the rows are inserted again under the same keys.
        // Anything the reader did not keep in the objects is lost here and shows up in the
        // comparison.
        leido_.EliminarLineas(*s_);
        leido_.InsertarLineas(*s_);
        // An empty text means no difference; on failure the message lists what changed.
        EXPECT_EQ("", testsupport::Diferencias(antes, testsupport::TomarInstantanea(*tr_)));
    }
}

TEST_F(LecturaLineasTest, AMissingCombinedArticleFallsThroughToThePack) {
    Linea("PK");
    Escribir("LINEAVENTA");
    // The reader tries the combined article first. As 'NOPE' does not exist, it goes on to the
    // pack with the line's own article code, PK, instead of leaving the line without a kit.
    Exec("UPDATE LINEAVENTA SET COMBINADO_='NOPE'");
    Leido();
    ASSERT_EQ(leido_.Lineas->size(), 1u);
    const TKit *kit = LineaLeida(0).Kit.get();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->CODIGO, "PK");
    EXPECT_TRUE(dynamic_cast<const TPack *>(kit) && !dynamic_cast<const TBono *>(kit));
    EXPECT_FALSE(LineaLeida(0).Menu);  // CODIGOMENU "0" is no menu
}

TEST_F(LecturaLineasTest, ACancelledLineMustComeBefore) {
    Linea("A");
    Escribir("LINEAVENTA");
    // The only line is number 0, so 3 names a line that has not been read. The link is resolved
    // while reading, among the lines already there.
    Exec("UPDATE LINEAVENTA SET NUM_LIN_ANULADA=3");
    EXPECT_THROW(Leido(), std::out_of_range);
    // The line joins the list before its link is resolved, so it is there even though the read
    // threw.
    EXPECT_EQ(leido_.Lineas->size(), 1u);  // the lines read so far stay
}

TEST_F(LecturaLineasTest, AMenusOwnExtraInNoCourseHangsOnTheMenuWhateverRowItNames) {
    // As other terminals write them: the menu's own extras after the dishes,
    // naming the row written last (here the dish's extra), in no course.
    const std::string fila = "INSERT INTO LINEAVENTA (TICKET_, SERIE_, CAJA_, NUM_LIN, NUM_LIN_ART, ARTICULO_, "
                             "CODIGOMENU, GRUPO, CONCEPTO, ESEXTRA, NUM_LIN_REF, CANTIDAD, FACTORV) VALUES (41, 3, 2, ";
    // Rows 3 and 4 name row 2, which is itself an extra, so NUM_LIN_REF cannot decide where they
    // belong. The empty GRUPO does: X9 and X2 go to the menu in row order, while X1, in PRIMEROS
    // and naming row 1, goes to P1.
    Exec(fila + "0, 0, 'MEN', 'MEN', NULL, 'Menú', 0, NULL, 1, 1)");
    Exec(fila + "1, 0, 'P1', 'MEN', 'PRIMEROS', 'Plato P1', 0, NULL, 1, 1)");
    Exec(fila + "2, 0, 'X1', 'MEN', 'PRIMEROS', 'Extra X1', 1, 1, 1, 1)");
    Exec(fila + "3, 0, 'X9', 'MEN', '', 'Extra X9', 1, 2, 1, 1)");
    Exec(fila + "4, 0, 'X2', 'MEN', '', 'Extra X2', 1, 2, 1, 1)");
    // CODIGOMENU '0' and the next NUM_LIN_ART end the menu and start a line of its own.
    Exec(fila + "5, 1, 'A', '0', NULL, 'Concepto A', 0, NULL, 1, 1)");
    Leido();
    ASSERT_EQ(leido_.Lineas->size(), 2u);
    const TLineaVenta &l = LineaLeida(0);
    // The empty course name of the extra rows must not create a second group.
    ASSERT_EQ(l.Menu->GetNumGrupos(), 1);
    const TArticulo &p1 = *l.Menu->GetGrupo(0)->GetArticulo(0);
    ASSERT_EQ(p1.Extras.size(), 1u);
    EXPECT_EQ(p1.Extras[0]->GetTexto(), "Extra X1");
    ASSERT_EQ(l.Articulo.Extras.size(), 2u);
    EXPECT_EQ(l.Articulo.Extras[0]->GetTexto(), "Extra X9");
    EXPECT_EQ(l.Articulo.Extras[1]->GetTexto(), "Extra X2");
    EXPECT_EQ(LineaLeida(1).Articulo.ARTICULO_, "A");
}

TEST_F(LecturaLineasTest, AParkedMenusExtrasBeforeAnyDishHangOnTheMenu) {
    // As the kitchen order puts them: the menu's own extra row right after the menu's.
    Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, CAJA_, NUM_LIN, ARTICULO_, CODIGOMENU, GRUPO, CONCEPTO, ESEXTRA, "
         "NUM_LIN_REF, NUM_LIN_ART) VALUES (41, 3, 2, 0, 'MEN', 'MEN', NULL, 'Menú', 0, NULL, 0)");
    // When this row is read the menu has no course and no dish yet, so the reader must not count
    // on a current dish to hang the extra on.
    Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, CAJA_, NUM_LIN, ARTICULO_, CODIGOMENU, GRUPO, CONCEPTO, ESEXTRA, "
         "NUM_LIN_REF, NUM_LIN_ART) VALUES (41, 3, 2, 1, 'X9', 'MEN', '', 'Extra X9', 1, 0, 0)");
    Exec("INSERT INTO LINEAVENTA (TICKET_, SERIE_, CAJA_, NUM_LIN, ARTICULO_, CODIGOMENU, GRUPO, CONCEPTO, ESEXTRA, "
         "NUM_LIN_REF, NUM_LIN_ART) VALUES (41, 3, 2, 2, 'P1', 'MEN', 'PRIMEROS', 'Plato P1', 0, NULL, 0)");
    Leido();
    ASSERT_EQ(leido_.Lineas->size(), 1u);
    const TLineaVenta &l = LineaLeida(0);
    ASSERT_EQ(l.Articulo.Extras.size(), 1u);
    EXPECT_EQ(l.Articulo.Extras[0]->GetTexto(), "Extra X9");
    ASSERT_EQ(l.Menu->GetNumGrupos(), 1) << "its extra is no course";
    // The dish that comes after the extra still opens the first course.
    EXPECT_EQ(l.Menu->GetGrupo(0)->GetArticulo(0)->ARTICULO_, "P1");
}

}  // namespace
