// Online orders: channels (round trip, NULL on insert against 0 and empty on
// update, lookup by the platform's code), orders (round trip by SINQ_ID and by
// ticket, the update's and the delete's WHERE), and the import of the
// platform's JSON order object.
#include "framework/StrUtils.h"
#include "testsupport/Filas.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/CanalSinqro.h"
#include "tickets/PedidoSinqro.h"

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The shared fixture of the channel tests and, through PedidoSinqroTest, of the order tests.
// Canal() is called by the tests that want a channel and not from a SetUp here, so the others
// start without that row.
class SinqroTest : public MasterDbTest<> {
protected:
    // Channel 3, market "MK1", serving customer 15 at place M07.
    void Canal() {
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (15, 'Cliente del canal')");
        Exec("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, DESCLOC) VALUES ('M07', 'MESA', 'Terraza 7')");
        // The payment method is stored with blanks around it and the flags as S or N, so the read
        // has to trim ' TJ ' to TJ and turn the letters into booleans.
        Exec("INSERT INTO SINQRO_CANAL (CANAL_, SINQ_CANAL_, NOMBRE, DESCRIPCION, CLIENTE_, LOCALIZADOR_, "
             "ACEPTA_AUTO, COMANDA_AUTO, AVISO, FORMA_PAGO) VALUES "
             "(3, 'MK1', 'Mercado Uno', 'Reparto', 15, 'M07', 'S', 'N', 'S', ' TJ ')");
    }
};

TEST_F(SinqroTest, AChannelIsReadWithItsCustomerAndPlace) {
    Canal();
    // One pass reads by the channel's number and the other by the platform's code; both have to
    // fill the same members, including the key that was not given.
    for (bool porCodigo : {true, false}) {
        TCanalSinqro c;
        if (porCodigo)
            c.SetCodigo(3);
        else
            c.SetSinqCanal("MK1");
        EXPECT_EQ(porCodigo ? c.Consultar(*q_) : c.ConsultarPorSinqCanal(*q_), 1);
        EXPECT_EQ(c.Codigo, 3);
        EXPECT_EQ(c.SinqCanal, "MK1");
        EXPECT_EQ(c.Nombre, "Mercado Uno");
        EXPECT_EQ(c.Descripcion, "Reparto");
        EXPECT_TRUE(c.AceptaAuto);
        EXPECT_FALSE(c.ComandaAuto);
        EXPECT_TRUE(c.Aviso);
        EXPECT_EQ(c.FormaPago, "TJ");
        // Neither text is a column of the channel's row: the read follows CLIENTE_ and
        // LOCALIZADOR_ to the customer and the place and loads them too.
        EXPECT_EQ(c.Cliente->NOMBRE, "Cliente del canal");
        EXPECT_EQ(c.Localizador->DESCLOC, "Terraza 7");
        EXPECT_FALSE(c.Nuevo);
        EXPECT_TRUE(c.Cargado);
    }
    // An unknown code is a result of 0, not an exception.
    TCanalSinqro otro;
    otro.SetSinqCanal("MK9");
    EXPECT_EQ(otro.ConsultarPorSinqCanal(*q_), 0);

    // A code as long as SINQ_CANAL_ holds is found; a longer one names no
    // channel (the engine is not asked: it would refuse the parameter).
    const std::string tope = std::string(49, 'M') + "ñ";
    // The code is 49 letters and one ñ: 50 characters but 51 bytes in UTF-8. A limit counted in
    // bytes would wrongly turn it away.
    Exec("INSERT INTO SINQRO_CANAL (CANAL_, SINQ_CANAL_) VALUES (9, '" + tope + "')");
    TCanalSinqro largo;
    largo.SetSinqCanal(tope);
    EXPECT_EQ(largo.ConsultarPorSinqCanal(*q_), 1);
    EXPECT_EQ(largo.Codigo, 9);
    TCanalSinqro demasiado;
    // One more letter makes 51 characters, past the limit, so the answer is 0 like that of any
    // code no channel has.
    demasiado.SetSinqCanal(tope + "M");
    EXPECT_EQ(demasiado.ConsultarPorSinqCanal(*q_), 0);
    // The early answer must leave the shared query closed, ready for the next reader.
    EXPECT_FALSE(q_->active());
}

TEST_F(SinqroTest, AChannelRoundTripsAndIsDeleted) {
    TCanalSinqro c;
    c.SetCodigo(8);
    c.SetSinqCanal("MK8");
    c.SetNombre("Ocho");
    c.Descripcion = "Recogida";
    c.Aviso = false;
    c.AceptaAuto = false;
    c.FormaPago = "EF";
    // This test inserts no row for customer 15 or place B02. The channel keeps their codes all the
    // same, and the read below gives them back.
    c.Cliente->SetCodigo(15);
    c.Localizador->SetCodigo("B02");
    EXPECT_EQ(c.Insertar(*s_), 1);
    TCanalSinqro leido;
    leido.SetCodigo(8);
    ASSERT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.SinqCanal, "MK8");
    EXPECT_EQ(leido.Nombre, "Ocho");
    EXPECT_EQ(leido.Descripcion, "Recogida");
    EXPECT_FALSE(leido.Aviso);
    // Never set above, so this is a new channel's own default, written by the insert and read
    // back. The other two flags were set to false to differ from it.
    EXPECT_TRUE(leido.ComandaAuto);
    EXPECT_FALSE(leido.AceptaAuto);
    EXPECT_EQ(leido.FormaPago, "EF");
    EXPECT_EQ(leido.Cliente->CLIENTE_, 15);
    EXPECT_EQ(leido.Localizador->LOCALIZADOR_, "B02");

    // The rename is made on the object just read, so the update and the delete both work with the
    // key that the read filled in.
    leido.SetNombre("Ocho bis");
    EXPECT_EQ(leido.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM SINQRO_CANAL WHERE CANAL_ = 8").toString(), "Ocho bis");
    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SINQRO_CANAL").toInt(), 0);
}

