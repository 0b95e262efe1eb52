// Document series: every column written and read back, the defaults of a new
// series, older tables, the counter updates, the copy and the failures.
#include "framework/Serie.h"
#include "testsupport/MasterDbTest.h"

#include <string>
#include <vector>

namespace {

// Pairs a column name with a pointer to the member that holds it, so one loop can fill, compare or
// copy-check every text through s.*t.campo. A new text column needs one entry in the table below
// to be covered by all these tests.
struct Texto {
    const char *columna;
    std::string TSerie::*campo;
};
// The same pairing for whole numbers, which are compared with toInt() instead of as text.
struct Entero {
    const char *columna;
    int TSerie::*campo;
};
// The same pairing for yes/no fields that the table stores as the letters "S" and "N".
struct Flag {
    const char *columna;
    bool TSerie::*campo;
};

// The columns the row's statements write, listed here apart from the class.
const std::vector<Texto> kTextos = {
    {"PREFIJO", &TSerie::PREFIJO},
    {"SUFIJO", &TSerie::SUFIJO},
    {"DESCRIPCION", &TSerie::DESCRIPCION},
    {"NIF", &TSerie::NIF},
    {"NOMBRE_FISCAL", &TSerie::NOMBRE_FISCAL},
    {"NOMBRE_COMERCIAL", &TSerie::NOMBRE_COMERCIAL},
    {"DIRECCION", &TSerie::DIRECCION},
    {"POBLACION", &TSerie::POBLACION},
    {"CPOSTAL", &TSerie::CPOSTAL},
    {"TELEFONO1", &TSerie::TELEFONO1},
    {"TELEFONO2", &TSerie::TELEFONO2},
    {"FAX", &TSerie::FAX},
    {"EMAIL", &TSerie::EMAIL},
    {"WWW", &TSerie::WWW},
    {"CTACON_VENTAS", &TSerie::CTACON_VENTAS},
    {"CTACON_IVA_REP", &TSerie::CTACON_IVA_REP},
    {"CTACON_RETENCIONES", &TSerie::CTACON_RETENCIONES},
    {"CTACON_COMPRAS", &TSerie::CTACON_COMPRAS},
    {"CTACON_IVA_SOP", &TSerie::CTACON_IVA_SOP},
    {"CTACON_RETEN_COMPRAS", &TSerie::CTACON_RETEN_COMPRAS},
    {"REG_MERCANTIL", &TSerie::REG_MERCANTIL},
    {"EAN13", &TSerie::EAN13},
    {"IDDISPOSITIVO", &TSerie::IDDISPOSITIVO},
    {"TEXTORGPD", &TSerie::TEXTORGPD},
    {"ROPO", &TSerie::ROPO},
    {"FmtAlbaranVenta", &TSerie::FmtAlbaranVenta},
    {"FmtAlbaranCompra", &TSerie::FmtAlbaranCompra},
    {"FmtFacturaVenta", &TSerie::FmtFacturaVenta},
    {"FmtFacturaCompra", &TSerie::FmtFacturaCompra},
    {"FmtParteInventario", &TSerie::FmtParteInventario},
    {"FmtParteSalida", &TSerie::FmtParteSalida},
    {"FmtParteEntrada", &TSerie::FmtParteEntrada},
    {"FmtPedidoProveedor", &TSerie::FmtPedidoProveedor},
    {"FmtPedidoCliente", &TSerie::FmtPedidoCliente},
    {"FmtPresupuestoVenta", &TSerie::FmtPresupuestoVenta},
    {"FmtPropuestaCompra", &TSerie::FmtPropuestaCompra},
    {"FmtParteTransferencia", &TSerie::FmtParteTransferencia},
    {"FmtFormulaFabricacion", &TSerie::FmtFormulaFabricacion},
    {"FmtParteFabricacion", &TSerie::FmtParteFabricacion},
    {"FmtOrdenReparacion", &TSerie::FmtOrdenReparacion},
    {"FmtUdsClienteArticulo", &TSerie::FmtUdsClienteArticulo},
    {"PrinterFmtAlbaranVenta", &TSerie::PrinterFmtAlbaranVenta},
    {"PrinterFmtAlbaranCompra", &TSerie::PrinterFmtAlbaranCompra},
    {"PrinterFmtFacturaVenta", &TSerie::PrinterFmtFacturaVenta},
    {"PrinterFmtFacturaCompra", &TSerie::PrinterFmtFacturaCompra},
    {"PrinterFmtParteInventario", &TSerie::PrinterFmtParteInventario},
    {"PrinterFmtParteSalida", &TSerie::PrinterFmtParteSalida},
    {"PrinterFmtParteEntrada", &TSerie::PrinterFmtParteEntrada},
    {"PrinterFmtPedidoProveedor", &TSerie::PrinterFmtPedidoProveedor},
    {"PrinterFmtParteTransferencia", &TSerie::PrinterFmtParteTransferencia},
    {"PrinterFmtFormulaFabricacion", &TSerie::PrinterFmtFormulaFabricacion},
    {"PrinterFmtParteFabricacion", &TSerie::PrinterFmtParteFabricacion},
    {"PrinterFmtPedidoCliente", &TSerie::PrinterFmtPedidoCliente},
    {"PrinterFmtPresupuestoVenta", &TSerie::PrinterFmtPresupuestoVenta},
    {"PrinterFmtPropuestaCompra", &TSerie::PrinterFmtPropuestaCompra},
    {"PrinterFmtOrdenReparacion", &TSerie::PrinterFmtOrdenReparacion},
    {"PrinterFmtUdsClienteArticulo", &TSerie::PrinterFmtUdsClienteArticulo},
    {"FmtRecibo", &TSerie::FmtRecibo},
    {"PrinterFmtRecibo", &TSerie::PrinterFmtRecibo},
    {"FmtPagare", &TSerie::FmtPagare},
    {"PrinterFmtPagare", &TSerie::PrinterFmtPagare},
    {"FmtReservaHotel", &TSerie::FmtReservaHotel},
    {"PrinterFmtReservaHotel", &TSerie::PrinterFmtReservaHotel},
    {"FmtCartaBienvenida", &TSerie::FmtCartaBienvenida},
    {"PrinterFmtCartaBienvenida", &TSerie::PrinterFmtCartaBienvenida},
    {"FmtJustificanteDeposito", &TSerie::FmtJustificanteDeposito},
    {"PrinterFmtJustificanteDeposito", &TSerie::PrinterFmtJustificanteDeposito},
};

// SIGMOVIMIENTOCAJA is left out on purpose: Insertar does not write it, so the loops over this
// table would fail on it. The tests check it separately. Every counter listed here must also start
// at 1 in a new series, because the defaults test loops over the same table.
const std::vector<Entero> kEnteros = {
    {"SIGUIENTETICKET", &TSerie::SIGUIENTETICKET},
    {"SIGUIENTEFACTURA", &TSerie::SIGUIENTEFACTURA},
    {"SIGFACTURACOMPRA", &TSerie::SIGFACTURACOMPRA},
    {"SIGALBARANVENTA", &TSerie::SIGALBARANVENTA},
    {"SIGALBARANCOMPRA", &TSerie::SIGALBARANCOMPRA},
    {"SIGPEDIDOVENTA", &TSerie::SIGPEDIDOVENTA},
    {"SIGPEDIDOCOMPRA", &TSerie::SIGPEDIDOCOMPRA},
    {"SIGPRESUPUESTOVENTA", &TSerie::SIGPRESUPUESTOVENTA},
    {"SIGPRESUPUESTOCOMPRA", &TSerie::SIGPRESUPUESTOCOMPRA},
    {"SIGPARTEENTRADA", &TSerie::SIGPARTEENTRADA},
    {"SIGPARTESALIDA", &TSerie::SIGPARTESALIDA},
    {"SIGPARTETRANSFERENCIA", &TSerie::SIGPARTETRANSFERENCIA},
    {"SIGPARTEINVENTARIO", &TSerie::SIGPARTEINVENTARIO},
    {"SIGPARTEFABRICACION", &TSerie::SIGPARTEFABRICACION},
    {"INIFACTURAVENTA", &TSerie::INIFACTURAVENTA},
    {"INIFACTURACOMPRA", &TSerie::INIFACTURACOMPRA},
    {"INIALBARANVENTA", &TSerie::INIALBARANVENTA},
    {"INIALBARANCOMPRA", &TSerie::INIALBARANCOMPRA},
    {"SIGNUMCOMANDA", &TSerie::SIGNUMCOMANDA},
    {"SIGORDENREPARACION", &TSerie::SIGORDENREPARACION},
    {"INIPEDIDOCLI", &TSerie::INIPEDIDOCLI},
    {"INIPEDIDOCOM", &TSerie::INIPEDIDOCOM},
    {"INIOFERTACOM", &TSerie::INIOFERTACOM},
    {"INIOFERTACLI", &TSerie::INIOFERTACLI},
    {"SIGRESERVAHOTEL", &TSerie::SIGRESERVAHOTEL},
    {"INIRESERVAHOTEL", &TSerie::INIRESERVAHOTEL},
};

// ACTIVO and CRITERIOCAJA are not here because they are stored differently: ACTIVO as a number, 1
// or 0, and CRITERIOCAJA as a single character that may also be empty.
const std::vector<Flag> kFlags = {
    {"RECTIFICATIVA", &TSerie::RECTIFICATIVA}, {"RETENCIONES", &TSerie::RETENCIONES},
    {"TASAS", &TSerie::TASAS},                 {"IMPESPECIALES", &TSerie::IMPESPECIALES},
    {"DAZUDAZED", &TSerie::DAZUDAZED},         {"RetSobreTotal", &TSerie::RetSobreTotal},
    {"CONRECARGO", &TSerie::CONRECARGO},
};

// Its row's parameters cannot all be bound.
class TSerieParametroRoto : public TSerie {
protected:
    // Keeps the full list of the base class and adds one name the statement has no parameter for,
    // so binding fails before anything runs. Insertar and Actualizar both take their values from
    // this override, so one class serves to test both failures.
    SqlParams Parametros() const override {
        SqlParams p = TSerie::Parametros();
        p.emplace_back("NO_EXISTE", 1);
        return p;
    }
};

// Adds to the database fixture a way to fill a series and a way to look at one stored column. The
// tests pass s_ to the calls that write and q_ to those that read, and messages_ collects what
// would have been shown to the user.
class SerieTest : public MasterDbTest<> {
protected:
    // Every field a value of its own: texts "t1", "t2"…, numbers from 11 up.
    static void Rellenar(TSerie &s, int serie) {
        // Init goes first so that it cannot undo any of the values set below.
        s.Init();
        s.SetSerie(serie);
        int i = 1;
        // Distinct values make a swapped pair of columns visible: DESCRIPCION is the third entry
        // and gets "t3", NIF gets "t4". With equal texts a mix-up would pass unnoticed.
        for (const auto &t : kTextos) s.*t.campo = "t" + std::to_string(i++);
        int n = 11;
        // The 26 numbers run from 11 to 36, so none of them equals the default of 1 and a column
        // that was never written shows up.
        for (const auto &e : kEnteros) s.*e.campo = n++;
        for (const auto &f : kFlags) s.*f.campo = true;
        // This and the next value are the opposite of what a new series stores, 1 and 'N', so a
        // default cannot pass for a written value.
        s.ACTIVO = false;
        s.CRITERIOCAJA = 'S';
        // The text field and the province object disagree on purpose. The stored column shows
        // which of the two the save uses, and this text must not appear in it.
        s.PROVINCIA = "texto que no se escribe";
        s.Provincia.SetCodigo(27);
        s.Provincia.SetNombre("Lugo");
        s.Pais.SetCodigo(724);
        s.Municipio->SetCodigo(27028);
        s.Municipio->SetNombre("Lugo");
        // 40 differs from the column's default of 1 and lies outside the range used above, so it
        // would be recognised if Insertar wrote it by mistake.
        s.SIGMOVIMIENTOCAJA = 40;
    }
    // Reads the column with plain SQL and not through TSerie. If the class wrote a value to the
    // wrong column and read it back from there, the two mistakes would cancel out; this check
    // would still see them.
    db::Value Columna(int serie, const std::string &columna) {
        return Scalar("SELECT " + columna + " FROM SERIE WHERE SERIE_ = " + std::to_string(serie));
    }
};

TEST_F(SerieTest, EveryColumnIsWrittenAndReadBack) {
    TSerie s;
    Rellenar(s, 7);
    // When the insert fails, the output shows the message meant for the user. last() is asked only
    // when something was recorded.
    ASSERT_EQ(s.Insertar(*s_), 1) << (messages_.empty() ? "" : messages_.last().message);
    EXPECT_FALSE(s.Nuevo);
    // Saving ends the new state but does not count as loading: Cargado becomes true only once the
    // fields have been read from a row.
    EXPECT_FALSE(s.Cargado);

    for (const auto &t : kTextos) EXPECT_EQ(Columna(7, t.columna).toString(), s.*t.campo) << t.columna;
    for (const auto &e : kEnteros) EXPECT_EQ(Columna(7, e.columna).toInt(), s.*e.campo) << e.columna;
    for (const auto &f : kFlags) EXPECT_EQ(Columna(7, f.columna).toString(), "S") << f.columna;
    EXPECT_EQ(Columna(7, "ACTIVO").toInt(), 0);
    EXPECT_EQ(Columna(7, "CRITERIOCAJA").toString(), "S");
    EXPECT_EQ(Columna(7, "PROVINCIA").toString(), "Lugo");  // the province object's name
    EXPECT_EQ(Columna(7, "PROVINCIA_").toInt(), 27);
    EXPECT_EQ(Columna(7, "PAIS_").toInt(), 724);
    EXPECT_EQ(Columna(7, "MUNICIPIO_").toInt(), 27028);
    EXPECT_EQ(Columna(7, "MUNICIPIO").toString(), "Lugo");
    EXPECT_EQ(Columna(7, "SIGMOVIMIENTOCAJA").toInt(), 1);  // only its own update writes it

    // The second half reads the row into a fresh object, so whatever it holds must come from the
    // table and not from what Rellenar set in s.
    TSerie l;
    l.SetSerie(7);
    ASSERT_EQ(l.Consultar(*q_), 1);
    EXPECT_FALSE(l.Nuevo);
    EXPECT_TRUE(l.Cargado);
    for (const auto &t : kTextos) EXPECT_EQ(l.*t.campo, s.*t.campo) << t.columna;
    for (const auto &e : kEnteros) EXPECT_EQ(l.*e.campo, s.*e.campo) << e.columna;
    for (const auto &f : kFlags) EXPECT_TRUE(l.*f.campo) << f.columna;
    EXPECT_FALSE(l.ACTIVO);
    EXPECT_EQ(l.CRITERIOCAJA, 'S');
    EXPECT_EQ(l.PROVINCIA, "Lugo");
    EXPECT_EQ(l.Provincia.PROVINCIA, "Lugo");
    EXPECT_EQ(l.Provincia.PROVINCIA_, 27);
    // The series has one country column, yet the code must reach two objects: its own Pais and the
    // one inside the province.
    EXPECT_EQ(l.Provincia.Pais->PAIS_, 724);
    // Rellenar sets only the code of the country, so the name checked next cannot come from a
    // value saved with the series.
    EXPECT_EQ(l.Pais.PAIS_, 724);
    EXPECT_EQ(l.Pais.PAIS, "España");  // the country reads itself
    EXPECT_EQ(l.Municipio->MUNICIPIO_, 27028);
    EXPECT_EQ(l.Municipio->MUNICIPIO, "Lugo");
    EXPECT_EQ(l.SIGMOVIMIENTOCAJA, 1);
    EXPECT_EQ(l.GetDescripcion(), s.DESCRIPCION);
    EXPECT_EQ(l.GetKeyValue(), db::Value(7));
}

TEST_F(SerieTest, NewSeriesStoresTheDefaults) {
    TSerie s;
    // Only the key is set. Whatever else the row holds afterwards comes from the defaults of the
    // object or of the table.
    s.SetSerie(3);
    ASSERT_EQ(s.Insertar(*s_), 1);
    for (const auto &e : kEnteros) EXPECT_EQ(Columna(3, e.columna).toInt(), 1) << e.columna;
    for (const auto &f : kFlags) EXPECT_EQ(Columna(3, f.columna).toString(), "N") << f.columna;
    EXPECT_EQ(Columna(3, "ACTIVO").toInt(), 1);
    EXPECT_EQ(Columna(3, "CRITERIOCAJA").toString(), "N");
    // A province or municipality that was not chosen is stored as NULL, not as 0, so the row does
    // not point to a code that nobody picked. The country is different: it has a default, 724.
    EXPECT_TRUE(Columna(3, "PROVINCIA_").isNull());
    EXPECT_EQ(Columna(3, "PAIS_").toInt(), 724);
    EXPECT_TRUE(Columna(3, "MUNICIPIO_").isNull());
    EXPECT_TRUE(Columna(3, "MUNICIPIO").isNull());
}

TEST_F(SerieTest, ReadingAndSavingKeepsProvinceAndFirstQuoteNumbers) {
    // The row is made with SQL so that the object learns the province only by reading. The save
    // takes PROVINCIA from the province object, so if Consultar did not fill that object, changing
    // the description alone would wipe the province. The values 7 and 9 differ so that the two
    // quote columns cannot be exchanged unseen.
    Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, PROVINCIA, PROVINCIA_, PAIS_, INIOFERTACLI, INIOFERTACOM) "
         "VALUES (5, 'Tienda', 'Ourense', 32, 724, 7, 9)");
    TSerie s;
    s.SetSerie(5);
    ASSERT_EQ(s.Consultar(*q_), 1);
    EXPECT_EQ(s.INIOFERTACLI, 7);
    EXPECT_EQ(s.INIOFERTACOM, 9);
    s.DESCRIPCION = "Tienda centro";
    ASSERT_EQ(s.Actualizar(*s_), 1);
    // An update leaves both states as reading set them, so the same object can be changed and
    // saved again.
    EXPECT_TRUE(s.Cargado);
    EXPECT_FALSE(s.Nuevo);
    EXPECT_EQ(Columna(5, "DESCRIPCION").toString(), "Tienda centro");
    EXPECT_EQ(Columna(5, "PROVINCIA").toString(), "Ourense");
    EXPECT_EQ(Columna(5, "PROVINCIA_").toInt(), 32);
    EXPECT_EQ(Columna(5, "INIOFERTACLI").toInt(), 7);
    EXPECT_EQ(Columna(5, "INIOFERTACOM").toInt(), 9);
}

