/*
 * Sends hand-built kitchen orders through the writer and compares the committed LINEACOMANDA and
 * COMANDA rows with the expected columns. The builders make articles, a set menu and extras with
 * values chosen so that each column shows where it came from. The fixture's Enviar sends all the
 * lines of an order and commits, which the checks need because they read rows back over a second
 * connection. Sending also writes into the order itself, since menu dishes keep the kitchen
 * numbers they are given, so the order of the sendings within a test matters.
 */
#include "tickets/KitchenOrderWriter.h"

#include "db/EventAlerter.h"
#include "testsupport/EventInbox.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/TestDatabase.h"
#include "tickets/Ticket.h"
#include "tickets/tests/FilasComanda.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

using db::Value;

using filas_comanda::Columna;

// Family and subfamily are derived from the code, so P01 gives FP01 and SP01 and a row that mixes
// up two articles is noticed. The other values are fixed and differ from the defaults. An article
// goes to COC unless the test names other monitors.
KitchenArticle Articulo(const std::string &codigo, const std::string &nombre, int orden,
                        std::vector<std::string> monitores = {"COC"})
{
    KitchenArticle a;
    a.Codigo = codigo;
    a.Nombre = nombre;
    a.Factor = 1.5;
    a.Magnitud = "UD";
    a.Iva = 2;
    a.SubFamilia = "S" + codigo;
    a.Familia = "F" + codigo;
    a.PrecioCoste = 3.25;
    a.OrdArt = orden;
    a.PosComensal = 4;
    a.TiempoPreparacion = 12;
    a.Monitores = std::move(monitores);
    return a;
}

// Order 700 belongs to parked ticket 700 of series 3, register 2. The numbers differ from each
// other so that swapped header columns would show in the comparison.
KitchenOrder Orden()
{
    KitchenOrder o;
    o.IdComanda = 700;
    o.SerieAparcado = 3;
    o.CajaAparcado = 2;
    o.NumComanda = 45;
    o.Localizador = "M04";
    o.TipoLocalizador = "MESA";
    o.NComensales = 4;
    o.Vendedor = "V1";
    o.IdTerminal = "TPV2";
    return o;
}

// The quantity is that of the dish within the menu line. It reaches the row as it is, not
// multiplied by the number of menus, which goes to CANTIDADMENU.
KitchenMenuDish PlatoMenu(const KitchenArticle &a, double cantidad = 1)
{
    KitchenMenuDish p;
    p.Articulo = a;
    p.Cantidad = cantidad;
    p.IncExtra = 1.5;
    return p;
}

// A set menu on line position 3: two starters (one of them only for the
// bar's monitor) and one main course.
KitchenLine LineaMenu()
{
    KitchenLine l;
    // The position is the leading part of each dish's kitchen number: 3 gives 31000 onwards for
    // the first course and 32000 onwards for the second.
    l.Posicion = 3;
    l.Hora = db::DateTime::fromParts(2024, 5, 17, 14, 0, 0);
    l.Articulo = Articulo("MD", "Menú del día", 0);
    // Differs from the 2 that Articulo gives each dish, so the rows show whether the VAT type came
    // from the menu or from the dish.
    l.Articulo.Iva = 7;
    l.Concepto = "Menú del día";
    l.Cantidad = 2;
    l.Vendedor = "V2";
    l.Comentario = "Mesa con niños";
    l.Cajas = 1;
    l.Precio = 14;  // the menu's prices stay on the ticket
    KitchenCourse primeros;
    primeros.Nombre = "PRIMEROS";
    primeros.Platos.push_back(PlatoMenu(Articulo("E1", "Ensalada", 1)));
    // Being second in the course but absent from COC, this dish separates the two numberings: the
    // menu number counts its place, while the kitchen number does not until it is sent.
    primeros.Platos.push_back(PlatoMenu(Articulo("E2", "Sopa", 1, {"BAR"})));
    primeros.Platos.push_back(PlatoMenu(Articulo("E3", "Gazpacho", 1), 2));
    primeros.Platos[2].Comentario = "Sin pepino";
    KitchenCourse segundos;
    segundos.Nombre = "SEGUNDOS";
    segundos.Platos.push_back(PlatoMenu(Articulo("P1", "Merluza", 2)));
    l.Menu = {primeros, segundos};
    return l;
}