// The same object is inserted and then updated without a change between, so the difference in the
// row comes from the two statements alone: NULL and NULL first, then 0 and an empty text.
TEST_F(SinqroTest, NoCustomerOrPlaceIsNullOnInsertAndZeroOrEmptyOnUpdate) {
    TCanalSinqro c;
    c.SetCodigo(4);
    c.Insertar(*s_);
    EXPECT_TRUE(Scalar("SELECT CLIENTE_ FROM SINQRO_CANAL WHERE CANAL_ = 4").isNull());
    EXPECT_TRUE(Scalar("SELECT LOCALIZADOR_ FROM SINQRO_CANAL WHERE CANAL_ = 4").isNull());
    c.Actualizar(*s_);
    EXPECT_EQ(Scalar("SELECT CLIENTE_ FROM SINQRO_CANAL WHERE CANAL_ = 4"), db::Value(0));
    EXPECT_EQ(Scalar("SELECT LOCALIZADOR_ FROM SINQRO_CANAL WHERE CANAL_ = 4"), db::Value(""));
}

// A row without one of the channel's columns loads the others; the missing
// one leaves its member as the load's reset left it.
TEST_F(SinqroTest, AChannelLoadsFromARowWithoutSomeOfItsColumns) {
    Canal();
    // The order matters: this list, `estado` and `lleno` are matched by position, so a column
    // added here needs its entry at the same index in both.
    const std::vector<std::string> columnas = {"CANAL_",       "SINQ_CANAL_",  "NOMBRE", "DESCRIPCION",
                                               "CLIENTE_",     "LOCALIZADOR_", "ACEPTA_AUTO",
                                               "COMANDA_AUTO", "AVISO",        "FORMA_PAGO"};
    // Turns a channel into ten texts, one for each column, so that a whole channel can be compared
    // at once and a mismatch prints readably.
    auto estado = [](const TCanalSinqro &c) {
        return std::vector<std::string>{std::to_string(c.Codigo), c.SinqCanal,
                                        c.Nombre,                 c.Descripcion,
                                        std::to_string(c.Cliente->CLIENTE_), c.Localizador->LOCALIZADOR_,
                                        c.AceptaAuto ? "S" : "N", c.ComandaAuto ? "S" : "N",
                                        c.Aviso ? "S" : "N",      c.FormaPago};
    };
    const std::vector<std::string> lleno = {"3", "MK1", "Mercado Uno", "Reparto", "15", "M07", "S", "N", "S", "TJ"};
    // Taken from an unused channel instead of written out, so the expected value of a missing
    // column follows the class's defaults.
    const std::vector<std::string> vacio = estado(TCanalSinqro());
    // Each pass leaves out one column. With `falta` at 4 the query lacks CLIENTE_, so the expected
    // list is `lleno` with its "15" replaced by a new channel's customer number.
    for (std::size_t falta = 0; falta < columnas.size(); ++falta) {
        // The query object is shared by the passes and add() appends, so the old text has to go
        // first.
        q_->sql().clear();
        q_->sql().add("SELECT " + testsupport::ColumnasSin(columnas, falta) + " FROM SINQRO_CANAL WHERE CANAL_ = 3");
        q_->open();
        TCanalSinqro c;
        // A name from before the load. When NOMBRE is the missing column, the result must be the
        // empty channel's name and not "antes", which proves that the load resets the members
        // first.
        c.SetNombre("antes");
        ASSERT_NO_THROW(c.SetDatos(*q_)) << columnas[falta];
        q_->close();
        std::vector<std::string> esperado = lleno;
        esperado[falta] = vacio[falta];
        EXPECT_EQ(estado(c), esperado) << "without " << columnas[falta];
        EXPECT_TRUE(c.Cargado && !c.Nuevo && !c.Modificado);
    }
}

// ---- Orders -----------------------------------------------------------------