TEST_F(SerieTest, ActiveWhenAboveZero) {
    // The rule is "greater than zero", not "other than zero": 2 counts as active like 1, while -1
    // counts as inactive like 0.
    for (auto [activo, esperado] : {std::pair{2, true}, {1, true}, {0, false}, {-1, false}}) {
        // Each round uses key 1 again, so the row of the round before has to go first.
        Exec("DELETE FROM SERIE");
        Exec("INSERT INTO SERIE (SERIE_, ACTIVO) VALUES (1, " + std::to_string(activo) + ")");
        TSerie s;
        s.SetSerie(1);
        ASSERT_EQ(s.Consultar(*q_), 1);
        EXPECT_EQ(s.ACTIVO, esperado) << activo;
    }
}

TEST_F(SerieTest, EmptyCashBasisFlagReadsAsCharacterZeroAndIsWrittenEmpty) {
    Exec("INSERT INTO SERIE (SERIE_, CRITERIOCAJA) VALUES (2, '')");
    TSerie s;
    s.SetSerie(2);
    ASSERT_EQ(s.Consultar(*q_), 1);
    // An empty text has no first character, so the field takes '\0'. It must replace the 'N' of a
    // new object, or reading would turn "empty" into "no".
    EXPECT_EQ(s.CRITERIOCAJA, '\0');
    ASSERT_EQ(s.Actualizar(*s_), 1);
    // The '\0' has to go back as an empty text. Written as a text of one zero character it would
    // have length 1 and fail this comparison.
    EXPECT_EQ(Columna(2, "CRITERIOCAJA").toString(), "");
}

