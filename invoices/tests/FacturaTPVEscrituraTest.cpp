// Saving a point-of-sale invoice against the engine: the FACTURA row with its
// NULL rules, the lines by position, the payments by position, the
// receivable and the customer's stored balance (also when another save
// changed it meanwhile); the rewrite with the amount on account gone or
// changed; the delete refused for a collected or remitted receivable and
// accepted with everything that goes with the invoice, its number then
// reused; the single-column rewrites and the totals.
#include "invoices/FacturaTPV.h"
#include "parties/Cliente.h"
#include "tickets/tests/LineasPrueba.h"
#include "tickets/tests/TicketAbiertoPrueba.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/FormaPago.h"
#include "treasury/VencimientoTPV.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Invoice 25 of series 1 at register 3, closed on 1 March 2026 at 14:00, for
// customer 15 (DEBE 100, HABER 40), with a value in every column it writes.
class FacturaTPVEscrituraTest : public TicketAbiertoTest {
protected:
    // Stores what the invoice refers to: customer 15 with a balance of 100 - 40 = 60, three
    // articles and three payment methods. f_ is filled in memory only, so each test decides when
    // and how it reaches the tables.
    void SetUp() override {
        TicketAbiertoTest::SetUp();
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2, NIF, DEBE, HABER, SALDO) "
             "VALUES (15, 'Ana', 'Ruiz', 'Gil', '12345678Z', 100, 40, 60)");
        for (const char *a : {"A", "B", "C"})
            Exec(std::string("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('") + a + "', 'Ficha " + a + "')");
        for (const char *fp : {"(1, 'Efectivo', '5700')", "(2, 'Tarjeta', '5720')", "(4, 'Cuenta', '4300')"})
            Exec(std::string("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES ") + fp);
        Llenar(f_);
    }

    // Static, so tests can fill invoices of their own. The amounts fit together: a 10 % discount
    // of 1 leaves a base of 9, plus 1.89 of tax makes 10.89, split into 5.89 in cash and 5 on
    // account. Taking off the 0.89 of BONIFICACION leaves 10 to pay.
    static void Llenar(TFacturaTPV &f, int numero = 25) {
        f.SetNumero(numero);
        f.SetSerie(1);
        f.Turno.Caja->SetCodigo(3);
        f.Turno.Caja->Almacen.SetCodigo("A01");
        f.Turno.SetTurno(9);
        f.Turno.SetFechaApertura(db::DateTime::fromParts(2026, 3, 1, 8, 0, 0));
        f.Vendedor.SetVendedor("V01");
        f.Vendedor.SetNombre("Luis");
        f.Localizador.SetCodigo("M07");
        f.Localizador.SetTipo("MESA");
        f.Localizador.SetNComensales(4);
        f.SetFechaCierre(db::DateTime::fromParts(2026, 3, 1, 14, 0, 0));
        // Only the code is set. The name, tax number and balance arrive when a test calls
        // Cliente.Consultar, so a test that needs them must do that before saving.
        f.Cliente.SetCodigo(15);
        f.PORDTO = 10;
        f.IMPORTEDTO = 1;
        f.BASE = 9;
        f.CUANTIAIVA = 1.89;
        f.Total = 10.89;
        f.CONTADO = 5.89;
        f.CUENTA = 5;
        f.CAMBIO = 0.11;
        f.BONIFICACION = 0.89;
        f.APAGAR = 10;
        f.SetValidado(true);
        f.SetObservaciones("Sin gluten");
        f.SetNumComanda(118);
        f.SetReferencia("REF-9");
        f.SetIdTerminal("TPV-1");
        f.SetIdTerminalCobro("TPV-2");
        f.HoraImpCuenta = db::DateTime::fromParts(2026, 3, 1, 13, 50, 0);
        f.SetId("ID-25");
        f.SetTarjetaFidelizacion("T-555");
        f.SetPuntosFidelizacion(17);
        f.TpvpcCecabank = "ceca";
        f.TpvpcRedsys = "redsys";
        f.TICKETBAI_ID = 88;
        f.SetEnviadoEmail(true);
        f.Repartidor->SetVendedor("R01");
        f.Repartidor->SetNombre("Marta");
    }

    // Adds to the invoice's list, and the order of the calls sets the positions stored later. The
    // line is returned so that a test can set its amounts.
    TLineaVenta &Linea(TFacturaTPV &f, const std::string &articulo, double cantidad = 1) {
        return prueba::Linea(*f.Lineas, f, articulo, cantidad);
    }
    static void Pago(TFacturaTPV &f, int codigo, const std::string &descripcion, const std::string &cuenta,
                     double importe) {
        prueba::Pago(f, codigo, descripcion, cuenta, importe);
    }
    // The FACTURA row, column by column ("NULL" for NULL); empty without one.
    std::map<std::string, std::string> Fila(int numero = 25) {
        // The tests look columns up with at(), which throws when the column is missing, so an
        // empty map has to be ruled out first where the row may not exist.
        return FilaDe("SELECT * FROM FACTURA WHERE FACTURA_ = " + std::to_string(numero) + " AND SERIE_ = 1");
    }
    // The customer's stored DEBE, HABER and SALDO.
    std::vector<double> Saldo(int cliente = 15) {
        // Taken from the table on purpose: the customer in memory can differ from it, and some
        // tests check the two separately.
        const std::string donde = " FROM CLIENTE WHERE CLIENTE_ = " + std::to_string(cliente);
        return {Scalar("SELECT DEBE" + donde).toDouble(), Scalar("SELECT HABER" + donde).toDouble(),
                Scalar("SELECT SALDO" + donde).toDouble()};
    }
    // The invoice's receivables: "concept/amount/customer", in NUMERO order.
    std::vector<std::string> Vencimientos(int numero = 25) {
        // The cast fixes two decimals, so an amount of 30 compares as "30.00". The filter names
        // register 3, so receivables of an invoice moved to another register are not found here.
        return Columna("SELECT V.CONCEPTO || '/' || CAST(V.IMPORTE AS NUMERIC(18, 2)) || '/' || C.CLIENTE_ FROM VENCIMIENTO V JOIN "
                       "VENCIMIENTOTPV C ON C.VENCIMIENTO_ = V.VENCIMIENTO_ WHERE C.FACTURA_ = " +
                       std::to_string(numero) + " AND C.SERIE_ = 1 AND C.CAJA_ = 3 ORDER BY C.NUMERO");
    }
    std::vector<std::string> Pagos(int numero = 25) {
        // Joining text with NULL gives NULL in SQL, so without the COALESCE a payment with no
        // account would lose its whole text instead of showing NULL in one place.
        return Columna("SELECT NUMERO || '/' || FORMAPAGO_ || '/' || DESCFORMAPAGO || '/' || "
                       "COALESCE(CTACONTABLEFP, 'NULL') || '/' || CAST(IMPORTE AS NUMERIC(18, 2)) FROM FACTURA_FP WHERE SERIE_ = 1 AND "
                       "FACTURA_ = " + std::to_string(numero) + " ORDER BY NUMERO");
    }
    std::vector<std::string> Lineas(int numero = 25) {
        return Columna("SELECT NUM_LIN || '/' || NUM_LIN_ART || '/' || ARTICULO_ FROM LINEAFACTURA WHERE SERIE_ = 1 "
                       "AND FACTURA_ = " + std::to_string(numero) + " ORDER BY NUM_LIN");
    }

    // `f` stored with lines A and B, cash and card, and a receivable of 5
    // (the customer's DEBE 105).
    void Guardada(TFacturaTPV &f) {
        // The customer is read first so that the balance in memory starts from the stored 100 and
        // 40. The two payments cover the total, 5.89 + 5 = 10.89, and the receivable has to be
        // created before Insertar, which stores it.
        f.Cliente.Consultar(*q_);
        Linea(f, "A");
        Linea(f, "B");
        Pago(f, 1, "Caja", "", 5.89);
        Pago(f, 2, "Visa", "", 5);
        f.CrearVencimiento(*q_, 5);
        // A failed ASSERT leaves only this helper, and the calling test would carry on. The
        // balance check traces the receivable: 100 + 5 = 105 and 105 - 40 = 65.
        ASSERT_EQ(f.Insertar(*s_), 1);
        ASSERT_EQ(Saldo(), (std::vector<double>{105, 40, 65}));
    }

    TFacturaTPV f_;
};