// The platform's order object, member by member (raw JSON); a member given
// as std::nullopt is left out.
std::string Pedido(const std::map<std::string, std::optional<std::string>> &cambios = {}) {
    // Values are raw JSON, so a text carries its own quotes and a case can put in a number, a list
    // or a broken value just as easily. The members come out in the map's alphabetical order.
    std::map<std::string, std::optional<std::string>> m = {
        {"id", R"("P-100")"},
        {"type", R"("DELIVERY")"},
        {"status", R"({"code": "accepted"})"},
        {"comment", R"("Sin cebolla")"},
        {"cancellationComment", R"("Tarde")"},
        {"consumer", R"({"id": 77, "name": "Eva", "lastname": "Gil", "phone": "600111222"})"},
        {"market", R"({"code": "MK1", "name": "Mercado Uno"})"},
        {"createdAt", R"("2026-03-01T12:30:00+01:00")"},
        {"executionTime", R"("2026-03-01T13:15:00+01:00")"},
        {"totalAmount", "23.5"},
        {"deliveryAddress",
         R"({"street": "Calle Mayor 1", "city": "Soria", "postalCode": "42001", "province": "Soria", "details": "2B"})"},
    };
    // A change replaces a member or adds a new one. A member set to nullopt stays in the map but
    // is skipped when the text is built, which is how a test removes it.
    for (const auto &[k, v] : cambios) m[k] = v;
    std::string texto = "{";
    // The text starts as a lone brace, so a length above 1 means that a member is already there
    // and a comma is needed. Counting members instead would go wrong when the first ones are left
    // out.
    for (const auto &[k, v] : m)
        if (v) texto += (texto.size() > 1 ? ", \"" : "\"") + k + "\": " + *v;
    return texto + "}";
}

// A JSON value nested that many arrays deep: [[[…]]].
std::string Anidado(int niveles) { return std::string(niveles, '[') + std::string(niveles, ']'); }

// The default order names market MK1, so each test here needs channel 3 in place or its import
// would stop at the channel lookup.
class PedidoSinqroTest : public SinqroTest {
protected:
    // The base goes first because Canal() already runs SQL on what it sets up.
    void SetUp() override {
        SinqroTest::SetUp();
        Canal();
    }
    // Imports the text; the error's message, or empty.
    std::string Cargar(TPedidoSinqro &p, const std::string &json) {
        // Parses the text here and hands over the value, whereas the test of refused orders passes
        // the text itself to CargarJSON. Limits on the raw text belong to that test.
        std::optional<TJsonValue> v = TJsonValue::Parse(json);
        EXPECT_TRUE(v) << json;
        try {
            EXPECT_TRUE(p.CargarJSON(*v, *q_));
        } catch (const std::exception &e) {
            // An exception becomes its message, so a test can compare the result with "" for
            // success or with the exact Spanish text.
            return e.what();
        }
        return {};
    }
};

TEST_F(PedidoSinqroTest, AnOrderRoundTripsBySinqIdAndByTicket) {
    TPedidoSinqro p;
    ASSERT_EQ(Cargar(p, Pedido()), "");
    // Series, ticket and the parked flag are no members of the JSON; they are set by hand before
    // the insert. Series and ticket are the key by which Consultar finds the order later.
    p.Serie = 3;
    p.Ticket = 41;
    p.Aparcado = true;
    EXPECT_EQ(p.Insertar(*s_), 1);
    // No customer has the consumer's id 77, so the consumer was kept in memory only. The row then
    // takes customer 15, the one channel 3 serves.
    EXPECT_EQ(Scalar("SELECT CLIENTE_FINAL_ FROM SINQRO_PEDIDO").toInt(), 15) << "the channel's customer";

    // Reading by SINQ_ID fills the members that have columns, with the customer and the channel,
    // and gives JsonData back as text without importing it.
    TPedidoSinqro porId;
    porId.SinqId = "P-100";
    ASSERT_EQ(porId.ConsultarPorSinqId(*q_), 1);
    EXPECT_EQ(porId.Serie, 3);
    EXPECT_EQ(porId.Ticket, 41);
    EXPECT_EQ(porId.Tipo, "DELIVERY");
    EXPECT_EQ(porId.Estado, "accepted");
    EXPECT_TRUE(porId.Aparcado);
    EXPECT_EQ(porId.Fecha, p.Fecha);
    EXPECT_EQ(porId.JsonData, p.JsonData);
    EXPECT_EQ(porId.Cliente->CLIENTE_, 15);
    EXPECT_EQ(porId.Cliente->NOMBRE, "Cliente del canal") << "the order's customer is the channel's, read";
    EXPECT_EQ(porId.Canal->SinqCanal, "MK1") << "the channel is read";
    EXPECT_EQ(porId.Comentario, "") << "no JSON import by SINQ_ID";

    // Reading by ticket goes further: after the columns it imports JsonData again, which is where
    // the comment, the total and the delivery address come from, as they are not read from
    // columns.
    TPedidoSinqro porTicket;
    porTicket.Serie = 3;
    porTicket.Ticket = 41;
    ASSERT_EQ(porTicket.Consultar(*q_), 1);
    EXPECT_EQ(porTicket.SinqId, "P-100");
    EXPECT_EQ(porTicket.Comentario, "Sin cebolla") << "the stored JSON is imported again";
    EXPECT_DOUBLE_EQ(porTicket.ImporteTotal, 23.5);
    EXPECT_EQ(porTicket.DireccionEnvio->ENVIO_Poblacion, "Soria");
    EXPECT_FALSE(q_->active());

    TPedidoSinqro ninguno;
    ninguno.Serie = 3;
    ninguno.Ticket = 42;
    EXPECT_EQ(ninguno.Consultar(*q_), 0);
}

