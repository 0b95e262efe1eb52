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
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "documents/tests/DocumentosPrueba.h"
#include "framework/Magnitud.h"
#include "invoices/FacturaTPV.h"
#include "parties/Proveedor.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Filas = std::vector<std::vector<db::Value>>;

// A dish of a course, with its extras' article codes.
void Plato(TGrupo &grupo, const std::string &codigo, const std::vector<std::string> &extras = {}) {
    auto plato = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    plato->SetCodigo(codigo);
    plato->SetNombre("Plato " + codigo);
    plato->SetFactor(2);
    plato->INCPRECIO = 1.5;
    plato->Grupo = &grupo;
    for (const auto &e : extras) {
        TExtraArticulo &extra = plato->AddExtraArticulo();
        extra.Articulo->SetCodigo(e);
        extra.Articulo->SetNombre("Extra " + e);
    }
    grupo.Articulos.push_back(std::move(plato));
}

TGrupo &Grupo(TMenuTPV &menu, const std::string &nombre) {
    auto grupo = std::make_unique<TGrupo>();
    grupo->SetNombre(nombre);
    grupo->SetOrdGrupo(menu.GetNumGrupos());
    grupo->Menu = &menu;
    menu.Grupos.push_back(std::move(grupo));
    return *menu.Grupos.back();
}

using FacturaPrueba = prueba::Venta<TFacturaTPV>;

class LineaVentaEscrituraTest : public MasterDbTest<> {
public:
    void SetUp() override {
        MasterDbTest::SetUp();
        ticket_.SetNumero(41);
        ticket_.SetSerie(3);
        ticket_.Turno.Caja->CAJA_ = 2;
        ticket_.NumeroTemporal = 77;
        ticket_.TicketAparcado = 12;
        ticket_.SerieAparcado = 5;
        ticket_.CajaAparcado = 6;
        ticket_.Cliente.CLIENTE_ = 15;
    }

    // A plain line of the ticket at the next position.
    TLineaVenta &Linea(const std::string &articulo, double cantidad = 1) {
        auto l = std::make_unique<TLineaVenta>();
        l->Documento = &ticket_;
        l->Articulo.SetCodigo(articulo);
        l->Articulo.SetNombre("Artículo " + articulo);
        l->SetConcepto("Concepto " + articulo);
        l->SetCantidad(cantidad);
        l->SetPrecio(2.5);
        l->SetNumLinArt(static_cast<int>(lineas_.size()));
        lineas_.push_back(std::move(l));
        return *lineas_.back();
    }
    TMenuTPV &Menu(TLineaVenta &l) {
        l.Menu = std::make_unique<TMenuTPV>();
        l.EsMenu = true;
        l.Menu->SetCodigo(l.Articulo.ARTICULO_);
        return *l.Menu;
    }
    void ExtraDe(TArticulo &a, const std::string &codigo) {
        TExtraArticulo &extra = a.AddExtraArticulo();
        extra.Articulo->SetCodigo(codigo);
        extra.Articulo->SetNombre("Extra " + codigo);
    }
    // Writes every line, the counter from 0.
    void Escribir(const std::string &tabla, TDocumentoVenta &doc) {
        doc.NumLinea = 0;
        for (auto &l : lineas_) l->Insertar(*s_, tabla);
    }
    void Escribir(const std::string &tabla) { Escribir(tabla, ticket_); }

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

    TTicket ticket_;
    std::vector<std::unique_ptr<TLineaVenta>> lineas_;
};

// ---- numbering --------------------------------------------------------------------------

struct CasoNumeracion {
    const char *nombre;
    std::function<void(LineaVentaEscrituraTest &)> lineas;
    Filas esperado;  // NUM_LIN, NUM_LIN_ART, NUM_LIN_REF, ESEXTRA
};

