// The kitchen-order rows a ticket's sale line writes (LINEACOMANDA), read back
// as the board reads them, on a real engine.
#include "tickets/LineaVenta.h"

#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/Oferta.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Zeltora.h"
#include "framework/Magnitud.h"
#include "db/EventAlerter.h"
#include "testsupport/EventInbox.h"
#include "testsupport/TestDatabase.h"
#include "tickets/tests/FilasComanda.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using db::Value;

using filas_comanda::Columna;
using filas_comanda::Comprobar;
using filas_comanda::Fila;

// Appends one monitor entry per code and hands its ownership to the article. Entries already there
// stay, so calling it twice on one article adds to its routes instead of replacing them.
void Enrutar(TArticulo &a, const std::vector<std::string> &monitores) {
    for (const std::string &m : monitores) {
        auto z = std::make_unique<TZeltora>();
        z->Codigo = m;
        a.Monitores.items().push_back(std::move(z));
    }
}

// Fixture holding one parked ticket plus the catalogue objects its lines refer to. Member order
// matters: `s` is built from `base.tr()`, so `base` has to come first, and `ticket` comes last so
// that its lines are destroyed before the unit, tax and family objects they point at.
class LineaComandaTest : public ::testing::Test {
public:
    testsupport::TestDatabase base;
    db::Statement s{base.tr()};
    TMagnitud ud;
    TIva iva, ivaMenu;
    TFamilia familia;
    TSubFamilia subfamilia;
    TVendedor vendedor;
    TTicket ticket;

    // The distinct codes let a test tell which object filled a column: tax 1 is the dish's own and
    // 7 the menu's, while 700, 1 and 2 come back as the parked ticket, series and till. 700 is
    // also the IDCOMANDA of the rows.
    LineaComandaTest() {
        ud.SetCodigo("UD");
        iva.SetCodigo(1);
        ivaMenu.SetCodigo(7);
        familia.FAMILIA_ = "F1";
        subfamilia.SUBFAMILIA_ = "S1";
        ticket.SetTicketAparcado(700);
        ticket.SetSerieAparcado(1);
        ticket.SetCajaAparcado(2);
        ticket.Lineas = std::make_unique<TListaLineasVenta>();
    }

    // A new line at the end of the ticket.
    TLineaVenta &Nueva() {
        // The line's number is the list size before insertion, so the first line gets 0 and
        // matches its index. The line lives on the heap and the list owns it, so the returned
        // reference survives later additions but not `Lineas->clear()`.
        auto l = std::make_unique<TLineaVenta>();
        l->Documento = &ticket;
        l->NUM_LIN_ART = static_cast<int>(ticket.Lineas->size());
        l->HORA = db::DateTime::fromParts(2024, 5, 17, 13, 0, 0);
        l->Vendedor.VENDEDOR_ = "V1";
        ticket.Lineas->push_back(std::move(l));
        return *ticket.Lineas->back();
    }

    // A plain dish line: 3 × Entrecot, routed to the kitchen.
    TLineaVenta &Plato() {
        // The amounts agree with each other: 3 × 18 = 54, 10 % of that is 5.4, and 10 % of the
        // remaining 48.6 is 4.86. Commission is not set as an amount; the row is expected to hold
        // 54 × 2 / 100 = 1.08.
        TLineaVenta &l = Nueva();
        TArticulo &a = l.Articulo;
        a.ARTICULO_ = "P01";
        a.NOMBRE = "Entrecot";
        a.FACTOR = 1;
        a.PRECIOCOSTE = 6.5;
        a.ORDART = 2;
        a.POSCOMENSAL = 4;
        a.TIEMPOPREPARACION = 12;
        // These are plain pointers to fixture members, so the line must not outlive the fixture.
        a.Magnitud = &ud;
        a.Iva = &iva;
        a.Familia = &familia;
        a.SubFamilia = &subfamilia;
        l.CONCEPTO = "Entrecot";
        l.CANTIDAD = 3;
        l.PRECIO = 18;
        l.BASE = 54;
        l.DTO = 10;
        l.CUANTIADTO = 5.4;
        l.IVA = 10;
        l.CUANTIAIVA = 4.86;
        l.RECARGO = 0.5;
        l.PORCOMISION = 2;
        l.CAJAS = 1;
        l.COMENTARIO = "Poco hecho";
        // The trailing blank is deliberate input: the row is expected to hold "T1" without it.
        l.ID_TERMINAL_LIN = "T1 ";
        l.CODBARRAS = "8410000000001";
        return l;
    }

