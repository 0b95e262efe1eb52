/*
 * Runs the kitchen order generator against a small seeded restaurant and checks in SQL what it
 * left in the database. Generar drives one generator through a run of sendings and commits after
 * each one, and Contar turns a rule into a number, usually a count of the rows that break it. The
 * rules tie LINEACOMANDA rows to their COMANDA header and both to the parked ticket and its lines.
 * The remaining tests drive the generator by hand, calling Cargar before asking for orders, to
 * cover repeatable seeds, refused setups, changes with no open order, and offers.
 */
#include "tickets/KitchenOrderGenerator.h"

#include "catalogue/OfertaDto.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A small restaurant: two places, two sellers (one gone), three monitors,
// the customer of its tables.
void Restaurante(testsupport::TestDatabase &base)
{
    // The generator refuses to load without a customer for the tables, and the parked tickets are
    // later joined to CLIENTE, so this row is needed even though no test reads its name.
    base.exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (4, 'Sala')");
    base.exec("INSERT INTO SALON (SALON_, NOMBRE) VALUES (1, 'Comedor')");
    base.exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, SALON) VALUES ('M01', 'MESA', 1)");
    base.exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, SALON) VALUES ('B01', 'BARRA', 1)");
    // LOCVISIBLE 0 hides this place. It is here as a trap: an order placed at X01 fails the check
    // that accepts only M01 and B01.
    base.exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, SALON, LOCVISIBLE) VALUES ('X01', 'MESA', 1, 0)");
    base.exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('1', 'Ana')");
    // Luis has a leaving date in the past, so kitchen rows may name only seller 1. The check on
    // VENDEDOR_ relies on there being one active seller.
    base.exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE, FECHABAJA) VALUES ('2', 'Luis', '2001-01-01')");
    // The monitors go in as COC, BAR, PAS, which is not alphabetical, so the later comparison with
    // BAR, COC, PAS also shows that the generator sorts them.
    base.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('COC', 'Cocina', 0)");
    base.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('BAR', 'Barra', 1)");
    base.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('PAS', 'Pase', 3)");
}

// Sendings of a generator on a fresh restaurant, each committed.
std::vector<KitchenOrderGenerator::Envio> Generar(testsupport::TestDatabase &base, unsigned seed, int n,
                                                  int cambios, const std::vector<std::string> &monitores = {})
{
    // The generator works on the fixture's own transaction, which is why the commit in the loop
    // below is enough to close each sending.
    KitchenOrderGenerator g(base.tr(), seed);
    // Loading comes before SetMonitores, which refuses codes that are not among the restaurant's
    // monitors.
    g.Cargar();
    g.SetMonitores(monitores);
    g.SetPorcentajeCambios(cambios);
    std::vector<KitchenOrderGenerator::Envio> envios;
    for (int i = 0; i < n; ++i) {
        envios.push_back(g.Siguiente());
        // One commit per sending makes each a transaction of its own, as separate sendings from a
        // terminal would be, and a later change finds the earlier orders already committed.
        base.tr().commit();
    }
    return envios;
}

// Meant for COUNT(*) queries, which give one row even when nothing matches, so there is a number
// to convert in that case too.
int Contar(testsupport::TestDatabase &base, const std::string &sql)
{
    return base.scalar(sql).toInt();
}