TEST_F(SerieTest, OlderTableWithoutTheNewerColumns) {
    // The row does hold values in the columns that the query below leaves out: '600' and 31 to 34.
    // If any of them turned up in the object, it would have been read from somewhere other than
    // the query.
    Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGUIENTEFACTURA, CTACON_COMPRAS, SIGFACTURACOMPRA, "
         "INIALBARANVENTA, SIGRESERVAHOTEL, FmtAlbaranVenta, PrinterFmtPagare, INIOFERTACLI) "
         "VALUES (4, 'Antigua', 30, '600', 31, 32, 33, 'alb.fr3', 'HP', 34)");
    // The columns of a table from before the purchase accounts: no second-group
    // columns, no optional quote numbers, no hotel formats.
    q_->sql().add(
        "SELECT SERIE_, RECTIFICATIVA, DESCRIPCION, NIF, NOMBRE_FISCAL, NOMBRE_COMERCIAL, DIRECCION, POBLACION, "
        "PROVINCIA, CPOSTAL, TELEFONO1, TELEFONO2, FAX, EMAIL, WWW, CTACON_VENTAS, CTACON_IVA_REP, CTACON_RETENCIONES, "
        "SIGUIENTETICKET, SIGUIENTEFACTURA, FmtAlbaranVenta, FmtAlbaranCompra, FmtFacturaVenta, FmtFacturaCompra, "
        "FmtParteInventario, FmtParteSalida, FmtParteEntrada, FmtPedidoProveedor, FmtPedidoCliente, "
        "FmtPresupuestoVenta, FmtPropuestaCompra, FmtParteTransferencia, FmtFormulaFabricacion, FmtParteFabricacion, "
        "FmtOrdenReparacion, FmtUdsClienteArticulo, PrinterFmtAlbaranVenta, PrinterFmtAlbaranCompra, "
        "PrinterFmtFacturaVenta, PrinterFmtFacturaCompra, PrinterFmtParteInventario, PrinterFmtParteSalida, "
        "PrinterFmtParteEntrada, PrinterFmtPedidoProveedor, PrinterFmtParteTransferencia, "
        "PrinterFmtFormulaFabricacion, PrinterFmtParteFabricacion, PrinterFmtPedidoCliente, "
        "PrinterFmtPresupuestoVenta, PrinterFmtPropuestaCompra, PrinterFmtOrdenReparacion, "
        "PrinterFmtUdsClienteArticulo, FmtRecibo, FmtPagare, PrinterFmtRecibo, PrinterFmtPagare, CRITERIOCAJA "
        "FROM SERIE WHERE SERIE_ = 4");
    // SetDatos works on the row the open query stands on, so the test can hand it any set of
    // columns. Consultar would bring its own statement.
    q_->open();
    TSerie s;
    // The values set here differ both from the defaults and from the stored ones. For
    // SIGFACTURACOMPRA, 90 means left alone, 1 would mean reset and 31 would mean read, so the
    // three outcomes cannot be confused.
    s.CTACON_COMPRAS = "mío";
    s.SIGFACTURACOMPRA = 90;
    s.INIALBARANVENTA = 91;
    s.SIGRESERVAHOTEL = 92;
    s.INIOFERTACLI = 93;
    // A new object is active, so false shows that a missing column leaves the field alone and does
    // not bring the default back.
    s.ACTIVO = false;
    s.SetDatos(*q_);
    EXPECT_EQ(s.SERIE_, 4);
    EXPECT_EQ(s.DESCRIPCION, "Antigua");
    EXPECT_EQ(s.SIGUIENTEFACTURA, 30);
    EXPECT_EQ(s.CTACON_COMPRAS, "mío");
    EXPECT_EQ(s.SIGFACTURACOMPRA, 90);
    EXPECT_EQ(s.INIALBARANVENTA, 91);
    EXPECT_EQ(s.SIGRESERVAHOTEL, 92);
    EXPECT_EQ(s.INIOFERTACLI, 93);
    EXPECT_FALSE(s.ACTIVO);  // ACTIVO is read only when present
    // These two are in the query, so they must still be read: the absent columns may not stop the
    // reading of those that are there.
    EXPECT_EQ(s.FmtAlbaranVenta, "alb.fr3");
    EXPECT_EQ(s.PrinterFmtPagare, "HP");
    EXPECT_TRUE(s.Cargado);
}