// The extra's article has no monitors of its own, yet its row is expected at COC, because an extra
// goes wherever its dish goes. The cost of 0.4 tells it apart from the dish's 3.25.
KitchenExtra ExtraArticulo()
{
    KitchenExtra e;
    e.Articulo = Articulo("X1", "Patatas fritas", 0, {});
    e.Articulo->PrecioCoste = 0.4;
    e.Factor = 1;
    e.IncExtra = 2.5;
    e.GrupoExtra = "GUARN";
    return e;
}

// Leaves the article unset. The text then becomes the row's CONCEPTO, and the article columns are
// stored NULL.
KitchenExtra ExtraComentario(const std::string &texto)
{
    KitchenExtra e;
    e.Comentario = texto;
    return e;
}

class KitchenOrderWriterTest : public ::testing::Test {
protected:
    testsupport::TestDatabase base;
    // Declared after the database because it is built from the database's transaction, and members
    // are initialised in the order of declaration.
    KitchenOrderWriter writer{base.tr()};

    using Fila = filas_comanda::Fila;
    // Committed rows, in the order the board sorts them.
    std::vector<Fila> Filas(const std::string &where) { return filas_comanda::Filas(base, where); }
    // GEN_ID with a step of 0 reads the current value without advancing it, so checking a number
    // does not use one up. RDB$DATABASE is Firebird's table with a single row, which makes the
    // SELECT return one value.
    int Generador(const std::string &nombre)
    {
        return base.scalar("SELECT GEN_ID(" + nombre + ", 0) FROM RDB$DATABASE").toInt();
    }
    static void Comprobar(const Fila &f, const std::vector<Columna> &columnas)
    {
        filas_comanda::Comprobar(f, columnas);
    }
    // Takes the order by reference because the writer stores the dishes' kitchen numbers in it. A
    // test that wants only some lines sent, or wants to look before the commit, calls the writer
    // directly instead.
    KitchenOrderWriter::Envio Enviar(KitchenOrder &o, const std::vector<std::string> &monitores = {"COC"})
    {
        std::vector<int> todas;
        for (std::size_t i = 0; i < o.Lineas.size(); ++i) todas.push_back(static_cast<int>(i));
        auto envio = writer.Enviar(o, todas, monitores);
        // Filas reads through another connection, which sees nothing of the sending until it is
        // committed.
        base.tr().commit();
        return envio;
    }
};