// Register, series and number padded to 3, 4 and 7 digits. It therefore fits only invoice 25 of
// series 1 at register 3.
const std::string kConcepto = "Vto. Fac TPV: 003/0001/0000025";

TEST_F(FacturaTPVEscrituraTest, InsertWritesTheRowWithItsNullRulesThenLinesReceivableAndPayments) {
    // Each case changes the filled invoice through `cambio` and names only the columns it cares
    // about. The others are not compared, apart from the amounts checked for both cases.
    struct Caso {
        const char *nombre;
        std::function<void(TFacturaTPV &)> cambio;
        std::map<std::string, std::string> columnas;
    } casos[] = {
        {"every value",
         [](TFacturaTPV &) {},
         {{"CAJA_", "3"},
          {"TURNO", "9"},           {"VENDEDOR_", "V01"},     {"NOMVENDEDOR", "Luis"},
          {"ALMACEN_", "A01"},      {"CLIENTE_", "15"},       {"LOCALIZADOR", "M07"},
          {"TIPOLOCALIZADOR", "MESA"}, {"NCOMENSALES", "4"},  {"NUMLINEAS", "2"},
          {"NOMCLI", "Ana"},        {"APELLIDOSCLI", "Ruiz Gil"}, {"NIF", "12345678Z"},
          {"VALIDADO", "S"},        {"SINCRONIZADO", "N"},    {"TIPO_FACTURA", "1"},
          {"OBSERVACIONES", "Sin gluten"}, {"NUMCOMANDA", "118"}, {"REFERENCIA", "REF-9"},
          {"ID_TERMINAL", "TPV-1"}, {"ID_TERMINAL_COBRO", "TPV-2"}, {"ID", "ID-25"},
          {"TFIDE_NUMERO_", "T-555"}, {"TFIDE_MOV_PUNTOS", "17"}, {"TPVPC_CECABANK", "ceca"},
          {"TPVPC_REDSYS", "redsys"}, {"TICKETBAI_ID", "88"}, {"ENVIADO_EMAIL", "S"},
          {"REPARTIDOR_", "R01"},   {"NOMREPARTIDOR", "Marta"}, {"EFACTURADO", "N"}}},
        {"no place, blanks and a time without a day",
         [](TFacturaTPV &f) {
             // One empty code clears the columns that depend on it. Without a place its type and
             // diners become NULL although Llenar set MESA and 4, and the same goes for the name
             // of REPARTIDOR_ and the points of the card.
             f.Localizador.SetCodigo("");
             f.Repartidor->SetVendedor("  ");
             f.SetTarjetaFidelizacion("  ");
             f.SetIdTerminal(" ");
             f.SetIdTerminalCobro("");
             f.SetId("   ");
             // Half a day with no whole day in front of it: a time alone does not count as a bill
             // time.
             f.HoraImpCuenta = db::DateTime(0.5);
         },
         {{"LOCALIZADOR", "NULL"}, {"TIPOLOCALIZADOR", "NULL"}, {"NCOMENSALES", "NULL"},
          {"REPARTIDOR_", "NULL"}, {"NOMREPARTIDOR", "NULL"}, {"TFIDE_NUMERO_", "NULL"},
          {"TFIDE_MOV_PUNTOS", "NULL"}, {"ID_TERMINAL", "NULL"}, {"ID_TERMINAL_COBRO", "NULL"},
          {"ID", "NULL"}, {"HORAIMPCUENTA", "NULL"}}},
    };
    // Raised before use, so the cases are stored as invoices 26 and 27 side by side, and the date
    // check after the loop can still find 26.
    int numero = 25;
    for (const Caso &c : casos) {
        TFacturaTPV f;
        Llenar(f, ++numero);
        // Runs before the case's change because NOMCLI, APELLIDOSCLI and NIF are written from the
        // customer read here.
        f.Cliente.Consultar(*q_);
        c.cambio(f);
        // B goes before A, and payment method 2 before 1, so the expected positions show that the
        // order of adding counts and not the code.
        Linea(f, "B", 2);
        Linea(f, "A", 1);
        Pago(f, 2, "Visa", "5729", 4);
        // A blank account is stored as NULL, while the 5729 of the other payment is kept.
        Pago(f, 1, "Caja", " ", 1.89);
        // Both flags are raised by hand so that the checks below can see Insertar lower them.
        f.SetNuevo(true);
        f.SetModificado(true);
        int cambios = 0;
        // Hooked up after the setters, so the count covers the save alone: exactly one notice,
        // with no sender.
        f.OnCambio = [&](void *sender) {
            EXPECT_EQ(sender, nullptr);
            ++cambios;
        };

        ASSERT_EQ(f.Insertar(*s_), 1) << c.nombre;

        const auto fila = Fila(numero);
        ASSERT_FALSE(fila.empty()) << c.nombre;
        for (const auto &[columna, valor] : c.columnas)
            EXPECT_EQ(fila.at(columna), valor) << c.nombre << ": " << columna;
        // 4 + 1.89 from the two payments, not a value set in the object.
        EXPECT_DOUBLE_EQ(std::stod(fila.at("OTRASFP")), 5.89) << "the payments' total";
        EXPECT_DOUBLE_EQ(std::stod(fila.at("IMPORTETOTAL")), 10.89);
        EXPECT_DOUBLE_EQ(std::stod(fila.at("CAMBIO")), 0.11);
        EXPECT_EQ(Lineas(numero), (std::vector<std::string>{"0/0/B", "1/1/A"})) << c.nombre;
        EXPECT_EQ(Pagos(numero), (std::vector<std::string>{"0/2/Visa/5729/4.00", "1/1/Caja/NULL/1.89"})) << c.nombre;
        EXPECT_FALSE(f.GetNuevo());
        EXPECT_FALSE(f.GetModificado());
        EXPECT_EQ(cambios, 1);
    }
    // Dates are compared in SQL, and only for invoice 26, because 27 has no bill time.
    EXPECT_EQ(Contar("FACTURA", "FACTURA_ = 26 AND FECHACIERRE = '2026-03-01 14:00:00' AND "
                                "HORAIMPCUENTA = '2026-03-01 13:50:00' AND FECHA_APERTURA = '2026-03-01 08:00:00'"),
              1);
}

