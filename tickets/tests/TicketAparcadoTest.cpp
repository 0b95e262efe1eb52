// Parked tickets against the engine: numbering, the header's rewrite with its
// NULL rules, the lines rewritten with their property values, reading back by
// number and by identifier with the kitchen state and the online order, the
// delete by each key, the kitchen mark, and a table gone meanwhile.
#include "catalogue/Desglose.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/Propiedad.h"
#include "catalogue/Zeltora.h"
#include "framework/Serie.h"
#include "tickets/LineaVenta.h"
#include "tickets/PedidoSinqro.h"
#include "tickets/Ticket.h"
#include "tickets/tests/LineasPrueba.h"
#include "tickets/tests/TicketAbiertoPrueba.h"
#include "treasury/Caja.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using prueba::Grupo;
using prueba::Plato;

// Parked ticket 700 of series 5, register 6; the document's own key differs.
constexpr int kNumero = 700, kSerie = 5, kCaja = 6;

// Fixture around one ticket, t_, whose document key (41, series 3, register 2) differs in each
// part from its parked key (700, series 5, register 6), so a value written under the wrong key
// shows up at once. SetUp stores the catalogue rows but no parked header; a test calls Cabecera
// first when ActualizarAparcado has to find a row to rewrite.
class TicketAparcadoTest : public TicketAbiertoTest {
public:
    void SetUp() override {
        TicketAbiertoTest::SetUp();
        // Customer 15 has to exist: a parked ticket whose customer is missing from CLIENTE is not
        // returned by either read. Its name differs from the "Mesa de Ana" that a test writes on
        // the ticket, so the two sources can be told apart.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (15, 'Ana Ruiz', '12345678Z')");
        // The stored names start with "Ficha" while Linea names its articles "Artículo ...", which
        // keeps a catalogue name distinct from one held by the line.
        for (const char *a : {"A", "B", "MEN", "P1", "P2", "P3", "X1", "X9", "CAM"})
            Exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, FACTOR) VALUES ('") + a + "', 'Ficha " + a +
                 "', 1)");
        // The tariff is stated here and not on t_, so the "3" found after a read must come from
        // this row.
        Exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, TARIFA) VALUES ('M07', 'MESA', '3')");
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V01', 'Luis')");
        Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
        Exec("INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('CAM', 'TALLA')");
        for (const char *v : {"M", "L"})
            Exec(std::string("INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR) VALUES ('TALLA', '") + v + "')");
        // Breakdown 4 is size M and breakdown 5 is size L. Calls to Talla must use these same
        // pairs, since the code and the value are passed separately.
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, FACTOR) VALUES ('CAM', 4, 1)");
        // No column list: the values follow the table's own column order (property, value,
        // breakdown, article), so a change to that order breaks this insert.
        Exec("INSERT INTO DESG_PROP_VAL VALUES ('TALLA', 'M', 4, 'CAM')");
        Exec("INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, FACTOR) VALUES ('CAM', 5, 1)");
        Exec("INSERT INTO DESG_PROP_VAL VALUES ('TALLA', 'L', 5, 'CAM')");

        // Document key first, then the parked key below. The rewrite works under the parked key
        // and must hand this one back.
        t_.SetNumero(41);
        t_.SetSerie(3);
        t_.Turno.Caja->SetCodigo(2);
        t_.SetTicketAparcado(kNumero);
        t_.SetSerieAparcado(kSerie);
        t_.SetCajaAparcado(kCaja);
        t_.Cliente.SetCodigo(15);
    }

    // The header row the point-of-sale side inserts first.
    void Cabecera(int numero = kNumero, int serie = kSerie, int cliente = 15, const std::string &id = "ID-700") {
        // ActualizarAparcado updates this row and does not create it; without it the rewrite
        // returns 0. The register is fixed at kCaja, and the columns not named here keep what the
        // table gives them until the rewrite.
        Exec("INSERT INTO TICKET_APARCADO (TICKET_, SERIE_, CAJA_, ID, CLIENTE_) VALUES (" + std::to_string(numero) +
             ", " + std::to_string(serie) + ", " + std::to_string(kCaja) + ", '" + id + "', " +
             std::to_string(cliente) + ")");
    }
    // A function of this name hides the base class's Linea, so the call below has to be qualified;
    // it fills in t_ as the ticket.
    TLineaVenta &Linea(const std::string &articulo, double cantidad = 1) {
        return TicketAbiertoTest::Linea(t_, articulo, cantidad);
    }
    // A menu line of two courses: P1 (with extra X1) and P2 first, P3 second.
    TLineaVenta &Menu() {
        // The line's article and its menu carry the same code, MEN. Once written, the dishes are
        // rows of their own in LINEAVENTA_APARCADO (tests update them by ARTICULO_='P1'), so one
        // menu line takes several rows.
        TLineaVenta &l = Linea("MEN");
        l.Menu = std::make_unique<TMenuTPV>();
        l.EsMenu = true;
        l.Menu->SetCodigo("MEN");
        TGrupo &primeros = Grupo(*l.Menu, "PRIMEROS");
        Plato(primeros, "P1", {"X1"});
        Plato(primeros, "P2");
        Plato(Grupo(*l.Menu, "SEGUNDOS"), "P3");
        return l;
    }
    // A CAM line with the stored breakdown of this code selected.
    TLineaVenta &Talla(int desglose, const std::string &valor) {
        // The line lives on the heap behind a unique_ptr in the ticket's list, so adding further
        // lines does not move it and the pointer to its article taken below stays good as long as
        // the line exists.
        TLineaVenta &l = Linea("CAM");
        auto d = std::make_unique<TDesglose>();
        d->DESGLOSE_ = desglose;
        d->Articulo = &l.Articulo;
        d->Seleccionado = true;
        // Marked as not new because SetUp has already stored breakdowns 4 and 5.
        d->SetNuevo(false);
        auto v = std::make_unique<TValorPropiedad>();
        v->SetValor(valor);
        auto p = std::make_unique<TPropiedad>();
        p->SetCodigo("TALLA");
        d->AddValor(std::move(v), std::move(p));
        l.Articulo.Desgloses->Add(std::move(d));
        return l;
    }
    // Reads the parked ticket of the document key (number, series).
    int Leer(TTicket &t, int numero = kNumero, int serie = kSerie) {
        // Sets the document key alone: the read looks the parked ticket up by number and series
        // and fills in the parked key itself. The result is the number of line rows read, so 0 can
        // mean either no ticket or a ticket without lines.
        t.SetNumero(numero);
        t.SetSerie(serie);
        return t.ConsultarAparcado(*q_);
    }

    // The ticket most tests write from; reads normally go into a separate TTicket so that nothing
    // left in this one can pass for a stored value.
    TTicket t_;
};

