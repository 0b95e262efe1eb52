// Payment methods: the row, the point-of-sale rule, the NULL rules, Assign.
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/FormaPago.h"

#include <cstdint>
#include <string>

namespace {

// One more than 2^32, so an account number cut to 32 bits anywhere on its way to the table or back
// would come out as 1.
constexpr std::int64_t kCuentaGrande = 4294967297;  // above 2^32

// Objects are written through s_ and read through q_, while Exec and Scalar go to the table
// directly, so a writer and a reader that share a mistake cannot hide it from each other.
class FormaPagoTest : public MasterDbTest<> {
protected:
    // Feeds SetDatos a hand-written row, so a test can pick which columns are present and which
    // are NULL. The object is not reset first: whatever the row does not touch is left from
    // before. The cursor has to stay open until SetDatos has read it.
    void Load(TFormaPago &fp, const std::string &select) {
        q_->sql().clear();
        q_->sql().add(select);
        q_->open();
        fp.SetDatos(*q_);
        q_->close();
    }
    // A stored method with both accounts.
    void StoreTransfer() {
        // The two sides differ in bank, branch and account (2100/1/111 to pay, 49/2/222 to
        // collect), so a column read into the wrong side shows up.
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, NVENCIMIENTOS, TIPOPAGO, TIPOIMPORTES, VTOS_AL_FRA, "
             "ESTADORECIBOS, DIA1, POR1, ENTIDAD_PAGO, SUCURSAL_PAGO, CUENTA_PAGO, ENTIDAD_COBRO, SUCURSAL_COBRO, "
             "CUENTA_COBRO, TPV, CTACONTABLE) VALUES (4, 'Transferencia', 1, 'TR', 'I', 'F', 'N', 30, 100, 2100, 1, "
             "111, 49, 2, 222, 0, '57200001')");
    }
};

TEST_F(FormaPagoTest, ConstructorLeavesFieldsEmptyAndInitSetsTheDefaults) {
    TFormaPago fp;
    EXPECT_EQ(fp.TIPOPAGO, "");
    EXPECT_EQ(fp.TIPOIMPORTES, '\0');
    EXPECT_TRUE(fp.Nuevo);
    ASSERT_TRUE(fp.CuentaPago && fp.BancoPago && fp.CuentaCobro && fp.BancoCobro);
    // Compared by address: each account has to refer to the bank object of its own side, not to an
    // equal copy, or a change to the bank would not reach the account.
    EXPECT_EQ(fp.CuentaPago->GetBanco(), fp.BancoPago.get());
    EXPECT_EQ(fp.CuentaCobro->GetBanco(), fp.BancoCobro.get());

    // Fields are dirtied on both levels, the method and its collection side, so the checks after
    // Init prove a reset and not just untouched initial values.
    fp.FORMAPAGO_ = 3;
    fp.TPV = true;
    fp.BancoCobro->SetEntidad(9);
    fp.CuentaCobro->SetCuenta(9);
    fp.SetCargado(true);
    fp.Init();
    EXPECT_EQ(fp.FORMAPAGO_, 0);
    EXPECT_EQ(fp.TIPOPAGO, "CH");
    EXPECT_EQ(fp.TIPOIMPORTES, 'I');
    EXPECT_EQ(fp.VTOS_AL_FRA, 'F');
    EXPECT_EQ(fp.ESTADORECIBOS, 'N');
    EXPECT_FALSE(fp.TPV);
    EXPECT_EQ(fp.BancoCobro->ENTIDAD, 0);
    EXPECT_EQ(fp.CuentaCobro->GetCuenta(), 0);
    EXPECT_TRUE(fp.Nuevo);
    EXPECT_FALSE(fp.Cargado);
}

