// Point-of-sale invoices against the engine: a FACTURA row read whole, without
// its newer columns and failing, the customer's name, tax number and discount
// taken from the invoice, the payments in their order with their stored
// ledger accounts, numbering by the first gap, and the lines written by the
// sale line's own insert read back.
#include "catalogue/Bono.h"
#include "catalogue/Combinado.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/Pack.h"
#include "invoices/FacturaTPV.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/tests/LineasPrueba.h"
#include "treasury/Caja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/VencimientoTPV.h"

#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// The columns every FACTURA data set must have; the others are read when present.
const char *const kObligatorias =
    "FACTURA_, TURNO, VENDEDOR_, NOMVENDEDOR, ALMACEN_, CAJA_, SERIE_, FECHA_APERTURA, CLIENTE_, LOCALIZADOR, "
    "TIPOLOCALIZADOR, NCOMENSALES, FECHACIERRE, NOMCLI, NIF, PORDTO, IMPORTEDTO, PORCOMI_VENDEDOR, BASE, CUANTIAIVA, "
    "CUANTIARECARGO, IMPORTETOTAL, CONTADO, CUENTA, TARJETA, VALE, BASE1, BASE2, BASE3, BASEEXENTA, IMPORTEIVA1, "
    "IMPORTEIVA2, IMPORTEIVA3, RECARGO1, RECARGO2, RECARGO3, CAMBIO, VALIDADO, BONIFICACION, APAGAR, SINCRONIZADO, "
    "OBSERVACIONES";

using Valores = std::vector<std::pair<std::string, std::string>>;

// The members of the columns older tables lack, each as text beside its column.
Valores Opcionales(const TFacturaTPV &f) {
    // Flags become the letters "S" and "N", the same ones the rows store, so a flag can sit beside
    // text columns in one comparable list.
    const auto si = [](bool b) { return std::string(b ? "S" : "N"); };
    // The lists are compared whole and in order, so a column added here must be added at the same
    // place in the expected list of the full-row test, and given a preset in the test that leaves
    // these columns out.
    return {{"NUMCOMANDA", std::to_string(f.NumComanda)},
            {"REFERENCIA", f.Referencia},
            {"ID_TERMINAL", f.IdTerminal},
            {"ID_TERMINAL_COBRO", f.ID_TERMINAL_COBRO},
            {"HORAIMPCUENTA", f.HoraImpCuenta.toIso()},
            {"ID", f.Id},
            {"CID", f.CID},
            {"TFIDE_NUMERO_", f.GetTarjetaFidelizacion()},
            {"TFIDE_MOV_PUNTOS", std::to_string(f.PuntosFidelizacion)},
            {"TPVPC_CECABANK", f.TpvpcCecabank},
            {"TPVPC_REDSYS", f.TpvpcRedsys},
            {"ENVIADO_EMAIL", si(f.GetEnviadoEmail())},
            {"REPARTIDOR_", f.Repartidor->VENDEDOR_},
            {"NOMREPARTIDOR", f.Repartidor->NOMBRE},
            {"EFACTURADO", si(f.GetEFacturado())},
            {"EFAC_ENVIADA", si(f.GetEFacturaEnviada())},
            {"NUM_REG_FACE", f.NumRegFace},
            {"FECHA_RECEP_FACE", f.FechaRecepFace.toIso()},
            {"ERROR_ENVIO_FACE", f.ErrorEnvioFace}};
}