// The draw has two results, the returned number and the ticket's own document number, and both
// must agree. The test asks that numbers grow, not that they are consecutive, and that the parked
// key 9 stays as set.
TEST_F(TicketAparcadoTest, EachDrawGivesANewNumberAsTheDocumentNumber) {
    TTicket t;
    t.SetTicketAparcado(9);
    const int primero = t.GetSiguienteNumeroAparcado(*q_);
    EXPECT_EQ(t.GetNumero(), primero);
    const int segundo = t.GetSiguienteNumeroAparcado(*q_);
    EXPECT_GT(segundo, primero);
    EXPECT_EQ(t.GetNumero(), segundo);
    EXPECT_EQ(t.TicketAparcado, 9) << "the parked key is the caller's";
}

// Full round trip: fill the header and three kinds of line (plain, menu, with a breakdown), write,
// read back by number and by identifier, then write a shorter list over the first. Most header
// values are set to something other than a default so that a column left out of the write or the
// read fails its check.
TEST_F(TicketAparcadoTest, ParkRewriteAndReadBackByNumberAndById) {
    Cabecera();
    t_.Turno.SetTurno(9);
    t_.Turno.SetFechaApertura(db::DateTime::fromParts(2026, 3, 1, 8, 0, 0));
    t_.Turno.Caja->Almacen.SetCodigo("A01");
    t_.Vendedor.SetVendedor("V01");
    t_.Vendedor.SetNombre("Luis");
    // Not the name stored for customer 15: the read must bring back the name kept on the ticket,
    // not the one in CLIENTE.
    t_.Cliente.SetNombre("Mesa de Ana");
    t_.Localizador.SetCodigo("M07");
    t_.Localizador.SetTipo("MESA");
    t_.Localizador.SetNComensales(4);
    t_.FechaApertura = db::DateTime::fromParts(2026, 3, 1, 13, 5, 0);
    t_.PORDTO = 10;
    t_.BASE = 20.1;
    t_.Total = 22.61;
    t_.RECARGO3 = 0.02;
    t_.CAMBIO = 0.39;
    t_.SetImporteVarsimo(1234.56);  // no float holds it
    t_.SetHabitacionVarsimo("204");
    t_.Impreso = false;
    t_.ImpresoBorrador = true;
    t_.SetValidadoAparcado(true);
    t_.SetNumComanda(118);
    t_.SetReferencia("REF-9");
    t_.MaxOrdenEnviado = 2;
    t_.HoraImpCuenta = db::DateTime::fromParts(2026, 3, 1, 14, 0, 0);
    // The seconds matter, as the comparison after the read is for the same instant, 13:40:25.
    t_.HoraEnvOrden = db::DateTime::fromParts(2026, 3, 1, 13, 40, 25);
    t_.SetTarjetaFidelizacion("T-555");
    t_.SetPuntosFidelizacion(17);
    t_.Repartidor->SetVendedor("R01");
    t_.Repartidor->SetNombre("Marta");
    // The line's seller gets a code and no name; the "Luis" expected on the line after the read is
    // looked up from VENDEDOR.
    Linea("A", 3).Vendedor.SetVendedor("V01");
    Menu();
    Talla(4, "M");
    EXPECT_FALSE(t_.CargadoAparcado);
    // The result counts header rows updated. While writing, the ticket takes its parked key, and
    // the three checks that follow make sure that 41, 2 and 3 are back in place afterwards.
    EXPECT_EQ(t_.ActualizarAparcado(*s_), 1);
    EXPECT_TRUE(t_.CargadoAparcado);
    EXPECT_EQ(t_.GetNumero(), 41) << "the document key is given back";
    EXPECT_EQ(t_.Turno.Caja->CAJA_, 2);
    EXPECT_EQ(t_.Turno.Caja->Serie.SERIE_, 3);
    // Counts the ticket's lines, not the table's rows: the menu is one line here although its
    // dishes have rows of their own.
    EXPECT_EQ(Scalar("SELECT NUMLINEAS FROM TICKET_APARCADO").toInt(), 3);
    // DISTINCT folds all rows into one value, so a single row written under the document's
    // register 2 would add a second entry.
    EXPECT_EQ(Columna("SELECT DISTINCT CAJA_ FROM LINEAVENTA_APARCADO"), (std::vector<std::string>{"6"}));

    // By number: both keys hold the row's values.
    TTicket l;
    const int filas = Leer(l);
    EXPECT_EQ(filas, Contar("LINEAVENTA_APARCADO")) << "one row per line row (the breakdown has one value)";
    EXPECT_TRUE(l.CargadoAparcado);
    // Leer set the document number only, so this equality shows that the read copied the key into
    // the parked fields as well.
    EXPECT_EQ(l.TicketAparcado, l.GetNumero());
    EXPECT_EQ(l.SerieAparcado, l.GetSerie());
    EXPECT_EQ(l.CajaAparcado, kCaja);
    EXPECT_EQ(l.Turno.Caja->CAJA_, kCaja);
    EXPECT_EQ(l.Turno.TURNO, 9);
    EXPECT_EQ(l.Turno.FECHA_APERTURA, db::DateTime::fromParts(2026, 3, 1, 8, 0, 0));
    EXPECT_EQ(l.Turno.Caja->Almacen.GetCodigo(), "A01");
    EXPECT_EQ(l.Vendedor.NOMBRE, "Luis");
    EXPECT_EQ(l.Cliente.CLIENTE_, 15);
    EXPECT_EQ(l.Cliente.NOMBRE, "Mesa de Ana");
    EXPECT_EQ(l.Localizador.LOCALIZADOR_, "M07");
    EXPECT_EQ(l.Localizador.NCOMENSALES, 4);
    EXPECT_EQ(l.Localizador.TARIFA, "3") << "the place's tariff";
    EXPECT_EQ(l.FechaApertura, t_.FechaApertura);
    EXPECT_DOUBLE_EQ(l.PORDTO, 10);
    EXPECT_DOUBLE_EQ(l.BASE, 20.1);
    EXPECT_DOUBLE_EQ(l.Total, 22.61);
    EXPECT_DOUBLE_EQ(l.RECARGO3, 0.02);
    EXPECT_DOUBLE_EQ(l.CAMBIO, 0.39);
    // Compared exactly, unlike the amounts above, which allow the few units in the last place of
    // EXPECT_DOUBLE_EQ; a pass through single precision would change 1234.56.
    EXPECT_EQ(l.ImporteVarsimo, 1234.56);
    EXPECT_EQ(l.HabitacionVarsimo, "204");
    EXPECT_FALSE(l.Impreso);
    EXPECT_TRUE(l.ImpresoBorrador);
    EXPECT_TRUE(l.GetValidadoAparcado());
    EXPECT_FALSE(l.GetValidado()) << "the document's own flag is cleared";
    EXPECT_EQ(l.NumComanda, 118);
    EXPECT_EQ(l.Referencia, "REF-9");
    EXPECT_EQ(l.MaxOrdenEnviado, 2);
    EXPECT_EQ(l.HoraImpCuenta, t_.HoraImpCuenta);
    EXPECT_EQ(l.HoraEnvOrden, t_.HoraEnvOrden) << "a rewrite of what was read keeps the last course order's time";
    EXPECT_EQ(l.GetTarjetaFidelizacion(), "T-555");
    EXPECT_EQ(l.PuntosFidelizacion, 17);
    EXPECT_EQ(l.Repartidor->VENDEDOR_, "R01");
    EXPECT_EQ(l.Repartidor->NOMBRE, "Marta");
    EXPECT_EQ(l.Id, "ID-700");
    // No row of LINEACOMANDA exists for this ticket, and the state then reads as "0", not as an
    // empty text.
    EXPECT_EQ(l.EstadoPrep, "0");
    ASSERT_EQ(l.Lineas->size(), 3u);
    EXPECT_EQ((*l.Lineas)[0]->CANTIDAD, 3);
    EXPECT_EQ((*l.Lineas)[0]->Vendedor.NOMBRE, "Luis") << "the line seller's name";
    ASSERT_TRUE((*l.Lineas)[1]->Menu);
    EXPECT_EQ((*l.Lineas)[1]->Menu->GetNumGrupos(), 2);
    ASSERT_NE((*l.Lineas)[2]->Articulo.Desgloses->GetSeleccionado(), nullptr);
    EXPECT_EQ((*l.Lineas)[2]->Articulo.Desgloses->GetSeleccionado()->DESGLOSE_, 4);

    // By identifier: the same ticket.
    TTicket i;
    // The identifier is all this ticket knows; number, series and parked key must be filled from
    // the row found.
    i.SetId("ID-700");
    EXPECT_EQ(i.ConsultarAparcadoPorId(*q_), filas);
    EXPECT_EQ(i.GetNumero(), kNumero);
    EXPECT_EQ(i.TicketAparcado, kNumero);
    EXPECT_EQ(i.GetSerie(), kSerie);
    EXPECT_EQ(i.Lineas->size(), 3u);
    EXPECT_TRUE(i.CargadoAparcado);

    // A rewrite replaces the lines, and the property values with them.
    t_.Lineas->clear();
    // An empty entry in the list is skipped but keeps its place. Here the list is empty entry, B,
    // CAM at positions 0, 1, 2, so B and CAM get NUM_LIN 0 and 1 but NUM_LIN_ART 1 and 2.
    t_.Lineas->push_back(nullptr);
    Linea("B");
    Talla(5, "L");
    EXPECT_EQ(t_.ActualizarAparcado(*s_), 1);
    EXPECT_EQ(Columna("SELECT ARTICULO_ FROM LINEAVENTA_APARCADO ORDER BY NUM_LIN"),
              (std::vector<std::string>{"B", "CAM"}));
    EXPECT_EQ(Columna("SELECT NUM_LIN_ART FROM LINEAVENTA_APARCADO ORDER BY NUM_LIN"),
              (std::vector<std::string>{"1", "2"}))
        << "positions count the empty entry";
    // The value is tied to NUM_LIN 1, the CAM row, and not to its list position 2. A single result
    // also shows that the M of the first write is gone.
    EXPECT_EQ(Columna("SELECT NUM_LIN || VALOR_ FROM VAL_PROP_LINEAVENTA_APARCADO"), (std::vector<std::string>{"1L"}));
    TTicket r;
    // The empty entry is not stored, so two lines come back and CAM moves to index 1.
    Leer(r);
    ASSERT_EQ(r.Lineas->size(), 2u);
    EXPECT_EQ((*r.Lineas)[1]->Articulo.Desgloses->GetSeleccionado()->DESGLOSE_, 5);
}

