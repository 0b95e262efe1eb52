#pragma once
// A kitchen with orders on the real engine, written the way the terminals
// write them: order headers in COMANDA, one LINEACOMANDA row per dish, per
// menu dish and per extra (extras repeat their dish's IDLIN_COMANDA and
// NUM_LIN_COMANDA), a cancellation as a later row pointing at the line it
// cancels, parked tickets and their lines.
//
// The standard orders, monitor "COC" unless said otherwise (minutes = how
// long ago HORA, HORAENVIO and the order's send time lie):
//   101 at M01 (moved from M02 5 min ago), 30 min, sending 1:
//       menu "Menú del día": Ensalada (PRIMEROS 1000), Sopa (PRIMEROS 1001),
//       Merluza (SEGUNDOS 2000); Croquetas x2 "sin gluten" with extra Alioli;
//       Entrecot (course 2, in preparation); Caña for monitor BAR;
//       sending 2, 20 min: Entrecot -1 cancelling the Entrecot.
//   102 at T01 (terrace), 25 min, sending 5: Paella x3 ready (course 2),
//       Flan x2 served (course 3).
//   103 at M02, 180 min, sending 3: Tortilla finished; Pan for BAR finished.
//   104 at M01, 600 min, sending 4: Gazpacho finished (outside the 4 hours).
#include "db/DateTime.h"
#include "db/Query.h"
#include "db/Script.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kitchen {

struct Comanda {
    int Id = 0;
    int NumComanda = 0;
    std::string Localizador{};
    std::optional<std::string> LocalizadorOld{};
    int MinutosCambio = 0;
    int Comensales = 2;
    int MinutosEnvio = 30;
    int MaxOrdenEnviado = 0;
    std::string Referencia{};
    // The parked ticket: register and series 1, number Id; nothing for a part missing.
    std::optional<int> Caja = 1;
    bool SinTicket = false;
};

struct Linea {
    int IdComanda = 0;
    int IdEnvio = 1;
    int IdLin = 0;
    int NumLinComanda = 0;
    std::optional<int> NumLinMenu{};
    int NumLin = 0;
    int Minutos = 30;
    std::string Concepto{};
    double Cantidad = 1;
    std::optional<int> LOrdArt = 1;
    std::string ParteDeMenu = "N";
    std::optional<std::string> Grupo = "";
    std::string CodigoMenu = "0";
    std::string ConceptoMenu{};
    std::string Comentario{};
    int EsExtra = 0;
    std::string Estado = "0";
    int Finalizado = 0;
    std::string CodMon = "COC";
    std::optional<int> NumLinAnulada{};
    int LinAnulada = 0;
};

// A menu dish of "Menú del día" (code MD) on the first line of its ticket,
// where the kitchen-order line number equals the menu position.
inline Linea MenuDish(int idComanda, int idLin, int position, const std::string &grupo, int course,
                      const std::string &concepto)
{
    Linea l;
    l.IdComanda = idComanda;
    l.IdLin = idLin;
    l.NumLinComanda = position;
    l.NumLinMenu = position;
    l.NumLin = 0;
    l.Concepto = concepto;
    l.LOrdArt = course;
    l.ParteDeMenu = "S";
    l.Grupo = grupo;
    l.CodigoMenu = "MD";
    l.ConceptoMenu = "Menú del día";
    return l;
}

class KitchenWorld {
public:
    explicit KitchenWorld(bool standardOrders = true) : now_(db::DateTime::now())
    {
        Write("INSERT INTO SALON (SALON_, NOMBRE) VALUES (1, 'Comedor')");
        Write("INSERT INTO SALON (SALON_, NOMBRE) VALUES (2, 'Terraza')");
        Write("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, DESCLOC, SALON) VALUES ('M01', 'MESA', 'Mesa 1', 1)");
        Write("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, DESCLOC, SALON) VALUES ('M02', 'MESA', 'Mesa 2', 1)");
        Write("INSERT INTO LOCALIZADOR (LOCALIZADOR_, TIPO, DESCLOC, SALON) VALUES ('T01', 'MESA', 'Terraza 1', 2)");
        Write("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V1', 'Ana')");
        Write("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('COC', 'Cocina', 0)");
        Write("INSERT INTO ZELTORA (CODMON_, DESCMON, MODO) VALUES ('BAR', 'Barra', 1)");
        LogEvents();
        if (standardOrders) AddStandardOrders();
    }