// Tests on this fixture insert rows with Exec, give an invoice its key with Clave and read it
// through the shared query q_. Leer is the other way in: it hands the invoice a data set of the
// test's choosing, with no key involved.
class FacturaTPVTest : public MasterDbTest<> {
protected:
    // Customer 15, and invoice 8 of series 4, register 2, with a distinct
    // value in every column.
    void FacturaCompleta() {
        // The customer's name, tax number and discount (5) differ from those the invoice row below
        // carries (10 for the discount), so a test can tell which of the two rows a member was
        // filled from.
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, NIF, DTO) VALUES (15, 'Ana', 'Ruiz', '12345678Z', 5)");
        // The amounts agree with each other: 11 + 7 + 2.1 gives the base 20.1, adding 2.01 and 0.5
        // gives the total 22.61, and 10 + 5 + 6 + 1.61 pays it. TICKETBAI_ID is stored as 88 so
        // that the full-row test, which presets 5, notices if it is read.
        Exec("INSERT INTO FACTURA (FACTURA_, CAJA_, TURNO, VENDEDOR_, NOMVENDEDOR, ALMACEN_, SERIE_, FECHA_APERTURA, "
             "CLIENTE_, LOCALIZADOR, TIPOLOCALIZADOR, NCOMENSALES, FECHACIERRE, NUMLINEAS, NOMCLI, APELLIDOSCLI, NIF, "
             "PORDTO, IMPORTEDTO, PORCOMI_VENDEDOR, BASE, CUANTIAIVA, CUANTIARECARGO, IMPORTETOTAL, CONTADO, CUENTA, "
             "TARJETA, VALE, OTRASFP, BASE1, BASE2, BASE3, BASEEXENTA, IMPORTEIVA1, IMPORTEIVA2, IMPORTEIVA3, "
             "RECARGO1, RECARGO2, RECARGO3, CAMBIO, VALIDADO, TIPO_FACTURA, BONIFICACION, APAGAR, SINCRONIZADO, "
             "OBSERVACIONES, NUMCOMANDA, REFERENCIA, ID_TERMINAL, ID_TERMINAL_COBRO, HORAIMPCUENTA, ID, CID, "
             "TFIDE_NUMERO_, TFIDE_MOV_PUNTOS, TPVPC_CECABANK, TPVPC_REDSYS, TICKETBAI_ID, ENVIADO_EMAIL, "
             "REPARTIDOR_, NOMREPARTIDOR, EFACTURADO, EFAC_ENVIADA, NUM_REG_FACE, FECHA_RECEP_FACE, "
             "ERROR_ENVIO_FACE) VALUES ("
             "8, 2, 9, 'V01', 'Luis', 'A01', 4, '2026-03-01 08:00:00', 15, 'M07', 'MESA', 4, "
             "'2026-03-01 14:10:00', 0, 'Mesa de Ana', 'Ruiz Gil', 'B7654321', 10, 2.5, 3, 20.1, 2.01, 0.5, "
             "22.61, 10, 5, 6, 1.61, 0, 11, 7, 2.1, 0.3, 1.1, 0.7, 0.21, 0.11, 0.07, 0.02, 0.39, 'S', 1, 0.61, "
             "22, 'S', 'Sin gluten', 118, 'REF-9', 'TPV-1', 'TPV-2', '2026-03-01 14:00:00', 'ID-8', 'CID-8', "
             "'T-555', 17, 'ceca', 'redsys', 88, 'S', 'R01', 'Marta', 'S', 'S', 'REG-3', '2026-03-02 09:30:00', "
             "'Rechazada')");
    }
    // Two payment methods, and the payments of invoice 8/4 stored out of
    // text order (2 before 10), with a payment of another series.
    void Pagos() {
        // Each payment method has an account of its own. The payments below either store a
        // different one or none, which shows when the method's account is used.
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (1, 'Efectivo', '5700')");
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (2, 'Tarjeta', '5720')");
        // This payment stores account 5701 where its method has 5700, so the stored one must win.
        // It is inserted first and its number 10 sorts before 2 as text, so neither insertion
        // order nor text order gives the expected sequence.
        Exec("INSERT INTO FACTURA_FP (SERIE_, FACTURA_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE) "
             "VALUES (4, 8, 10, 1, 'Caja', '5701', 5)");
        // With no stored account, this payment has to end up with 5720, the account of method 2.
        Exec("INSERT INTO FACTURA_FP (SERIE_, FACTURA_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE) "
             "VALUES (4, 8, 2, 2, 'Visa', NULL, 17.61)");
        // Same invoice number under series 5. If the series were left out of the search, there
        // would be three payments instead of two and the total would be 121.61 instead of 22.61.
        Exec("INSERT INTO FACTURA_FP (SERIE_, FACTURA_, NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE) "
             "VALUES (5, 8, 0, 1, 'Otra serie', NULL, 99)");
    }
    // The key has to be set before Consultar, Existe or the other lookups, which search by it. The
    // defaults are the key of the row FacturaCompleta inserts.
    static void Clave(TFacturaTPV &f, int numero = 8, int serie = 4) {
        f.SetSerie(serie);
        f.SetNumero(numero);
    }
    // Calls SetDatos straight on the opened query, so the select decides which columns the invoice
    // finds. The select has no need of a key while the table holds a single invoice.
    void Leer(TFacturaTPV &f, const std::string &select) {
        q_->sql().clear();
        q_->sql().add(select);
        q_->open();
        // The query belongs to the fixture and is used again by the next read, so it is closed on
        // the failing path as well. The exception is then thrown on, because the tests check that
        // it reaches the caller.
        try {
            f.SetDatos(*q_);
        } catch (...) {
            q_->close();
            throw;
        }
        q_->close();
    }
    // These rows name only the key columns, which is all that the existence check, the numbering
    // and the line tests need from the header.
    void Numeros(int serie, const std::vector<int> &numeros) {
        for (int n : numeros)
            Exec("INSERT INTO FACTURA (FACTURA_, SERIE_) VALUES (" + std::to_string(n) + ", " + std::to_string(serie) +
                 ")");
    }
};

// The parts checked here exist from construction, so code may go through Lineas, ImportesFP,
// Repartidor and DocumentosOrigen of a new invoice without testing them first. An index with no
// line throws instead of giving null.
TEST_F(FacturaTPVTest, ANewInvoiceHasItsDefaults) {
    TFacturaTPV f;
    EXPECT_EQ(f.GetTipo(), 12);
    EXPECT_EQ(f.NombreClase, "TFacturaTPV");
    ASSERT_TRUE(f.Lineas);
    EXPECT_TRUE(f.Lineas->empty());
    ASSERT_TRUE(f.ImportesFP);
    EXPECT_EQ(f.ImportesFP->GetCount(), 0);
    ASSERT_TRUE(f.Repartidor);
    EXPECT_EQ(f.Repartidor->VENDEDOR_, "");
    ASSERT_TRUE(f.DocumentosOrigen);
    EXPECT_TRUE(f.DocumentosOrigen->empty());
    EXPECT_EQ(f.GetDescripcion(), "");
    EXPECT_THROW(f.GetLinea(0), std::out_of_range);
}