// Fills nearly every field of a plain line with its own value and compares the row column by
// column, including those that must be NULL and those the database fills by default.
TEST_F(KitchenOrderWriterTest, PlainDishRowHoldsTheLineValues)
{
    KitchenOrder o = Orden();
    KitchenLine l;
    // For a plain dish the position serves as NUM_LIN, NUM_LIN_COMANDA and NUM_LIN_ART alike, so
    // all three columns are expected to be 5.
    l.Posicion = 5;
    l.Hora = db::DateTime::fromParts(2024, 5, 17, 13, 45, 10);
    l.Articulo = Articulo("P01", "Entrecot", 2);
    l.Concepto = "Entrecot a la brasa";
    l.Cantidad = 2;
    l.Vendedor = "V1";
    l.Comentario = "Poco hecho";
    l.Invitacion = true;
    l.Dto = 10;
    l.CuantiaDto = 3;
    l.Precio = 15;
    l.Base = 24.55;
    l.PorcentajeIva = 10;
    l.CuantiaIva = 2.45;
    l.Recargo = 0.5;
    l.Comision = 1.2;
    l.PorComision = 5;
    l.Cajas = 1;
    l.IdTerminal = "   ";  // blanks only: no terminal
    l.Oferta = 9;
    l.Combinado = "K1";
    o.Lineas = {l};

    const auto envio = Enviar(o);
    // Only one row was written, so the generator's current value is that row's identifier.
    const int idLin = Generador("IDLIN_COMANDA");
    const auto filas = Filas("IDCOMANDA = 700");
    ASSERT_EQ(filas.size(), 1u);
    // The comparison keeps NULL and empty text apart: a dish outside a menu has GRUPO as empty
    // text and CODIGOMENU as the text 0, while NUM_LIN_MENU stays NULL.
    Comprobar(filas[0], {{"IDCOMANDA", 700},
                         {"IDENVIO_COMANDA", envio.IdEnvio},
                         {"IDLIN_COMANDA", idLin},
                         {"NUM_LIN_COMANDA", 5},
                         {"TICKET_APARCADO", 700},
                         {"SERIE_APARCADO", 3},
                         {"CAJA_APARCADO", 2},
                         {"NUM_LIN", 5},
                         {"HORA", l.Hora},
                         {"ARTICULO_", "P01"},
                         {"CONCEPTO", "Entrecot a la brasa"},
                         {"CANTIDAD", 2.0},
                         {"FACTORV", 1.5},
                         {"MAGNITUD_", "UD"},
                         {"IVA_", 2},
                         {"SUBFAMILIA_", "SP01"},
                         {"FAMILIA_", "FP01"},
                         {"VENDEDOR_", "V1"},
                         {"PARTEDEMENU", "N"},
                         {"GRUPO", ""},
                         {"CODIGOMENU", "0"},
                         {"COMBINADO_", "K1"},
                         {"COMENTARIO", "Poco hecho"},
                         {"INVITACION", "S"},
                         {"ENOFERTA", "N"},
                         {"DTO", 10.0},
                         {"CUANTIADTO", 3.0},
                         {"PRECIO", 15.0},
                         {"PRECIOCOSTE", 3.25},
                         {"BASE", 24.55},
                         {"IVA", 10.0},
                         {"CUANTIAIVA", 2.45},
                         {"RECARGO", 0.5},
                         {"COMISION", 1.2},
                         {"PORCOMISION", 5.0},
                         {"CODBARRAS", Value()},
                         {"CAJAS", 1.0},
                         {"LORDART", 2},
                         {"POSCOMENSAL", 4},
                         {"LIN_ANULADA", 0},
                         {"NUM_LIN_REF", Value()},
                         {"NUM_LIN_ANULADA", Value()},
                         {"NUM_LIN_ART", 5},
                         {"ID_TERMINAL_LIN", Value()},
                         {"CODMON_", "COC"},
                         {"CODIMPRE_", Value()},
                         {"OFERTA_", 9},
                         {"NUMEXTRAS", 0},
                         {"TIEMPOPREPLATO", 12},
                         // Left to the database: a new row waits, open, not an extra.
                         {"NUM_LIN_MENU", Value()},
                         {"ESTADO_PREP", "0"},
                         {"FINALIZADO", 0},
                         {"ESEXTRA", 0}});
    // The sending time comes from the clock, so the test can only ask that there is one.
    EXPECT_FALSE(filas[0].at("HORAENVIO").isNull());

    // The header names the parked ticket it belongs to; parking it is the terminal's.
    EXPECT_EQ(base.scalar("SELECT LOCALIZADOR||'/'||TIPOLOCALIZADOR||'/'||NCOMENSALES||'/'||NUMCOMANDA||'/'||"
                          "CAJA_APARCADO||'/'||SERIE_APARCADO||'/'||TICKET_APARCADO FROM COMANDA WHERE IDCOMANDA=700")
                  .toString(),
              "M04/MESA/4/45/2/3/700");
    // Sending writes the header and the kitchen rows and leaves the ticket tables alone, so the
    // header may name a parked ticket that is not stored yet.
    EXPECT_EQ(base.scalar("SELECT COUNT(*) FROM TICKET_APARCADO").toInt(), 0);
}