    // Fixture rows are written in one transaction, committed before anything
    // else touches the database.
    testsupport::TestDatabase &Db()
    {
        Flush();
        return db_;
    }
    void Flush()
    {
        if (pending_ && pending_->inTransaction()) pending_->commit();
    }
    db::DateTime Now() const { return now_; }
    db::DateTime Ago(int minutes) const { return now_.addSeconds(-60.0 * minutes); }

    void Exec(const std::string &sql) { Db().exec(sql); }
    db::Value Scalar(const std::string &sql) { return Db().scalar(sql); }
    int Int(const std::string &sql) { return Scalar(sql).toInt(); }
    std::string Text(const std::string &sql) { return Scalar(sql).toString(); }

    void Add(const Comanda &c)
    {
        Write({"INSERT INTO COMANDA (IDCOMANDA, NUMCOMANDA, LOCALIZADOR, TIPOLOCALIZADOR, LOCALIZADOR_OLD,",
               "HORACAMBIOLOC, NCOMENSALES, FECHAHORAENVIO, CAJA_APARCADO, SERIE_APARCADO, TICKET_APARCADO,",
               "MAXORDENVIADO, HORAENVORDEN, REFERENCIA)",
               "VALUES (:ID, :NUM, :LOC, 'MESA', :LOCOLD, :CAMBIO, :PAX, :ENVIO, :CAJA, 1, :TICKET, :MAXORD, :HORAORD,",
               ":REF)"},
              [&](db::Statement &s) {
                  s.param("ID").setInteger(c.Id);
                  if (c.Caja) s.param("CAJA").setInteger(*c.Caja);
                  if (!c.SinTicket) s.param("TICKET").setInteger(c.Id);
                  s.param("NUM").setInteger(c.NumComanda);
                  s.param("LOC").setString(c.Localizador);
                  if (c.LocalizadorOld) {
                      s.param("LOCOLD").setString(*c.LocalizadorOld);
                      s.param("CAMBIO").setDateTime(Ago(c.MinutosCambio));
                  }
                  s.param("PAX").setInteger(c.Comensales);
                  s.param("ENVIO").setDateTime(Ago(c.MinutosEnvio));
                  s.param("MAXORD").setInteger(c.MaxOrdenEnviado);
                  if (c.MaxOrdenEnviado > 0) s.param("HORAORD").setDateTime(Ago(1));
                  s.param("REF").setString(c.Referencia);
              });
    }