TEST_F(SerieTest, MissingRequiredColumnReachesTheCaller) {
    Exec("INSERT INTO SERIE (SERIE_) VALUES (1)");
    // DESCRIPCION and the columns after it are missing here. Unlike the optional ones of the test
    // above, they are required, and SetDatos lets the exception through instead of leaving a
    // half-filled object that looks loaded.
    q_->sql().add("SELECT SERIE_, RECTIFICATIVA FROM SERIE");
    q_->open();
    TSerie s;
    EXPECT_THROW(s.SetDatos(*q_), std::exception);
}

// The counter updates: each writes its own column, and the object follows
// only when the series row exists.
TEST_F(SerieTest, CounterUpdates) {
    // One case joins a column, the method that updates it and the field that must follow. The
    // method is held as a pointer to member, so all of them need the same signature: a statement
    // and the new number, with the count of rows as the result.
    struct Caso {
        const char *columna;
        int (TSerie::*actualizar)(db::Statement &, int);
        int TSerie::*campo;
    };
    const Caso casos[] = {
        {"SIGUIENTEFACTURA", &TSerie::ActualizarSiguienteFactura, &TSerie::SIGUIENTEFACTURA},
        {"SIGFACTURACOMPRA", &TSerie::ActualizarSigFacturaCompra, &TSerie::SIGFACTURACOMPRA},
        {"SIGALBARANVENTA", &TSerie::ActualizarSigAlbaranVenta, &TSerie::SIGALBARANVENTA},
        {"SIGALBARANCOMPRA", &TSerie::ActualizarSigAlbaranCompra, &TSerie::SIGALBARANCOMPRA},
        {"SIGPEDIDOCOMPRA", &TSerie::ActualizarSigPedidoCompra, &TSerie::SIGPEDIDOCOMPRA},
        {"SIGMOVIMIENTOCAJA", &TSerie::ActualizarSigMovimientoCaja, &TSerie::SIGMOVIMIENTOCAJA},
        {"SIGPEDIDOVENTA", &TSerie::ActualizarSigPedidoVenta, &TSerie::SIGPEDIDOVENTA},
        {"SIGPRESUPUESTOVENTA", &TSerie::ActualizarSigPresupuestoVenta, &TSerie::SIGPRESUPUESTOVENTA},
        {"SIGPRESUPUESTOCOMPRA", &TSerie::ActualizarSigPresupuestoCompra, &TSerie::SIGPRESUPUESTOCOMPRA},
    };
    // All the cases work on this single row, so the check after the loop covers what any of the
    // updates could have done to the ticket counter.
    Exec("INSERT INTO SERIE (SERIE_) VALUES (1)");
    for (const auto &c : casos) {
        TSerie s;
        s.SetSerie(1);
        // The inner parentheses are required: a call binds tighter than .*, so without them the
        // line would not compile.
        EXPECT_EQ((s.*c.actualizar)(*s_, 15), 1) << c.columna;
        EXPECT_EQ(s.*c.campo, 15) << c.columna;
        EXPECT_EQ(Columna(1, c.columna).toInt(), 15) << c.columna;

        TSerie sinFila;
        sinFila.SetSerie(99);
        // 4 is neither the default nor the number passed. With no row 99 the update touches 0
        // rows, and the object must keep 4, or it would show a counter that was never stored.
        sinFila.*c.campo = 4;
        EXPECT_EQ((sinFila.*c.actualizar)(*s_, 15), 0) << c.columna;
        EXPECT_EQ(sinFila.*c.campo, 4) << c.columna;
    }
    // Each operation wrote its own column only: the ticket counter never moved.
    EXPECT_EQ(Columna(1, "SIGUIENTETICKET").toInt(), 1);
}