// A second sending must find the row of the same line and monitor and update it, keeping what the
// kitchen has recorded there, instead of adding another.
TEST_F(KitchenOrderWriterTest, ResendingAPlainLineRewritesItsRowInPlace)
{
    KitchenOrder o = Orden();
    KitchenLine l;
    l.Posicion = 0;
    // An article routed to two monitors gets one row for each, and each row then lives its own
    // life.
    l.Articulo = Articulo("P01", "Entrecot", 2, {"COC", "BAR"});
    l.Concepto = "Entrecot";
    o.Lineas = {l};
    const auto primero = Enviar(o, {"COC", "BAR"});
    EXPECT_EQ(primero.Monitores, (std::vector<std::string>{"COC", "BAR"}));
    // Stands for the cook starting the dish. The new sending must not set it back to waiting.
    base.exec("UPDATE LINEACOMANDA SET ESTADO_PREP='1' WHERE CODMON_='COC'");
    // Read before the second sending, because afterwards there would be nothing to compare the
    // header's first time with.
    const std::string envioPrimero =
        base.scalar("SELECT FECHAHORAENVIO FROM COMANDA WHERE IDCOMANDA=700").toString();

    o.Lineas[0].Cantidad = 3;
    o.NComensales = 6;
    // Only COC is asked for, so BAR's row keeps the old sending number and quantity 1 although the
    // line now says 3.
    const auto segundo = Enviar(o, {"COC"});
    const auto filas = Filas("IDCOMANDA = 700 AND CODMON_='COC'");
    ASSERT_EQ(filas.size(), 1u);
    Comprobar(filas[0], {{"IDENVIO_COMANDA", segundo.IdEnvio}, {"CANTIDAD", 3.0}, {"ESTADO_PREP", "1"}});
    // The rewritten row must carry the last identifier the generator has given out, read after
    // both sendings.
    EXPECT_EQ(filas[0].at("IDLIN_COMANDA").toInt(), Generador("IDLIN_COMANDA"));
    // The other monitor's row is its own and was not touched.
    const auto bar = Filas("IDCOMANDA = 700 AND CODMON_='BAR'");
    ASSERT_EQ(bar.size(), 1u);
    Comprobar(bar[0], {{"IDENVIO_COMANDA", primero.IdEnvio}, {"CANTIDAD", 1.0}, {"ESTADO_PREP", "0"}});
    // One header; it keeps its first sending time and takes the new diners.
    EXPECT_EQ(base.scalar("SELECT COUNT(*) FROM COMANDA").toInt(), 1);
    EXPECT_EQ(base.scalar("SELECT FECHAHORAENVIO FROM COMANDA WHERE IDCOMANDA=700").toString(), envioPrimero);
    EXPECT_EQ(base.scalar("SELECT NCOMENSALES FROM COMANDA WHERE IDCOMANDA=700").toInt(), 6);
}