TEST_F(FacturaTPVEscrituraTest, InsertStoresTheReceivableAndAddsItToTheStoredBalance) {
    // Must come before the UPDATE below: the object then holds a DEBE of 100 while the table
    // already says 150.
    f_.Cliente.Consultar(*q_);
    // Another terminal records a sale on account after the customer was read.
    Exec("UPDATE CLIENTE SET DEBE = 150, SALDO = 110 WHERE CLIENTE_ = 15");
    // The receivable is 30 although CUENTA is still 5, so what the customer owes follows the
    // receivable that was created.
    f_.CrearVencimiento(*q_, 30);
    ASSERT_TRUE(f_.Vencimiento);
    EXPECT_EQ(f_.Vencimiento->CONCEPTO, kConcepto);
    EXPECT_EQ(f_.Vencimiento->FECHA, f_.FECHACIERRE);
    EXPECT_EQ(f_.Vencimiento->NUMERO, 1);

    ASSERT_EQ(f_.Insertar(*s_), 1);

    EXPECT_EQ(Vencimientos(), (std::vector<std::string>{kConcepto + "/30.00/15"}));
    // The receivable comes with its first movement, whose DEBE is the full amount. In the table
    // its date is the closing day without the 14:00.
    EXPECT_EQ(Contar("VENCIMIENTO V JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_ = V.VENCIMIENTO_",
                     "M.NUMERO = 1 AND M.DEBE = 30 AND V.FECHA = '2026-03-01'"),
              1);
    // 150 + 30 = 180 and 180 - 40 = 140. Writing back the value in memory would give 130 and lose
    // the other sale, while the object itself goes from 100 to 130.
    EXPECT_EQ(Saldo(), (std::vector<double>{180, 40, 140})) << "the other terminal's sale stays";
    EXPECT_EQ(f_.Cliente.DEBE, 130) << "the customer in memory follows by the amount";
    EXPECT_EQ(f_.Cliente.SALDO, 90);
}

TEST_F(FacturaTPVEscrituraTest, InsertWithoutReceivableStillSetsTheStoredBalance) {
    // Puts SALDO out of step with DEBE and HABER. With nothing to insert the call returns 0, yet
    // it works the balance out again as 100 - 40 = 60.
    Exec("UPDATE CLIENTE SET SALDO = 0 WHERE CLIENTE_ = 15");
    f_.CUENTA = 0;
    EXPECT_EQ(f_.InsertarVencimiento(*s_), 0);
    EXPECT_EQ(Saldo(), (std::vector<double>{100, 40, 60}));
    EXPECT_TRUE(Vencimientos().empty());
}