TEST_F(FormaPagoTest, RoundTripWithBothAccounts) {
    TFormaPago fp;
    fp.Init();
    fp.FORMAPAGO_ = 7;
    fp.DESCRIPCION = "Recibo 30-60";
    fp.NVENCIMIENTOS = 2;
    // These settings all differ from what Init gives (CH, I, F, N). The reader below starts from
    // Init, so a column left out of the insert or the read would show its default.
    fp.TIPOPAGO = "RE";
    fp.TIPOIMPORTES = 'P';
    fp.VTOS_AL_FRA = 'V';
    fp.ESTADORECIBOS = 'R';
    fp.DIA = {30, 60, 0, 0, 0, 0};
    fp.POR = {50, 50, 0, 0, 0, 0};
    fp.CTACONTABLE = "57200001";
    fp.BancoPago->SetEntidad(2100);
    fp.BancoPago->SetSucursal(418);
    fp.CuentaPago->SetCuenta(kCuentaGrande);
    fp.BancoCobro->SetEntidad(49);
    fp.BancoCobro->SetSucursal(1);
    fp.CuentaCobro->SetCuenta(123);
    EXPECT_EQ(fp.Insertar(*s_), 1);
    EXPECT_FALSE(fp.Nuevo);
    // Inserting ends the new state but does not count as loading; Cargado turns true with
    // Consultar.
    EXPECT_FALSE(fp.Cargado);

    TFormaPago r;
    r.Init();
    r.SetKeyValue(db::Value(7));
    ASSERT_EQ(r.Consultar(*q_), 1);
    EXPECT_TRUE(r.Cargado);
    EXPECT_FALSE(r.Nuevo);
    EXPECT_EQ(r.GetCodigo(), 7);
    EXPECT_EQ(r.GetKeyValue(), db::Value(7));
    EXPECT_EQ(r.GetDescFormaPago(), "Recibo 30-60");
    EXPECT_EQ(r.GetDescripcion(), "Recibo 30-60");
    EXPECT_EQ(r.NVENCIMIENTOS, 2);
    EXPECT_EQ(r.TIPOPAGO, "RE");
    EXPECT_EQ(r.TIPOIMPORTES, 'P');
    EXPECT_EQ(r.VTOS_AL_FRA, 'V');
    EXPECT_EQ(r.ESTADORECIBOS, 'R');
    EXPECT_EQ(r.DIA, fp.DIA);
    EXPECT_EQ(r.POR, fp.POR);
    EXPECT_FALSE(r.TPV);
    EXPECT_EQ(r.GetCtaContable(), "57200001");
    EXPECT_EQ(r.BancoPago->ENTIDAD, 2100);
    EXPECT_EQ(r.BancoPago->SUCURSAL, 418);
    EXPECT_EQ(r.CuentaPago->GetCuenta(), kCuentaGrande);
    EXPECT_EQ(r.BancoCobro->ENTIDAD, 49);
    EXPECT_EQ(r.BancoCobro->SUCURSAL, 1);
    EXPECT_EQ(r.CuentaCobro->GetCuenta(), 123);

    r.DESCRIPCION = "Recibo 30";
    r.NVENCIMIENTOS = 1;
    r.DIA[1] = 0;
    r.POR = {100, 0, 0, 0, 0, 0};
    // Bank and account are separate objects, so clearing the collection side takes both calls.
    r.BancoCobro->Init();
    r.CuentaCobro->Init();
    EXPECT_EQ(r.Actualizar(*s_), 1);
    EXPECT_TRUE(r.Cargado);
    // DIA and POR count from 0 and their columns from 1: DIA[1] is DIA2 and POR[0] is POR1. The
    // cleared day must be stored as 0, since a NULL would turn the whole concatenation into NULL.
    EXPECT_EQ(Scalar("SELECT DESCRIPCION || '/' || NVENCIMIENTOS || '/' || DIA2 || '/' || POR1 FROM FORMAPAGO")
                  .toString(),
              "Recibo 30/1/0/100");
    EXPECT_TRUE(Scalar("SELECT CUENTA_COBRO FROM FORMAPAGO").isNull());
    EXPECT_EQ(Scalar("SELECT CUENTA_PAGO FROM FORMAPAGO").toInt64(), kCuentaGrande);
}

TEST_F(FormaPagoTest, ConsultarOfAMissingCodeChangesNothing) {
    TFormaPago fp;
    fp.Init();
    fp.FORMAPAGO_ = 99;
    fp.DESCRIPCION = "kept";
    // A miss is reported by the 0 alone, so the caller has to check it: the object still looks
    // like a filled-in new method.
    EXPECT_EQ(fp.Consultar(*q_), 0);
    EXPECT_EQ(fp.DESCRIPCION, "kept");
    EXPECT_TRUE(fp.Nuevo);
}