TEST_F(SerieTest, AssignKeepsTheCashCounterAndTheUnitsReport) {
    TSerie origen;
    Rellenar(origen, 8);
    TSerie destino;
    // The three fields that Assign leaves alone get values unlike those of the source, where the
    // cash counter is 40, so a copy by mistake would be seen.
    destino.SIGMOVIMIENTOCAJA = 3;
    destino.FmtUdsClienteArticulo = "propio.fr3";
    destino.PrinterFmtUdsClienteArticulo = "propia";
    destino.Assign(origen);
    EXPECT_EQ(destino.SIGMOVIMIENTOCAJA, 3);
    EXPECT_EQ(destino.FmtUdsClienteArticulo, "propio.fr3");
    EXPECT_EQ(destino.PrinterFmtUdsClienteArticulo, "propia");
    for (const auto &t : kTextos) {
        // A std::string is made so that the comparisons below look at the letters; between two
        // char pointers they would compare addresses.
        std::string c = t.columna;
        if (c != "FmtUdsClienteArticulo" && c != "PrinterFmtUdsClienteArticulo") {
            EXPECT_EQ(destino.*t.campo, origen.*t.campo) << c;
        }
    }
    for (const auto &e : kEnteros) EXPECT_EQ(destino.*e.campo, origen.*e.campo) << e.columna;
    for (const auto &f : kFlags) EXPECT_TRUE(destino.*f.campo) << f.columna;
    EXPECT_EQ(destino.SERIE_, 8);
    EXPECT_FALSE(destino.ACTIVO);
    EXPECT_EQ(destino.CRITERIOCAJA, 'S');
    EXPECT_EQ(destino.Provincia.PROVINCIA, "Lugo");
    EXPECT_EQ(destino.Provincia.PROVINCIA_, 27);
    EXPECT_EQ(destino.Municipio->MUNICIPIO_, 27028);
    // The municipality has the same contents but is an object of its own. If the pointer were
    // shared, changing it in one series would change the other one too.
    EXPECT_NE(destino.Municipio.get(), origen.Municipio.get());
}