// Covers the two numberings of menu dishes, which columns come from the menu and which from the
// dish, and which dishes a repeated sending writes again.
TEST_F(KitchenOrderWriterTest, MenuWithTwoCoursesWritesOneRowPerDishOfTheMonitor)
{
    KitchenOrder o = Orden();
    o.Lineas = {LineaMenu()};
    const auto envio = Enviar(o);

    const auto filas = Filas("IDCOMANDA = 700");
    ASSERT_EQ(filas.size(), 3u);  // no row for the menu itself, none for the bar's starter
    // Course r, dish j: NUM_LIN_MENU 1000 × (r + 1) + j; NUM_LIN_COMANDA the
    // position in four digits followed by 1000 × (r + 1) + i, the first free i.
    const std::vector<std::vector<Columna>> esperado = {
        {{"ARTICULO_", "E1"}, {"CONCEPTO", "Ensalada"}, {"NUM_LIN_MENU", 1000}, {"NUM_LIN_COMANDA", 31000},
         {"GRUPO", "PRIMEROS"}, {"LORDART", 1}, {"CANTIDAD", 1.0}, {"COMENTARIO", ""}},
        {{"ARTICULO_", "E3"}, {"CONCEPTO", "Gazpacho"}, {"NUM_LIN_MENU", 1002}, {"NUM_LIN_COMANDA", 31001},
         {"GRUPO", "PRIMEROS"}, {"LORDART", 1}, {"CANTIDAD", 2.0}, {"COMENTARIO", "Sin pepino"}},
        {{"ARTICULO_", "P1"}, {"CONCEPTO", "Merluza"}, {"NUM_LIN_MENU", 2000}, {"NUM_LIN_COMANDA", 32000},
         {"GRUPO", "SEGUNDOS"}, {"LORDART", 2}, {"CANTIDAD", 1.0}, {"COMENTARIO", ""}},
    };
    // Gazpacho shows the difference between the numbers. It is third in its course, so
    // NUM_LIN_MENU is 1000 + 2 = 1002, but only Ensalada has a kitchen number by then, so it takes
    // the next free one, 31001.
    for (std::size_t i = 0; i < esperado.size(); ++i) {
        SCOPED_TRACE(i);
        Comprobar(filas[i], esperado[i]);
        // These columns are the same for the three dishes. The menu gives its code, name,
        // quantity, comment and VAT type, the dish gives its factor, cost and increment, and the
        // prices are 0.
        Comprobar(filas[i], {{"IDCOMANDA", 700},
                             {"IDENVIO_COMANDA", envio.IdEnvio},
                             {"NUM_LIN", 3},
                             {"NUM_LIN_ART", 3},
                             {"HORA", o.Lineas[0].Hora},
                             {"PARTEDEMENU", "S"},
                             {"CODIGOMENU", "MD"},
                             {"CONCEPTOMENU", "Menú del día"},
                             {"CANTIDADMENU", 2.0},
                             {"COMENTARIO_MENU", "Mesa con niños"},
                             {"IVA_", 7},  // the menu's VAT type
                             {"VENDEDOR_", "V2"},
                             {"FACTORV", 1.5},
                             {"PRECIOCOSTE", 3.25},
                             {"INCEXTRA", 1.5},
                             {"INVITACION", Value()},
                             {"COMBINADO_", Value()},
                             {"ENOFERTA", "0"},
                             {"PRECIO", 0.0},
                             {"BASE", 0.0},
                             {"DTO", 0.0},
                             {"CUANTIAIVA", 0.0},
                             {"COMISION", 0.0},
                             {"CAJAS", 1.0},
                             {"CODMON_", "COC"},
                             {"LIN_ANULADA", 0},
                             {"NUM_LIN_ANULADA", Value()},
                             {"ESEXTRA", 0},
                             {"ESTADO_PREP", "0"}});
    }
    // Each dish keeps its number; the bar's starter has none yet.
    EXPECT_EQ(o.Lineas[0].Menu[0].Platos[0].NumLinComanda, 31000);
    EXPECT_EQ(o.Lineas[0].Menu[0].Platos[1].NumLinComanda, -1);
    EXPECT_EQ(o.Lineas[0].Menu[0].Platos[2].NumLinComanda, 31001);
    EXPECT_EQ(o.Lineas[0].Menu[1].Platos[0].NumLinComanda, 32000);

    // The bar gets its starter with the next free number of the course.
    Enviar(o, {"BAR"});
    const auto bar = Filas("IDCOMANDA = 700 AND CODMON_='BAR'");
    ASSERT_EQ(bar.size(), 1u);
    // 31000 and 31001 are taken by the dishes already sent, so the starter gets 31002. Its menu
    // number still follows its place in the course, 1000 + 1 = 1001.
    Comprobar(bar[0], {{"ARTICULO_", "E2"}, {"NUM_LIN_COMANDA", 31002}, {"NUM_LIN_MENU", 1001}});

    // A printed dish is written again only when it or its line is marked.
    o.Lineas[0].Menu[0].Platos[0].ComandaImpresa = true;
    // Three cases side by side: Ensalada is printed and unmarked, Gazpacho is printed and marked
    // through ActCom, and Merluza was never flagged as printed. Only the first may be skipped.
    o.Lineas[0].Menu[0].Platos[2].ComandaImpresa = true;
    o.Lineas[0].Menu[0].Platos[2].ActCom = true;
    const auto otro = Enviar(o);
    const auto despues = Filas("IDCOMANDA = 700 AND CODMON_='COC'");
    // Still three rows: the dishes sent again were found by the kitchen numbers kept in the order
    // and rewritten, not added.
    ASSERT_EQ(despues.size(), 3u);
    EXPECT_EQ(despues[0].at("IDENVIO_COMANDA").toInt(), envio.IdEnvio);  // printed, not marked
    EXPECT_EQ(despues[1].at("IDENVIO_COMANDA").toInt(), otro.IdEnvio);   // printed and marked
    EXPECT_EQ(despues[2].at("IDENVIO_COMANDA").toInt(), otro.IdEnvio);   // never printed
}