    // Adds one extra of each kind, an article with its own code, cost and surcharge, and a
    // free-text comment. A dish prepared this way gives NUMEXTRAS 2 and two additional rows, the
    // comment's with its article columns NULL.
    static void Extras(TArticulo &a) {
        TExtraArticulo &patatas = a.AddExtraArticulo();
        patatas.Articulo->ARTICULO_ = "X1";
        patatas.Articulo->NOMBRE = "Patatas fritas";
        patatas.Articulo->PRECIOCOSTE = 0.4;
        patatas.INCEXTRA = 2.5;
        patatas.GRUPOEXTRA_ = "GUARN";
        a.AddExtraComentario().Comentario->Texto = "Al punto";
    }

    // A set menu line: two starters for the kitchen (one of them printed
    // already), one for the bar; two mains, one printed but marked for
    // update, the other for both monitors, with extras, twice per menu.
    TLineaVenta &Menu(double cantidad) {
        TLineaVenta &l = Nueva();
        l.Articulo.ARTICULO_ = "MD";
        l.Articulo.Iva = &ivaMenu;
        l.CONCEPTO = "Menú del día";
        l.CANTIDAD = cantidad;
        l.PRECIO = 14;
        l.COMENTARIO = "Mesa con niños";
        l.CAJAS = 1;
        l.EsMenu = true;
        l.Menu = std::make_unique<TMenuTPV>();
        // Inside this method the name Plato means this local struct and hides the fixture's method
        // of the same name.
        struct Plato {
            const char *codigo;
            std::vector<std::string> monitores;
            bool impreso, actcom;
        };
        // Order matters here: a course's position gives the thousands of its dishes' numbers, and
        // the tests reach dishes by index, for example `Grupos[1]->Articulos[1]` for P2.
        const std::vector<std::pair<const char *, std::vector<Plato>>> cursos = {
            {"PRIMEROS",
             {{"E1", {"COC"}, false, false}, {"E2", {"BAR"}, false, false}, {"E3", {"COC"}, true, false}}},
            {"SEGUNDOS", {{"P1", {"COC"}, true, true}, {"P2", {"COC", "BAR"}, false, false}}},
        };
        for (const auto &[nombre, platos] : cursos) {
            auto g = std::make_unique<TGrupo>();
            g->NOMBRE = nombre;
            for (const Plato &p : platos) {
                ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                a->ARTICULO_ = p.codigo;
                a->NOMBRE = std::string("Plato ") + p.codigo;
                a->FACTOR = 1;
                a->INCPRECIO = 1.5;
                a->PRECIOCOSTE = 3;
                // These two flags decide together whether a dish is sent: E3 is printed and
                // unmarked, so it is left out, while P1 is printed but marked and goes out again.
                a->ComandaImpresa = p.impreso;
                a->ACTCOM = p.actcom;
                Enrutar(*a, p.monitores);
                g->Articulos.push_back(std::move(a));
            }
            l.Menu->Grupos.push_back(std::move(g));
        }
        // Depends on P2 being the second dish of the second course in the table above. The 2 set
        // here is per menu and is written as the dish's CANTIDAD; the number of menus goes to
        // CANTIDADMENU and does not multiply it.
        TArticulo &p2 = *l.Menu->Grupos[1]->Articulos[1];
        p2.CantidadComponente = 2;  // two of it in one menu
        p2.FACTOR = 0.5;            // each counted in halves
        p2.Comentario = "Sin sal";
        Extras(p2);
        return l;
    }

    // Rows after committing what was written.
    std::vector<std::vector<std::pair<std::string, Value>>> Consulta(const std::string &sql) {
        // The guard lets a test read several times in a row, when an earlier read has already
        // closed the transaction. Calling this ends the current transaction, so a check that must
        // run before the commit cannot use it.
        if (base.tr().inTransaction()) base.tr().commit();
        return filas_comanda::Consulta(base, sql);
    }
    // Same commit rule as Consulta; `where` is a bare SQL condition without the keyword.
    std::vector<Fila> Filas(const std::string &where) {
        if (base.tr().inTransaction()) base.tr().commit();
        return filas_comanda::Filas(base, where);
    }
};