// The read by ticket imports the stored JSON, so bad stored data shows up there as an exception.
// The message names the order by its SINQ_ID, which the row gives before the import starts.
TEST_F(PedidoSinqroTest, StoredDataThatIsNotAJsonObjectIsAnErrorAndClosesTheQuery) {
    const struct {
        std::string json, error;
    } casos[] = {
        {"no es json", "Los datos del pedido P-1 no son un objeto JSON."},
        {"[1, 2]", "Los datos del pedido P-1 no son un objeto JSON."},
        {Pedido({{"comment", Anidado(10000)}}),
         "El pedido P-1 no se puede importar: el texto anida más de 32 niveles de listas y objetos."},
    };
    for (const auto &c : casos) {
        // The cases share ticket 41 of series 3, so the row of the previous pass has to go.
        Exec("DELETE FROM SINQRO_PEDIDO");
        // The JSON is bound as a parameter and not pasted into the SQL; the nested case alone
        // brings 20,000 brackets.
        db::Statement st(*tr_);
        st.sql().add("INSERT INTO SINQRO_PEDIDO (SERIE_, TICKET_, SINQ_ID, JSONDATA) VALUES (3, 41, 'P-1', :JSONDATA)");
        st.param("JSONDATA").setValue(c.json);
        st.execute();
        TPedidoSinqro p;
        p.Serie = 3;
        p.Ticket = 41;
        try {
            p.Consultar(*q_);
            // Reached when nothing was thrown. The text is cut to 40 characters to keep the long
            // case out of the test log.
            ADD_FAILURE() << c.json.substr(0, 40) << " was imported";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(e.what(), c.error);
        }
        // The exception leaves Consultar halfway, yet the query must be closed or the next pass
        // could not use it.
        EXPECT_FALSE(q_->active());
    }
}

// Unlike a channel, which loads from a row lacking a column, an order lets the failure out. The
// object is then half filled: what came before the missing column stays.
TEST_F(PedidoSinqroTest, AFailingRowReachesTheCaller) {
    Exec("INSERT INTO SINQRO_PEDIDO (SERIE_, TICKET_, SINQ_ID) VALUES (3, 41, 'P-1')");
    q_->sql().add("SELECT SERIE_, TICKET_, SINQ_ID FROM SINQRO_PEDIDO");
    q_->open();
    TPedidoSinqro p;
    EXPECT_ANY_THROW(p.SetDatos(*q_));
    EXPECT_EQ(p.SinqId, "P-1") << "read up to the missing column";
}

// A SINQ_ID that is not empty decides the row; with an empty one the ticket's key decides, and
// with no ticket either the row with the empty SINQ_ID is written.
TEST_F(PedidoSinqroTest, TheUpdateAndTheDeleteChooseTheirRow) {
    const struct {
        const char *nombre;
        const char *sinqId;
        int serie, ticket;
        const char *fila;  // the SINQ_ID of the row written
        int serieFila;     // its series, which the update keeps
    } casos[] = {
        {"by SINQ_ID", "P-2", 9, 9, "P-2", 5},
        {"by ticket", "", 3, 41, "P-1", 3},
        {"empty id and no ticket: by the empty SINQ_ID", "", 0, 0, "", 0},
    };
    for (const auto &c : casos) {
        // The three rows are put back on each pass, since the pass before changed one and may have
        // deleted it.
        Exec("DELETE FROM SINQRO_PEDIDO");
        Exec("INSERT INTO SINQRO_PEDIDO (SERIE_, TICKET_, SINQ_ID, TIPO) VALUES (3, 41, 'P-1', 'a')");
        Exec("INSERT INTO SINQRO_PEDIDO (SERIE_, TICKET_, SINQ_ID, TIPO) VALUES (5, 50, 'P-2', 'a')");
        Exec("INSERT INTO SINQRO_PEDIDO (SERIE_, TICKET_, SINQ_ID, TIPO) VALUES (0, 0, '', 'a')");
        TPedidoSinqro p;
        p.SinqId = c.sinqId;
        p.Serie = c.serie;
        p.Ticket = c.ticket;
        p.Tipo = "b";
        // In the first case the object says series 9, ticket 9, which no row has, and still one
        // row changes: P-2 was found by its id. Its series stays 5, so the update does not write
        // the object's key over it.
        EXPECT_EQ(p.Actualizar(*s_), 1) << c.nombre;
        EXPECT_EQ(Scalar(std::string("SELECT TIPO FROM SINQRO_PEDIDO WHERE SINQ_ID = '") + c.fila + "'").toString(),
                  "b")
            << c.nombre;
        // Counts the changed rows in the whole table, which would catch a WHERE that also matched
        // a neighbour.
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SINQRO_PEDIDO WHERE TIPO = 'b'").toInt(), 1) << c.nombre;
        EXPECT_EQ(Scalar(std::string("SELECT SERIE_ FROM SINQRO_PEDIDO WHERE SINQ_ID = '") + c.fila + "'").toInt(),
                  c.serieFila)
            << c.nombre << ": the ticket's key is never rewritten";
        // Holds for the first two cases; the third has series 0. The delete has to pick the same
        // row as the update.
        if (c.serie != 0) {
            EXPECT_EQ(p.Eliminar(*s_), 1) << c.nombre;
            EXPECT_EQ(Scalar(std::string("SELECT COUNT(*) FROM SINQRO_PEDIDO WHERE SINQ_ID = '") + c.fila + "'")
                          .toInt(),
                      0)
                << c.nombre;
        }
    }
}