// The invoice stored (Guardada), then rewritten with line C only, one
// payment and the amount on account of the case.
TEST_F(FacturaTPVEscrituraTest, UpdateRewritesLinesAndPaymentsAndRebuildsTheReceivableFromCuenta) {
    // Both cases start from the 105 that Guardada leaves. The old 5 comes off, giving 100, and the
    // new amount goes on: 0 leaves 100 and 30 makes 130.
    struct Caso {
        double cuenta;
        std::vector<std::string> vencimientos;
        double debe;
    } casos[] = {{0, {}, 100}, {30, {kConcepto + "/30.00/15"}, 130}};
    for (const Caso &c : casos) {
        // Invoice 25 is stored again in each round, so its rows and the customer's balance return
        // to the start first.
        Exec("DELETE FROM FACTURA");
        Exec("DELETE FROM LINEAFACTURA");
        Exec("DELETE FROM FACTURA_FP");
        Exec("DELETE FROM VENCIMIENTO");
        Exec("UPDATE CLIENTE SET DEBE = 100, HABER = 40, SALDO = 60");
        TFacturaTPV f;
        Llenar(f);
        Guardada(f);

        // The lists in memory are replaced completely, and the stored rows must match them
        // afterwards, with no A, B, Caja or Visa left behind.
        f.Lineas->clear();
        Linea(f, "C", 3);
        f.ImportesFP->ClearImportes();
        Pago(f, 4, "Cuenta", "4300", 10.89);
        f.CUENTA = c.cuenta;
        f.Localizador.SetCodigo("");
        // The terminal, the ID and TICKETBAI_ID keep the values of the first write: TPV-1, ID-25
        // and 88.
        f.SetIdTerminal("otro");  // not part of the rewrite
        f.SetId("otro");
        f.TICKETBAI_ID = 99;
        f.HoraImpCuenta = db::DateTime();
        f.SetEFacturado(true);
        f.NumRegFace = "REG-3";
        // A quarter of a day without a date, which the rewrite stores as NULL just as the insert
        // does with the bill time.
        f.FechaRecepFace = db::DateTime(0.25);
        f.ErrorEnvioFace = "Rechazada";
        // Unlike Insertar, Actualizar neither lowers this flag nor calls OnCambio, so a caller
        // that relies on either has to handle it.
        f.SetNuevo(true);
        int cambios = 0;
        f.OnCambio = [&](void *) { ++cambios; };

        ASSERT_EQ(f.Actualizar(*s_), 1) << c.cuenta;

        EXPECT_EQ(Lineas(), (std::vector<std::string>{"0/0/C"})) << c.cuenta;
        EXPECT_EQ(Pagos(), (std::vector<std::string>{"0/4/Cuenta/4300/10.89"})) << c.cuenta;
        EXPECT_EQ(Vencimientos(), c.vencimientos) << c.cuenta;
        EXPECT_EQ(Saldo(), (std::vector<double>{c.debe, 40, c.debe - 40})) << c.cuenta;
        // The object and the table must agree here, because no other terminal wrote in between.
        EXPECT_EQ(f.Cliente.DEBE, c.debe) << "the customer read again after the removal";
        const auto fila = Fila();
        const std::map<std::string, std::string> esperado = {
            {"NUMLINEAS", "1"},         {"LOCALIZADOR", "NULL"},  {"ID_TERMINAL", "TPV-1"},
            {"ID", "ID-25"},            {"TICKETBAI_ID", "88"},   {"EFACTURADO", "S"},
            {"EFAC_ENVIADA", "N"},      {"NUM_REG_FACE", "REG-3"}, {"FECHA_RECEP_FACE", "NULL"},
            {"ERROR_ENVIO_FACE", "Rechazada"}, {"TIPO_FACTURA", "1"}};
        for (const auto &[columna, valor] : esperado) EXPECT_EQ(fila.at(columna), valor) << columna;
        EXPECT_NE(fila.at("HORAIMPCUENTA"), "NULL") << "the bill time is not rewritten";
        EXPECT_DOUBLE_EQ(std::stod(fila.at("OTRASFP")), 10.89);
        EXPECT_TRUE(f.GetNuevo()) << "the flags stay";
        EXPECT_EQ(cambios, 0);
    }
}

// The invoice moves to register 4 of its series: the rewrite replaces the
// lines and the receivable stored under register 3 (neither is keyed by the
// register), and the customer owes the amount on account once; a second
// rewrite changes nothing more.
TEST_F(FacturaTPVEscrituraTest, UpdateAfterARegisterChangeReplacesTheLinesAndTheReceivable) {
    Guardada(f_);
    f_.Turno.Caja->SetCodigo(4);
    // In the first round the stored rows still name register 3, in the second they already name 4.
    // Both must end at 105: the 5 on account replaces itself and is not added again.
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_EQ(f_.Actualizar(*s_), 1);
        EXPECT_EQ(Columna("SELECT NUM_LIN || '/' || CAJA_ || '/' || ARTICULO_ FROM LINEAFACTURA WHERE FACTURA_ = 25 "
                          "ORDER BY NUM_LIN"),
                  (std::vector<std::string>{"0/4/A", "1/4/B"}));
        // Queried directly, since Vencimientos() looks only at register 3. The amount is read with
        // the register to show that a single receivable is left.
        EXPECT_EQ(Columna("SELECT C.CAJA_ || '/' || CAST(V.IMPORTE AS NUMERIC(18, 2)) FROM VENCIMIENTO V JOIN "
                          "VENCIMIENTOTPV C ON C.VENCIMIENTO_ = V.VENCIMIENTO_ WHERE C.FACTURA_ = 25"),
                  (std::vector<std::string>{"4/5.00"}));
        EXPECT_EQ(Saldo(), (std::vector<double>{105, 40, 65}));
        EXPECT_EQ(Fila().at("CAJA_"), "4");
    }
}