// Most checks count offending rows and expect 0. Such a check also passes on an empty table, so
// the test first proves that each interesting kind of row was produced.
TEST(KitchenOrderGeneratorTest, RowsAreWhatTheBoardExpects)
{
    testsupport::TestDatabase base;
    Restaurante(base);
    // Seed 7 with 80 sendings and a change share of 40 must yield at least one menu dish, extra,
    // comment, cancellation and move. Changing these numbers can fail the checks for more than 0
    // rows without any rule being broken.
    const auto envios = Generar(base, 7, 80, 40);

    int nuevas = 0, movidas = 0;
    for (const auto &e : envios) {
        nuevas += e.Nueva;
        // A move of an order to another place writes no kitchen lines and so has no sending
        // number; IdEnvio 0 marks it. The comparison adds 1 when true and 0 when false.
        movidas += e.IdEnvio == 0;
    }
    EXPECT_GT(nuevas, 0);
    EXPECT_GT(movidas, 0);
    EXPECT_GT(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA WHERE PARTEDEMENU='S'"), 0);
    EXPECT_GT(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA WHERE ESEXTRA=1"), 0);
    EXPECT_GT(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA WHERE COMENTARIO<>''"), 0);
    EXPECT_GT(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA WHERE LIN_ANULADA=1"), 0);

    // Every row joins its header, names a visible place's order and a monitor, and waits.
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA L WHERE NOT EXISTS (SELECT 1 FROM COMANDA C WHERE "
                           "C.IDCOMANDA=L.IDCOMANDA)"),
              0);
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM COMANDA WHERE LOCALIZADOR NOT IN ('M01', 'B01')"), 0);
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA WHERE CODMON_ NOT IN ('COC', 'BAR', 'PAS') OR "
                           "ESTADO_PREP<>'0' OR FINALIZADO<>0 OR VENDEDOR_<>'1'"),
              0);
    // A cancellation points at a dish line of its order and monitor, with the opposite quantity.
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA A WHERE A.LIN_ANULADA=1 AND NOT EXISTS (SELECT 1 FROM "
                           "LINEACOMANDA D WHERE D.IDCOMANDA=A.IDCOMANDA AND D.CODMON_=A.CODMON_ AND "
                           "D.NUM_LIN=A.NUM_LIN_ANULADA AND D.ESEXTRA=0 AND D.CANTIDAD=-A.CANTIDAD)"),
              0);
    // Nothing is cancelled twice.
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM (SELECT IDCOMANDA, CODMON_, NUM_LIN_ANULADA FROM LINEACOMANDA "
                           "WHERE LIN_ANULADA=1 AND ESEXTRA=0 GROUP BY 1, 2, 3 HAVING COUNT(*) > 1)"),
              0);
    // An extra repeats its dish's line identifier and kitchen line number, in the same sending.
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA X WHERE X.ESEXTRA=1 AND NOT EXISTS (SELECT 1 FROM "
                           "LINEACOMANDA D WHERE D.ESEXTRA=0 AND D.IDLIN_COMANDA=X.IDLIN_COMANDA AND "
                           "D.NUM_LIN_COMANDA=X.NUM_LIN_COMANDA AND D.IDENVIO_COMANDA=X.IDENVIO_COMANDA)"),
              0);
    // Menu dishes come in course order: NUM_LIN_MENU in the course's thousand.
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA WHERE PARTEDEMENU='S' AND (NUM_LIN_MENU IS NULL OR "
                           "GRUPO='' OR CODIGOMENU='0' OR NUM_LIN_MENU < 1000)"),
              0);
    // Every order is a parked ticket with its lines, sent and marked printed,
    // that reads back with its customer; the parked dishes carry their
    // kitchen numbers, and a cancelling line names the line it cancels.
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM COMANDA C WHERE NOT EXISTS (SELECT 1 FROM TICKET_APARCADO T JOIN "
                           "CLIENTE K ON K.CLIENTE_=T.CLIENTE_ WHERE T.TICKET_=C.TICKET_APARCADO AND "
                           "T.SERIE_=C.SERIE_APARCADO AND T.NUMLINEAS > 0 AND T.ID IS NOT NULL) OR NOT EXISTS (SELECT 1 "
                           "FROM LINEAVENTA_APARCADO L WHERE L.TICKET_=C.TICKET_APARCADO AND L.SERIE_=C.SERIE_APARCADO)"),
              0);
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM LINEAVENTA_APARCADO WHERE COMANDAIMPRESA<>'S' OR UDS_COMANDA<>CANTIDAD"),
              0);
    // Only the dishes of menus are matched here, not their extras. The parked line must agree on
    // both the ticket line number and the kitchen number, or a later change could not find the
    // kitchen row of a dish.
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM LINEACOMANDA K WHERE K.PARTEDEMENU='S' AND K.ESEXTRA=0 AND NOT EXISTS "
                           "(SELECT 1 FROM LINEAVENTA_APARCADO P WHERE P.TICKET_=K.TICKET_APARCADO AND "
                           "P.NUM_LIN_ART=K.NUM_LIN_ART AND P.NUM_LIN_COMANDA=K.NUM_LIN_COMANDA AND P.ESEXTRA=0)"),
              0);
    EXPECT_GT(Contar(base, "SELECT COUNT(*) FROM LINEAVENTA_APARCADO WHERE LIN_ANULADA=1"), 0);
    // The same rule as for kitchen cancellations, now among the parked lines: the line named by
    // NUM_LIN_ANULADA holds the same article with the opposite quantity, for example 2 against -2.
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM LINEAVENTA_APARCADO A WHERE A.LIN_ANULADA=1 AND NOT EXISTS (SELECT 1 "
                           "FROM LINEAVENTA_APARCADO L WHERE L.TICKET_=A.TICKET_ AND L.NUM_LIN_ART=A.NUM_LIN_ANULADA "
                           "AND L.ARTICULO_=A.ARTICULO_ AND L.CANTIDAD=-A.CANTIDAD)"),
              0);
    // A moved order remembers where it was and when it moved.
    EXPECT_GT(Contar(base, "SELECT COUNT(*) FROM COMANDA WHERE LOCALIZADOR_OLD IS NOT NULL"), 0);
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM COMANDA WHERE LOCALIZADOR_OLD IS NOT NULL AND HORACAMBIOLOC IS NULL"),
              0);
    // IS DISTINCT FROM counts a NULL place against a filled one as different, where <> would give
    // NULL and let the row slip through.
    EXPECT_EQ(Contar(base, "SELECT COUNT(*) FROM COMANDA C JOIN TICKET_APARCADO T ON T.TICKET_=C.TICKET_APARCADO AND "
                           "T.SERIE_=C.SERIE_APARCADO WHERE T.LOCALIZADOR IS DISTINCT FROM C.LOCALIZADOR"),
              0)
        << "the parked ticket moved with its order";
}