TEST_F(FacturaTPVTest, ReadsEveryColumnOfAFullRow) {
    FacturaCompleta();
    TFacturaTPV f;
    Clave(f);
    // A value other than the stored 88, so the check at the end of the test can tell a member left
    // alone from one that was read.
    f.TICKETBAI_ID = 5;
    ASSERT_EQ(f.Consultar(*q_), 1);

    EXPECT_EQ(f.GetNumero(), 8);
    EXPECT_EQ(f.Turno.TURNO, 9);
    EXPECT_EQ(f.Vendedor.VENDEDOR_, "V01");
    EXPECT_EQ(f.Vendedor.NOMBRE, "Luis");
    EXPECT_EQ(f.Turno.Caja->CAJA_, 2);
    EXPECT_EQ(f.Turno.Caja->Almacen.GetCodigo(), "A01");
    EXPECT_EQ(f.GetSerie(), 4);
    // The series is held as a plain getter value and inside the Serie object; both must show the
    // key's series after a read.
    EXPECT_EQ(f.Serie->SERIE_, 4);
    EXPECT_EQ(f.Turno.FECHA_APERTURA, db::DateTime::fromParts(2026, 3, 1, 8, 0, 0));
    EXPECT_EQ(f.Localizador.LOCALIZADOR_, "M07");
    EXPECT_EQ(f.Localizador.TIPO, "MESA");
    EXPECT_EQ(f.Localizador.NCOMENSALES, 4);
    EXPECT_EQ(f.FECHACIERRE, db::DateTime::fromParts(2026, 3, 1, 14, 10, 0));
    EXPECT_DOUBLE_EQ(f.PORDTO, 10);
    EXPECT_DOUBLE_EQ(f.Total, 22.61);
    // Member and expected amount in pairs; the index printed on failure is the position of the
    // pair in this table.
    const std::vector<std::pair<double, double>> importes = {
        {f.IMPORTEDTO, 2.5},   {f.PORCOMI_VENDEDOR, 3}, {f.BASE, 20.1},        {f.CUANTIAIVA, 2.01},
        {f.CUANTIARECARGO, 0.5}, {f.CONTADO, 10},       {f.CUENTA, 5},         {f.TARJETA, 6},
        {f.VALE, 1.61},        {f.BASE1, 11},           {f.BASE2, 7},          {f.BASE3, 2.1},
        {f.BASEEXENTA, 0.3},   {f.IMPORTEIVA1, 1.1},    {f.IMPORTEIVA2, 0.7},  {f.IMPORTEIVA3, 0.21},
        {f.RECARGO1, 0.11},    {f.RECARGO2, 0.07},      {f.RECARGO3, 0.02},    {f.CAMBIO, 0.39},
        {f.BONIFICACION, 0.61}, {f.APAGAR, 22}};
    for (std::size_t i = 0; i < importes.size(); ++i) EXPECT_DOUBLE_EQ(importes[i].first, importes[i].second) << i;
    EXPECT_TRUE(f.GetValidado());
    EXPECT_TRUE(f.GetSincronizado());
    EXPECT_EQ(f.OBSERVACIONES, "Sin gluten");
    // Expected dates pass through the same toIso as the members do in Opcionales, so the
    // comparison does not depend on how that text is laid out.
    const auto fecha = [](int y, int m, int d, int h, int mi) { return db::DateTime::fromParts(y, m, d, h, mi, 0).toIso(); };
    EXPECT_EQ(Opcionales(f), (Valores{{"NUMCOMANDA", "118"},
                                      {"REFERENCIA", "REF-9"},
                                      {"ID_TERMINAL", "TPV-1"},
                                      {"ID_TERMINAL_COBRO", "TPV-2"},
                                      {"HORAIMPCUENTA", fecha(2026, 3, 1, 14, 0)},
                                      {"ID", "ID-8"},
                                      {"CID", "CID-8"},
                                      {"TFIDE_NUMERO_", "T-555"},
                                      {"TFIDE_MOV_PUNTOS", "17"},
                                      {"TPVPC_CECABANK", "ceca"},
                                      {"TPVPC_REDSYS", "redsys"},
                                      {"ENVIADO_EMAIL", "S"},
                                      {"REPARTIDOR_", "R01"},
                                      {"NOMREPARTIDOR", "Marta"},
                                      {"EFACTURADO", "S"},
                                      {"EFAC_ENVIADA", "S"},
                                      {"NUM_REG_FACE", "REG-3"},
                                      {"FECHA_RECEP_FACE", fecha(2026, 3, 2, 9, 30)},
                                      {"ERROR_ENVIO_FACE", "Rechazada"}}));
    EXPECT_EQ(f.TICKETBAI_ID, 5) << "the TicketBAI identifier is not read back";
    EXPECT_TRUE(f.Lineas->empty()) << "an invoice without line rows has no lines";
}

TEST_F(FacturaTPVTest, TheInvoicesNameTaxNumberAndDiscountWinOverTheCustomers) {
    FacturaCompleta();
    TFacturaTPV f;
    Clave(f);
    ASSERT_EQ(f.Consultar(*q_), 1);
    EXPECT_EQ(f.Cliente.CLIENTE_, 15);
    // The surname comes from the CLIENTE row even though the invoice stores a longer one in
    // APELLIDOSCLI. The next three members have to hold the invoice's values once the read ends,
    // so the customer's row must not be applied over them.
    EXPECT_EQ(f.Cliente.APELLIDO1, "Ruiz") << "the customer itself is read";
    EXPECT_EQ(f.Cliente.NOMBRE, "Mesa de Ana");
    EXPECT_EQ(f.Cliente.NIF, "B7654321");
    EXPECT_DOUBLE_EQ(f.Cliente.DTO, 10);
}