// An invoice read by another object is the stored invoice: saving it again
// updates its row instead of inserting it a second time. A key with no row
// leaves the object new.
TEST_F(FacturaTPVEscrituraTest, AFreshObjectThatReadsTheInvoiceSavesItAsAnUpdate) {
    // Stored through f_, so that the object below knows nothing but the key it is given.
    Guardada(f_);
    TFacturaTPV leida;
    // Series and number are enough to read the invoice. The register comes with it.
    leida.SetSerie(1);
    leida.SetNumero(25);
    ASSERT_EQ(leida.Consultar(*q_), 1);
    // This flag decides what Guardar does next: lowered by a successful read, it leads to the
    // update.
    EXPECT_FALSE(leida.GetNuevo());
    EXPECT_FALSE(leida.GetModificado());
    leida.SetObservaciones("Leída en otra caja");
    ASSERT_NO_THROW(leida.Guardar(*s_));
    EXPECT_EQ(Contar("FACTURA"), 1);
    EXPECT_EQ(Fila().at("OBSERVACIONES"), "Leída en otra caja");
    EXPECT_EQ(Lineas(), (std::vector<std::string>{"0/0/A", "1/1/B"}));
    // The amount on account was read back with the invoice, so saving it again leaves the same
    // receivable of 5 and the same balance.
    EXPECT_EQ(Vencimientos(), (std::vector<std::string>{kConcepto + "/5.00/15"}));
    EXPECT_EQ(Saldo(), (std::vector<double>{105, 40, 65}));

    TFacturaTPV ninguna;
    ninguna.SetSerie(1);
    ninguna.SetNumero(99);
    // Reading nothing returns 0 and must not lower the flag, or a later Guardar would try to
    // update a row that is not there.
    EXPECT_EQ(ninguna.Consultar(*q_), 0);
    EXPECT_TRUE(ninguna.GetNuevo());
}

// The NULLs an invoice's rows were read with go back only to those rows. Read
// and stored again as a new invoice of another number, its FACTURA and
// LINEAFACTURA rows are written as any first write does; saved again, they
// stay as they were written.
TEST_F(FacturaTPVEscrituraTest, AnInvoiceReadAndStoredUnderAnotherNumberWritesItsNewRowsAsAFirstWriteDoes) {
    Guardada(f_);
    // Sets NULLs that a first write would not produce, to see whether they travel with the object
    // to another row.
    Exec("UPDATE FACTURA SET NOMCLI = NULL, VALE = NULL, VALIDADO = NULL, SINCRONIZADO = NULL, REFERENCIA = NULL, "
         "NUMCOMANDA = NULL, TPVPC_CECABANK = NULL, ENVIADO_EMAIL = NULL WHERE FACTURA_ = 25");
    Exec("UPDATE LINEAFACTURA SET COMENTARIO = NULL, INVITACION = NULL, ENOFERTA = NULL, CAJAS = NULL, DTO = NULL "
         "WHERE FACTURA_ = 25");
    TFacturaTPV f;
    f.SetSerie(1);
    f.SetNumero(25);
    ASSERT_EQ(f.Consultar(*q_), 1);
    // Turns the object into a new invoice. The number and the flag make Guardar insert it, and
    // dropping the receivable together with the amount on account keeps the 5 owed for invoice 25
    // out of the copy.
    f.SetNumero(26);
    f.SetNuevo(true);
    f.Vencimiento.reset();
    f.CUENTA = 0;

    // What a first write stores for values that were read as NULL: empty text, 0 for numbers and
    // 'N' for flags.
    const std::map<std::string, std::string> cabecera = {
        {"NOMCLI", ""},     {"VALE", "0"},       {"VALIDADO", "N"},       {"SINCRONIZADO", "N"},
        {"REFERENCIA", ""}, {"NUMCOMANDA", "0"}, {"TPVPC_CECABANK", ""}, {"ENVIADO_EMAIL", "N"}};
    const std::map<std::string, std::string> linea = {
        {"COMENTARIO", ""}, {"INVITACION", "N"}, {"ENOFERTA", "N"}, {"CAJAS", "0"}, {"DTO", "0"}};
    // The same expectations hold in both rounds. The first Guardar inserts and lowers the new
    // flag, so the second one is an update of row 26.
    for (const char *guardado : {"stored as a new invoice", "saved again"}) {
        SCOPED_TRACE(guardado);
        f.Guardar(*s_);
        EXPECT_FALSE(f.GetNuevo());
        const auto fila = Fila(26);
        ASSERT_FALSE(fila.empty());
        for (const auto &[columna, valor] : cabecera) EXPECT_EQ(fila.at(columna), valor) << columna;
        db::Query q(*tr_);
        q.sql().add("SELECT * FROM LINEAFACTURA WHERE FACTURA_ = 26 AND SERIE_ = 1 ORDER BY NUM_LIN");
        q.open();
        int filas = 0;
        // Counts the lines as it goes, because a query without rows would pass the comparisons
        // without making any.
        for (q.first(); !q.eof(); q.next(), ++filas)
            for (const auto &[columna, valor] : linea)
                EXPECT_EQ(q.field(columna).isNull() ? "NULL" : q.field(columna).asString(), valor) << columna;
        q.close();
        EXPECT_EQ(filas, 2);
    }
}