TEST_F(FormaPagoTest, APointOfSaleMethodHasNoDueDates) {
    // The row holds a count of 3 together with the flag, a mix that tells what is stored from what
    // a read presents.
    Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, NVENCIMIENTOS, DIA1, TPV) VALUES (1, 'Tarjeta', 3, 30, 1)");
    TFormaPago fp;
    fp.SetCodigo(1);
    ASSERT_EQ(fp.Consultar(*q_), 1);
    EXPECT_TRUE(fp.TPV);
    EXPECT_EQ(fp.NVENCIMIENTOS, 0);
    EXPECT_EQ(fp.DIA[0], 30);  // only the count goes
    // Saved unchanged, the row keeps the count it stores; a count given
    // after the read is stored.
    fp.Actualizar(*s_);
    // The object holds 0 at this point, so the save cannot simply write the field: that would
    // replace the stored 3.
    EXPECT_EQ(Scalar("SELECT NVENCIMIENTOS FROM FORMAPAGO").toInt(), 3);
    EXPECT_EQ(Scalar("SELECT TPV FROM FORMAPAGO").toInt(), 1);
    // The flag is still set, yet the 1 is stored: the zeroing belongs to the read and does not
    // limit what is written.
    fp.NVENCIMIENTOS = 1;
    fp.Actualizar(*s_);
    EXPECT_EQ(Scalar("SELECT NVENCIMIENTOS FROM FORMAPAGO").toInt(), 1);

    // Any value but 0 sets the flag; NULL does not.
    Load(fp, "SELECT 2 AS TPV, 4 AS NVENCIMIENTOS FROM RDB$DATABASE");
    EXPECT_TRUE(fp.TPV);
    EXPECT_EQ(fp.NVENCIMIENTOS, 0);
    // The previous load left TPV true, so this also shows that a NULL clears the flag, and that
    // the count of 4 then comes through.
    Load(fp, "SELECT CAST(NULL AS SMALLINT) AS TPV, 4 AS NVENCIMIENTOS FROM RDB$DATABASE");
    EXPECT_FALSE(fp.TPV);
    EXPECT_EQ(fp.NVENCIMIENTOS, 4);
}

TEST_F(FormaPagoTest, TheLedgerAccountIsNullOnlyWhenBlank) {
    // Blankness is judged on the trimmed text but the text is stored untrimmed: three spaces
    // become NULL, while " 5720 " keeps both of its blanks.
    const struct {
        const char *held;
        bool null;
    } cases[] = {{"", true}, {"   ", true}, {" 5720 ", false}, {"5720", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("'") + c.held + "'");
        // Every case uses code 2, and the query below has no WHERE, so the table must hold one row
        // at a time.
        Exec("DELETE FROM FORMAPAGO");
        TFormaPago fp;
        fp.Init();
        fp.FORMAPAGO_ = 2;
        fp.CTACONTABLE = c.held;
        fp.Insertar(*s_);
        db::Value stored = Scalar("SELECT CTACONTABLE FROM FORMAPAGO");
        EXPECT_EQ(stored.isNull(), c.null);
        if (!c.null) {
            EXPECT_EQ(stored.toString(), c.held);  // blanks included
        }
    }
}

TEST_F(FormaPagoTest, NoBankOrAccountIsStoredAsNull) {
    TFormaPago fp;
    fp.Init();
    fp.FORMAPAGO_ = 5;
    // Each column is decided by its own value: the bank code 49 is stored although the branch
    // beside it is 0 and becomes NULL.
    fp.BancoCobro->SetEntidad(49);  // a bank without branch or account
    fp.Insertar(*s_);
    for (const char *column : {"ENTIDAD_PAGO", "SUCURSAL_PAGO", "CUENTA_PAGO", "SUCURSAL_COBRO", "CUENTA_COBRO"}) {
        SCOPED_TRACE(column);
        EXPECT_TRUE(Scalar(std::string("SELECT ") + column + " FROM FORMAPAGO").isNull());
    }
    EXPECT_EQ(Scalar("SELECT ENTIDAD_COBRO FROM FORMAPAGO").toInt(), 49);
}