TEST_F(FacturaTPVTest, ADataSetWithoutTheNewerColumnsKeepsThoseMembers) {
    FacturaCompleta();
    TFacturaTPV f;
    // Each member that Opcionales lists gets a value before the read. Leaving one at its default
    // would hide a reader that resets the member when its column is absent.
    f.NumComanda = 7;
    f.Referencia = "antes";
    f.SetIdTerminal("T0");
    f.SetIdTerminalCobro("T9");
    f.HoraImpCuenta = db::DateTime::fromParts(2025, 1, 1, 0, 0, 0);
    f.Id = "id previo";
    f.CID = "cid previo";
    f.SetTarjetaFidelizacion("T-1");
    f.SetPuntosFidelizacion(3);
    f.TpvpcCecabank = "c0";
    f.TpvpcRedsys = "r0";
    f.Repartidor->SetVendedor("R9");
    f.Repartidor->SetNombre("Pepe");
    f.SetEFacturado(false);
    f.SetEFacturaEnviada(false);
    f.NumRegFace = "reg previo";
    f.FechaRecepFace = db::DateTime::fromParts(2025, 2, 2, 0, 0, 0);
    f.ErrorEnvioFace = "error previo";
    // Set to true, so that a reader treating the missing column as "N" would be noticed.
    f.SetEnviadoEmail(true);
    // Taken after the last preset and before the read, so the final comparison covers exactly what
    // the read did.
    const Valores antes = Opcionales(f);
    Leer(f, std::string("SELECT ") + kObligatorias + " FROM FACTURA");
    // Without this check and the next, a read that did nothing at all would also leave the
    // optional members unchanged.
    EXPECT_EQ(f.GetNumero(), 8) << "the required columns are read";
    EXPECT_EQ(f.OBSERVACIONES, "Sin gluten");
    EXPECT_EQ(Opcionales(f), antes);
}