// Runs a table of cases through the same steps: build the standard dish, let the case alter it,
// write it for one monitor and compare the columns the case lists.
TEST_F(LineaComandaTest, PlainLineSendingsWriteTheDishRow) {
    // `preparar` receives the fixture as well as the line, so a case can add further lines to the
    // ticket. Columns missing from `esperadas` are not compared.
    struct Caso {
        const char *nombre;
        std::function<void(LineaComandaTest &, TLineaVenta &)> preparar;
        std::string monitor;
        std::vector<Columna> esperadas;
    };
    // The first case spells out the row of an unaltered dish; the later ones list little more than
    // the columns their change affects. A default `Value()` stands for NULL, which differs from
    // the empty string expected in GRUPO.
    const std::vector<Caso> casos = {
        {"primer envio", [](LineaComandaTest &, TLineaVenta &) {}, "COC",
         {{"IDCOMANDA", 700},         {"NUM_LIN_COMANDA", 0},    {"TICKET_APARCADO", 700},
          {"SERIE_APARCADO", 1},      {"CAJA_APARCADO", 2},      {"NUM_LIN", 0},
          {"HORA", db::DateTime::fromParts(2024, 5, 17, 13, 0, 0)},
          {"ARTICULO_", "P01"},       {"CONCEPTO", "Entrecot"},  {"CANTIDAD", 3.0},
          {"FACTORV", 1.0},           {"MAGNITUD_", "UD"},       {"IVA_", 1},
          {"SUBFAMILIA_", "S1"},      {"FAMILIA_", "F1"},        {"VENDEDOR_", "V1"},
          {"PARTEDEMENU", "N"},       {"GRUPO", ""},             {"CODIGOMENU", "0"},
          {"COMBINADO_", Value()},    {"COMENTARIO", "Poco hecho"}, {"INVITACION", "N"},
          {"ENOFERTA", "N"},          {"DTO", 10.0},             {"CUANTIADTO", 5.4},
          {"PRECIO", 18.0},           {"PRECIOCOSTE", 6.5},      {"BASE", 54.0},
          {"IVA", 10.0},              {"CUANTIAIVA", 4.86},      {"RECARGO", 0.5},
          {"COMISION", 54.0 * 2 / 100}, {"PORCOMISION", 2.0},    {"CODBARRAS", "8410000000001"},
          {"CAJAS", 1.0},             {"LORDART", 2},            {"POSCOMENSAL", 4},
          {"LIN_ANULADA", 0},         {"NUM_LIN_REF", Value()},  {"NUM_LIN_ANULADA", Value()},
          {"NUM_LIN_ART", 0},         {"ID_TERMINAL_LIN", "T1"}, {"CODMON_", "COC"},
          {"CODIMPRE_", Value()},     {"OFERTA_", Value()},      {"NUMEXTRAS", 0},
          {"TIEMPOPREPLATO", 12},     {"ESEXTRA", 0},            {"ESTADO_PREP", "0"},
          {"FINALIZADO", 0},          {"NUM_LIN_MENU", Value()}}},
        {"segundo monitor", [](LineaComandaTest &, TLineaVenta &) {}, "BAR",
         {{"CODMON_", "BAR"}, {"NUM_LIN", 0}, {"ARTICULO_", "P01"}}},
        {"terminal en blanco y sin codigo de barras",
         [](LineaComandaTest &, TLineaVenta &l) {
             // A terminal of blanks and an empty barcode must both be stored as NULL, not as empty
             // text.
             l.ID_TERMINAL_LIN = "   ";
             l.CODBARRAS.clear();
         },
         "COC", {{"ID_TERMINAL_LIN", Value()}, {"CODBARRAS", Value()}}},
        {"invitacion en oferta",
         [](LineaComandaTest &, TLineaVenta &l) {
             // Each flag turns from "N" into "S", and the offer's code 4 reaches OFERTA_, which is
             // NULL for a line without an offer.
             l.INVITACION = true;
             l.ENOFERTA = true;
             l.PARTEDEMENU = true;
             l.Oferta = std::make_unique<TOfertaDto>();
             l.Oferta->SetCodigo(4);
         },
         "COC", {{"INVITACION", "S"}, {"ENOFERTA", "S"}, {"PARTEDEMENU", "S"}, {"OFERTA_", 4}}},
        {"combinado",
         [](LineaComandaTest &, TLineaVenta &l) {
             l.Kit = std::make_unique<TCombinado>();
             l.Kit->CODIGO = "K1";
             l.EsKit = true;
         },
         "COC", {{"COMBINADO_", "K1"}}},
        {"pack",
         [](LineaComandaTest &, TLineaVenta &l) {
             // Differs from the case before in the kit's type alone: `EsKit` is set here too, yet
             // COMBINADO_ must stay NULL for a pack.
             l.Kit = std::make_unique<TPack>();
             l.Kit->CODIGO = "K2";
             l.EsKit = true;
         },
         "COC", {{"COMBINADO_", Value()}}},
        {"desglose seleccionado",
         [](LineaComandaTest &, TLineaVenta &l) {
             // The article's own FACTOR is 1, so the 0.5 expected in FACTORV shows that the
             // selected breakdown's factor reached the row.
             auto d = std::make_unique<TDesglose>();
             d->SetFactor(0.5);
             d->Seleccionado = true;
             d->SetNuevo(false);
             l.Articulo.Desgloses->Add(std::move(d));
         },
         "COC", {{"FACTORV", 0.5}}},
        {"linea que anula",
         [](LineaComandaTest &t, TLineaVenta &l) {
             TLineaVenta &anula = t.Plato();
             anula.CANTIDAD = -3;
             anula.LIN_ANULADA = true;
             anula.LineaAnulada = &l;
         },
         "COC", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // All cases share one fixture, so both the table and the ticket are emptied first. Without
        // clearing the lines, Plato() would number the next dish 1 and the NUM_LIN = 0 query below
        // would miss it.
        base.exec("DELETE FROM LINEACOMANDA");
        ticket.Lineas->clear();
        TLineaVenta &l = Plato();
        c.preparar(*this, l);
        // The send number 31 is arbitrary but must come back in IDENVIO_COMANDA. The returned 1 is
        // per line and monitor.
        for (const auto &linea : *ticket.Lineas) EXPECT_EQ(linea->GuardarLineaComanda(s, c.monitor, 31), 1);
        // Filtering on NUM_LIN = 0 keeps the case's own dish apart from a cancelling line it may
        // have added. The size is asserted, not just expected, because `filas[0]` is read next.
        const auto filas = Filas("CODMON_ = '" + c.monitor + "' AND NUM_LIN = 0");
        ASSERT_EQ(filas.size(), 1u);
        Comprobar(filas[0], c.esperadas);
        Comprobar(filas[0], {{"IDENVIO_COMANDA", 31}});
        if (ticket.Lineas->size() > 1) {
            // The cancelling line points at the line it cancels.
            const auto anula = Filas("NUM_LIN = 1");
            ASSERT_EQ(anula.size(), 1u);
            Comprobar(anula[0], {{"LIN_ANULADA", 1}, {"NUM_LIN_ANULADA", 0}, {"CANTIDAD", -3.0}});
        }
    }
}

// Sends a dish with extras to two monitors, changes its state as the board would, then sends it
// again. The preparation state, finished flag and first send time must survive, while the row id
// and send number change.
TEST_F(LineaComandaTest, ResendingKeepsTheBoardsStateAndRewritesTheExtras) {
    TLineaVenta &l = Plato();
    Extras(l.Articulo);
    for (const char *mon : {"COC", "BAR"}) l.GuardarLineaComanda(s, mon, 40);
    // Taken before the state is changed and before any resend, to keep the original send time and
    // row id for comparison.
    const auto antes = Filas("ESEXTRA = 0 AND CODMON_ = 'COC'");
    ASSERT_EQ(antes.size(), 1u);

    // The board starts the kitchen's dish and finishes it; the bar's stays waiting.
    base.exec("UPDATE LINEACOMANDA SET ESTADO_PREP = '1', FINALIZADO = 1 WHERE CODMON_ = 'COC' AND ESEXTRA = 0");
    // Two resends, because the second one replaces a row that a resend wrote: state carried over
    // just once would be lost here. Each call still returns 1 although the dish has two extras, so
    // extras are not counted.
    for (int envio : {41, 42})
        for (const char *mon : {"COC", "BAR"}) EXPECT_EQ(l.GuardarLineaComanda(s, mon, envio), 1);

    for (const char *mon : {"COC", "BAR"}) {
        SCOPED_TRACE(mon);
        // Only the kitchen's row was advanced, so the bar must still show "0" and 0; this catches
        // state leaking from one monitor's row to the other's.
        const bool cocina = std::string(mon) == "COC";
        const auto filas = Filas(std::string("CODMON_ = '") + mon + "'");
        ASSERT_EQ(filas.size(), 3u);  // the dish and its two extras, never more
        const Fila &plato = filas[0];
        Comprobar(plato, {{"ESEXTRA", 0},
                          {"NUMEXTRAS", 2},
                          {"IDENVIO_COMANDA", 42},
                          {"ESTADO_PREP", cocina ? "1" : "0"},
                          {"FINALIZADO", cocina ? 1 : 0}});
        if (cocina) {
            // The send time is still that of sending 40, but the id is new: a resend writes a
            // fresh row and carries the time over.
            EXPECT_EQ(plato.at("HORAENVIO").toString(), antes[0].at("HORAENVIO").toString());
            EXPECT_NE(plato.at("IDLIN_COMANDA").toInt(), antes[0].at("IDLIN_COMANDA").toInt());
        }
        // The extras must carry the dish's current id. Since that id changes on a resend, extras
        // kept from an earlier sending would point at a row that is gone.
        const int idLin = plato.at("IDLIN_COMANDA").toInt();
        // What both kinds of extra take from their dish: its quantity 3, its order, its send
        // number and its finished flag, so a finished kitchen dish has finished extras. The dish's
        // comment is not copied, and CODIGOMENU is empty here where the plain dish has "0".
        const std::vector<Columna> comunes = {{"ESEXTRA", 1},         {"IDLIN_COMANDA", idLin},
                                              {"IDENVIO_COMANDA", 42}, {"NUM_LIN_COMANDA", 0},
                                              {"NUM_LIN_ART", 0},     {"NUM_LIN_MENU", Value()},
                                              {"GRUPO", ""},          {"CODIGOMENU", ""},
                                              {"PARTEDEMENU", "N"},   {"CANTIDAD", 3.0},
                                              {"LORDART", 2},         {"COMENTARIO", Value()},
                                              {"FINALIZADO", cocina ? 1 : 0}};
        Comprobar(filas[1], comunes);
        // A comment extra has no article behind it, so the article, unit, family and cost columns
        // are NULL.
        Comprobar(filas[1], {{"CONCEPTO", "Al punto"},
                             {"ARTICULO_", Value()},
                             {"MAGNITUD_", Value()},
                             {"SUBFAMILIA_", Value()},
                             {"FAMILIA_", Value()},
                             {"PRECIOCOSTE", Value()}});
        Comprobar(filas[2], comunes);
        Comprobar(filas[2], {{"CONCEPTO", "Patatas fritas"},
                             {"ARTICULO_", "X1"},
                             {"PRECIOCOSTE", 0.4},
                             {"INCEXTRA", 2.5},
                             {"GRUPOEXTRA_", "GUARN"}});
    }
}

// Covers a menu line's whole life: first sending, resending with the line marked for update, and
// cancelling by a second menu line.
TEST_F(LineaComandaTest, MenuLineWritesTheDishesOfTheMonitor) {
    // Three plain lines come first so that the menu's position, 3, is visible in the dish numbers;
    // at position 0 it would vanish from them.
    for (int i = 0; i < 3; ++i) Plato();
    TLineaVenta &l = Menu(2);  // on position 3
    l.GuardarLineaComanda(s, "COC", 50);
    const auto filas = Filas("CODMON_ = 'COC' AND ESEXTRA = 0");
    // E2 goes to the bar only; E3 was printed and is not marked for update.
    ASSERT_EQ(filas.size(), 3u);
    struct Esperado {
        const char *articulo;
        int numLinComanda, numLinMenu;
        const char *grupo;
        double cantidad, factor;
    };
    const std::vector<Esperado> esperados = {{"E1", 31000, 1000, "PRIMEROS", 1, 1},
                                             {"P1", 32000, 2000, "SEGUNDOS", 1, 1},
                                             {"P2", 32001, 2001, "SEGUNDOS", 2, 0.5}};
    for (std::size_t i = 0; i < esperados.size(); ++i) {
        SCOPED_TRACE(esperados[i].articulo);
        // A dish row mixes two sources. Name, cost, surcharge and factor are the dish's; tax code
        // 7, CAJAS, CODIGOMENU and the menu columns come from the line. PRECIO and BASE are 0, so
        // the menu's 14 is not repeated on each dish. ENOFERTA is "0" and INVITACION NULL, unlike
        // the "N" of a plain line.
        Comprobar(filas[i], {{"ARTICULO_", esperados[i].articulo},
                             {"NUM_LIN_COMANDA", esperados[i].numLinComanda},
                             {"NUM_LIN_MENU", esperados[i].numLinMenu},
                             {"GRUPO", esperados[i].grupo},
                             {"CANTIDAD", esperados[i].cantidad},
                             {"FACTORV", esperados[i].factor},
                             {"CONCEPTO", std::string("Plato ") + esperados[i].articulo},
                             {"NUM_LIN", 3},
                             {"NUM_LIN_ART", 3},
                             {"PARTEDEMENU", "S"},
                             {"CODIGOMENU", "MD"},
                             {"CONCEPTOMENU", "Menú del día"},
                             {"CANTIDADMENU", 2.0},
                             {"COMENTARIO_MENU", "Mesa con niños"},
                             {"IVA_", 7},
                             {"PRECIO", 0.0},
                             {"BASE", 0.0},
                             {"INCEXTRA", 1.5},
                             {"PRECIOCOSTE", 3.0},
                             {"ENOFERTA", "0"},
                             {"INVITACION", Value()},
                             {"COMBINADO_", Value()},
                             {"CODBARRAS", Value()},
                             {"CAJAS", 1.0},
                             {"LIN_ANULADA", 0}});
    }
    Comprobar(filas[2], {{"COMENTARIO", "Sin sal"}, {"NUMEXTRAS", 2}});
    // The numbers stay in the dishes; dishes not written got none.
    std::vector<int> numeros;
    // Walks the dishes in table order E1, E2, E3, P1, P2; -1 marks a dish that has no number yet.
    for (const auto &g : l.Menu->Grupos)
        for (const auto &a : g->Articulos) numeros.push_back(a->NUM_LIN_COMANDA);
    EXPECT_EQ(numeros, (std::vector<int>{31000, -1, -1, 32000, 32001}));

    const auto extras = Filas("CODMON_ = 'COC' AND ESEXTRA = 1");
    ASSERT_EQ(extras.size(), 2u);
    // For extras of a menu dish NUM_LIN_ART holds the dish's number, 32001, and not the line's 3,
    // which ties them to that dish within the menu.
    for (const Fila &e : extras)
        Comprobar(e, {{"NUM_LIN_COMANDA", 32001},
                      {"NUM_LIN_ART", 32001},
                      {"NUM_LIN_MENU", 2001},
                      {"GRUPO", "SEGUNDOS"},
                      {"CODIGOMENU", "MD"},
                      {"CANTIDAD", 2.0},
                      {"IDLIN_COMANDA", filas[2].at("IDLIN_COMANDA")}});

    // Marked for update, the printed dish is written too, under the first
    // number its course leaves free; the others keep theirs.
    l.ACTCOM = true;
    // The mark on the line is enough to bring E3 in, although its own `ACTCOM` is still false. E1
    // already holds 31000, so E3 gets 31001 whatever its place in the course.
    l.GuardarLineaComanda(s, "COC", 51);
    const auto despues = Filas("CODMON_ = 'COC' AND ESEXTRA = 0");
    // E1, E3, P1 and P2: the three dishes sent before are replaced, not duplicated, and the same
    // holds for P2's two extras below.
    ASSERT_EQ(despues.size(), 4u);
    EXPECT_EQ(l.Menu->Grupos[0]->Articulos[2]->NUM_LIN_COMANDA, 31001);
    EXPECT_EQ(l.Menu->Grupos[1]->Articulos[1]->NUM_LIN_COMANDA, 32001);
    EXPECT_EQ(Filas("CODMON_ = 'COC' AND ESEXTRA = 1").size(), 2u);

    // A cancelling menu line writes its dishes with negative quantities.
    TLineaVenta &anula = Menu(-2);
    // This menu is the ticket's fifth line, number 4, so its dishes are numbered from 41000 and
    // 42000.
    anula.LIN_ANULADA = true;
    anula.LineaAnulada = &l;
    anula.GuardarLineaComanda(s, "BAR", 52);
    const auto bar = Filas("CODMON_ = 'BAR' AND NUM_LIN = 4 AND ESEXTRA = 0");
    ASSERT_EQ(bar.size(), 2u);
    // The menu's -2 gives the dishes their sign, not their size: E2 is -1 and P2, two per menu, is
    // -2. E2 and P2 are each second in their course yet take counter 0, because numbers are given
    // to dishes as they are written and the bar gets one from each course.
    Comprobar(bar[0], {{"ARTICULO_", "E2"}, {"CANTIDAD", -1.0}, {"NUM_LIN_COMANDA", 41000}, {"LIN_ANULADA", 1},
                       {"NUM_LIN_ANULADA", 3}, {"CANTIDADMENU", -2.0}});
    Comprobar(bar[1], {{"ARTICULO_", "P2"}, {"CANTIDAD", -2.0}, {"NUM_LIN_COMANDA", 42000}, {"LIN_ANULADA", 1},
                       {"NUM_LIN_MENU", 2001}});
}

// A stored breakdown of `a` with one value per (property, value, description).
void Desglose(TArticulo &a, int codigo, const std::vector<std::array<std::string, 3>> &valores, bool variable = false) {
    // The breakdown is made selected and not new. Each value travels with its own property object,
    // and ownership of both passes to the breakdown, which then passes to the article.
    auto d = std::make_unique<TDesglose>();
    d->SetCodigo(codigo);
    d->Seleccionado = true;
    d->SetNuevo(false);
    for (const auto &[propiedad, valor, descripcion] : valores) {
        auto v = std::make_unique<TValorPropiedad>();
        v->SetValor(valor);
        v->SetDescripcion(descripcion);
        auto p = std::make_unique<TPropiedad>();
        p->SetCodigo(propiedad);
        // With variable values the stored row is expected to carry breakdown code 0 instead of
        // `codigo`, as the PESO case shows.
        p->SetValoresVariables(variable);
        d->AddValor(std::move(v), std::move(p));
    }
    a.Desgloses->Add(std::move(d));
}

// Checks the table of breakdown values, which has one row per line and property however many times
// and to however many monitors the line is sent.
TEST_F(LineaComandaTest, BreakdownValuesOneRowPerValueOfEachDish) {
    // These rows are keyed by the ticket's own number, series and till, 41, 3 and 2, and not by
    // the parked 700 and 1 that the kitchen rows use. Differing values show which set was written.
    ticket.SetNumero(41);
    ticket.SetSerie(3);
    ticket.Turno.Caja->CAJA_ = 2;
    TLineaVenta &sinDesglose = Plato();
    TLineaVenta &camiseta = Plato();
    Desglose(camiseta.Articulo, 5, {{"TALLA", "M", "Mediana"}, {"COLOR", "R", "Rojo"}});
    TLineaVenta &pesado = Plato();
    pesado.Articulo.ARTICULO_ = "P02";
    Desglose(pesado.Articulo, 6, {{"PESO", "250", "250 g"}}, true);
    TLineaVenta &menu = Menu(1);
    // P2 is routed to both monitors, so its breakdown is written through the kitchen and through
    // the bar and must still give one row.
    Desglose(*menu.Menu->Grupos[1]->Articulos[1], 8, {{"PUNTO", "P", "Al punto"}});

    // Two sendings to two monitors write each plain line four times; a plain insert would leave
    // four copies of each value.
    for (int envio : {60, 61})
        for (const char *mon : {"COC", "BAR"})
            for (const auto &l : *ticket.Lineas) l->GuardarLineaComanda(s, mon, envio);
    const auto filas = Consulta(
        "SELECT CAJA_, SERIE_, TICKET_, NUM_LIN, ARTICULO_, PROPIEDAD_, DESGLOSE_, VALOR_, VALOR_LIN "
        "FROM VAL_PROP_LINEACOMANDA ORDER BY NUM_LIN, PROPIEDAD_");
    // Confirms that the line without breakdown is number 0, so the absence of NUM_LIN 0 from the
    // expected rows means it wrote none.
    EXPECT_EQ(sinDesglose.NUM_LIN_ART, 0);
    // Two values of one line, re-sent to two monitors: still two rows.
    const std::vector<std::vector<std::string>> esperadas = {
        {"2", "3", "41", "1", "P01", "COLOR", "5", "R", "Rojo"},
        {"2", "3", "41", "1", "P01", "TALLA", "5", "M", "Mediana"},
        {"2", "3", "41", "2", "P02", "PESO", "0", "250", "250 g"},  // a variable value: no breakdown code
        {"2", "3", "41", "3", "P2", "PUNTO", "8", "P", "Al punto"},  // the dish, not the menu
    };
    ASSERT_EQ(filas.size(), esperadas.size());
    for (std::size_t i = 0; i < filas.size(); ++i) {
        // Compares as text so that numeric and character columns fit in one expected list; the
        // order is that of the SELECT's columns.
        std::vector<std::string> texto;
        for (const auto &[columna, v] : filas[i]) texto.push_back(v.toString());
        EXPECT_EQ(texto, esperadas[i]);
    }
}

// Exercises the full sending through KitchenOrderWriter: routing from the database, line
// numbering, the order header, the rows and the events that wake the monitors.
TEST_F(LineaComandaTest, SendingATicketRoutesItsLinesAndPostsAtCommit) {
    // Routes by article code. P2 goes to both monitors, and nothing is routed to PAS, which serves
    // below as the monitor that must stay silent.
    for (const char *fila : {"('P01', 'COC')", "('B01', 'BAR')", "('E1', 'COC')", "('E2', 'BAR')",
                             "('E3', 'COC')", "('P1', 'COC')", "('P2', 'COC')", "('P2', 'BAR')"})
        base.exec(std::string("INSERT INTO ARTMONITOR (ARTICULO_, CODMON_) VALUES ") + fila);
    // Listening has to start before the sending; otherwise the check that no event arrives before
    // the commit would prove nothing.
    filas_comanda::EscuchaMonitores escucha(base, {"COC", "BAR", "PAS"});
    testsupport::EventInbox &inbox = escucha.inbox;

    ticket.SetNumComanda(12);
    ticket.Localizador.SetCodigo("M04");
    ticket.Localizador.SetTipo("MESA");
    ticket.Localizador.SetNComensales(3);
    Plato();
    TLineaVenta &cana = Plato();
    cana.Articulo.ARTICULO_ = "B01";
    cana.CONCEPTO = "Caña";
    Menu(1);  // its dishes hold no monitors yet: read from ARTMONITOR
    for (const auto &g : (*ticket.Lineas)[2]->Menu->Grupos)
        for (const auto &a : g->Articulos) a->Monitores.items().clear();
    // Wipes the numbers Nueva() gave, so the NUM_LIN values read back below must have been
    // assigned by the writer.
    for (const auto &l : *ticket.Lineas) l->NUM_LIN_ART = -1;  // the sender numbers them

    KitchenOrderWriter writer(base.tr());
    // Offers three lines and three monitors. The result names just the monitors that received
    // something, so PAS drops out.
    const auto envio = writer.Enviar(ticket, {0, 1, 2}, {"COC", "BAR", "PAS"});
    EXPECT_EQ(envio.Monitores, (std::vector<std::string>{"COC", "BAR"}));
    // Waits a little so that an event posted too early has time to arrive; counting at once could
    // miss it.
    inbox.pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(inbox.count("COC"), 0);  // nothing before the commit
    base.tr().commit();
    // The two events may arrive separately, so the wait ends when both are in, or fails after five
    // seconds.
    EXPECT_TRUE(inbox.pumpUntil([](const auto &c) { return c.count("COC") > 0 && c.count("BAR") > 0; },
                                std::chrono::seconds(5)));
    EXPECT_EQ(inbox.count("PAS"), 0);

    // Joins the three header columns so one scalar checks them all; 700 is the parked ticket
    // number, used as the order's id.
    EXPECT_EQ(base.scalar("SELECT NUMCOMANDA||'/'||LOCALIZADOR||'/'||NCOMENSALES FROM COMANDA WHERE IDCOMANDA = 700")
                  .toString(),
              "12/M04/3");
    // The kitchen's rows in the board's order: plain lines first (no course),
    // then the menu's dishes by course, each dish followed by its extras.
    std::vector<std::string> cocina;
    // Builds course:line:concept keys. A plain line has no course, hence the leading colon in
    // ":0:Entrecot". E3 is missing because it was printed and not marked, whereas P1, printed but
    // marked, appears.
    for (const Fila &f : Filas("CODMON_ = 'COC'"))
        cocina.push_back(f.at("GRUPO").toString() + ":" + f.at("NUM_LIN").toString() + ":" +
                         f.at("CONCEPTO").toString());
    EXPECT_EQ(cocina, (std::vector<std::string>{":0:Entrecot", "PRIMEROS:2:Plato E1", "SEGUNDOS:2:Plato P1",
                                                "SEGUNDOS:2:Plato P2", "SEGUNDOS:2:Al punto",
                                                "SEGUNDOS:2:Patatas fritas"}));
    std::vector<std::string> barra;
    // P2's extras go to the bar as well, so they are filtered out here to compare dishes alone.
    for (const Fila &f : Filas("CODMON_ = 'BAR' AND ESEXTRA = 0")) barra.push_back(f.at("CONCEPTO").toString());
    EXPECT_EQ(barra, (std::vector<std::string>{"Caña", "Plato E2", "Plato P2"}));
    // One sending covers all monitors: dishes and extras, in the kitchen and at the bar, share the
    // id the writer returned.
    for (const Fila &f : Filas("IDCOMANDA = 700")) EXPECT_EQ(f.at("IDENVIO_COMANDA").toInt(), envio.IdEnvio);
}

// The line is built directly and not through Nueva(), so it has no `Documento` to take the
// ticket's keys from. The call must throw instead of writing a row without an order.
TEST_F(LineaComandaTest, ALineOutsideATicketIsRefused) {
    TLineaVenta l;
    l.Articulo.ARTICULO_ = "P01";
    EXPECT_THROW(l.GuardarLineaComanda(s, "COC", 1), std::logic_error);
}

}  // namespace