// The id is checked before anything is assigned, so an order that held data keeps its old JSON and
// type after the refusal.
TEST_F(PedidoSinqroTest, AnOrderWithoutIdIsRefusedUnchanged) {
    TPedidoSinqro p;
    p.JsonData = "{\"previo\": 1}";
    p.Tipo = "previo";
    EXPECT_EQ(Cargar(p, Pedido({{"id", std::nullopt}})), "El pedido no contiene ID. No se mostrará.");
    EXPECT_EQ(p.JsonData, "{\"previo\": 1}");
    EXPECT_EQ(p.Tipo, "previo");
}

TEST_F(PedidoSinqroTest, ImportsTheOrderMemberByMember) {
    // Taken before the imports: a date that does not convert becomes the current time, which can
    // then be checked as no earlier than this moment.
    const db::DateTime antes = db::DateTime::now();
    const struct Caso {
        const char *nombre;
        std::map<std::string, std::optional<std::string>> cambios;
        // The state the order holds before the import. With "korvane" the import keeps that state
        // and does not need a status at all; a cancellation by the platform then changes neither
        // the state nor the comment.
        std::string estadoPrevio;
        std::string sinqId, estado, comentario;
        double total;
        // True when neither date of the JSON converts and both members are expected to hold the
        // time of the import.
        bool fechaAhora;
    } casos[] = {
        {"plain", {}, "", "P-100", "accepted", "Sin cebolla", 23.5, false},
        {"a number as id", {{"id", "12345"}}, "", "12345", "accepted", "Sin cebolla", 23.5, false},
        {"cancelled by the platform", {{"status", R"({"code": "cancelled_by_sp"})"}}, "", "P-100", "cancelled_by_sp",
         "Tarde", 23.5, false},
        {"charged stays charged", {{"status", R"({"code": "cancelled_by_sp"})"}}, "korvane", "P-100", "korvane",
         "Sin cebolla", 23.5, false},
        {"charged needs no status", {{"status", std::nullopt}}, "korvane", "P-100", "korvane", "Sin cebolla", 23.5,
         false},
        {"no total", {{"totalAmount", std::nullopt}}, "", "P-100", "accepted", "Sin cebolla", 0, false},
        {"total with a comma", {{"totalAmount", R"("17,25")"}}, "", "P-100", "accepted", "Sin cebolla", 17.25, false},
        {"total as a text with a point", {{"totalAmount", R"("17.25")"}}, "", "P-100", "accepted", "Sin cebolla",
         17.25, false},
        {"dates that do not convert", {{"createdAt", R"("ayer")"}, {"executionTime", R"("2026-13-45")"}}, "",
         "P-100", "accepted", "Sin cebolla", 23.5, true},
    };
    for (const Caso &c : casos) {
        TPedidoSinqro p;
        // Set before the import because the import looks at the old state to decide whether the
        // status of the JSON counts.
        p.Estado = c.estadoPrevio;
        ASSERT_EQ(Cargar(p, Pedido(c.cambios)), "") << c.nombre;
        EXPECT_EQ(p.SinqId, c.sinqId) << c.nombre;
        EXPECT_EQ(p.Tipo, "DELIVERY") << c.nombre;
        EXPECT_EQ(p.Estado, c.estado) << c.nombre;
        EXPECT_EQ(p.Comentario, c.comentario) << c.nombre;
        EXPECT_DOUBLE_EQ(p.ImporteTotal, c.total) << c.nombre;
        if (c.fechaAhora) {
            EXPECT_GE(p.Fecha, antes) << c.nombre;
            EXPECT_GE(p.FechaEjecucion, antes) << c.nombre;
        } else {
            // The expected date goes through the same conversion function, so the check does not
            // depend on the time zone of the machine running it.
            EXPECT_EQ(p.Fecha, ISO8601ToDateTime("2026-03-01T12:30:00+01:00")) << c.nombre;
            EXPECT_EQ(p.FechaEjecucion, ISO8601ToDateTime("2026-03-01T13:15:00+01:00")) << c.nombre;
        }
        EXPECT_EQ(p.Canal->Codigo, 3) << c.nombre;
        // Both sides are parsed and written out again before they are compared, so spacing in the
        // stored text makes no difference while a lost or changed member does.
        std::optional<TJsonValue> guardado = TJsonValue::Parse(p.JsonData);
        ASSERT_TRUE(guardado && guardado->IsObject()) << c.nombre;
        EXPECT_EQ(guardado->Serialize(), TJsonValue::Parse(Pedido(c.cambios))->Serialize()) << c.nombre;
    }
}