// The header is found and its data copied, yet the call returns 0 and the ticket does not count as
// loaded. A caller cannot tell from the 0 alone that the header was missing.
TEST_F(TicketAparcadoTest, AHeaderWithoutLinesIsReadButNotLoaded) {
    Cabecera();
    Exec("UPDATE TICKET_APARCADO SET REFERENCIA='Barra 2'");
    TTicket l;
    // Leftovers from an earlier use: the read has to clear both the flag and the old line, even
    // when it finds no lines to put in their place.
    l.CargadoAparcado = true;
    l.Lineas->push_back(std::make_unique<TLineaVenta>());
    EXPECT_EQ(Leer(l), 0);
    EXPECT_FALSE(l.CargadoAparcado);
    EXPECT_EQ(l.Referencia, "Barra 2");
    EXPECT_TRUE(l.Lineas->empty());
}

// The rewrite accepts customer 99, which has no CLIENTE row, but both reads then find nothing.
// They clear the loaded flag and leave the other header fields as they were.
TEST_F(TicketAparcadoTest, ACustomerMissingFromTheCustomersHidesTheTicket) {
    Cabecera(kNumero, kSerie, 99);
    t_.Cliente.SetCodigo(99);
    Linea("A");
    Exec("UPDATE TICKET_APARCADO SET REFERENCIA='x'");
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    TTicket l;
    // A marker: if any header row were copied in, this text would be replaced.
    l.SetReferencia("antes");
    l.CargadoAparcado = true;
    EXPECT_EQ(Leer(l), 0);
    EXPECT_FALSE(l.CargadoAparcado);
    EXPECT_EQ(l.Referencia, "antes") << "no row was read";
    l.SetId("ID-700");
    EXPECT_EQ(l.ConsultarAparcadoPorId(*q_), 0);
    EXPECT_EQ(l.Referencia, "antes");
}