TEST_F(FormaPagoTest, NullBankColumnsResetTheBankOrTheAccount) {
    StoreTransfer();
    TFormaPago fp;
    fp.SetCodigo(4);
    ASSERT_EQ(fp.Consultar(*q_), 1);
    // IBAN and DC are set by hand to give the account reset further down something to clear
    // besides the number.
    fp.CuentaCobro->IBAN = "ES99";
    fp.CuentaCobro->DC = 12;

    // NULL bank code: the bank is reset before the branch is looked at.
    Load(fp, "SELECT CAST(NULL AS INTEGER) AS ENTIDAD_COBRO, 7 AS SUCURSAL_COBRO FROM RDB$DATABASE");
    EXPECT_EQ(fp.BancoCobro->ENTIDAD, 0);
    // Order matters here: resetting the bank after reading the branch would wipe this 7.
    EXPECT_EQ(fp.BancoCobro->SUCURSAL, 7);
    EXPECT_EQ(fp.CuentaCobro->GetCuenta(), 222);  // the account stays

    // NULL account number: the account is reset, not its bank.
    Load(fp, "SELECT 49 AS ENTIDAD_COBRO, CAST(NULL AS INTEGER) AS SUCURSAL_COBRO, CAST(NULL AS BIGINT) AS "
             "CUENTA_COBRO FROM RDB$DATABASE");
    EXPECT_EQ(fp.BancoCobro->ENTIDAD, 49);
    // The 7 is left from the previous load. The bank code was not NULL this time, so no bank reset
    // cleared it.
    EXPECT_EQ(fp.BancoCobro->SUCURSAL, 7);  // a NULL branch leaves the branch code
    EXPECT_EQ(fp.CuentaCobro->GetCuenta(), 0);
    EXPECT_EQ(fp.CuentaCobro->DC, 0);
    EXPECT_EQ(fp.CuentaCobro->IBAN, "");
    // The reset empties the account's fields but must keep its link to the bank, which later code
    // reaches through GetBanco.
    EXPECT_EQ(fp.CuentaCobro->GetBanco(), fp.BancoCobro.get());

    // The payment side was not in those rows.
    EXPECT_EQ(fp.BancoPago->ENTIDAD, 2100);
    EXPECT_EQ(fp.CuentaPago->GetCuenta(), 111);
}

TEST_F(FormaPagoTest, EmptyOrNullSettingsLoadAsNul) {
    TFormaPago fp;
    fp.Init();
    Load(fp, "SELECT CAST('' AS VARCHAR(1)) AS TIPOIMPORTES, CAST(NULL AS VARCHAR(1)) AS VTOS_AL_FRA, "
             "'XY' AS ESTADORECIBOS FROM RDB$DATABASE");
    EXPECT_EQ(fp.TIPOIMPORTES, '\0');
    EXPECT_EQ(fp.VTOS_AL_FRA, '\0');
    // A longer text gives its first character, so 'XY' loads as 'X'.
    EXPECT_EQ(fp.ESTADORECIBOS, 'X');
    // Written back as empty texts: no NUL byte reaches the table.
    fp.FORMAPAGO_ = 8;
    fp.Insertar(*s_);
    // The brackets make both mistakes visible: a NULL in either column would make the result NULL,
    // and a stored NUL byte would sit between them.
    EXPECT_EQ(Scalar("SELECT '[' || TIPOIMPORTES || VTOS_AL_FRA || ']' FROM FORMAPAGO").toString(), "[]");
    TFormaPago r;
    r.SetCodigo(8);
    r.Consultar(*q_);
    EXPECT_EQ(r.TIPOIMPORTES, '\0');
}

TEST_F(FormaPagoTest, ADataSetWithFewColumnsLeavesTheRest) {
    StoreTransfer();
    TFormaPago fp;
    fp.SetCodigo(4);
    ASSERT_EQ(fp.Consultar(*q_), 1);
    // The stored row has TPV 0, so the flag is raised by hand: a column that is absent leaves it
    // alone, whereas a NULL one clears it.
    fp.TPV = true;
    // A list that joins the method's code and name with other data can be read this way; the extra
    // IMPORTE column disturbs none of the fields checked.
    Load(fp, "SELECT 6 AS FORMAPAGO_, 'Efectivo' AS DESCRIPCION, 12.5 AS IMPORTE FROM RDB$DATABASE");
    EXPECT_EQ(fp.FORMAPAGO_, 6);
    EXPECT_EQ(fp.DESCRIPCION, "Efectivo");
    EXPECT_TRUE(fp.TPV);
    EXPECT_EQ(fp.TIPOPAGO, "TR");
    EXPECT_EQ(fp.DIA[0], 30);
    EXPECT_EQ(fp.CTACONTABLE, "57200001");
    EXPECT_EQ(fp.BancoPago->ENTIDAD, 2100);
    EXPECT_EQ(fp.BancoPago->SUCURSAL, 1);
    EXPECT_EQ(fp.CuentaPago->GetCuenta(), 111);
    EXPECT_EQ(fp.BancoCobro->ENTIDAD, 49);
    EXPECT_EQ(fp.CuentaCobro->GetCuenta(), 222);
    EXPECT_TRUE(fp.Cargado);
}