    void Add(const Linea &l)
    {
        Write({"INSERT INTO LINEACOMANDA (IDCOMANDA, IDENVIO_COMANDA, IDLIN_COMANDA, NUM_LIN_COMANDA, NUM_LIN_MENU,",
               "TICKET_APARCADO, SERIE_APARCADO, CAJA_APARCADO, NUM_LIN, HORA, CONCEPTO, CANTIDAD, VENDEDOR_,",
               "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTOMENU, COMENTARIO, LORDART, POSCOMENSAL, LIN_ANULADA,",
               "NUM_LIN_ANULADA, NUM_LIN_ART, CODMON_, TIEMPOPREPLATO, ESEXTRA, ESTADO_PREP, FINALIZADO, HORAENVIO)",
               "VALUES (:IDCOMANDA, :IDENVIO, :IDLIN, :NLC, :NLM, :IDCOMANDA, 1, 1, :NUMLIN, :HORA, :CONCEPTO,",
               ":CANTIDAD, 'V1', :PARTE, :GRUPO, :CODMENU, :CONCMENU, :COMENTARIO, :LORDART, 0, :LINANULADA,",
               ":NUMLINANULADA, :NUMLIN, :CODMON, 10, :ESEXTRA, :ESTADO, :FINALIZADO, :HORA)"},
              [&](db::Statement &s) {
                  s.param("IDCOMANDA").setInteger(l.IdComanda);
                  s.param("IDENVIO").setInteger(l.IdEnvio);
                  s.param("IDLIN").setInteger(l.IdLin);
                  s.param("NLC").setInteger(l.NumLinComanda);
                  if (l.NumLinMenu) s.param("NLM").setInteger(*l.NumLinMenu);
                  s.param("NUMLIN").setInteger(l.NumLin);
                  s.param("HORA").setDateTime(Ago(l.Minutos));
                  s.param("CONCEPTO").setString(l.Concepto);
                  s.param("CANTIDAD").setFloat(l.Cantidad);
                  s.param("PARTE").setString(l.ParteDeMenu);
                  if (l.Grupo) s.param("GRUPO").setString(*l.Grupo);
                  s.param("CODMENU").setString(l.CodigoMenu);
                  s.param("CONCMENU").setString(l.ConceptoMenu);
                  s.param("COMENTARIO").setString(l.Comentario);
                  if (l.LOrdArt) s.param("LORDART").setInteger(*l.LOrdArt);
                  s.param("LINANULADA").setInteger(l.LinAnulada);
                  if (l.NumLinAnulada) s.param("NUMLINANULADA").setInteger(*l.NumLinAnulada);
                  s.param("CODMON").setString(l.CodMon);
                  s.param("ESEXTRA").setInteger(l.EsExtra);
                  s.param("ESTADO").setString(l.Estado);
                  s.param("FINALIZADO").setInteger(l.Finalizado);
              });
    }

    // An extra of a dish: same sending, line id and kitchen line number.
    void AddExtra(const Linea &dish, const std::string &concepto)
    {
        Linea e = dish;
        e.Concepto = concepto;
        e.EsExtra = 1;
        e.ParteDeMenu = "N";
        e.Comentario.clear();
        e.ConceptoMenu.clear();
        if (dish.ParteDeMenu != "S") {
            e.NumLinMenu.reset();
            e.CodigoMenu.clear();
        }
        Add(e);
    }

    // A row of a parked ticket (series 1), as the sale-line storage writes
    // it: a line, a menu dish (PARTEDEMENU "S", its course in GRUPO, its
    // kitchen-order line number) or an extra (ESEXTRA 1, its parent's number).
    struct ParkedRow {
        int Ticket = 0;
        int NumLin = 0;     // the ticket's running row counter
        int NumLinArt = 0;  // the position of the line the row belongs to
        std::string ParteDeMenu = "N";
        std::optional<std::string> Grupo{};
        std::string CodigoMenu = "0";
        std::string Concepto{};
        std::optional<int> NumLinComanda{};
        int EsExtra = 0;
        std::optional<int> NumLinRef{};
    };
    void AddParked(const ParkedRow &r)
    {
        Write({"INSERT INTO LINEAVENTA_APARCADO (TICKET_, SERIE_, CAJA_, NUM_LIN, PARTEDEMENU, GRUPO, CODIGOMENU,",
               "CONCEPTO, CANTIDAD, NUM_LIN_ART, NUM_LIN_COMANDA, ESEXTRA, NUM_LIN_REF)",
               "VALUES (:TICKET, 1, 1, :NUMLIN, :PARTE, :GRUPO, :CODMENU, :CONCEPTO, 1, :NUMLINART, :NLC, :ESEXTRA,",
               ":NUMLINREF)"},
              [&](db::Statement &s) {
                  s.param("TICKET").setInteger(r.Ticket);
                  s.param("NUMLIN").setInteger(r.NumLin);
                  s.param("PARTE").setString(r.ParteDeMenu);
                  if (r.Grupo) s.param("GRUPO").setString(*r.Grupo);
                  s.param("CODMENU").setString(r.CodigoMenu);
                  s.param("CONCEPTO").setString(r.Concepto);
                  s.param("NUMLINART").setInteger(r.NumLinArt);
                  if (r.NumLinComanda) s.param("NLC").setInteger(*r.NumLinComanda);
                  s.param("ESEXTRA").setInteger(r.EsExtra);
                  if (r.NumLinRef) s.param("NUMLINREF").setInteger(*r.NumLinRef);
              });
    }
    // A menu dish of the parked ticket's first line.
    void AddParkedLine(int ticket, int numLin, const std::string &grupo, int numLinComanda,
                       const std::string &concepto)
    {
        AddParked({.Ticket = ticket, .NumLin = numLin, .ParteDeMenu = "S", .Grupo = grupo, .CodigoMenu = "MD",
                   .Concepto = concepto, .NumLinComanda = numLinComanda});
    }