// A cancelled menu is a line of its own with a negative quantity that points at the line it
// cancels. Its dishes have to carry the sign, the mark and the pointer.
TEST_F(KitchenOrderWriterTest, CancellingMenuLineWritesNegativeDishes)
{
    KitchenOrder o = Orden();
    o.Lineas = {LineaMenu()};
    // A copy of the menu at position 4 that cancels position 3. Its dishes start without kitchen
    // numbers, as those of the first menu did.
    KitchenLine anula = LineaMenu();
    anula.Posicion = 4;
    anula.Cantidad = -2;
    anula.LinAnulada = true;
    anula.NumLinAnulada = 3;
    o.Lineas.push_back(anula);
    Enviar(o);
    const auto filas = Filas("IDCOMANDA = 700 AND NUM_LIN = 4");
    ASSERT_EQ(filas.size(), 3u);
    for (const auto &f : filas) {
        EXPECT_LT(f.at("CANTIDAD").toDouble(), 0);
        Comprobar(f, {{"LIN_ANULADA", 1}, {"NUM_LIN_ANULADA", 3}, {"CANTIDADMENU", -2.0}});
    }
    // The line gives only the sign. With -2 menus and 2 in the dish the row holds -2, not -4, and
    // the dishes with quantity 1 hold -1.
    EXPECT_DOUBLE_EQ(filas[1].at("CANTIDAD").toDouble(), -2.0);  // the gazpacho counts 2 a menu
    // Numbered from its own position, 4 × 10000 + 1000, so the cancelling rows do not collide with
    // the 31000 of the menu they cancel.
    EXPECT_EQ(filas[0].at("NUM_LIN_COMANDA").toInt(), 41000);
}

// Extras are rows of their own that borrow their identity from the dish: the same line identifier,
// kitchen number and monitor, and the dish's quantity. A resend replaces them as a set.
TEST_F(KitchenOrderWriterTest, ExtrasFollowTheirDish)
{
    KitchenOrder o = Orden();
    KitchenLine l;
    l.Posicion = 2;
    l.Hora = db::DateTime::fromParts(2024, 5, 17, 13, 0, 0);
    l.Articulo = Articulo("P01", "Entrecot", 2);
    l.Concepto = "Entrecot";
    l.Cantidad = 3;
    l.Vendedor = "V1";
    l.Oferta = 4;
    l.Extras = {ExtraArticulo(), ExtraComentario("Al punto")};
    KitchenLine menu = LineaMenu();
    // Attached to Gazpacho, the dish with kitchen number 31001 and menu number 1002, which the
    // extra's row must repeat.
    menu.Menu[0].Platos[2].Extras = {ExtraComentario("Sin hielo")};
    o.Lineas = {l, menu};
    const auto envio = Enviar(o);

    const auto dish = Filas("IDCOMANDA = 700 AND NUM_LIN = 2 AND ESEXTRA = 0");
    ASSERT_EQ(dish.size(), 1u);
    Comprobar(dish[0], {{"NUMEXTRAS", 2}});
    // Kept to prove that the extras reuse the dish's identifier, which is how a reader joins them
    // to their dish.
    const int idLinPlato = dish[0].at("IDLIN_COMANDA").toInt();

    const auto extras = Filas("IDCOMANDA = 700 AND NUM_LIN = 2 AND ESEXTRA = 1");
    ASSERT_EQ(extras.size(), 2u);
    // Shared by both kinds of extra. An extra stores CODIGOMENU as empty text where its dish has
    // the text 0, has a NULL comment, and takes its quantity of 3 and LORDART from the dish.
    const std::vector<Columna> comunes = {{"IDENVIO_COMANDA", envio.IdEnvio},
                                          {"IDLIN_COMANDA", idLinPlato},  // the dish's, not a new one
                                          {"NUM_LIN_COMANDA", 2},
                                          {"NUM_LIN_ART", 2},
                                          {"NUM_LIN_MENU", Value()},
                                          {"GRUPO", ""},
                                          {"CODIGOMENU", ""},
                                          {"PARTEDEMENU", "N"},
                                          {"CANTIDAD", 3.0},
                                          {"LORDART", 2},
                                          {"VENDEDOR_", "V1"},
                                          {"OFERTA_", 4},
                                          {"CODMON_", "COC"},
                                          {"ENOFERTA", "0"},
                                          {"COMENTARIO", Value()},
                                          {"FINALIZADO", 0},
                                          {"ESTADO_PREP", "0"}};
    // "Al punto" sorts before "Patatas fritas".
    Comprobar(extras[0], comunes);
    Comprobar(extras[0], {{"CONCEPTO", "Al punto"},
                          {"ARTICULO_", Value()},
                          {"MAGNITUD_", Value()},
                          {"SUBFAMILIA_", Value()},
                          {"FAMILIA_", Value()},
                          {"PRECIOCOSTE", Value()}});
    Comprobar(extras[1], comunes);
    // Here the article columns and the cost of 0.4 come from the extra's own article, while
    // LORDART is still the dish's 2 and not the article's 0.
    Comprobar(extras[1], {{"CONCEPTO", "Patatas fritas"},
                          {"ARTICULO_", "X1"},
                          {"MAGNITUD_", "UD"},
                          {"SUBFAMILIA_", "SX1"},
                          {"FAMILIA_", "FX1"},
                          {"PRECIOCOSTE", 0.4},
                          {"INCEXTRA", 2.5},
                          {"GRUPOEXTRA_", "GUARN"}});

    // An extra of a menu dish: the dish's course, menu number and menu quantity.
    const auto deMenu = Filas("IDCOMANDA = 700 AND NUM_LIN = 3 AND ESEXTRA = 1");
    ASSERT_EQ(deMenu.size(), 1u);
    // NUM_LIN_ART differs from the plain case: the extra of a menu dish holds the dish's kitchen
    // number 31001 there, while the dish's own row holds the line position 3.
    Comprobar(deMenu[0], {{"CONCEPTO", "Sin hielo"},
                          {"NUM_LIN_COMANDA", 31001},
                          {"NUM_LIN_ART", 31001},
                          {"NUM_LIN_MENU", 1002},
                          {"GRUPO", "PRIMEROS"},
                          {"CODIGOMENU", "MD"},
                          {"CANTIDAD", 2.0},
                          {"LORDART", 1}});

    // A new sending of the dish replaces its extras; they take the dish's finished flag.
    base.exec("UPDATE LINEACOMANDA SET FINALIZADO = 1 WHERE IDCOMANDA = 700 AND NUM_LIN = 2 AND ESEXTRA = 0");
    o.Lineas[0].Extras = {ExtraComentario("Muy hecho")};
    const auto otro = writer.Enviar(o, {0}, {"COC"});
    base.tr().commit();
    const auto nuevos = Filas("IDCOMANDA = 700 AND NUM_LIN = 2 AND ESEXTRA = 1");
    ASSERT_EQ(nuevos.size(), 1u);
    // The dish's row is updated in place and keeps its finished flag, but the extras are inserted
    // anew. They must copy the flag, or a finished dish would show an extra still waiting.
    Comprobar(nuevos[0], {{"CONCEPTO", "Muy hecho"}, {"IDENVIO_COMANDA", otro.IdEnvio}, {"FINALIZADO", 1}});
    EXPECT_EQ(Filas("IDCOMANDA = 700 AND NUM_LIN = 2 AND ESEXTRA = 0").size(), 1u);
}