// A row that cannot be read ends the reading with its error, which reaches
// the caller: what was read stays, the rest and the lines are not read, and
// no caller takes the half-read invoice for a whole one.
TEST_F(FacturaTPVTest, AReadThatFailsStopsWhereItFailedAndReachesTheCaller) {
    FacturaCompleta();
    // The invoice has one stored line, so there is something that would replace the line placed in
    // memory below if the read went on to the lines.
    Exec("INSERT INTO LINEAFACTURA (FACTURA_, SERIE_, NUM_LIN, ARTICULO_, CONCEPTO) VALUES (8, 4, 0, 'A', 'Línea')");
    // The first select ends after VENDEDOR_, so the read fails with the number and the shift
    // already set but the seller's name untouched. The second has all the required columns and
    // fails on the text in NUMCOMANDA, by which time the seller's name has been replaced.
    const struct {
        const char *caso;
        std::string select;
        bool vendedorLeido;  // NOMVENDEDOR comes before the failing column
    } casos[] = {
        {"a required column missing", "SELECT FACTURA_, TURNO, VENDEDOR_ FROM FACTURA", false},
        {"a value that is not a number", std::string("SELECT ") + kObligatorias + ", 'x' AS NUMCOMANDA FROM FACTURA",
         true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TFacturaTPV f;
        f.Vendedor.SetNombre("antes");
        f.Referencia = "antes";
        f.Lineas->push_back(std::make_unique<TLineaVenta>());
        // Reading the lines would also leave exactly one, the stored one, so the size alone proves
        // nothing. The address of the line put here shows that it is still the same object.
        TLineaVenta *previa = f.Lineas->back().get();
        EXPECT_ANY_THROW(Leer(f, c.select));
        EXPECT_EQ(f.GetNumero(), 8);
        EXPECT_EQ(f.Turno.TURNO, 9);
        EXPECT_EQ(f.Vendedor.NOMBRE, c.vendedorLeido ? "Luis" : "antes");
        EXPECT_EQ(f.Referencia, "antes") << "nothing after the failing column is read";
        ASSERT_EQ(f.Lineas->size(), 1u) << "the lines are not read";
        EXPECT_EQ(f.GetLinea(0), previa);
    }
}

TEST_F(FacturaTPVTest, PaymentsReadInTheirOrderWithTheStoredAccounts) {
    FacturaCompleta();
    Pagos();
    TFacturaTPV f;
    Clave(f);
    ASSERT_EQ(f.Consultar(*q_), 1);
    const TConjuntoImportesFP &pagos = *f.ImportesFP;
    ASSERT_EQ(pagos.GetCount(), 2);
    // In order of NUMERO as a number: payment 2 and then payment 10. The first takes its account
    // from the method, as its own is NULL, and the second keeps the 5701 stored with it. The
    // descriptions are the payments' own, not those of the methods.
    const struct {
        int formaPago;
        const char *descripcion, *cuenta;
        double importe;
    } esperado[] = {{2, "Visa", "5720", 17.61}, {1, "Caja", "5701", 5}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const TImporteFP &p = *pagos.GetItem(i);
        EXPECT_EQ(p.FormaPago->FORMAPAGO_, esperado[i].formaPago);
        EXPECT_EQ(p.FormaPago->DESCRIPCION, esperado[i].descripcion);
        EXPECT_EQ(p.FormaPago->CTACONTABLE, esperado[i].cuenta);
        EXPECT_DOUBLE_EQ(p.Importe, esperado[i].importe);
    }
    // 17.61 + 5; the 99 paid under the other series is not in it.
    EXPECT_DOUBLE_EQ(pagos.Total, 22.61);
    // The reference pagos, taken before this call, is used again after it. The read must therefore
    // empty and refill the same set, and also start Total again from zero, or it would reach
    // 45.22.
    EXPECT_EQ(f.ConsultarImportesFP(*q_), 2) << "a second read replaces the payments";
    EXPECT_EQ(pagos.GetCount(), 2);
    EXPECT_DOUBLE_EQ(pagos.Total, 22.61);
}

TEST_F(FacturaTPVTest, AKeyWithNoRowEmptiesThePaymentsAndKeepsTheHeader) {
    FacturaCompleta();
    Pagos();
    TFacturaTPV f;
    Clave(f);
    ASSERT_EQ(f.Consultar(*q_), 1);
    ASSERT_EQ(f.ImportesFP->GetCount(), 2);
    f.SetNumero(9);
    // A result of 0 is the only sign that nothing was found. The invoice now has number 9 beside
    // the total, customer and notes of invoice 8, with no payments, so a caller has to check the
    // result before using the members.
    EXPECT_EQ(f.Consultar(*q_), 0);
    EXPECT_EQ(f.ImportesFP->GetCount(), 0);
    EXPECT_DOUBLE_EQ(f.ImportesFP->Total, 0);
    EXPECT_EQ(f.GetNumero(), 9);
    EXPECT_DOUBLE_EQ(f.Total, 22.61);
    EXPECT_EQ(f.Cliente.NOMBRE, "Mesa de Ana");
    EXPECT_EQ(f.OBSERVACIONES, "Sin gluten");
}

// Of the invoice's receivables (its series and number, whatever register
// they were stored under), the one with the lowest instalment number, as a
// copy of its own.
TEST_F(FacturaTPVTest, TheReceivableIsTheFirstInstalmentOfTheInvoice) {
    FacturaCompleta();
    // The wanted row, 71, has neither the lowest identifier nor the first place, so only ordering
    // by instalment number finds it. Row 73 has instalment 0 and would win if the invoice number
    // were not part of the search.
    const struct {
        int id, cliente, caja, factura, numero;
        const char *concepto;
    } filas[] = {{70, 15, 2, 8, 2, "Segundo"}, {71, 16, 2, 8, 1, "Primero"}, {72, 15, 3, 8, 3, "Otra caja"},
                 {73, 15, 2, 9, 0, "Otra factura"}};
    for (const auto &v : filas) {
        const std::string id = std::to_string(v.id);
        // The amount follows from the identifier, 70 giving 5 and 71 giving 6, so the 6 checked
        // later belongs to row 71 alone. Each receivable is split over two tables joined by this
        // identifier.
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, CONCEPTO, IMPORTE) VALUES (" + id +
             ", 'T', '2026-03-01', '" + v.concepto + "', " + std::to_string(v.id - 65) + ")");
        Exec("INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, SERIE_, CAJA_, FACTURA_, NUMERO) VALUES (" + id +
             ", " + std::to_string(v.cliente) + ", 4, " + std::to_string(v.caja) + ", " + std::to_string(v.factura) +
             ", " + std::to_string(v.numero) + ")");
    }
    TFacturaTPV f;
    Clave(f);
    ASSERT_EQ(f.Consultar(*q_), 1);
    ASSERT_TRUE(f.Vencimiento);
    const TVencimientoTPV &v = *f.Vencimiento;
    EXPECT_EQ(v.VENCIMIENTO_, 71);
    EXPECT_EQ(v.NUMERO, 1);
    EXPECT_EQ(v.CONCEPTO, "Primero");
    EXPECT_DOUBLE_EQ(v.IMPORTE, 6);
    EXPECT_EQ(v.FECHA, db::DateTime::fromParts(2026, 3, 1, 0, 0, 0));
    // The customer is the one on the receivable's row, 16, although the invoice itself is for
    // customer 15.
    EXPECT_EQ(v.Cliente->CLIENTE_, 16);
    ASSERT_NE(v.Factura, nullptr);
    EXPECT_NE(v.Factura, &f) << "the receivable holds a copy of the invoice";
    EXPECT_EQ(v.Factura->GetNumero(), 8);
    EXPECT_EQ(v.Factura->GetSerie(), 4);
    EXPECT_EQ(v.Factura->Turno.Caja->CAJA_, 2);
    // The result counts the rows found, not the receivables kept: 70, 71 and 72 match by series
    // and number, while 73 belongs to invoice 9.
    EXPECT_EQ(f.ConsultarVencimiento(*q_), 3) << "the one of another register too";

    TFacturaTPV sin;
    // Same number under series 5, while the receivables above are stored under series 4, so none
    // of them may be picked up here.
    Clave(sin, 8, 5);
    Exec("INSERT INTO FACTURA (FACTURA_, SERIE_, CAJA_, OBSERVACIONES) VALUES (8, 5, 2, 'Sin cuenta')");
    ASSERT_EQ(sin.Consultar(*q_), 1);
    // A read that broke off early would also leave no receivable, so the notes are checked first
    // to make the next check mean something.
    ASSERT_EQ(sin.OBSERVACIONES, "Sin cuenta") << "the row is read to its end";
    EXPECT_FALSE(sin.Vencimiento) << "an invoice without receivable rows has none";
}

// The numbers 8 and 9 are both in use, each under its own series. The two false cases cross them,
// so a check on the number alone or the series alone would fail.
TEST_F(FacturaTPVTest, ExistsOnlyForItsNumberAndSeries) {
    Numeros(4, {8});
    Numeros(5, {9});
    const struct {
        int serie, numero;
        bool existe;
    } casos[] = {{4, 8, true}, {4, 9, false}, {5, 8, false}, {5, 9, true}};
    for (const auto &c : casos) {
        TFacturaTPV f;
        Clave(f, c.numero, c.serie);
        EXPECT_EQ(f.Existe(*q_), c.existe) << c.serie << "/" << c.numero;
    }
}