TEST_F(PedidoSinqroTest, MissingRequiredMembersAreClearErrors) {
    // Takes out one member at a time and looks for its quoted name in the error. The id has its
    // own message in another test, and the total and the delivery address may be missing.
    for (const char *miembro : {"type", "status", "comment", "consumer", "market", "createdAt", "executionTime"}) {
        TPedidoSinqro p;
        const std::string error = Cargar(p, Pedido({{miembro, std::nullopt}}));
        EXPECT_NE(error.find(std::string("\"") + miembro + "\""), std::string::npos) << miembro << ": " << error;
    }
    // A member that is present with the wrong kind of value, here a number where an object
    // belongs, is reported by name like a missing one.
    TPedidoSinqro p;
    EXPECT_NE(Cargar(p, Pedido({{"consumer", "5"}})).find("\"consumer\""), std::string::npos);
    // With the status cancelled_by_sp the comment is taken from cancellationComment, so that
    // member becomes required.
    TPedidoSinqro cancelado;
    EXPECT_NE(Cargar(cancelado,
                     Pedido({{"status", R"({"code": "cancelled_by_sp"})"}, {"cancellationComment", std::nullopt}}))
                  .find("\"cancellationComment\""),
              std::string::npos);
}

TEST_F(PedidoSinqroTest, AKnownConsumerIsTheSuitesCustomerAndAnUnknownOneStaysInMemory) {
    // The consumer of the default order has id 77, and IDSINQRO 77 links it to this customer. The
    // name differs from the one in the JSON, so the check shows that the stored record wins.
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, IDSINQRO) VALUES (21, 'Eva Gil (ficha)', 77)");
    TPedidoSinqro conocido;
    ASSERT_EQ(Cargar(conocido, Pedido()), "");
    EXPECT_EQ(conocido.Cliente->CLIENTE_, 21);
    EXPECT_EQ(conocido.Cliente->NOMBRE, "Eva Gil (ficha)");

    const int clientes = Scalar("SELECT COUNT(*) FROM CLIENTE").toInt();
    TPedidoSinqro nuevo;
    // An order that already has a customer: the import must put a new one in its place, with
    // number 0, or the consumer's data would end up under customer 99.
    nuevo.Cliente->SetCodigo(99);
    ASSERT_EQ(Cargar(nuevo, Pedido({{"consumer", R"({"id": 78, "name": "Leo", "lastname": "Paz", "phone": "611"})"}})),
              "");
    EXPECT_EQ(nuevo.Cliente->CLIENTE_, 0) << "a new customer replaces the old one";
    EXPECT_EQ(nuevo.Cliente->IDSINQRO, 78);
    EXPECT_EQ(nuevo.Cliente->NOMBRE, "Leo");
    EXPECT_EQ(nuevo.Cliente->APELLIDO1, "Paz");
    EXPECT_EQ(nuevo.Cliente->TLFMOVIL, "611");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM CLIENTE").toInt(), clientes) << "nothing is stored";

    // A consumer without an id (or with one that is no integer) looks up 0.
    Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, IDSINQRO) VALUES (22, 'Cero', 0)");
    // Customer 22 has IDSINQRO 0, so finding it proves what was looked up. The 7.5 is not cut to 7
    // and "x7" does not give its digit.
    for (const char *consumidor : {R"({"name": "Sin id"})", R"({"id": "x7"})", R"({"id": 7.5})"}) {
        TPedidoSinqro sinId;
        ASSERT_EQ(Cargar(sinId, Pedido({{"consumer", consumidor}})), "") << consumidor;
        EXPECT_EQ(sinId.Cliente->CLIENTE_, 22) << consumidor;
    }
}

// Shows the order of the import. Id, type and total are read before the channel lookup and stay
// after it fails, while the address has not been touched. A caller that catches this error holds a
// partly filled order.
TEST_F(PedidoSinqroTest, AnUnknownMarketIsNamedAndWhatWasReadStays) {
    TPedidoSinqro p;
    EXPECT_EQ(Cargar(p, Pedido({{"market", R"({"code": "MK5", "name": "Cinco"})"}})),
              "El canal MK5 - Cinco no existe, debe crearlo en mantenimiento de canales con el identificador MK5.");
    EXPECT_EQ(p.SinqId, "P-100");
    EXPECT_EQ(p.Tipo, "DELIVERY");
    EXPECT_DOUBLE_EQ(p.ImporteTotal, 23.5);
    // The platform's code and name are put in the channel before the lookup, and the message is
    // made of them.
    EXPECT_EQ(p.Canal->SinqCanal, "MK5");
    EXPECT_EQ(p.Canal->Nombre, "Cinco");
    EXPECT_EQ(p.DireccionEnvio->ENVIO_Direccion, "") << "the address comes after the lookup";
}

TEST_F(PedidoSinqroTest, TheDeliveryAddressIsReplacedOnlyWhenPresent) {
    TPedidoSinqro p;
    p.DireccionEnvio->SetDireccion("Anterior 9");
    // Kept to compare the object itself: without an address in the JSON, the order must hold the
    // very same object and not an equal copy.
    TDireccionEnvio *anterior = p.DireccionEnvio.get();
    ASSERT_EQ(Cargar(p, Pedido({{"deliveryAddress", std::nullopt}})), "");
    EXPECT_EQ(p.DireccionEnvio.get(), anterior);
    EXPECT_EQ(p.DireccionEnvio->ENVIO_Direccion, "Anterior 9");

    ASSERT_EQ(Cargar(p, Pedido()), "");
    EXPECT_EQ(p.DireccionEnvio->ENVIO_Direccion, "Calle Mayor 1");
    EXPECT_EQ(p.DireccionEnvio->ENVIO_Poblacion, "Soria");
    EXPECT_EQ(p.DireccionEnvio->ENVIO_CPostal, "42001");
    EXPECT_EQ(p.DireccionEnvio->ENVIO_Provincia, "Soria");
    EXPECT_EQ(p.DireccionEnvio->ENVIO_Obra, "2B");

    // A second address on the same order with two members only. The town is empty afterwards and
    // not Soria, so a present address replaces the old one whole instead of being merged into it.
    ASSERT_EQ(Cargar(p, Pedido({{"deliveryAddress", R"({"street": "Solo calle", "postalCode": 42002})"}})), "");
    EXPECT_EQ(p.DireccionEnvio->ENVIO_Direccion, "Solo calle");
    EXPECT_EQ(p.DireccionEnvio->ENVIO_CPostal, "42002") << "a number gives its digits";
    EXPECT_EQ(p.DireccionEnvio->ENVIO_Poblacion, "");
}