// ---- NULL rules of the header --------------------------------------------------------

struct CasoNulos {
    // Shown when a check fails, and also compared as text in the loop to pick the case with extra
    // checks, so the two must be renamed together.
    const char *nombre;
    // Runs on a fresh ticket after its parked key is set and before it is written.
    std::function<void(TTicket &)> preparar;
    const char *columnas;  // as read back, "|"-joined
    // One text for each column or expression, in the same order, with "NULL" for a NULL.
    std::vector<std::string> esperado;
};

// Each case writes a new header and reads single columns back. The rule under test is that a group
// of columns hangs on one value: without a place, a card or a delivery person, the companion
// columns are NULL too, whatever the ticket holds in them.
TEST_F(TicketAparcadoTest, OptionalHeaderValuesAreWrittenNull) {
    // The one closed ticket that exists. A reference to 88 is stored; a reference to 87 is not.
    Exec("INSERT INTO TICKET (TICKET_, SERIE_, CAJA_) VALUES (88, 1, 2)");
    const std::vector<CasoNulos> casos = {
        {"an empty place",
         [](TTicket &t) {
             // The type and the number of guests are filled in, yet all three columns end up NULL
             // because the code is empty.
             t.Localizador.SetCodigo("");
             t.Localizador.SetTipo("MESA");
             t.Localizador.SetNComensales(3);
         },
         "LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES",
         {"NULL", "NULL", "NULL"}},
        {"a place",
         [](TTicket &t) {
             t.Localizador.SetCodigo("M07");
             t.Localizador.SetTipo("MESA");
             t.Localizador.SetNComensales(3);
         },
         "LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES",
         {"M07", "MESA", "3"}},
        {"times without a day",
         [](TTicket &t) {
             // A whole part of 0 with a fraction is a time on no day, and it is written as NULL
             // instead of as a moment on the zero date.
             t.HoraImpCuenta = db::DateTime(0.5);
             t.HoraEnvOrden = db::DateTime(0.75);
         },
         "HORAIMPCUENTA, HORAENVORDEN",
         {"NULL", "NULL"}},
        {"times of a day",
         [](TTicket &t) { t.HoraImpCuenta = t.HoraEnvOrden = db::DateTime::fromParts(2026, 3, 1, 14); },
         "EXTRACT(HOUR FROM HORAIMPCUENTA), EXTRACT(HOUR FROM HORAENVORDEN)",
         {"14", "14"}},
        {"a closed ticket that does not exist",
         [](TTicket &t) {
             // Besides writing NULL, the rewrite sets both fields of the ticket back to 0; the
             // loop checks that for this case.
             t.SetTicketDef(87);
             t.SetSerieDef(1);
         },
         "TICKET_DEF, SERIE_DEF",
         {"NULL", "NULL"}},
        {"a closed ticket that exists",
         [](TTicket &t) {
             t.SetTicketDef(88);
             t.SetSerieDef(1);
         },
         "TICKET_DEF, SERIE_DEF",
         {"88", "1"}},
        {"a blank loyalty card",
         [](TTicket &t) {
             // Two spaces count as no card, and the 5 points are dropped with it.
             t.SetTarjetaFidelizacion("  ");
             t.SetPuntosFidelizacion(5);
         },
         "TFIDE_NUMERO_, TFIDE_MOV_PUNTOS",
         {"NULL", "NULL"}},
        {"a blank delivery person",
         [](TTicket &t) {
             // A code of blanks counts as no delivery person, so the name "Marta" is not stored
             // either.
             t.Repartidor->SetVendedor(" ");
             t.Repartidor->SetNombre("Marta");
         },
         "REPARTIDOR_, NOMREPARTIDOR",
         {"NULL", "NULL"}},
        {"flags",
         [](TTicket &t) {
             // Flags are stored as S or N and never left NULL here. VALIDADO takes the parked
             // flag, not the document's own.
             t.Impreso = true;
             t.ImpresoBorrador = false;
             t.SetValidadoAparcado(false);
         },
         "IMPRESO, IMPRESOBORRADOR, VALIDADO",
         {"S", "N", "N"}},
    };
    for (const CasoNulos &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Starts each case from a bare header, so that a value written by the case before cannot
        // satisfy or spoil this one.
        Exec("DELETE FROM TICKET_APARCADO");
        Cabecera();
        TTicket t;
        t.SetTicketAparcado(kNumero);
        t.SetSerieAparcado(kSerie);
        t.SetCajaAparcado(kCaja);
        c.preparar(t);
        ASSERT_EQ(t.ActualizarAparcado(*s_), 1);
        std::vector<std::string> leido;
        std::string cols = c.columnas;
        // Cuts the list at each ", " and reads every piece with a SELECT of its own, so an
        // expression must not contain that separator. For "IMPRESO, IMPRESOBORRADOR, VALIDADO" the
        // pieces start at 0, 9 and 26; the last ends at 34, the length, and the next start, 36,
        // stops the loop.
        for (std::size_t a = 0, b; a <= cols.size(); a = b + 2) {
            b = cols.find(", ", a);
            // The last piece has no separator after it. Left at npos, b + 2 would wrap round to 1
            // and the scan would begin again.
            if (b == std::string::npos) b = cols.size();
            leido.push_back(Columna("SELECT " + cols.substr(a, b - a) + " FROM TICKET_APARCADO").at(0));
        }
        EXPECT_EQ(leido, c.esperado);
        if (std::string(c.nombre) == "a closed ticket that does not exist") {
            EXPECT_EQ(t.TicketDef, 0);
            EXPECT_EQ(t.SerieDef, 0);
        }
    }
}

// ---- kitchen state and online order ---------------------------------------------------