TEST_F(FacturaTPVTest, TheFirstGapOfTheSeriesBecomesTheNumber) {
    // Counting starts at 1 and a stored 0 is ignored: {0} gives 1 and {0, 1, 2, 3} gives 4. A gap
    // at the start counts, so {2, 3} gives 1, and a gap in the middle comes before the end, so {1,
    // 2, 4} gives 3.
    const struct {
        std::vector<int> numeros;
        int libre;
    } casos[] = {{{}, 1}, {{0, 1, 2, 3}, 4}, {{2, 3}, 1}, {{1, 2, 4}, 3}, {{0}, 1}, {{1, 2, 3, 5, 6}, 4}};
    for (const auto &c : casos) {
        // Each case needs a table of its own, since numbers left from the case before would fill
        // its gaps.
        Exec("DELETE FROM FACTURA");
        Numeros(4, c.numeros);
        // Numbers 1 to 7 cover the answers expected below, so if this series were counted each
        // case would give 8 instead.
        Numeros(5, {1, 2, 3, 4, 5, 6, 7});  // another series' numbers do not count
        TFacturaTPV f;
        Clave(f, 0);
        // The free number is both returned and set on the invoice, which started at 0. The test
        // closes the query itself and only then reads the value, so the value has to outlive the
        // open query.
        const db::Value v = f.GetListaNumeros(*q_);
        q_->close();
        EXPECT_EQ(v.toInt(), c.libre) << ::testing::PrintToString(c.numeros);
        EXPECT_EQ(f.GetNumero(), c.libre);
    }
}

// ---- lines --------------------------------------------------------------------------------

using prueba::ExtraDe;
using prueba::Grupo;
using prueba::Menu;
using prueba::Plato;

// Lines go through two invoices. Linea adds sale lines to lineas_ with escrita_ as their document,
// Escribir stores them, and Leida loads them into leida_, which shares nothing in memory with the
// first. What leida_ holds therefore came from the tables.
class FacturaTPVLineasTest : public FacturaTPVTest {
public:
    void SetUp() override {
        FacturaTPVTest::SetUp();
        prueba::CatalogoLineas([this](const std::string &sql) { Exec(sql); });
        Clave(escrita_);
        escrita_.Turno.Caja->CAJA_ = 2;
        escrita_.SetNuevo(false);  // no customer vouchers here
        // The header row must exist because Consultar looks for it first; without it the result
        // would be 0 in place of the 1 that Leida expects.
        Numeros(4, {8});
    }
    // The list holds pointers to the lines, so the reference returned stays valid while further
    // lines are added. The long test below relies on this when a later line cancels an earlier
    // one.
    TLineaVenta &Linea(const std::string &articulo, double cantidad = 1) {
        return prueba::Linea(lineas_, escrita_, articulo, cantidad);
    }
    // Every line through the sale line's own insert, numbered from 0.
    void Escribir() {
        // The counter lives on the invoice and goes on from line to line during the inserts, so it
        // is set back to start the rows at 0. One sale line may take several rows, as a menu does
        // with its dishes.
        escrita_.NumLinea = 0;
        for (auto &l : lineas_) l->Insertar(*s_, "LINEAFACTURA");
    }
    // The invoice 8/4 read whole.
    TFacturaTPV &Leida() {
        Clave(leida_);
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and
        // this method returns a reference.
        EXPECT_EQ(leida_.Consultar(*q_), 1);
        return leida_;
    }
    // Good only after Leida. The next read or an Init replaces the lines, and references taken
    // before it are then dangling.
    TLineaVenta &LineaLeida(int i) { return *leida_.GetLinea(i); }

    TFacturaTPV escrita_;
    prueba::ListaLineas lineas_;
    TFacturaTPV leida_;
};

TEST_F(FacturaTPVLineasTest, AnInvoiceWithoutLineRowsReadsNone) {
    TFacturaTPV f;
    Clave(f);
    EXPECT_EQ(f.ConsultarLineas(*q_), 0);
    EXPECT_TRUE(f.Lineas->empty());
    Linea("A");
    Escribir();
    // Same number, other series, after a line has been stored for 8/4.
    Clave(f, 8, 5);
    EXPECT_EQ(f.ConsultarLineas(*q_), 0) << "the lines of another series are not this invoice's";
}