TEST_F(FormaPagoTest, AssignKeepsThePointOfSaleFlagAndTheBanks) {
    TFormaPago tpv;
    tpv.Init();
    tpv.FORMAPAGO_ = 1;
    tpv.DESCRIPCION = "Tarjeta";
    tpv.TPV = true;
    tpv.NVENCIMIENTOS = 1;
    tpv.TIPOIMPORTES = 'X';
    tpv.DIA = {1, 2, 3, 4, 5, 6};
    tpv.POR = {6, 5, 4, 3, 2, 1};
    tpv.CTACONTABLE = "57";
    tpv.BancoPago->SetEntidad(2100);
    tpv.CuentaPago->SetCuenta(kCuentaGrande);
    tpv.CuentaPago->IBAN = "ES1";
    tpv.CuentaCobro->SetCuenta(5);

    TFormaPago fp;
    fp.Init();
    EXPECT_EQ(&fp.Assign(tpv), &fp);
    // The flag stays behind while the count of 1 is copied as it is, so a copy of a point-of-sale
    // method is an ordinary one until the caller sets TPV.
    EXPECT_FALSE(fp.TPV);
    EXPECT_EQ(fp.FORMAPAGO_, 1);
    EXPECT_EQ(fp.DESCRIPCION, "Tarjeta");
    EXPECT_EQ(fp.NVENCIMIENTOS, 1);
    EXPECT_EQ(fp.TIPOIMPORTES, 'X');
    EXPECT_EQ(fp.DIA, tpv.DIA);
    EXPECT_EQ(fp.POR, tpv.POR);
    EXPECT_EQ(fp.CTACONTABLE, "57");
    EXPECT_EQ(fp.CuentaPago->GetCuenta(), kCuentaGrande);
    EXPECT_EQ(fp.CuentaPago->IBAN, "ES1");
    EXPECT_EQ(fp.CuentaCobro->GetCuenta(), 5);
    EXPECT_EQ(fp.BancoPago->ENTIDAD, 0);  // banks are not copied
    // Copying the account must not copy its bank pointer, or the copy would refer to a bank owned
    // by the source and dangle once that is gone.
    EXPECT_EQ(fp.CuentaPago->GetBanco(), fp.BancoPago.get());
    EXPECT_TRUE(fp.Nuevo);
}

TEST_F(FormaPagoTest, TheGenericOperationsWorkOnTheCode) {
    StoreTransfer();
    TFormaPago fp;
    fp.SetCodigo(4);
    EXPECT_TRUE(fp.Existe(*q_));
    fp.SetCodigo(5);
    EXPECT_FALSE(fp.Existe(*q_));
    // Code 4 is the one stored, so the lowest gap is 1; the search does not continue from the
    // highest code.
    EXPECT_EQ(fp.GetPrimerCodigoLibre(*q_), db::Value(1));
    fp.SetCodigo(4);
    EXPECT_EQ(fp.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FORMAPAGO").toInt(), 0);
    EXPECT_TRUE(messages_.empty());
}

// Payment methods are numbered in a SMALLINT: with every code it can store
// taken none is offered (never 32768, which it cannot hold); the last one
// free is offered.
TEST_F(FormaPagoTest, TheNextCodeStopsWhereTheColumnDoes) {
    TFormaPago fp;
    // Fills 1 to 32766 in one statement, leaving 32767, the top of a SMALLINT, as the last free
    // code.
    Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) SELECT N, 'FP' FROM " + testsupport::NumerosHasta(32766));
    EXPECT_EQ(fp.GetPrimerCodigoLibre(*q_), db::Value(32767));
    Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION) VALUES (32767, 'FP')");
    // Running out is reported as a NULL value and not as an exception, so callers must test for it
    // before using the code.
    EXPECT_TRUE(fp.GetPrimerCodigoLibre(*q_).isNull()) << "every code the column holds is taken: none is free";
    // The query is shared, so the search has to close it on this path too.
    EXPECT_FALSE(q_->active());
}

}  // namespace