// Two runs with one seed must match to the last character, and another seed must differ, so a run
// that fails can be repeated from its seed.
TEST(KitchenOrderGeneratorTest, TheSameSeedGivesTheSameOrders)
{
    // Each call builds a new database, so the identifier generators start from the same point.
    // Sharing one database would give the second run higher order and sending numbers, and equal
    // seeds would no longer compare equal.
    auto huella = [](unsigned seed) {
        testsupport::TestDatabase base;
        Restaurante(base);
        Generar(base, seed, 25, 30, {"COC", "PAS"});
        db::Query q(base.tr());
        // The columns read are identifiers, numbers and texts, with no times among them. An extra
        // shares IDLIN_COMANDA with its dish, so ESEXTRA and CONCEPTO are needed to settle the row
        // order.
        q.sql().add("SELECT IDCOMANDA, IDENVIO_COMANDA, NUM_LIN, NUM_LIN_COMANDA, CODMON_, ESEXTRA, CONCEPTO, "
                    "CANTIDAD, COMENTARIO FROM LINEACOMANDA ORDER BY IDLIN_COMANDA, ESEXTRA, CONCEPTO");
        q.open();
        std::string texto;
        for (; !q.eof(); q.next())
            for (int i = 0; i < q.fieldCount(); ++i) texto += q.field(i).asString() + "|";
        return texto;
    };
    const std::string a = huella(11);
    // Without this, two runs that wrote nothing would count as equal.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, huella(11));
    EXPECT_NE(a, huella(12));
    // Each field is followed by a bar sign, so a row for monitor BAR would show up as this text.
    EXPECT_EQ(a.find("BAR|"), std::string::npos);  // only the chosen monitors
}