// Nine lines are written in one go, one for each shape a line can take here, then two rows are
// altered to hold values the insert does not give. The whole invoice is read back, first compared
// line by line for what all share, then by the features of each shape. The positions in the
// comments are the indexes used in the checks.
TEST_F(FacturaTPVLineasTest, LinesReadBackAsTheyWereWritten) {
    // 0: a menu of two courses whose dishes have extras.
    TMenuTPV &m = Menu(Linea("MEN", 2));
    TGrupo &primeros = Grupo(m, "PRIMEROS");
    Plato(primeros, "P1", {"X1"});
    Plato(primeros, "P2");
    Plato(Grupo(m, "SEGUNDOS"), "P2", {"X1", "X2"});
    // 1: a plain line from a ticket, with two extras and a discount offer.
    TLineaVenta &a = Linea("A", 3);
    ExtraDe(a.Articulo, "X1");
    ExtraDe(a.Articulo, "X2");
    // 0.5 and 0.25 add up to the 0.75 expected in IncExtras, and all three are exact in binary, so
    // plain equality is enough there.
    a.Articulo.Extras[0]->INCEXTRA = 0.5;
    a.Articulo.Extras[1]->INCEXTRA = 0.25;
    a.Oferta = std::make_unique<TOfertaDto>();
    a.Oferta->SetCodigo(1);
    a.ConTicket = true;
    a.SERIE_TICKET = 3;
    a.NUM_TICKET = 41;
    // Base and surcharge are chosen together: 0.351 over 6.75 is 0.052, the 5.2 per cent checked
    // in PORRECARGO.
    a.SetBase(6.75);
    a.SetRecargo(0.351);
    a.Articulo.SetPrecioCoste(1.25);
    // 2-4: the three kits, the pack with an X-for-Y offer, the voucher with a
    // volume one; 5: a stored breakdown, written with blanks; 6: a new one.
    prueba::KitsYDesgloses([this](const std::string &art, double n) -> TLineaVenta & { return Linea(art, n); });
    // 7: cancels line 1, with an offer of an unknown kind; 8: cancels a line the invoice lacks.
    prueba::Anula(Linea("A", -3), a);
    TLineaVenta &huerfana = Linea("A", -1);
    huerfana.SetLinAnulada(true);
    // Has to come before the updates: they change stored rows, and the number of the cancelling
    // line's row is used to find it.
    Escribir();
    // The list has nine lines, so 40 is a position that cannot exist in it.
    Exec("UPDATE LINEAFACTURA SET NUM_LIN_ANULADA=40 WHERE NUM_LIN=" + std::to_string(huerfana.NUM_LIN));
    // The first course's first dish stored with quantity 0.
    Exec("UPDATE LINEAFACTURA SET CANTIDAD=0 WHERE ARTICULO_='P1' AND GRUPO='PRIMEROS'");

    Leida();
    // Rows of dishes and extras are folded into the line they belong to. If they were taken as
    // lines, the sizes would differ and the indexes below would point at the wrong lines, so the
    // test stops here.
    ASSERT_EQ(leida_.Lineas->size(), lineas_.size());
    for (std::size_t i = 0; i < lineas_.size(); ++i) {
        SCOPED_TRACE(i);
        const TLineaVenta &esc = *lineas_[i];
        const TLineaVenta &lei = LineaLeida(static_cast<int>(i));
        // The line's position in the list, which is not its row number once a menu has taken
        // several rows.
        EXPECT_EQ(lei.NUM_LIN_ART, static_cast<int>(i));
        EXPECT_EQ(lei.Articulo.ARTICULO_, esc.Articulo.ARTICULO_);
        EXPECT_EQ(lei.CONCEPTO, esc.CONCEPTO);
        EXPECT_EQ(lei.CANTIDAD, esc.CANTIDAD);
        // The line points back to the invoice it was read into, not to the one that wrote it.
        EXPECT_EQ(lei.Documento, &leida_);
        EXPECT_EQ(lei.ConTicket, i == 1);
        EXPECT_EQ(lei.Menu != nullptr, i == 0);
    }

    // The menu: two courses numbered from 0, their dishes and the dishes' extras.
    const TLineaVenta &lm = LineaLeida(0);
    ASSERT_TRUE(lm.Menu);
    EXPECT_TRUE(lm.EsMenu);
    EXPECT_EQ(lm.Menu->CODIGO, "MEN");
    EXPECT_EQ(lm.Menu->NOMBRE, "Concepto MEN");
    EXPECT_EQ(lm.Menu->PRECIO, 2.5);
    ASSERT_EQ(lm.Menu->GetNumGrupos(), 2);
    const TGrupo &g0 = *lm.Menu->GetGrupo(0);
    const TGrupo &g1 = *lm.Menu->GetGrupo(1);
    EXPECT_EQ(g0.NOMBRE, "PRIMEROS");
    EXPECT_EQ(g0.ORDGRUPO, 0);
    EXPECT_EQ(g1.NOMBRE, "SEGUNDOS");
    EXPECT_EQ(g1.ORDGRUPO, 1);
    ASSERT_EQ(g0.Articulos.size(), 2u);
    ASSERT_EQ(g1.Articulos.size(), 1u);
    const TArticulo &p1 = *g0.GetArticulo(0);
    EXPECT_EQ(p1.ARTICULO_, "P1");
    EXPECT_EQ(p1.CantidadComponente, 1) << "a dish stored with quantity 0 counts once";
    EXPECT_EQ(p1.FACTOR, 2) << "its factor is its own";
    EXPECT_EQ(p1.INCPRECIO, 1.5);
    ASSERT_EQ(p1.Extras.size(), 1u);
    EXPECT_EQ(p1.Extras[0]->GetTexto(), "Extra X1");
    EXPECT_EQ(g0.GetArticulo(1)->FACTOR, 2);
    // This dish follows one with an extra and must not inherit it. The same article appears in the
    // second course with two extras, so extras go with the dish in its course and not with the
    // article code.
    EXPECT_TRUE(g0.GetArticulo(1)->Extras.empty());
    ASSERT_EQ(g1.GetArticulo(0)->Extras.size(), 2u);
    EXPECT_EQ(g1.GetArticulo(0)->Extras[1]->GetTexto(), "Extra X2");

    // The plain line: the ticket it came from, extras with their increments' sum, surcharge rate.
    const TLineaVenta &la = LineaLeida(1);
    EXPECT_EQ(la.SERIE_TICKET, 3);
    EXPECT_EQ(la.NUM_TICKET, 41);
    ASSERT_EQ(la.Articulo.Extras.size(), 2u);
    EXPECT_EQ(la.Articulo.IncExtras, 0.75);
    EXPECT_DOUBLE_EQ(la.PORRECARGO, 5.2);
    EXPECT_EQ(la.Articulo.PRECIOCOSTE, 1.25) << "the line's cost price, not the article row's";
    EXPECT_EQ(LineaLeida(2).SERIE_TICKET, 0);
    EXPECT_EQ(LineaLeida(2).NUM_TICKET, 0);

    // Kits as combined article, pack, voucher; none for a plain line.
    EXPECT_NE(dynamic_cast<TCombinado *>(LineaLeida(2).Kit.get()), nullptr);
    EXPECT_TRUE(LineaLeida(2).EsKit);
    const TKit *pack = LineaLeida(3).Kit.get();
    // A cast to TPack also succeeds for a class derived from it, so TBono has to be ruled out to
    // know this is a plain pack.
    EXPECT_TRUE(pack && dynamic_cast<const TPack *>(pack) && !dynamic_cast<const TBono *>(pack));
    EXPECT_NE(dynamic_cast<TBono *>(LineaLeida(4).Kit.get()), nullptr);
    EXPECT_FALSE(LineaLeida(1).Kit);
    EXPECT_FALSE(LineaLeida(1).EsKit);

    // Offers by kind, each read by its code; an unknown kind gives none, and
    // a line without an offer after one with an offer has none.
    const struct {
        // An expected code of 0 stands for no offer. In that case the three casts below give null
        // as well, since dynamic_cast of a null pointer is null, so the row must have false in all
        // three.
        int linea;
        int oferta;
        bool dto, xy, vol;
    } ofertas[] = {{1, 1, true, false, false}, {2, 0, false, false, false}, {3, 2, false, true, false},
                   {4, 3, false, false, true}, {7, 0, false, false, false}};
    for (const auto &o : ofertas) {
        SCOPED_TRACE(o.linea);
        const TOferta *oferta = LineaLeida(o.linea).Oferta.get();
        EXPECT_EQ(oferta ? oferta->OFERTA_ : 0, o.oferta);
        EXPECT_EQ(dynamic_cast<const TOfertaDto *>(oferta) != nullptr, o.dto);
        EXPECT_EQ(dynamic_cast<const TOfertaXY *>(oferta) != nullptr, o.xy);
        EXPECT_EQ(dynamic_cast<const TOfertaVol *>(oferta) != nullptr, o.vol);
    }

    // Breakdowns: the stored one selected, the new one added as stored.
    const TDesglose *guardado = LineaLeida(5).Articulo.Desgloses->GetSeleccionado();
    ASSERT_NE(guardado, nullptr);
    EXPECT_EQ(guardado->DESGLOSE_, 4);
    EXPECT_EQ(LineaLeida(5).Articulo.Desgloses->GetCount(), 1);
    const TDesglose *nuevo = LineaLeida(6).Articulo.Desgloses->GetSeleccionado();
    ASSERT_NE(nuevo, nullptr);
    // The breakdown was new when written; once read back it counts as stored, so a later save need
    // not treat it as new.
    EXPECT_FALSE(nuevo->Nuevo);
    ASSERT_EQ(nuevo->GetNumValores(), 2);
    // Compared as a set because the order in which the two values come back does not matter.
    std::set<std::string> valores = {nuevo->GetValor(0)->VALOR, nuevo->GetValor(1)->VALOR};
    EXPECT_EQ(valores, (std::set<std::string>{"L", "V"}));
    EXPECT_EQ(LineaLeida(6).Articulo.Desgloses->GetCount(), 2);

    // Cancelled lines: by list position, none when the position does not exist.
    EXPECT_TRUE(LineaLeida(7).LIN_ANULADA);
    // LineaAnulada points into the same list of lines and does not own its target, so it is valid
    // only until those lines are replaced or emptied.
    EXPECT_EQ(LineaLeida(7).LineaAnulada, &LineaLeida(1));
    EXPECT_TRUE(LineaLeida(8).LIN_ANULADA);
    EXPECT_EQ(LineaLeida(8).LineaAnulada, nullptr);
}