TEST_F(TicketAparcadoTest, TheKitchenStateIsTheHighestOfTheTicketsKitchenRows) {
    // The header and its line are written once; the cases differ in their kitchen rows alone.
    Cabecera();
    Linea("A");
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    const struct {
        const char *nombre;
        // Each text is pasted into the VALUES list as it stands, which is why the state carries
        // its own quotes.
        std::vector<std::string> filas;  // TICKET_APARCADO, SERIE_APARCADO, CAJA_APARCADO, ESTADO_PREP
        std::string estado;
    } casos[] = {
        {"no kitchen rows", {}, "0"},
        {"waiting and ready", {"700, 5, 6, '1'", "700, 5, 6, '2'"}, "2"},
        {"another register counts", {"700, 5, 6, '1'", "700, 5, 9, '3'"}, "3"},
        {"other tickets do not", {"700, 5, 6, '1'", "701, 5, 6, '4'", "700, 4, 6, '4'"}, "1"},
    };
    // Kitchen rows are matched by number and series but not by register: states 1 at register 6
    // and 3 at register 9 give 3. A 4 on ticket 701, or on 700 of series 4, is ignored and leaves
    // 1.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM LINEACOMANDA");
        for (const std::string &f : c.filas)
            Exec(
                "INSERT INTO LINEACOMANDA (IDCOMANDA, TICKET_APARCADO, SERIE_APARCADO, CAJA_APARCADO, ESTADO_PREP) "
                "VALUES (1, " +
                f + ")");
        TTicket l;
        // A marker, so that the "0" expected without kitchen rows must have been set by the read.
        l.EstadoPrep = "x";
        Leer(l);
        EXPECT_EQ(l.EstadoPrep, c.estado);
    }
}

// Reading by number looks for the online order as well and brings the held one into line with the
// table: attached while APARCADO is 'S', dropped once it is not. Reading by identifier leaves the
// held order alone.
TEST_F(TicketAparcadoTest, TheOnlineOrderIsAttachedWhileItIsParked) {
    Cabecera();
    Linea("A");
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    Exec(
        "INSERT INTO SINQRO_PEDIDO (SINQ_ID, TICKET_, SERIE_, APARCADO, ESTADO) VALUES ('SQ-1', 700, 5, 'S', 'nuevo')");
    TTicket l;
    EXPECT_EQ(Leer(l), 1) << "the order's read does not take the lines' place";
    ASSERT_TRUE(l.PedidoSinqro);
    EXPECT_EQ(l.PedidoSinqro->SinqId, "SQ-1");
    EXPECT_EQ(l.PedidoSinqro->Estado, "nuevo");
    EXPECT_EQ(l.Lineas->size(), 1u);

    // By identifier the order held stays as it is.
    TTicket porId;
    porId.SetId("ID-700");
    porId.PedidoSinqro = std::make_unique<TPedidoSinqro>();
    // The table does hold SQ-1 for this ticket, so finding "otro" afterwards shows that the order
    // was not read again.
    porId.PedidoSinqro->SinqId = "otro";
    porId.ConsultarAparcadoPorId(*q_);
    ASSERT_TRUE(porId.PedidoSinqro);
    EXPECT_EQ(porId.PedidoSinqro->SinqId, "otro");

    Exec("UPDATE SINQRO_PEDIDO SET APARCADO='N'");
    // Reads into the ticket that already holds the order, since the point is that a held order is
    // removed and not merely not loaded.
    Leer(l);
    EXPECT_FALSE(l.PedidoSinqro) << "an order no longer parked is dropped";
}

TEST_F(TicketAparcadoTest, ARewriteKeepsTheOnlineOrderWithTheParkedKey) {
    Cabecera();
    Linea("A");
    // Stored without SINQ_ID, so this row has to be recognised by the ticket's key. The row for
    // ticket 1 below has none either and must stay untouched.
    Exec("INSERT INTO SINQRO_PEDIDO (TICKET_, SERIE_, APARCADO, ESTADO) VALUES (700, 5, 'S', 'nuevo')");
    Exec("INSERT INTO SINQRO_PEDIDO (TICKET_, SERIE_, APARCADO, ESTADO) VALUES (1, 1, 'S', 'nuevo')");
    t_.PedidoSinqro = std::make_unique<TPedidoSinqro>();
    t_.PedidoSinqro->Aparcado = true;
    t_.PedidoSinqro->Estado = "aceptado";
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    // The rewrite stamps the parked key, 700 and 5, on the held order; the document's 41 and 3
    // must not reach it.
    EXPECT_EQ(t_.PedidoSinqro->Ticket, kNumero);
    EXPECT_EQ(t_.PedidoSinqro->Serie, kSerie);
    // An order without its platform id is the parked ticket's own row.
    EXPECT_EQ(Columna("SELECT TICKET_ || '/' || ESTADO FROM SINQRO_PEDIDO ORDER BY TICKET_"),
              (std::vector<std::string>{"1/nuevo", "700/aceptado"}));
}

// ---- a table gone meanwhile ---------------------------------------------------------------

TEST_F(TicketAparcadoTest, ARewriteOfAMissingHeaderWritesNothing) {
    // Cabecera is left out on purpose of the test: the header update touches no row, and the
    // rewrite must stop there, before the lines, their property values and the online order.
    Linea("A");
    Talla(4, "M");
    t_.PedidoSinqro = std::make_unique<TPedidoSinqro>();
    t_.PedidoSinqro->SinqId = "SQ-1";
    // Carries the same platform id as the held order but belongs to ticket 1. Had the order been
    // written, its ticket would now read 700.
    Exec("INSERT INTO SINQRO_PEDIDO (SINQ_ID, TICKET_, SERIE_, APARCADO) VALUES ('SQ-1', 1, 1, 'S')");
    EXPECT_EQ(t_.ActualizarAparcado(*s_), 0);
    EXPECT_EQ(Contar("LINEAVENTA_APARCADO"), 0);
    EXPECT_EQ(Contar("VAL_PROP_LINEAVENTA_APARCADO"), 0);
    EXPECT_EQ(Columna("SELECT TICKET_ FROM SINQRO_PEDIDO"), (std::vector<std::string>{"1"}));
    EXPECT_FALSE(t_.CargadoAparcado);
}

// ---- line reading ----------------------------------------------------------------------