// The receivable of 5 collected (movement 2, COBRADO 'S', the customer's
// HABER 45); the invoice read by another object and saved with the amount on
// account of the case. The collection stays recorded against the receivable:
// only what is owed changes, and the collected flag follows from the
// movements.
TEST_F(FacturaTPVEscrituraTest, ACollectedInvoiceSavedAgainKeepsItsCollection) {
    // The 5 already collected is set against the new amount. 5 of 5 is collected in full, 5 of 8
    // is not and the flag drops to 'N', and 5 of 3 more than covers it. DEBE is 100 plus the
    // amount of the case.
    struct Caso {
        const char *nombre;
        double cuenta;
        std::string cobrado;
        double debe;
    } casos[] = {{"unchanged", 5, "S", 105}, {"owing more", 8, "N", 108}, {"owing less", 3, "S", 103}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        for (const char *tabla : {"FACTURA", "LINEAFACTURA", "FACTURA_FP", "VENCIMIENTO"})
            Exec(std::string("DELETE FROM ") + tabla);
        Exec("UPDATE CLIENTE SET DEBE = 100, HABER = 40, SALDO = 60");
        TFacturaTPV f;
        Llenar(f);
        Guardada(f);
        // Kept so that the checks can show that the same receivable is still there after the save,
        // not a new one in its place.
        const std::string id = std::to_string(f.Vencimiento->VENCIMIENTO_);
        // Reproduces a collection by hand in three places: the movement, the flag and the
        // customer, whose balance becomes 105 - 45 = 60.
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER, SUBTIPO) VALUES (" + id +
             ", 2, 'C', 0, 5, 'T')");
        Exec("UPDATE VENCIMIENTOTPV SET COBRADO = 'S' WHERE VENCIMIENTO_ = " + id);
        Exec("UPDATE CLIENTE SET HABER = 45, SALDO = 60 WHERE CLIENTE_ = 15");

        TFacturaTPV leida;
        leida.SetSerie(1);
        leida.SetNumero(25);
        ASSERT_EQ(leida.Consultar(*q_), 1);
        leida.CUENTA = c.cuenta;
        ASSERT_EQ(leida.Actualizar(*s_), 1);

        // The identifier is unchanged, so the receivable was altered in place. Deleting and
        // creating it again would lose movement 2.
        EXPECT_EQ(Columna("SELECT VENCIMIENTO_ || '/' || COBRADO FROM VENCIMIENTOTPV WHERE FACTURA_ = 25"),
                  (std::vector<std::string>{id + "/" + c.cobrado}));
        EXPECT_DOUBLE_EQ(Scalar("SELECT IMPORTE FROM VENCIMIENTO WHERE VENCIMIENTO_ = " + id).toDouble(), c.cuenta);
        // The first movement follows the new amount as well, so the receivable and its movements
        // keep telling the same story.
        EXPECT_DOUBLE_EQ(
            Scalar("SELECT DEBE FROM MOVIMIENTOCARTERA WHERE NUMERO = 1 AND VENCIMIENTO_ = " + id).toDouble(),
            c.cuenta);
        EXPECT_EQ(Contar("MOVIMIENTOCARTERA", "NUMERO = 2 AND HABER = 5 AND VENCIMIENTO_ = " + id), 1)
            << "the collection stays";
        EXPECT_EQ(Saldo(), (std::vector<double>{c.debe, 45, c.debe - 45}));
    }
}