TEST(KitchenOrderGeneratorTest, UnknownMonitorsAndAnEmptyKitchenAreRefused)
{
    testsupport::TestDatabase base;
    // The same object is tried twice on purpose: a failed Cargar must leave it fit to be called
    // again, and it must still refuse while one of the two things it needs is absent.
    KitchenOrderGenerator vacio(base.tr());
    EXPECT_THROW(vacio.Cargar(), std::runtime_error);
    // Monitors, but no customer for the tables.
    base.exec("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('COC', 'Cocina', 0)");
    EXPECT_THROW(vacio.Cargar(), std::runtime_error);
    // Restaurante inserts COC itself, so the row added by hand has to go first.
    base.exec("DELETE FROM ZELTORA");

    Restaurante(base);
    KitchenOrderGenerator g(base.tr());
    g.Cargar();
    EXPECT_EQ(g.Monitores(), (std::vector<std::string>{"BAR", "COC", "PAS"}));
    // One unknown code is enough to refuse the whole list, even next to a known one.
    EXPECT_THROW(g.SetMonitores({"COC", "NOPE"}), std::runtime_error);
    g.SetMonitores({"PAS"});
    EXPECT_EQ(g.Monitores(), std::vector<std::string>{"PAS"});
}

TEST(KitchenOrderGeneratorTest, AChangeWithNothingOpenIsANewOrder)
{
    testsupport::TestDatabase base;
    Restaurante(base);
    KitchenOrderGenerator g(base.tr(), 3);
    g.Cargar();
    // The argument is the number of lines wanted, which the sending reports back in Lineas.
    const auto primera = g.NuevaComanda(4);
    base.tr().commit();
    EXPECT_TRUE(primera.Nueva);
    EXPECT_EQ(primera.Lineas, 4);
    // The kitchen finished it meanwhile: a change goes to a new order instead.
    base.exec("UPDATE LINEACOMANDA SET FINALIZADO=1");
    // With its rows marked finished the first order is no longer open to changes, so Cambio has to
    // fall back to a new order with another identifier.
    const auto cambio = g.Cambio();
    base.tr().commit();
    EXPECT_TRUE(cambio.Nueva);
    EXPECT_NE(cambio.IdComanda, primera.IdComanda);
}

TEST(KitchenOrderGeneratorTest, OnlyANewOrderTakesTheOffersInForce)
{
    testsupport::TestDatabase base;
    Restaurante(base);
    {
        // 10 % off every article of the menu, today.
        db::Statement s(base.tr());
        TOfertaDto f;
        f.SetCodigo(1);
        f.ACUMULA_POR_ART = false;
        // Yesterday to tomorrow keeps the offer in force even if the clock passes midnight during
        // the test. HORAFIN takes only the time part of its date, the last second of the day.
        f.FECHAINI = db::DateTime::today().addDays(-1);
        f.FECHAFIN = db::DateTime::today().addDays(1);
        f.HORAFIN = db::DateTime(db::DateTime::fromParts(2000, 1, 1, 23, 59, 59).timeOfDay());
        f.DTO = 10;
        // The offer covers the generator's whole article list, so whichever four articles the seed
        // picks, each line must carry it.
        for (const auto &a : KitchenOrderGenerator::Articulos()) f.AddArticulo(a.Codigo);
        f.Insertar(s);
        base.tr().commit();
    }
    KitchenOrderGenerator g(base.tr(), 3);
    g.Cargar();
    const auto primera = g.NuevaComanda(4);
    base.tr().commit();
    const std::string conOferta = "SELECT COUNT(*) FROM LINEAVENTA_APARCADO WHERE OFERTA_ = 1 AND DTO = 10";
    const int lineas = Contar(base, conOferta);
    EXPECT_EQ(lineas, 4) << "every line of the new order";

    // Changes of the order sent add and cancel lines without offers and
    // leave the lines sent as they were.
    for (int i = 0; i < 6; ++i) {
        // The assertion stops the test if a change opens a new order, because that order would
        // take offers of its own and spoil the count below.
        const auto cambio = g.Cambio();
        base.tr().commit();
        ASSERT_EQ(cambio.IdComanda, primera.IdComanda);
    }
    // An unchanged count covers both sides: a line added with the offer would raise it, and a sent
    // line that lost its offer would lower it.
    EXPECT_EQ(Contar(base, conOferta), lineas);
}

}  // namespace