TEST_F(LineaVentaEscrituraTest, RowsAreNumberedInWritingOrder) {
    const db::Value n;
    const std::vector<CasoNumeracion> casos = {
        {"three plain lines",
         [](auto &t) {
             t.Linea("A");
             t.Linea("B");
             t.Linea("C");
         },
         {{0, 0, n, 0}, {1, 1, n, 0}, {2, 2, n, 0}}},
        {"a menu line then a plain line",
         [](auto &t) {
             TMenuTPV &m = t.Menu(t.Linea("M"));
             Plato(Grupo(m, "PRIMEROS"), "P1");
             Plato(Grupo(m, "SEGUNDOS"), "P2", {"X1"});
             t.Linea("B");
         },
         {{0, 0, n, 0}, {1, 0, n, 0}, {2, 0, n, 0}, {3, 0, 2, 1}, {4, 1, n, 0}}},
        {"dishes with extras and a line with extras",
         [](auto &t) {
             TMenuTPV &m = t.Menu(t.Linea("M"));
             TGrupo &g = Grupo(m, "PRIMEROS");
             Plato(g, "P1", {"X1", "X2"});
             Plato(g, "P2", {"X3"});
             TLineaVenta &b = t.Linea("B");
             t.ExtraDe(b.Articulo, "X4");
         },
         {{0, 0, n, 0}, {1, 0, n, 0}, {2, 0, 1, 1}, {3, 0, 1, 1}, {4, 0, n, 0}, {5, 0, 4, 1}, {6, 1, n, 0},
          {7, 1, 6, 1}}},
        // The menu's own extras follow its dishes and name the menu's row.
        {"a menu's own extras",
         [](auto &t) {
             TLineaVenta &l = t.Linea("M");
             Plato(Grupo(t.Menu(l), "PRIMEROS"), "P1", {"X1"});
             t.ExtraDe(l.Articulo, "X9");
             t.Linea("B");
         },
         {{0, 0, n, 0}, {1, 0, n, 0}, {2, 0, 1, 1}, {3, 0, 0, 1}, {4, 1, n, 0}}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Exec("DELETE FROM LINEAVENTA");
        lineas_.clear();
        caso.lineas(*this);
        Escribir("LINEAVENTA");
        EXPECT_EQ(Leer("SELECT NUM_LIN, NUM_LIN_ART, NUM_LIN_REF, ESEXTRA FROM LINEAVENTA "
                       "WHERE TICKET_=41 AND SERIE_=3 ORDER BY NUM_LIN"),
                  caso.esperado);
        EXPECT_EQ(ticket_.NumLinea, static_cast<int>(caso.esperado.size()));
        EXPECT_EQ(lineas_.front()->NUM_LIN, 0);
    }
}

TEST_F(LineaVentaEscrituraTest, OnlyTheFiveLineTablesAreAccepted) {
    TLineaVenta &l = Linea("A");
    ticket_.NumLinea = 4;
    for (const char *tabla : {"LINEASALIDA", "lineaventa", "LINEAVENTA; DELETE FROM TICKET", ""})
        EXPECT_THROW(l.Insertar(*s_, tabla), std::invalid_argument) << tabla;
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
    l.SetComentario("Sin sal");
    l.SetCodBarras("8400000000001");
    l.SetIdTerminalLin("T1");
    l.SetCodTarifa("TAR");
    l.CITA_ = 7;
    l.Oferta = std::make_unique<TOfertaDto>();
    l.Oferta->SetCodigo(9);
    l.SetComandaImpresa(true);
    l.SetBase(5);
    l.SetPorComision(10);
    TMenuTPV &m = Menu(l);
    TGrupo &primeros = Grupo(m, "PRIMEROS");
    Plato(primeros, "P1", {"X1"});
    primeros.GetArticulo(0)->SetComandaImpresa(true);
    TGrupo &segundos = Grupo(m, "SEGUNDOS");
    Plato(segundos, "P2");
    segundos.GetArticulo(0)->SetNumLinComanda(2001);
    const int asignado = primeros.GetNumLinComandaLibre(0, 0);

    struct Caso {
        const char *tabla;
        const char *clave;  // the document key column
        int ndoc, caja, serie;
    };
    for (const Caso &c : {Caso{"LINEAVENTA", "TICKET_", 41, 2, 3}, Caso{"LINEAFACTURA", "FACTURA_", 41, 2, 3},
                          Caso{"LINEAVENTA_TEMP", "TICKET_", 77, 2, 3},
                          Caso{"LINEAVENTA_APARCADO", "TICKET_", 12, 6, 5},
                          Caso{"LINEAVENTA_RESERVADO", "TICKET_", 41, 2, 3}}) {
        SCOPED_TRACE(c.tabla);
        const std::string t = c.tabla;
        const bool reservado = t == "LINEAVENTA_RESERVADO";
        Escribir(t);
        const Filas filas = Leer(std::string("SELECT ") + c.clave + ", CAJA_, " + (reservado ? "0" : "SERIE_") +
                                 ", ARTICULO_, CODIGOMENU, GRUPO, PARTEDEMENU, ENOFERTA, CANTIDAD, OFERTA_, "
                                 "CONCEPTO, NUM_LIN_REF FROM " + t + " ORDER BY NUM_LIN");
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
        EXPECT_EQ(filas[1][7], db::Value("0"));
        EXPECT_EQ(filas[1][8], db::Value(2.0));  // the dish's menu quantity
        EXPECT_EQ(filas[2][3], db::Value("X1"));
        EXPECT_EQ(filas[2][10], db::Value("Extra X1"));
        EXPECT_EQ(filas[2][11], db::Value(1));
        EXPECT_EQ(filas[2][8], db::Value(2.0));  // the line's quantity
        EXPECT_EQ(filas[3][5], db::Value("SEGUNDOS"));

        if (t == "LINEAVENTA_TEMP") {
            EXPECT_EQ(Leer("SELECT CODBARRAS, CAJAS, COMENTARIO_MENU FROM LINEAVENTA_TEMP ORDER BY NUM_LIN"),
                      (Filas{{"M", 0.0, n}, {"P1", 0.0, "Sin sal"}, {"P1", 0.0, n}, {"P2", 1.0, "Sin sal"}}));
        }
        if (t == "LINEAVENTA_APARCADO") {
            // The first dish had no kitchen-order line number: it got one, kept on the dish.
            EXPECT_EQ(primeros.GetArticulo(0)->NUM_LIN_COMANDA, asignado);
            EXPECT_EQ(Leer("SELECT COMANDAIMPRESA, NUM_LIN_COMANDA, UDS_COMANDA, IVA_, BASE FROM "
                           "LINEAVENTA_APARCADO ORDER BY NUM_LIN"),
                      (Filas{{"S", n, 2.0, 2, 5.0},
                             {"S", asignado, 2.0, 0, 0.0},
                             {"S", asignado, 2.0, 0, 0.0},
                             {"N", 2001, 0.0, 0, 0.0}}));
        }
        if (t == "LINEAVENTA" || t == "LINEAFACTURA") {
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
    l.SetIdTerminalLin("   ");
    l.SetCodTarifa(" ");
    l.CITA_ = 0;
    Escribir("LINEAVENTA");
    const db::Value n;
    EXPECT_EQ(Leer("SELECT CODBARRAS, ID_TERMINAL_LIN, CODTARIFA, CITA_, NUM_LIN_ANULADA, COMBINADO_, OFERTA_, "
                   "GRUPO, CODIGOMENU FROM LINEAVENTA"),
              (Filas{{n, n, n, n, n, n, n, n, "0"}}));
}

TEST_F(LineaVentaEscrituraTest, CancelledLineAndCombinedArticleAreNamed) {
    TLineaVenta &a = Linea("A");
    TLineaVenta &b = Linea("B", -1);
    b.SetLinAnulada(true);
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
    factura.Turno.Caja->Serie.SERIE_ = 4;
    TLineaVenta &con = Linea("A");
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
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('CAM', 'Camiseta')");
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')");
    Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('TALLA', 'M', 'Mediana')");
    Exec("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('COLOR', 'R', 'Rojo')");
    TLineaVenta &l = Linea("CAM");
    auto desglose = std::make_unique<TDesglose>();
    desglose->DESGLOSE_ = 4;
    desglose->SetFactor(3);
    desglose->Articulo = &l.Articulo;
    desglose->Seleccionado = true;
    for (const auto &[propiedad, valor, descripcion] :
         {std::tuple{"TALLA", "M", "Mediana"}, std::tuple{"COLOR", "R", "Rojo"}}) {
        auto v = std::make_unique<TValorPropiedad>();
        v->SetValor(valor);
        v->SetDescripcion(descripcion);
        auto p = std::make_unique<TPropiedad>();
        p->SetCodigo(propiedad);
        desglose->AddValor(std::move(v), std::move(p));
    }
    l.Articulo.Desgloses->Add(std::move(desglose));
    Linea("B");

    Escribir("LINEAVENTA");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM DESGLOSE WHERE ARTICULO_='CAM'").toInt(), 1);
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
    for (const Caso &c : {Caso{"LINEAVENTA", true, 2, 2}, Caso{"LINEAVENTA", true, 2.5, 3},
                          Caso{"LINEAFACTURA", true, 1, 1}, Caso{"LINEAVENTA", true, 0, 0},
                          Caso{"LINEAVENTA", true, -2, 0}, Caso{"LINEAVENTA", false, 2, 0},
                          Caso{"LINEAVENTA_APARCADO", true, 2, 0}, Caso{"LINEAVENTA_RESERVADO", true, 2, 0},
                          Caso{"LINEAVENTA_TEMP", true, 2, 0}}) {
        SCOPED_TRACE(std::string(c.tabla) + " " + std::to_string(c.cantidad) + (c.nuevo ? " new" : " stored"));
        Exec("DELETE FROM CLIBONO");
        Exec(std::string("DELETE FROM ") + c.tabla);
        lineas_.clear();
        TLineaVenta &l = Linea("BONO10", c.cantidad);
        auto bono = std::make_unique<TBono>();
        bono->SetCodigo("BONO10");
        l.Kit = std::move(bono);
        l.EsKit = true;
        ticket_.SetNuevo(c.nuevo);
        Escribir(c.tabla);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CLIBONO").toInt(), c.bonos);
    }
}

TEST_F(LineaVentaEscrituraTest, AVoucherNamesItsTicketAndExpiresAfterItsDays) {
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
        Escribir("LINEAVENTA");
        const Filas f = Leer("SELECT CLIENTE_, TICKET_, SERIE_, OBSERVACIONES, FECHACADUCIDAD FROM CLIBONO");
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0][0], db::Value(15));
        EXPECT_EQ(f[0][1], db::Value(41));
        EXPECT_EQ(f[0][2], db::Value(3));
        EXPECT_EQ(f[0][3], db::Value("Ticket 3/41"));
        if (dias == 0) {
            EXPECT_TRUE(f[0][4].isNull());
        } else {
            EXPECT_EQ(f[0][4].toDateTime().date(), db::DateTime::today().addDays(30));
        }
    }
}