// Tries the number choice without a database. The first argument is the course counted from 0 and
// the second the line's position, so course 1 at position 12 gives 12 × 10000 + 2000 = 122000.
TEST(KitchenCourseTest, FreeKitchenLineNumberSkipsTakenCandidates)
{
    KitchenCourse curso;
    curso.Platos.resize(3);
    EXPECT_EQ(curso.GetNumLinComandaLibre(0, 3), 31000);
    EXPECT_EQ(curso.GetNumLinComandaLibre(1, 12), 122000);
    curso.Platos[0].NumLinComanda = 31000;
    curso.Platos[1].NumLinComanda = 31002;
    // With 31000 and 31002 taken the gap at 31001 is used, so the rule is the lowest free number
    // and not the highest plus one.
    EXPECT_EQ(curso.GetNumLinComandaLibre(0, 3), 31001);
}

// Monitors refresh when they receive a database event bearing their code, so the test checks who
// is told and when: only the monitors concerned, and only once the change is committed.
TEST_F(KitchenOrderWriterTest, SendingPostsTheEventsOfTheMonitorsConcernedAtCommit)
{
    // Set up before any sending, because events are only delivered to a listener that has already
    // registered.
    filas_comanda::EscuchaMonitores escucha(base, {"COC", "BAR", "PAS"});
    testsupport::EventInbox &inbox = escucha.inbox;

    KitchenOrder o = Orden();
    KitchenLine l;
    l.Articulo = Articulo("P01", "Entrecot", 2, {"COC"});  // not routed to the bar
    l.Concepto = "Entrecot";
    o.Lineas = {l};
    // BAR is offered as a destination, but the article is not routed there, so it gets no row, is
    // absent from the returned list and must receive no event.
    const auto envio = writer.Enviar(o, {0}, {"COC", "BAR"});
    EXPECT_EQ(envio.Monitores, std::vector<std::string>{"COC"});
    // An absence can only be shown by waiting a little. The positive checks below instead return
    // as soon as the event arrives and give up after five seconds.
    inbox.pumpFor(std::chrono::milliseconds(200));
    EXPECT_EQ(inbox.count("COC"), 0);  // nothing before the commit
    base.tr().commit();
    EXPECT_TRUE(inbox.pumpUntil([](const auto &c) { return c.count("COC") > 0; }, std::chrono::seconds(5)));

    // A move needs only the parked ticket's number, which leads to the header, and the new place.
    TTicket movido;
    movido.SetTicketAparcado(700);
    movido.Localizador.SetCodigo("B02");
    movido.Localizador.SetTipo("BARRA");
    writer.CambiarLocalizador(movido, {"COC", "PAS"});
    base.tr().commit();
    EXPECT_TRUE(inbox.pumpUntil([](const auto &c) { return c.count("PAS") > 0; }, std::chrono::seconds(5)));
    // The inbox was not cleared in between, so this adds the sending's event and the move's. BAR
    // stays at 0 because neither concerned it.
    EXPECT_EQ(inbox.count("COC"), 2);
    EXPECT_EQ(inbox.count("BAR"), 0);
    // The place the order left, M04, moves to LOCALIZADOR_OLD before B02 takes over, so the
    // kitchen can show where it came from.
    EXPECT_EQ(base.scalar("SELECT LOCALIZADOR_OLD||'>'||LOCALIZADOR||'/'||TIPOLOCALIZADOR FROM COMANDA").toString(),
              "M04>B02/BARRA");
    EXPECT_FALSE(base.scalar("SELECT HORACAMBIOLOC FROM COMANDA").isNull());
}