TEST_F(SerieTest, ParametersThatCannotBeBoundRunNothing) {
    TSerieParametroRoto s;
    s.SetSerie(6);
    // The failure does not leave Insertar as an exception. The caller gets 0, the user gets one
    // message, and the object stays new because no row was stored.
    EXPECT_EQ(s.Insertar(*s_), 0);
    EXPECT_TRUE(s.Nuevo);
    ASSERT_EQ(messages_.messages().size(), 1u);
    // rfind with position 0 can match only at the very start, so this asks whether the message
    // begins with the operation and the name of the entity. The reason that follows is left open.
    EXPECT_EQ(messages_.last().message.rfind("Save - Series de facturación: \n\n", 0), 0u);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SERIE").toInt(), 0);

    // The failed insert left the table empty, so the row for the update is made here with SQL,
    // under the same key as the object.
    Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, SIGUIENTEFACTURA) VALUES (6, 'Guardada', 12)");
    s.DESCRIPCION = "Cambiada";
    EXPECT_EQ(s.Actualizar(*s_), 0);
    ASSERT_EQ(messages_.messages().size(), 2u);
    EXPECT_EQ(messages_.last().message.rfind("Update - Series de facturación: \n\n", 0), 0u);
    // Both columns keep the values from the SQL insert, which proves that no part of the update
    // ran: neither the new description nor the object's own counter reached the row.
    EXPECT_EQ(Columna(6, "DESCRIPCION").toString(), "Guardada");
    EXPECT_EQ(Columna(6, "SIGUIENTEFACTURA").toInt(), 12);
}