TEST_F(LineaVentaEscrituraTest, AnInvoiceVoucherTakesTheInvoicesBlock) {
    FacturaPrueba factura;
    factura.SetNumero(8);
    factura.Turno.Caja->Serie.SERIE_ = 4;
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
    EXPECT_EQ(b.ActualizarRapel(*s_), 1);
    const db::Value n;
    EXPECT_EQ(Leer("SELECT NUM_LIN, ARTICULO_, RAPEL_GENERADO, RAPEL_CODIGO FROM LINEAVENTA ORDER BY NUM_LIN"),
              (Filas{{0, "M", 0.0, n}, {1, "P1", 0.0, n}, {2, "B", 1.25, 7}}));

    // A line never written matches nothing.
    TLineaVenta nueva;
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
    deTicket.SERIE_TICKET = 3;
    deTicket.NUM_TICKET = 41;
    deTicket.SetNumLinArt(1);
    deTicket.SetRapelGenerado(2);
    deTicket.SetRapelCodigo(5);
    EXPECT_EQ(deTicket.ActualizarRapel(*s_), 1);
    EXPECT_EQ(Scalar("SELECT RAPEL_CODIGO FROM LINEAVENTA WHERE NUM_LIN=1").toInt(), 5);

    TLineaVenta sinTicket;
    sinTicket.Documento = &factura;
    sinTicket.SetNumLinArt(0);
    sinTicket.SetRapelCodigo(6);
    EXPECT_EQ(sinTicket.ActualizarRapel(*s_), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM LINEAVENTA WHERE RAPEL_CODIGO=6").toInt(), 0);
}

}  // namespace