    void AddParkedTicket(int ticket, const std::string &validado, const std::string &terminal)
    {
        Write({"INSERT INTO TICKET_APARCADO (TICKET_, SERIE_, CAJA_, VALIDADO, ID_TERMINAL)",
               "VALUES (:TICKET, 1, 1, :VALIDADO, :TERMINAL)"},
              [&](db::Statement &s) {
                  s.param("TICKET").setInteger(ticket);
                  s.param("VALIDADO").setString(validado);
                  s.param("TERMINAL").setString(terminal);
              });
    }

    // Calls of POSTEVENT_MONITORS_BUTONE that were committed.
    struct PostCall {
        std::string CodMon;
        int IdEnvio = 0, NumLin = 0;
        std::int64_t Transaction = 0;
    };
    std::vector<PostCall> PostCalls()
    {
        db::Transaction tr(Db().db());
        db::Query q(tr);
        q.sql().add("SELECT CODMON, IDENVIO, NUMLIN, TRANSACCION FROM POSTEVENT_LOG ORDER BY ID");
        q.open();
        std::vector<PostCall> calls;
        for (; !q.eof(); q.next())
            calls.push_back({q.field("CODMON").asString(), q.field("IDENVIO").asInteger(),
                             q.field("NUMLIN").asInteger(), q.field("TRANSACCION").asInt64()});
        q.close();
        tr.commit();
        return calls;
    }

    // ESTADO_PREP, FINALIZADO and DESC_INCIDENCIA of a kitchen row.
    struct RowState {
        std::string Estado;
        int Finalizado = 0;
        std::optional<std::string> Incidencia;
    };
    RowState State(int idEnvio, int numLinComanda, int esExtra = 0)
    {
        db::Transaction tr(Db().db());
        db::Query q(tr);
        q.sql().add("SELECT ESTADO_PREP, FINALIZADO, DESC_INCIDENCIA FROM LINEACOMANDA");
        q.sql().add("WHERE IDENVIO_COMANDA=:ID AND NUM_LIN_COMANDA=:NLC AND ESEXTRA=:EXTRA AND CODMON_='COC'");
        q.param("ID").setInteger(idEnvio);
        q.param("NLC").setInteger(numLinComanda);
        q.param("EXTRA").setInteger(esExtra);
        q.open();
        EXPECT_EQ(q.recordCount(), 1) << "row " << idEnvio << "/" << numLinComanda;
        RowState r;
        if (!q.isEmpty()) {
            r.Estado = q.field("ESTADO_PREP").asString();
            r.Finalizado = q.field("FINALIZADO").asInteger();
            if (!q.field("DESC_INCIDENCIA").isNull()) r.Incidencia = q.field("DESC_INCIDENCIA").asString();
        }
        q.close();
        tr.commit();
        return r;
    }

    // Makes every update of LINEACOMANDA (or another table) that meets the
    // condition fail, as a broken connection or a conflicting writer would.
    void FailUpdatesWhen(const std::string &table, const std::string &condition)
    {
        static int n = 0;
        if (Int("SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME='E_COCINA_PRUEBA'") == 0)
            Exec("CREATE EXCEPTION E_COCINA_PRUEBA 'Fallo de escritura de prueba'");
        db::Transaction tr(Db().db());
        db::Script script(tr);
        script.run("SET TERM ^ ;\nCREATE TRIGGER T_FALLO_" + std::to_string(++n) + " FOR " + table +
                   " ACTIVE BEFORE UPDATE POSITION 10 AS BEGIN IF (" + condition +
                   ") THEN EXCEPTION E_COCINA_PRUEBA; END^\nSET TERM ; ^\n");
    }