// The key taken is said in Spanish, naming the series, after the operation.
TEST_F(SerieTest, FailedInsertSaysWhyInSpanish) {
    // Takes key 1 first, so the insert below meets a duplicate key.
    Exec("INSERT INTO SERIE (SERIE_) VALUES (1)");
    TSerie s;
    s.SetSerie(1);
    EXPECT_EQ(s.Insertar(*s_), 0);
    EXPECT_TRUE(s.Nuevo);
    ASSERT_EQ(messages_.messages().size(), 1u);
    EXPECT_EQ(messages_.last().message.rfind("Save - Series de facturación: \n\n", 0), 0u);
    // The text is searched for anywhere, because the operation comes before it. It names the
    // series by its number and gives the cause in words the user can act on.
    EXPECT_NE(messages_.last().message.find("No se ha guardado Serie 1: otro terminal acaba de guardar un registro "
                                            "con la misma clave"),
              std::string::npos)
        << messages_.last().message;

    TSerie sinFila;
    sinFila.SetSerie(42);
    // A failed save and an update without a row both return 0. Only the messages tell them apart,
    // which is why the count must still be 1 afterwards.
    EXPECT_EQ(sinFila.Actualizar(*s_), 0);  // nothing to update is no error
    EXPECT_EQ(messages_.messages().size(), 1u);
}

TEST_F(SerieTest, ConsultarOfAMissingSeriesFindsNothing) {
    TSerie s;
    s.SetSerie(77);
    // A text set beforehand shows that a search without a result leaves the fields as they were.
    // The caller learns of it from the 0 and from Nuevo staying true, not from an exception or
    // emptied fields.
    s.DESCRIPCION = "sin tocar";
    EXPECT_EQ(s.Consultar(*q_), 0);
    EXPECT_EQ(s.DESCRIPCION, "sin tocar");
    EXPECT_TRUE(s.Nuevo);
}

}  // namespace