// ---- Orders the import refuses ----------------------------------------------

std::string Repetido(const std::string &trozo, int veces) {
    // The string constructor repeats a single char, but ñ takes two bytes in UTF-8, so the piece
    // is appended whole each time.
    std::string s;
    for (int i = 0; i < veces; ++i) s += trozo;
    return s;
}

// Adds the quotes and escapes nothing, so the text passed in must hold no quotes or backslashes.
std::string Texto(const std::string &s) { return "\"" + s + "\""; }

// The order object is itself one level: 31 nested lists inside it make 32 and pass, 32 make 33 and
// are refused. Lengths count characters, so 50 ñ (100 bytes) fit and 51 do not.
TEST_F(PedidoSinqroTest, OrdersPastWhatTheOrderTableHoldsAreRefusedAndNothingIsStored) {
    // One character past the 50 that id, type and status code admit; `tope` below is exactly at
    // the limit.
    const std::string largo(51, 'X');
    const std::string tope(50, 'X');
    const struct Caso {
        const char *nombre;
        std::string json;
        std::string error;     // empty: imported and stored
        // False for the market code alone. That case fails at the channel lookup, when id and type
        // have already been read, so the order is not as it was.
        bool intacto = true;   // refused before the order changes
    } casos[] = {
        {"nested 58,600 levels (117 KB), which overflowed the stack", Pedido({{"comment", Anidado(58600)}}),
         "El pedido no se puede importar: el texto anida más de 32 niveles de listas y objetos."},
        {"an id nested 58,600 levels", Pedido({{"id", Anidado(58600)}}),
         "El pedido no se puede importar: el texto anida más de 32 niveles de listas y objetos."},
        {"one level past the bound", Pedido({{"comment", Anidado(32)}}),
         "El pedido no se puede importar: el texto anida más de 32 niveles de listas y objetos."},
        {"at the bound", Pedido({{"comment", Anidado(31)}}), ""},
        {"longer than 256 KB", Pedido({{"comment", Texto(std::string(256 * 1024, 'c'))}}),
         "El pedido no se puede importar: el texto ocupa más de 256 KB."},
        {"an id of 51 characters", Pedido({{"id", Texto(largo)}}),
         "El campo \"id\" del pedido tiene 51 caracteres; se admiten 50 como máximo. No se puede importar."},
        {"a type of 51 characters", Pedido({{"type", Texto(largo)}}),
         "El campo \"type\" del pedido tiene 51 caracteres; se admiten 50 como máximo. No se puede importar."},
        {"a status code of 51 characters", Pedido({{"status", "{\"code\": " + Texto(largo) + "}"}}),
         "El campo \"status.code\" del pedido tiene 51 caracteres; se admiten 50 como máximo. No se puede "
         "importar."},
        {"a type of 51 accented characters", Pedido({{"type", Texto(Repetido("ñ", 51))}}),
         "El campo \"type\" del pedido tiene 51 caracteres; se admiten 50 como máximo. No se puede importar."},
        {"a market code of 51 characters", Pedido({{"market", "{\"code\": " + Texto(largo) + ", \"name\": \"Largo\"}"}}),
         "El canal " + largo + " - Largo no existe, debe crearlo en mantenimiento de canales con el identificador " +
             largo + ".",
         false},
        {"id, type and status code of 50 characters", Pedido({{"id", Texto(tope)}, {"type", Texto(tope)},
                                                              {"status", "{\"code\": " + Texto(tope) + "}"}}),
         ""},
        {"a type of 50 accented characters", Pedido({{"type", Texto(Repetido("ñ", 50))}}), ""},
        // Digits past 64 bits are read as a float ("1e+51"): two such orders would share one id.
        {"a numeric id of 51 digits", Pedido({{"id", "1" + std::string(50, '0')}}),
         "El campo \"id\" del pedido no es un texto ni un número entero. No se puede importar."},
        {"a numeric id with decimals", Pedido({{"id", "7.5"}}),
         "El campo \"id\" del pedido no es un texto ni un número entero. No se puede importar."},
        {"a numeric id of 64 bits", Pedido({{"id", "18446744073709551615"}}), ""},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Exec("DELETE FROM SINQRO_PEDIDO");
        TPedidoSinqro p;
        std::string error;
        try {
            // Passes the raw text, so the limits on size and depth apply as well as those on the
            // members.
            EXPECT_TRUE(p.CargarJSON(c.json, *q_));
            p.Serie = 3;
            p.Ticket = 41;
            p.Aparcado = true;
            // Inside the try as well, so a value the table could not hold would show as an
            // unexpected error and not pass as imported.
            p.Insertar(*s_);
        } catch (const std::exception &e) {
            error = e.what();
        }
        // One comparison serves both kinds of case: an empty expected error also means that
        // nothing may be thrown.
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SINQRO_PEDIDO").toInt(), c.error.empty() ? 1 : 0);
        // A new order starts with these three empty, so finding them empty shows that the refusal
        // came before any assignment.
        if (!c.error.empty() && c.intacto) {
            EXPECT_EQ(p.JsonData, "");
            EXPECT_EQ(p.SinqId, "");
            EXPECT_EQ(p.Tipo, "");
        }
        // Reading the order back shows that values at the limit were stored whole and not
        // shortened, and that the stored JSON passes the import a second time.
        if (c.error.empty()) {
            TPedidoSinqro leido;
            leido.Serie = 3;
            leido.Ticket = 41;
            ASSERT_EQ(leido.Consultar(*q_), 1);
            EXPECT_EQ(leido.SinqId, p.SinqId);
            EXPECT_EQ(leido.Tipo, p.Tipo);
            EXPECT_EQ(leido.Estado, p.Estado);
        }
    }
}