// The e-invoice hub's registry number and error text are written by the
// rewrite only: an invoice read and saved again stores them as they were,
// NULL (never sent) or empty; one with a value stores it.
TEST_F(FacturaTPVEscrituraTest, TheHubsRegistryNumberAndErrorStayNullUntilTheyHoldAText) {
    Guardada(f_);
    // Both columns go through the same steps. An empty text is kept only when it was stored that
    // way and nobody changed it. Emptying a column that held 'REG-7' gives NULL.
    struct Caso {
        const char *nombre;
        std::string guardado;  // SQL value of both columns before the read
        std::string numero, error;  // set after the read; "-" leaves them
        std::string esperado;  // both columns after the save
    } casos[] = {
        {"never sent", "NULL", "-", "-", "NULL/NULL"},
        {"stored empty", "''", "-", "-", "/"},
        {"registered", "NULL", "REG-7", "Rechazada", "REG-7/Rechazada"},
        {"cleared", "'REG-7'", "", "", "NULL/NULL"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // No WHERE is needed, as the invoice stored above is the only one. Each round overwrites
        // what the previous one saved.
        Exec("UPDATE FACTURA SET NUM_REG_FACE = " + c.guardado + ", ERROR_ENVIO_FACE = " + c.guardado);
        TFacturaTPV leida;
        leida.SetSerie(1);
        leida.SetNumero(25);
        ASSERT_EQ(leida.Consultar(*q_), 1);
        // "-" means that the field is not touched after the read, which differs from assigning an
        // empty text.
        if (c.numero != "-") leida.NumRegFace = c.numero;
        if (c.error != "-") leida.ErrorEnvioFace = c.error;
        ASSERT_EQ(leida.Actualizar(*s_), 1);
        const auto fila = Fila();
        EXPECT_EQ(fila.at("NUM_REG_FACE") + "/" + fila.at("ERROR_ENVIO_FACE"), c.esperado);
    }
}

TEST_F(FacturaTPVEscrituraTest, UpdatingAnInvoiceThatIsNotStoredWritesNothing) {
    // Gives the invoice a line, a payment and 5 on account, so there is something that could be
    // written by mistake.
    Linea(f_, "A");
    Pago(f_, 1, "Caja", "", 5.89);
    f_.Cliente.Consultar(*q_);
    // The result 0 stands for no row found. The lines, payments and receivable must not be written
    // either, as they would belong to no invoice, and the customer stays at 100 instead of 105.
    EXPECT_EQ(f_.Actualizar(*s_), 0);
    EXPECT_EQ(Contar("LINEAFACTURA") + Contar("FACTURA_FP") + Contar("VENCIMIENTO"), 0);
    EXPECT_EQ(Saldo(), (std::vector<double>{100, 40, 60})) << "the amount on account is not owed";
}

// ---- Delete ------------------------------------------------------------------------------

class FacturaTPVEliminarTest : public FacturaTPVEscrituraTest {
protected:
    // The invoice of SetUp stored (Guardada).
    void Guardada() {
        // Qualified because this method hides the base one that takes an invoice.
        FacturaTPVEscrituraTest::Guardada(f_);
        vencimiento_ = Scalar("SELECT VENCIMIENTO_ FROM VENCIMIENTOTPV WHERE FACTURA_ = 25").toInt();
    }
    // Counts whole tables with no filter. After Guardada that is the invoice, two lines, two
    // payments and the receivable with its movement, so 0 after a delete means that nothing was
    // left behind.
    int Todo() {
        return Contar("FACTURA") + Contar("LINEAFACTURA") + Contar("FACTURA_FP") + Contar("VENCIMIENTO") +
               Contar("VENCIMIENTOTPV") + Contar("MOVIMIENTOCARTERA");
    }
    int vencimiento_ = 0;
};

TEST_F(FacturaTPVEliminarTest, ARemittedOrCollectedReceivableRefusesTheDelete) {
    Guardada();
    // Taken before any case changes the tables, as the figure to compare with after each refusal.
    const int filas = Todo();
    const std::string v = std::to_string(vencimiento_);
    // Each case sets up one reason to refuse and undoes it afterwards, so the second refusal
    // cannot come from the first reason.
    struct Caso {
        const char *nombre;
        std::string antes, despues;
    } casos[] = {
        {"remitted", "UPDATE VENCIMIENTO SET REMESADO = 'S' WHERE VENCIMIENTO_ = " + v,
         "UPDATE VENCIMIENTO SET REMESADO = 'N' WHERE VENCIMIENTO_ = " + v},
        {"a second movement",
         "INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, HABER) VALUES (" + v + ", 2, 2)",
         "DELETE FROM MOVIMIENTOCARTERA WHERE NUMERO = 2"},
    };
    for (const Caso &c : casos) {
        Exec(c.antes);
        // Drops earlier messages, so that the one counted below comes from this delete.
        messages_.clear();
        EXPECT_EQ(f_.Eliminar(*s_), 0) << c.nombre;
        ASSERT_EQ(messages_.messages().size(), 1u) << c.nombre;
        const framework::MessageRequest &m = messages_.last();
        EXPECT_EQ(m.message,
                  "No se puede eliminar la factura 0001/0000025 ya que tiene vencimientos cobrados y/o remesados");
        EXPECT_EQ(m.caption, "Eliminar factura");
        EXPECT_EQ(m.flags, 48);
        EXPECT_TRUE(m.beep);
        EXPECT_FALSE(m.busy);
        EXPECT_EQ(m.seconds, 0);
        // The second case adds a movement of its own, which must also survive, hence one row more.
        EXPECT_EQ(Todo(), filas + (c.nombre == std::string("remitted") ? 0 : 1)) << "nothing is deleted";
        EXPECT_EQ(Saldo(), (std::vector<double>{105, 40, 65}));
        Exec(c.despues);
    }
}

// The invoice's key is its series and number: a delete after the register
// changed in memory takes the row with its lines, receivable and payments,
// never the satellites alone.
TEST_F(FacturaTPVEliminarTest, TheDeleteTakesTheRowWhateverRegisterTheObjectHolds) {
    Guardada();
    // The object now says register 8 while the row is stored under 3.
    f_.Turno.Caja->CAJA_ += 5;
    ASSERT_EQ(f_.Eliminar(*s_), 1);
    EXPECT_EQ(Todo(), 0);
}

TEST_F(FacturaTPVEliminarTest, TheDeleteTakesEverythingAndTheNumberServesANewInvoice) {
    Guardada();
    // Another terminal records a sale on account of 50 meanwhile.
    Exec("UPDATE CLIENTE SET DEBE = DEBE + 50, SALDO = SALDO + 50 WHERE CLIENTE_ = 15");
    messages_.clear();
    // The table stands at 155 by now. Taking off the 5 of the receivable leaves 150, and 150 - 40
    // = 110. The object never saw the 50, so it goes from 105 to 100.
    ASSERT_EQ(f_.Eliminar(*s_), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(Todo(), 0);
    EXPECT_EQ(Saldo(), (std::vector<double>{150, 40, 110})) << "only the receivable's movement is taken off";
    EXPECT_EQ(f_.Cliente.DEBE, 100) << "the customer in memory follows";

    // Fills numbers 1 to 24 so that 25, freed by the delete, is the next one to be offered.
    for (int n = 1; n < 25; ++n) Exec("INSERT INTO FACTURA (FACTURA_, SERIE_) VALUES (" + std::to_string(n) + ", 1)");
    TFacturaTPV nueva;
    // Starts with number 0, and the checks below find the invoice stored as 25.
    Llenar(nueva, 0);
    ASSERT_EQ(nueva.GetListaNumeros(*q_).toInt(), 25);
    Linea(nueva, "C");
    Pago(nueva, 4, "Cuenta", "4300", 10.89);
    nueva.CUENTA = 0;
    ASSERT_EQ(nueva.Insertar(*s_), 1);
    // Payments left over from the deleted invoice would share this key and appear here next to the
    // new one.
    EXPECT_EQ(Pagos(), (std::vector<std::string>{"0/4/Cuenta/4300/10.89"})) << "only its own payments";

    TFacturaTPV leida;
    leida.SetSerie(1);
    leida.SetNumero(25);
    ASSERT_EQ(leida.Consultar(*q_), 1);
    // Has to hold before the first payment is fetched by its index.
    ASSERT_EQ(leida.ImportesFP->GetCount(), 1);
    EXPECT_EQ(leida.ImportesFP->GetItem(0)->FormaPago->GetCodigo(), 4);
}

// ---- Single columns ------------------------------------------------------------------------

TEST_F(FacturaTPVEscrituraTest, SingleColumnRewrites) {
    // A bare row with the two flags at 'N' and the other columns not given, so each value checked
    // below comes from the operation of its case.
    Exec("INSERT INTO FACTURA (FACTURA_, SERIE_, CAJA_, VALIDADO, ENVIADO_EMAIL) VALUES (25, 1, 3, 'N', 'N')");
    f_.CONTADO = 7.5;
    f_.CAMBIO = 2.5;
    f_.SetObservaciones("Cambio dado");
    // The operations write what f_ holds: the validated and e-mailed flags and the 88 come from
    // Llenar, the rest from the lines above. The change takes the remarks along with it, so that
    // case compares both columns in one text.
    struct Caso {
        const char *nombre;
        std::function<int()> operacion;
        std::string columnas, valor;
    } casos[] = {
        {"validated", [&] { return f_.ActualizarValidado(*s_); }, "VALIDADO", "S"},
        {"TicketBAI", [&] { return f_.ActualizarTicketBAI(*s_); }, "TICKETBAI_ID", "88"},
        {"cash", [&] { return f_.ActualizarContado(*s_); }, "CAST(CONTADO AS NUMERIC(18, 2)) || ''", "7.50"},
        {"change", [&] { return f_.ActualizarCambio(*s_); }, "CAST(CAMBIO AS NUMERIC(18, 2)) || '/' || OBSERVACIONES", "2.50/Cambio dado"},
        {"e-mailed", [&] { return f_.ActualizarEnviadoEmail(*s_); }, "ENVIADO_EMAIL", "S"},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(c.operacion(), 1) << c.nombre;
        EXPECT_EQ(Columna("SELECT " + c.columnas + " FROM FACTURA WHERE FACTURA_ = 25"),
                  (std::vector<std::string>{c.valor}))
            << c.nombre;
    }
    // The rewrites keyed by the register too miss a row of another register.
    f_.Turno.Caja->SetCodigo(4);
    EXPECT_EQ(f_.ActualizarValidado(*s_), 0);
    EXPECT_EQ(f_.ActualizarTicketBAI(*s_), 0);
    // Still finds the row, because the register is not part of its condition.
    EXPECT_EQ(f_.ActualizarContado(*s_), 1);
}

// ---- Totals ----------------------------------------------------------------------------------

TEST_F(FacturaTPVEscrituraTest, TotalsFromTheLinesOrTheSourceDocuments) {
    struct Documento {
        double importeDto, base, iva, recargo;
    };
    // Discounts apply to every part: 10 % of 100 leaves 90, and 21 of tax becomes 18.9, in all
    // 108.9. With source documents their sums count instead, 30 + 20 = 50, and the customer's 10 %
    // is not applied. The percentage worked back compares the lines' 120 with the final 108.9:
    // 11.1 / 120 = 9.25 %.
    struct Caso {
        const char *nombre;
        double dtoCliente;
        std::vector<std::vector<double>> lineas;  // BASE, CUANTIAIVA, RECARGO, IMPORTETOTAL
        std::vector<Documento> documentos;
        double porDto, importeDto, base, iva, recargo, total;
    } casos[] = {
        {"no discount", 0, {{60, 12.6, 0, 72.6}, {40, 8.4, 0, 48.4}}, {}, 0, 0, 100, 21, 0, 121},
        {"customer discount 10", 10, {{100, 21, 0, 121}}, {}, 10, 10, 90, 18.9, 0, 108.9},
        {"surcharge discounted", 50, {{100, 21, 5.2, 126.2}}, {}, 50, 50, 50, 10.5, 2.6, 63.1},
        {"source documents", 10, {{100, 21, 0, 121}}, {{0, 30, 6.3, 0}, {0, 20, 4.2, 1.04}}, 0, 0, 50, 10.5,
         1.04, 61.54},
        {"percentage worked back", 0, {{100, 21, 0, 120}}, {{10, 90, 18.9, 0}}, 9.25, 10, 90, 18.9, 0, 108.9},
        {"half away from zero", 0, {{1.005, 0.21105, 0, 1.22}}, {}, 0, 0, 1.01, 0.21, 0, 1.22},
        {"negative half away from zero", 0, {{-0.125, 0, 0, -0.125}}, {}, 0, 0, -0.13, 0, 0, -0.13},
    };
    // The rounding cases go to cents away from zero: 1.005 becomes 1.01 and -0.125 becomes -0.13.
    // The total 1.22 is then the sum of the rounded 1.01 and 0.21.
    for (const Caso &c : casos) {
        TFacturaTPV f;
        f.Cliente.SetDto(c.dtoCliente);
        // Old values that the calculation must replace: without a discount both 7 and 3 have to
        // end as 0. With source documents the amount starts at 0, so the expected 10 is the
        // document's own.
        f.PORDTO = 7;
        f.IMPORTEDTO = c.documentos.empty() ? 3 : 0;
        f.SetBonificacion(1);
        for (const auto &v : c.lineas) {
            TLineaVenta &l = Linea(f, "A");
            l.SetBase(v[0]);
            l.SetCuantiaIva(v[1]);
            l.SetRecargo(v[2]);
            l.SetImporteTotal(v[3]);
        }
        f.Lineas->push_back(nullptr);  // an empty entry is skipped
        // Owns the source documents, since the invoice's list gets plain pointers. They have to
        // stay alive until CalcularTotales has read them.
        std::vector<std::unique_ptr<TFacturaTPV>> origen;
        for (const Documento &d : c.documentos) {
            origen.push_back(std::make_unique<TFacturaTPV>());
            origen.back()->IMPORTEDTO = d.importeDto;
            origen.back()->BASE = d.base;
            origen.back()->CUANTIAIVA = d.iva;
            origen.back()->CUANTIARECARGO = d.recargo;
            f.DocumentosOrigen->push_back(origen.back().get());
        }
        f.CalcularTotales(*q_);
        EXPECT_NEAR(f.PORDTO, c.porDto, 1e-9) << c.nombre;
        EXPECT_NEAR(f.IMPORTEDTO, c.importeDto, 1e-9) << c.nombre;
        EXPECT_NEAR(f.BASE, c.base, 1e-9) << c.nombre;
        EXPECT_DOUBLE_EQ(f.CUANTIAIVA, c.iva) << c.nombre;
        EXPECT_DOUBLE_EQ(f.CUANTIARECARGO, c.recargo) << c.nombre;
        EXPECT_DOUBLE_EQ(f.Total, c.total) << c.nombre;
        // The BONIFICACION of 1 set above comes off the amount to pay and not off the total: 108.9
        // leaves 107.9.
        EXPECT_DOUBLE_EQ(f.APAGAR, c.total - 1) << c.nombre;
    }
}

}  // namespace