// Firebird generators work outside transactions: a sending that is rolled back leaves a gap, and
// its number is not handed out again.
TEST_F(KitchenOrderWriterTest, IdentifiersComeFromTheirGenerators)
{
    const int a = writer.NuevoIdEnvio();
    const int b = writer.NuevoIdEnvio();
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(Generador("IDENVIO_COMANDA"), b);
}

// A sending another terminal's unfinished change refuses (it holds the row of
// the second line, written after the header and the first line's row) leaves
// nothing of itself, neither the header's new diners nor the first line's new
// quantity, and is named in Spanish.
TEST_F(KitchenOrderWriterTest, ARefusedSendingLeavesNothingAndIsNamed)
{
    KitchenOrder o = Orden();
    KitchenLine a;
    a.Posicion = 0;
    a.Articulo = Articulo("P01", "Entrecot", 2);
    a.Concepto = "Entrecot";
    // Copied from the first line, so the two differ only in position, article and name.
    KitchenLine b = a;
    b.Posicion = 1;
    b.Articulo = Articulo("P02", "Merluza", 2);
    b.Concepto = "Merluza";
    o.Lineas = {a, b};
    // The first sending must be committed, so that the rows to be held and those to be compared
    // already exist.
    Enviar(o);
    o.Lineas[0].Cantidad = 3;
    o.Lineas[1].Cantidad = 2;
    o.NComensales = 6;
    testsupport::Rechazo r;
    // Run by the other terminal to hold the second line's row. The writer reaches it only after
    // changing the header and the first line, so there is something to undo.
    r.retenida = "UPDATE LINEACOMANDA SET ESTADO_PREP = '1' WHERE IDCOMANDA = 700 AND ARTICULO_ = 'P02'";
    // The text expected in the message, with the parked ticket given as series and number, 3/700.
    r.registro = "la comanda del ticket aparcado 3/700";
    // A new writer is built on the transaction it is handed, since the fixture's writer is tied to
    // another use of the database. The order is captured by reference and outlives the call below.
    r.guardar = [&o](db::Query &q, db::Statement &) {
        KitchenOrderWriter otro(q.transaction());
        otro.Enviar(o, {0, 1}, {"COC"});
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(base, r));
}

}  // namespace