TEST_F(TicketAparcadoTest, ParkedLinesReadTheirKitchenMarks) {
    Cabecera();
    TLineaVenta &a = Linea("A", 4);
    // A discount for the whole line: 2 over a quantity of 4 reads back as 0.5 per unit. The line
    // of B has a quantity of 0, where no division is possible and the unit discount reads as 0.
    a.SetCuantiaDto(2);
    a.PRECIO_TAR = 3.25;
    a.SetCodBarras("8400001");
    a.SetBase(8);
    a.SetRecargo(0.4);
    Linea("B", 0).SetCuantiaDto(1);
    TLineaVenta &m = Menu();
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    Exec("INSERT INTO MENU (MENU_, NOMBRE, FIJO) VALUES ('MEN', 'Menú', 1)");
    // The line sells 4 and is marked printed, but 1 unit is stored as sent; the read must report 1
    // and not take the whole quantity from the mark.
    Exec(
        "UPDATE LINEAVENTA_APARCADO SET COMANDAIMPRESA='S', UDS_COMANDA=1, ORDENVIADO=1, ACTCOM=1 WHERE ARTICULO_='A'");
    Exec("UPDATE LINEAVENTA_APARCADO SET COMANDAIMPRESA='S', ORDENVIADO=1, ACTCOM=1 WHERE ARTICULO_='P1'");
    // Zero sorts before the numbers given to the other dishes, so the course of P3 is met first
    // and becomes group 0. The same zero is read back as -1, the value for no kitchen number.
    Exec("UPDATE LINEAVENTA_APARCADO SET NUM_LIN_COMANDA=0 WHERE ARTICULO_='P3'");

    TTicket l;
    Leer(l);
    ASSERT_EQ(l.Lineas->size(), 3u);
    const TLineaVenta &la = *(*l.Lineas)[0];
    EXPECT_EQ(la.IMPDTO, 0.5) << "discount per unit";
    EXPECT_EQ(la.PRECIO_TAR, 3.25);
    EXPECT_TRUE(la.COMANDAIMPRESA);
    EXPECT_EQ(la.UDS_COMANDA, 1) << "the stored units sent win over the printed mark";
    EXPECT_TRUE(la.ORDENVIADO);
    EXPECT_TRUE(la.ACTCOM);
    EXPECT_EQ(la.CODBARRAS, "8400001") << "read, so that a rewrite or the closing keeps it";
    EXPECT_EQ(la.IMPORTETOTAL, 0) << "not computed";
    EXPECT_EQ(la.PORRECARGO, 0) << "not computed";
    const TLineaVenta &lb = *(*l.Lineas)[1];
    EXPECT_EQ(lb.IMPDTO, 0) << "no quantity, no unit discount";
    EXPECT_FALSE(lb.COMANDAIMPRESA);
    EXPECT_FALSE(lb.ORDENVIADO);

    const TLineaVenta &lm = *(*l.Lineas)[2];
    ASSERT_TRUE(lm.Menu);
    EXPECT_TRUE(lm.Menu->FIJO);
    // P3, now without a kitchen number, comes first.
    ASSERT_EQ(lm.Menu->GetNumGrupos(), 2);
    ASSERT_EQ(lm.Menu->GetGrupo(0)->NOMBRE, "SEGUNDOS");
    // Group indexes are swapped against the order in Menu(): P1 and P2 are now in group 1 and P3
    // in group 0.
    const TArticulo &p1 = *lm.Menu->GetGrupo(1)->GetArticulo(0);
    const TArticulo &p2 = *lm.Menu->GetGrupo(1)->GetArticulo(1);
    const TArticulo &p3 = *lm.Menu->GetGrupo(0)->GetArticulo(0);
    EXPECT_EQ(p1.ARTICULO_, "P1");
    EXPECT_TRUE(p1.ORDENVIADO);
    EXPECT_TRUE(p1.ComandaImpresa);
    EXPECT_TRUE(p1.ACTCOM);
    EXPECT_FALSE(p2.ComandaImpresa);
    // The number stored is the one held by the dish that was written, so a ticket in memory and
    // its parked copy name the same kitchen line.
    EXPECT_EQ(p1.NUM_LIN_COMANDA, m.Menu->GetGrupo(0)->GetArticulo(0)->NUM_LIN_COMANDA);
    EXPECT_GT(p1.NUM_LIN_COMANDA, 0);
    EXPECT_EQ(p3.NUM_LIN_COMANDA, -1) << "0 reads as none";
    EXPECT_EQ(p1.FACTOR, 2);
    ASSERT_EQ(p1.Extras.size(), 1u);
}

// A menu whose dish rows state no quantity (NULL, 0) sends one of each such
// dish to the kitchen; the parked ticket read back and sent again (its
// dishes marked for update) leaves the kitchen rows' quantities as they were.
TEST_F(TicketAparcadoTest, AMenuDishWithoutAStatedQuantityGoesToTheKitchenAsOne) {
    Exec("INSERT INTO MENU (MENU_, NOMBRE, FIJO) VALUES ('MEN', 'Menú', 1)");
    // The three dishes state NULL, 2 and 0; the kitchen is expected to get 1, 2 and 1.
    Exec("INSERT INTO ARTMENU (MENU_, ORDGRUPO, GORDART, ARTICULO_, DESCRIPCION, CANTIDAD) VALUES "
         "('MEN', 0, 0, 'P1', 'PRIMEROS', NULL)");
    Exec("INSERT INTO ARTMENU (MENU_, ORDGRUPO, GORDART, ARTICULO_, DESCRIPCION, CANTIDAD) VALUES "
         "('MEN', 0, 1, 'P2', 'PRIMEROS', 2)");
    Exec("INSERT INTO ARTMENU (MENU_, ORDGRUPO, GORDART, ARTICULO_, DESCRIPCION, CANTIDAD) VALUES "
         "('MEN', 1, 0, 'P3', 'SEGUNDOS', 0)");
    Cabecera();
    Exec("INSERT INTO COMANDA (IDCOMANDA, TICKET_APARCADO, SERIE_APARCADO, CAJA_APARCADO) VALUES (700, 700, 5, 6)");
    // Gives each dish a monitor with the code COC, the one later passed to GuardarLineaComanda. It
    // is applied again to the ticket read back before its dishes are sent.
    const auto aCocina = [](TLineaVenta &l) {
        for (const auto &g : l.Menu->Grupos)
            for (const auto &p : g->Articulos) {
                auto z = std::make_unique<TZeltora>();
                z->Codigo = "COC";
                p->Monitores.items().push_back(std::move(z));
            }
    };
    // Extras are left out and the quantities cast to whole numbers, so the result is one
    // "article/quantity" text for each dish row, in article order. It runs the query anew on each
    // call.
    const auto cantidades = [this] {
        return Columna("SELECT ARTICULO_ || '/' || CAST(CANTIDAD AS INTEGER) FROM LINEACOMANDA WHERE IDCOMANDA = 700 "
                       "AND ESEXTRA = 0 ORDER BY ARTICULO_");
    };
    TLineaVenta &l = Linea("MEN");
    l.Menu = std::make_unique<TMenuTPV>();
    l.EsMenu = true;
    l.Menu->SetCodigo("MEN");
    // Loads the courses from ARTMENU; the menu's code has to be set before.
    ASSERT_GT(l.Menu->Consultar(*q_), 0);
    aCocina(l);
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    l.GuardarLineaComanda(*s_, "COC", 500);
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    // Marks the stored rows and not the lines in memory, so it comes after the last rewrite, which
    // replaces those rows with what the lines hold.
    t_.MarcarComandaImpresa(*s_);
    const std::vector<std::string> enviadas = cantidades();
    EXPECT_EQ(enviadas, (std::vector<std::string>{"P1/1", "P2/2", "P3/1"}));

    TTicket leido;
    ASSERT_GT(Leer(leido), 0);
    TLineaVenta &m = *(*leido.Lineas)[0];
    aCocina(m);
    for (const auto &g : m.Menu->Grupos)
        for (const auto &p : g->Articulos) p->SetActCom(true);
    m.GuardarLineaComanda(*s_, "COC", 501);
    // Compares the whole list, so a second row for a dish would fail the test just like a changed
    // quantity.
    EXPECT_EQ(cantidades(), enviadas);
}