// A channel's write refused by another terminal: said in Spanish, naming the
// channel, and nothing of it kept.
struct CanalRechazado {
    const char *nombre;
    // The SQL the other terminal has under way, touching the same key as the write under test.
    const char *retenida;
    // The channel's write that has to be refused, called on an object the test body has prepared.
    std::function<void(TCanalSinqro &, db::Statement &)> guardar;
    testsupport::Accion accion;
};

// GoogleTest uses this to print the parameter by its name; a struct holding a std::function has no
// readable form of its own.
void PrintTo(const CanalRechazado &r, std::ostream *os) { *os << r.nombre; }

class CanalRechazadoTest : public MasterDbTest<>, public ::testing::WithParamInterface<CanalRechazado> {
protected:
    // The row goes in once for the suite through db_ and not in a test's own transaction, because
    // the other terminal's statement and the channel's read both have to find it.
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        db_->exec("INSERT INTO SINQRO_CANAL (CANAL_, SINQ_CANAL_, NOMBRE) VALUES (3, 'MK1', 'Mercado Uno')");
    }
};

TEST_P(CanalRechazadoTest, IsRefusedInSpanishNamingTheChannelAndLeavesNothing) {
    const CanalRechazado &r = GetParam();
    // The insert needs a channel that is not stored yet, number 7, which the other terminal is
    // storing at that moment. Update and delete work on channel 3, which is read first.
    const bool nuevo = r.accion == testsupport::Accion::Insertar;
    EXPECT_TRUE(testsupport::RechazoSinRastro(
        *db_, {r.retenida,
               [&r, nuevo](db::Query &q, db::Statement &s) {
                   TCanalSinqro c;
                   c.SetCodigo(nuevo ? 7 : 3);
                   // The assertion sits in its own braces because ASSERT_EQ expands to an if and
                   // else, which a bare outer if could pair with wrongly.
                   if (!nuevo) {
                       ASSERT_EQ(c.Consultar(q), 1);
                   }
                   c.SetNombre("Mercado Dos");
                   // Puts the channel's three state flags in one text, which MemoriaDevuelta
                   // receives together with the write. The channel is captured by reference, so
                   // each call gives the flags of that moment.
                   const auto memoria = [&c] {
                       return "nuevo " + std::to_string(c.Nuevo) + " cargado " + std::to_string(c.Cargado) +
                              " modificado " + std::to_string(c.Modificado);
                   };
                   testsupport::MemoriaDevuelta(memoria, [&] { r.guardar(c, s); });
               },
               nuevo ? "Canal Sinqro 7" : "Canal Sinqro 3", "otro terminal", testsupport::Aviso::Lanzado,
               r.accion}));
}

// Update and delete meet a row another terminal has changed, number 3. The insert has no row to
// wait for: it collides with the key 7 of a row still being stored.
INSTANTIATE_TEST_SUITE_P(
    Casos, CanalRechazadoTest,
    ::testing::Values(
        CanalRechazado{"UpdateWithItsRowHeld", "UPDATE SINQRO_CANAL SET DESCRIPCION = 'otra' WHERE CANAL_ = 3",
                       [](TCanalSinqro &c, db::Statement &s) { c.Actualizar(s); }, testsupport::Accion::Actualizar},
        CanalRechazado{"DeleteWithItsRowHeld", "UPDATE SINQRO_CANAL SET DESCRIPCION = 'otra' WHERE CANAL_ = 3",
                       [](TCanalSinqro &c, db::Statement &s) { c.Eliminar(s); }, testsupport::Accion::Eliminar},
        CanalRechazado{"InsertWhoseKeyIsBeingStored", "INSERT INTO SINQRO_CANAL (CANAL_, SINQ_CANAL_) VALUES (7, 'MK7')",
                       [](TCanalSinqro &c, db::Statement &s) { c.Insertar(s); }, testsupport::Accion::Insertar}),
    [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