// Whether a line's article has extra groups is its own row's say, not the
// next line's.
TEST_F(FacturaTPVLineasTest, ExtraGroupsFollowTheLinesOwnArticle) {
    // Only article A gets a group. With the order A, P1, A, taking the answer from the following
    // row would give the first line none and the second line one, and the last line has no
    // following row to take it from.
    Exec("INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA) VALUES ('SALSAS', 'Salsas')");
    Exec("INSERT INTO ARTGRUPOEXTRA (GRUPOEXTRA_, ARTICULO_) VALUES ('SALSAS', 'A')");
    Linea("A");
    Linea("P1");
    Linea("A");
    Escribir();
    Leida();
    ASSERT_EQ(leida_.Lineas->size(), 3u);
    EXPECT_EQ(LineaLeida(0).Articulo.GruposExtra.size(), 1u);
    EXPECT_TRUE(LineaLeida(1).Articulo.GruposExtra.empty());
    EXPECT_EQ(LineaLeida(2).Articulo.GruposExtra.size(), 1u) << "the last line too";
}

TEST_F(FacturaTPVLineasTest, ReadingAgainReplacesTheLinesAndInitEmptiesThem) {
    Linea("A");
    Linea("P1");
    Escribir();
    Leida();
    ASSERT_EQ(leida_.Lineas->size(), 2u);
    // The same invoice object is read a second time while it still holds two lines; adding without
    // emptying first would give four.
    Leida();
    EXPECT_EQ(leida_.Lineas->size(), 2u);
    EXPECT_EQ(leida_.GetLinea(1)->Articulo.ARTICULO_, "P1");
    EXPECT_THROW(leida_.GetLinea(2), std::out_of_range);
    EXPECT_THROW(leida_.GetLinea(-1), std::out_of_range);
    leida_.Init();
    // Init empties the list but leaves it in place, so Lineas can still be used without a check
    // afterwards.
    ASSERT_TRUE(leida_.Lineas);
    EXPECT_TRUE(leida_.Lineas->empty());
}

}  // namespace