// Dishes come back in the order of their kitchen numbers, not in the order in which they were
// written.
TEST_F(TicketAparcadoTest, ARenumberedKitchenLineChangesTheReadingOrder) {
    Cabecera();
    Menu();
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    // Reads into a new ticket each time and copies the codes out, because the group belongs to a
    // ticket that ends with the call.
    const auto orden = [this] {
        TTicket l;
        Leer(l);
        const TGrupo &g = *(*l.Lineas)[0]->Menu->GetGrupo(0);
        std::vector<std::string> v;
        for (int i = 0; i < g.GetNumArticulos(); ++i) v.push_back(g.GetArticulo(i)->ARTICULO_);
        return v;
    };
    EXPECT_EQ(orden(), (std::vector<std::string>{"P1", "P2"}));
    // The board moves P2 before P1 by swapping their numbers (P1's extra keeps its dish's).
    const int n1 = Scalar("SELECT NUM_LIN_COMANDA FROM LINEAVENTA_APARCADO WHERE ARTICULO_='P1'").toInt();
    // Both numbers are fetched before either update; after the first one P1 and P2 share n2 and
    // the old number of P1 could no longer be read.
    const int n2 = Scalar("SELECT NUM_LIN_COMANDA FROM LINEAVENTA_APARCADO WHERE ARTICULO_='P2'").toInt();
    // X1 moves together with P1: an extra carries its dish's number and would otherwise be left
    // with the number that P2 takes.
    Exec("UPDATE LINEAVENTA_APARCADO SET NUM_LIN_COMANDA=" + std::to_string(n2) + " WHERE ARTICULO_ IN ('P1', 'X1')");
    Exec("UPDATE LINEAVENTA_APARCADO SET NUM_LIN_COMANDA=" + std::to_string(n1) + " WHERE ARTICULO_='P2'");
    EXPECT_EQ(orden(), (std::vector<std::string>{"P2", "P1"}));
}

TEST_F(TicketAparcadoTest, AParkedMenuWithExtrasOfItsOwnReadsBack) {
    Cabecera();
    TLineaVenta &m = Menu();
    // An extra of the menu line itself, unlike X1, which belongs to the dish P1. On reading it
    // must return to the line's article and not open a course or join one.
    TExtraArticulo &extra = m.Articulo.AddExtraArticulo();
    extra.Articulo->SetCodigo("X9");
    extra.Articulo->SetNombre("Extra X9");
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    TTicket l;
    ASSERT_NO_THROW(Leer(l));
    ASSERT_EQ(l.Lineas->size(), 1u);
    const TLineaVenta &lm = *(*l.Lineas)[0];
    ASSERT_EQ(lm.Articulo.Extras.size(), 1u);
    EXPECT_EQ(lm.Articulo.Extras[0]->GetTexto(), "Extra X9");
    ASSERT_EQ(lm.Menu->GetNumGrupos(), 2) << "its extra is no course";
    EXPECT_EQ(lm.Menu->GetGrupo(0)->NOMBRE, "PRIMEROS");
    EXPECT_EQ(lm.Menu->GetGrupo(0)->GetNumArticulos(), 2);
}

// Two failures inside a read, a column that does not convert and a line that refers forward. Both
// must leave as exceptions instead of giving a ticket with part of its data.
TEST_F(TicketAparcadoTest, AFailingReadReachesTheCaller) {
    Cabecera();
    Linea("A");
    Linea("B");
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    // A header column that does not convert.
    q_->sql().clear();
    // Stands in for a header row: TURNO is a text that is no number, so copying the row into the
    // ticket has to fail.
    q_->sql().add("SELECT TICKET_, 'x' AS TURNO FROM TICKET_APARCADO");
    q_->open();
    TTicket h;
    EXPECT_ANY_THROW(h.SetDatosAparcado(*q_));
    // The exception left the query open, and Leer uses the same one below.
    q_->close();
    // A line cancelling one that comes after it.
    Exec("UPDATE LINEAVENTA_APARCADO SET NUM_LIN_ANULADA=1 WHERE ARTICULO_='A'");
    TTicket l;
    EXPECT_THROW(Leer(l), std::out_of_range);
    EXPECT_FALSE(l.CargadoAparcado);
}

// ---- line writing ---------------------------------------------------------------------------