    // Lets a test have the engine refuse the commit of a change of the board
    // (a transaction that called POSTEVENT_MONITORS_BUTONE) before anything of
    // it is stored: kArmCommitRefusal, run on any connection, arms it for the
    // next such commit; the refusal is recorded first, in a transaction of its
    // own (kCommitsRefused counts them), so the test sees the moment, and
    // later commits go through. Installed before the connections under test
    // are made: an attachment may read the database's triggers once.
    static constexpr const char *kArmCommitRefusal = "UPDATE COMMIT_RECHAZO SET ESTADO = 'ARMADO'";
    static constexpr const char *kCommitsRefused = "SELECT COUNT(*) FROM COMMIT_RECHAZO WHERE ESTADO = 'RECHAZADO'";
    void InstallCommitRefusal()
    {
        Exec("CREATE TABLE COMMIT_RECHAZO (ESTADO VARCHAR(10))");
        Exec("INSERT INTO COMMIT_RECHAZO (ESTADO) VALUES ('EN ESPERA')");
        Exec("CREATE EXCEPTION E_COMMIT_RECHAZADO 'Commit rechazado por la prueba'");
        db::Transaction tr(Db().db());
        db::Script script(tr);
        script.run("SET TERM ^ ;\n"
                   "CREATE TRIGGER T_COMMIT_RECHAZO ACTIVE ON TRANSACTION COMMIT POSITION 0 AS BEGIN\n"
                   "  IF (EXISTS (SELECT 1 FROM COMMIT_RECHAZO WHERE ESTADO = 'ARMADO') AND\n"
                   "      EXISTS (SELECT 1 FROM POSTEVENT_LOG WHERE TRANSACCION = CURRENT_TRANSACTION)) THEN BEGIN\n"
                   "    IN AUTONOMOUS TRANSACTION DO UPDATE COMMIT_RECHAZO SET ESTADO = 'RECHAZADO';\n"
                   "    EXCEPTION E_COMMIT_RECHAZADO;\n"
                   "  END\n"
                   "END^\nSET TERM ; ^\n");
    }

    // The standard lines, by name, for tests that act on them.
    Linea Ensalada, Sopa, Merluza, Croquetas, Entrecot, EntrecotAnulado, Cana, Paella, Flan, Tortilla, Pan, Gazpacho;

private:
    void Write(const std::string &sql)
    {
        Write({sql}, [](db::Statement &) {});
    }
    template <class Bind>
    void Write(const std::vector<std::string> &sql, Bind bind)
    {
        if (!pending_) pending_ = std::make_unique<db::Transaction>(db_.db());
        db::Statement s(*pending_);
        for (const std::string &l : sql) s.sql().add(l);
        bind(s);
        s.execute();
        s.close();
    }