TEST_F(TicketAparcadoTest, LinesAreWrittenUnderTheParkedKeyAndTheKeyComesBack) {
    // No header is needed here, as the lines are inserted directly and not through the rewrite.
    Linea("A");
    Linea("B");
    // A leftover counter: the rows must still be numbered 0 and 1, not from 7 on.
    t_.NumLinea = 7;
    t_.InsertarLineasAparcado(*s_);
    EXPECT_EQ(Columna("SELECT TICKET_ || '/' || SERIE_ || '/' || CAJA_ || '/' || NUM_LIN FROM LINEAVENTA_APARCADO "
                      "ORDER BY NUM_LIN"),
              (std::vector<std::string>{"700/5/6/0", "700/5/6/1"}))
        << "the counter starts again";
    // The same rows again collide on their key: the error reaches the caller
    // and the document's key comes back all the same.
    EXPECT_ANY_THROW(t_.InsertarLineasAparcado(*s_));
    // The first insert and the failed one both worked under 700, 5, 6; the document's 41, 3, 2
    // must be back even though the second ended in an exception.
    EXPECT_EQ(t_.GetNumero(), 41);
    EXPECT_EQ(t_.Turno.Caja->Serie.SERIE_, 3);
    EXPECT_EQ(t_.Turno.Caja->CAJA_, 2);
}

// ---- delete and kitchen mark ---------------------------------------------------------------

TEST_F(TicketAparcadoTest, DeletingByEitherKey) {
    // The second argument of EliminarAparcado chooses the key. The cases also switch
    // BorrarComandas, so each outcome below depends on its own flag.
    const struct {
        const char *nombre;
        bool porClave, borrarComandas;
    } casos[] = {{"by parked key", true, false}, {"by document key", false, true}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        Cabecera();
        // A neighbour with the next number and the same series and register, which must survive
        // the delete.
        Cabecera(kNumero + 1);
        TTicket t;
        t.SetTicketAparcado(kNumero);
        t.SetSerieAparcado(kSerie);
        t.SetCajaAparcado(kCaja);
        t.Cliente.SetCodigo(15);
        t.Lineas->push_back(std::make_unique<TLineaVenta>());
        t.Lineas->back()->Documento = &t;
        t.Lineas->back()->Articulo.SetCodigo("A");
        ASSERT_EQ(t.ActualizarAparcado(*s_), 1);
        // The line has no breakdown, so its property value is added by hand under NUM_LIN 0, the
        // number of the only line.
        Exec(
            "INSERT INTO VAL_PROP_LINEAVENTA_APARCADO (CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_) VALUES (6, 5, 700, "
            "0, 'TALLA')");
        Exec("INSERT INTO COMANDA (IDCOMANDA, TICKET_APARCADO, SERIE_APARCADO) VALUES (700, 700, 5)");
        Exec("INSERT INTO LINEACOMANDA (IDCOMANDA, TICKET_APARCADO, SERIE_APARCADO) VALUES (700, 700, 5)");
        Exec("INSERT INTO SINQRO_PEDIDO (SINQ_ID, TICKET_, SERIE_, APARCADO) VALUES ('SQ-1', 700, 5, 'S')");
        t.PedidoSinqro = std::make_unique<TPedidoSinqro>();
        t.BorrarComandas = c.borrarComandas;
        if (c.porClave) {
            // A number that names no parked ticket: the delete must go by the parked key and leave
            // this 12 in place. Deleting by document key sets the number to 0 instead.
            t.SetNumero(12);
        } else {
            // The document key names the same ticket, as after a read.
            t.SetNumero(kNumero);
            t.SetSerie(kSerie);
        }
        t.CargadoAparcado = true;
        EXPECT_EQ(t.EliminarAparcado(*s_, c.porClave), 1);
        EXPECT_EQ(Contar("TICKET_APARCADO"), 1) << "the other ticket stays";
        EXPECT_EQ(Contar("LINEAVENTA_APARCADO"), 0);
        EXPECT_EQ(Contar("VAL_PROP_LINEAVENTA_APARCADO"), 0) << "the values go with their lines";
        EXPECT_EQ(Contar("COMANDA"), c.borrarComandas ? 0 : 1);
        EXPECT_EQ(Contar("LINEACOMANDA"), 1) << "kitchen rows are the board's";
        EXPECT_EQ(Contar("SINQRO_PEDIDO"), 0);
        EXPECT_EQ(t.GetNumero(), c.porClave ? 12 : 0);
        // The parked key is cleared in both cases, whichever key was used for the delete.
        EXPECT_EQ(t.TicketAparcado + t.SerieAparcado + t.CajaAparcado, 0);
        EXPECT_FALSE(t.CargadoAparcado);
        for (const char *tabla : {"TICKET_APARCADO", "COMANDA", "LINEACOMANDA"})
            Exec(std::string("DELETE FROM ") + tabla);
    }
}

// The mark is set by one update over the ticket's rows at its own register: each row gets S, its
// quantity as units sent and a cleared ACTCOM.
TEST_F(TicketAparcadoTest, MarkingTheKitchenOrderPrintedTakesEveryLine) {
    Cabecera();
    Linea("A", 3);
    Linea("B", 1);
    // A negative line is marked like the others, with -2 as its units sent.
    Linea("A", -2);
    t_.Lineas->back()->SetActCom(true);
    ASSERT_EQ(t_.ActualizarAparcado(*s_), 1);
    // Same number and series but register 9: it must stay unmarked and is not in the count of 3.
    Exec("INSERT INTO LINEAVENTA_APARCADO (TICKET_, SERIE_, CAJA_, NUM_LIN, CANTIDAD) VALUES (700, 5, 9, 50, 4)");
    EXPECT_EQ(t_.MarcarComandaImpresa(*s_), 3);
    EXPECT_EQ(Columna("SELECT COMANDAIMPRESA || '/' || CAST(UDS_COMANDA AS INTEGER) || '/' || ACTCOM "
                      "FROM LINEAVENTA_APARCADO ORDER BY NUM_LIN"),
              (std::vector<std::string>{"S/3/0", "S/1/0", "S/-2/0", "N/0/0"}));
    EXPECT_FALSE((*t_.Lineas)[0]->COMANDAIMPRESA) << "the lines held are not changed";
    EXPECT_TRUE((*t_.Lineas)[2]->ACTCOM);
    // Leer gives no register, so the row of register 9 is taken away before the ticket is read
    // back.
    Exec("DELETE FROM LINEAVENTA_APARCADO WHERE CAJA_=9");
    TTicket l;
    Leer(l);
    EXPECT_TRUE((*l.Lineas)[0]->COMANDAIMPRESA);
    EXPECT_EQ((*l.Lineas)[0]->UDS_COMANDA, 3);
}

}  // namespace