    // Every call of the procedure is also recorded, in the caller's
    // transaction, so a test can count the calls and see they were committed
    // together; the events the procedure posts stay as they are.
    void LogEvents()
    {
        Exec("CREATE SEQUENCE POSTEVENT_LOG_ID");
        Exec("CREATE TABLE POSTEVENT_LOG (ID INTEGER, CODMON VARCHAR(50), IDENVIO INTEGER, NUMLIN INTEGER, "
             "TRANSACCION BIGINT)");
        std::string source = Text(
            "SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME='POSTEVENT_MONITORS_BUTONE'");
        std::string upper = source;
        for (char &ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        auto begin = upper.find("BEGIN");
        ASSERT_NE(begin, std::string::npos) << source;
        source.insert(begin + 5,
                      "\n  INSERT INTO POSTEVENT_LOG VALUES (NEXT VALUE FOR POSTEVENT_LOG_ID, :CODMON, :IDENVIO, "
                      ":NUMLIN, CURRENT_TRANSACTION);");
        db::Transaction tr(Db().db());
        db::Script script(tr);
        script.run("SET TERM ^ ;\nCREATE OR ALTER PROCEDURE POSTEVENT_MONITORS_BUTONE (CODMON VARCHAR(50), IDENVIO "
                   "INTEGER, NUMLIN INTEGER)\nAS\n" +
                   source + "^\nSET TERM ; ^\n");
    }

    void AddStandardOrders()
    {
        Add(Comanda{101, 11, "M01", "M02", 5, 4, 30, 2, "Cumpleaños"});
        Add(Comanda{102, 0, "T01", std::nullopt, 0, 2, 25, 0, ""});
        Add(Comanda{103, 13, "M02", std::nullopt, 0, 2, 180, 0, ""});
        Add(Comanda{104, 14, "M01", std::nullopt, 0, 2, 600, 0, ""});

        Ensalada = MenuDish(101, 1, 1000, "PRIMEROS", 1, "Ensalada");
        Sopa = MenuDish(101, 2, 1001, "PRIMEROS", 1, "Sopa");
        Merluza = MenuDish(101, 3, 2000, "SEGUNDOS", 2, "Merluza");
        Croquetas = Linea{.IdComanda = 101, .IdLin = 4, .NumLinComanda = 1, .NumLin = 1, .Concepto = "Croquetas",
                          .Cantidad = 2, .Comentario = "sin gluten"};
        Entrecot = Linea{.IdComanda = 101, .IdLin = 5, .NumLinComanda = 2, .NumLin = 2, .Concepto = "Entrecot",
                         .LOrdArt = 2, .Estado = "1"};
        EntrecotAnulado = Linea{.IdComanda = 101, .IdEnvio = 2, .IdLin = 6, .NumLinComanda = 4, .NumLin = 4,
                                .Minutos = 20, .Concepto = "Entrecot", .Cantidad = -1, .LOrdArt = 2,
                                .NumLinAnulada = 2, .LinAnulada = 1};
        Cana = Linea{.IdComanda = 101, .IdLin = 7, .NumLinComanda = 3, .NumLin = 3, .Concepto = "Caña",
                     .CodMon = "BAR"};
        Paella = Linea{.IdComanda = 102, .IdEnvio = 5, .IdLin = 8, .NumLinComanda = 0, .NumLin = 0, .Minutos = 25,
                       .Concepto = "Paella", .Cantidad = 3, .LOrdArt = 2, .Estado = "2"};
        Flan = Linea{.IdComanda = 102, .IdEnvio = 5, .IdLin = 9, .NumLinComanda = 1, .NumLin = 1, .Minutos = 25,
                     .Concepto = "Flan", .Cantidad = 2, .LOrdArt = 3, .Estado = "4"};
        Tortilla = Linea{.IdComanda = 103, .IdEnvio = 3, .IdLin = 10, .NumLinComanda = 0, .NumLin = 0,
                         .Minutos = 180, .Concepto = "Tortilla", .Estado = "2", .Finalizado = 1};
        Pan = Linea{.IdComanda = 103, .IdEnvio = 3, .IdLin = 11, .NumLinComanda = 1, .NumLin = 1, .Minutos = 180,
                    .Concepto = "Pan", .Finalizado = 1, .CodMon = "BAR"};
        Gazpacho = Linea{.IdComanda = 104, .IdEnvio = 4, .IdLin = 12, .NumLinComanda = 0, .NumLin = 0,
                         .Minutos = 600, .Concepto = "Gazpacho", .Estado = "2", .Finalizado = 1};

        for (const Linea *l : {&Ensalada, &Sopa, &Merluza, &Croquetas, &Entrecot, &EntrecotAnulado, &Cana, &Paella,
                               &Flan, &Tortilla, &Pan, &Gazpacho})
            Add(*l);
        AddExtra(Croquetas, "Alioli");
        Flush();
    }

    testsupport::TestDatabase db_{testsupport::Schema::Business};
    db::DateTime now_;
    std::unique_ptr<db::Transaction> pending_;
};

}  // namespace kitchen
