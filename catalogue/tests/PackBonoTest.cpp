// Packs and prepaid vouchers against the engine: the catalogue rows with their
// components, the light loads, the customer voucher numbers, the issue of a
// customer voucher (document column, dates, a number taken by another
// terminal, all or nothing), its read, delete and consumption rows.
#include "catalogue/Bono.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/Pack.h"
#include "db/Error.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"

#include <algorithm>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using Filas = std::vector<std::pair<std::string, double>>;

// Fixture that writes catalogue rows with plain SQL, runs the pack and voucher classes through the
// inherited statement `s_` and query `q_`, and checks the tables with its own selects. Expected
// values therefore don't depend on the classes under test reading their own rows back correctly.
class PackBonoTest : public MasterDbTest<> {
protected:
    // Seeds one article with a fixed CANTDISPONIBLE of 5, which later assertions count on: two
    // seeded articles add up to 10. The code is concatenated into the SQL, so it must not contain
    // a quote.
    void Articulo(const std::string &codigo, double coste = 0, bool disponibilidad = false,
                  const std::string &afectaStock = "S") {
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE, DISPONIBILIDAD, CANTDISPONIBLE, AFECTA_STOCK) "
             "VALUES ('" + codigo + "', 'Artículo " + codigo + "', " + std::to_string(coste) + ", " +
             (disponibilidad ? "1" : "0") + ", 5, '" + afectaStock + "')");
    }
    // Lines of a kit's table in the order they were written.
    Filas Lineas(const std::string &tabla, const std::string &clave, const std::string &codigo,
                 const std::string &columna = "FACTOR") {
        // RDB$DB_KEY is Firebird's record address. It stands in for a line number, which lets a
        // test compare the rows with the component list in list order. `columna` allows the same
        // reader to serve tables that keep UDS instead of FACTOR.
        db::Query q(*tr_);
        q.sql().add("SELECT ARTICULO_, " + columna + " FROM " + tabla + " WHERE " + clave + " = '" + codigo +
                    "' ORDER BY RDB$DB_KEY");
        q.open();
        Filas filas;
        for (q.first(); !q.eof(); q.next()) filas.emplace_back(q.field(0).asString(), q.field(1).asFloat());
        q.close();
        return filas;
    }
    // `desde` is whatever follows FROM, so callers may add a WHERE clause to the table name.
    int Cuenta(const std::string &desde) { return Scalar("SELECT COUNT(*) FROM " + desde).toInt(); }
    // Replaces the kit's components in memory. The list is cleared first, so a second call doesn't
    // add to the first. Costs are not set here; a test that checks PRECIOCOSTE must set them on
    // the components afterwards.
    static void Componentes(TKit &kit, const Filas &componentes) {
        kit.LimpiarComponentes();
        for (const auto &[codigo, factor] : componentes) {
            TArticulo &c = *kit.Componentes->emplace_back(CrearArticuloSuelto(TFamiliaSubFamilia::Compartida));
            c.SetCodigo(codigo);
            c.SetFactor(factor);
        }
    }
    // Sorted by code and then factor, so a comparison doesn't depend on the order in which the
    // load returned the components. Use `Lineas` where the order matters.
    static Filas Leidos(const TKit &kit) {
        Filas f;
        for (int i = 0; i < kit.GetNumComponentes(); ++i)
            f.emplace_back(kit.GetComponente(i)->ARTICULO_, kit.GetComponente(i)->FACTOR);
        std::sort(f.begin(), f.end());
        return f;
    }
};

// ---- Packs --------------------------------------------------------------------------------

TEST_F(PackBonoTest, APackIsSavedUpdatedAndReadWithExactlyItsComponents) {
    Articulo("BEB", 0.4);
    Articulo("BOC", 1.1);
    Articulo("POS", 0.7);
    TPack p;
    // Defaults of a pack just constructed, before any setter runs: family PAC and VAT 21. A
    // catalogue voucher starts with the same VAT but with an empty family.
    EXPECT_EQ(p.Articulo->GetFamilia().FAMILIA_, "PAC");
    EXPECT_EQ(p.Articulo->GetIva().IVA_, 21);
    p.SetCodigo("PK1");
    p.SetNombre("Pack merienda");
    p.SetPrecio(3.5);
    // BOC goes before BEB on purpose: the list is not alphabetical, so the check on ARTPACK can
    // tell list order from sorted order.
    Componentes(p, {{"BOC", 1}, {"BEB", 2}});
    p.GetComponente(0)->SetPrecioCoste(1.1);
    p.GetComponente(1)->SetPrecioCoste(0.4);
    // The result is 1 although two component rows and the pack's own article are stored as well,
    // so it can't be used to count components.
    EXPECT_EQ(p.Insertar(*s_), 1);
    EXPECT_FALSE(p.Nuevo || p.Modificado || p.Cargado);
    EXPECT_EQ(Lineas("ARTPACK", "PACK_", "PK1"), (Filas{{"BOC", 1}, {"BEB", 2}}));
    // The article's cost is the sum of component cost times factor: 1.1 x 1 + 0.4 x 2 = 1.9.
    EXPECT_DOUBLE_EQ(Scalar("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'PK1'").toDouble(), 1.1 + 0.8);
    EXPECT_EQ(Scalar("SELECT TARIFA1 FROM ARTICULO WHERE ARTICULO_ = 'PK1'").toDouble(), 3.5);

    TPack leido;
    leido.SetCodigo("PK1");
    // The read returns the rows it went through, one for each of the two components. A pack with
    // no components still gives 1, so 1 alone doesn't prove that there is a component.
    EXPECT_EQ(leido.Consultar(*q_), 2);
    EXPECT_TRUE(leido.Cargado);
    EXPECT_EQ(leido.NOMBRE, "Pack merienda");
    EXPECT_EQ(leido.GetPrecio(), 3.5) << "the own article read by code";
    EXPECT_EQ(Leidos(leido), (Filas{{"BEB", 2}, {"BOC", 1}}));
    EXPECT_EQ(leido.GetComponente(0)->NOMBRE.substr(0, 9), "Artículo");

    // The update leaves exactly the current components, in list order.
    Componentes(leido, {{"POS", 3}, {"BEB", 1}});
    leido.GetComponente(0)->SetPrecioCoste(0.7);
    leido.GetComponente(1)->SetPrecioCoste(0.4);
    leido.SetNombre("Pack tarde");
    EXPECT_EQ(leido.Actualizar(*s_), 1);
    // An object that was read stays loaded after its update, whereas the insert above left
    // `Cargado` false.
    EXPECT_TRUE(leido.Cargado);
    EXPECT_EQ(Lineas("ARTPACK", "PACK_", "PK1"), (Filas{{"POS", 3}, {"BEB", 1}}));
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM PACK WHERE PACK_ = 'PK1'").toString(), "Pack tarde");
    // The name is held twice, in PACK and in the pack's article, and the update has to change
    // both.
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM ARTICULO WHERE ARTICULO_ = 'PK1'").toString(), "Pack tarde");
    // 0.7 x 3 + 0.4 x 1 = 2.5, from the new components alone; the earlier 1.9 leaves no trace.
    EXPECT_DOUBLE_EQ(Scalar("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'PK1'").toDouble(), 2.1 + 0.4);
}

// Its article's cost as stored, a number or NULL: saved as read, the
// article costs what no components make, 0.
TEST_F(PackBonoTest, APackWithoutComponentsReadsOneRowAndSavesItsHeaderOnly) {
    Exec("INSERT INTO PACK (PACK_, NOMBRE) VALUES ('PK2', 'Vacío')");
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('PK2', 'Vacío')");
    for (const char *coste : {"9", "NULL"}) {
        SCOPED_TRACE(coste);
        Exec(std::string("UPDATE ARTICULO SET PRECIOCOSTE = ") + coste + " WHERE ARTICULO_ = 'PK2'");
        TPack leido;
        leido.SetCodigo("PK2");
        // X has no article row. If the read kept this leftover, the count below would be 1 and the
        // update would have a line to write to ARTPACK.
        Componentes(leido, {{"X", 1}});  // freed by the read
        EXPECT_EQ(leido.Consultar(*q_), 1);
        EXPECT_EQ(leido.GetNumComponentes(), 0);
        EXPECT_EQ(leido.NOMBRE, "Vacío");
        EXPECT_EQ(leido.Actualizar(*s_), 1);
        EXPECT_EQ(Cuenta("ARTPACK"), 0);
        // Null is checked apart from the number, so a cost left as NULL can't pass for a stored 0.
        const db::Value guardado = Scalar("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'PK2'");
        EXPECT_FALSE(guardado.isNull());
        EXPECT_EQ(guardado.toDouble(), 0);
    }
    TPack p;
    p.SetCodigo("PK2");
    // A fresh read of the same empty pack, so the component added next is the sole source of the
    // new cost: 0.4 x 2 = 0.8.
    ASSERT_EQ(p.Consultar(*q_), 1);
    Articulo("BEB", 0.4);
    Componentes(p, {{"BEB", 2}});
    p.GetComponente(0)->SetPrecioCoste(0.4);
    EXPECT_EQ(p.Actualizar(*s_), 1);
    EXPECT_DOUBLE_EQ(Scalar("SELECT PRECIOCOSTE FROM ARTICULO WHERE ARTICULO_ = 'PK2'").toDouble(), 0.8)
        << "a component given to it gives its article its cost";
}

TEST_F(PackBonoTest, TheLightLoadTakesStockFlagsAndLeavesThePacksNameAndCode) {
    // The two articles carry opposite flags: BEB has availability and affects stock, BOC has
    // neither. A flag that was swapped, or left at a default, would fail on one of them.
    Articulo("BEB", 0, true);
    Articulo("BOC", 0, false, "N");
    Exec("INSERT INTO PACK (PACK_, NOMBRE) VALUES ('PK3', 'Pack')");
    Exec("INSERT INTO ARTPACK (PACK_, ARTICULO_, FACTOR) VALUES ('PK3', 'BOC', 1)");
    Exec("INSERT INTO ARTPACK (PACK_, ARTICULO_, FACTOR) VALUES ('PK3', 'BEB', 2)");
    TPack p;
    p.SetCodigo("PK3");
    // This name differs from the stored 'Pack', so the check after the load shows that the stored
    // name was not copied over it.
    p.SetNombre("Sin leer");
    p.CargarComponentes(*q_);
    EXPECT_EQ(p.NOMBRE, "Sin leer");
    EXPECT_EQ(p.Articulo->ARTICULO_, "PK3");
    ASSERT_EQ(p.GetNumComponentes(), 2);
    // BEB comes first although BOC was inserted first: the light load doesn't return components in
    // insertion order.
    const TArticulo &beb = *p.GetComponente(0);
    EXPECT_EQ(beb.ARTICULO_, "BEB");
    EXPECT_EQ(beb.NOMBRE, "Artículo BEB");
    EXPECT_EQ(beb.FACTOR, 2);
    EXPECT_TRUE(beb.DISPONIBILIDAD);
    EXPECT_EQ(beb.CANTDISPONIBLE, 5);
    EXPECT_TRUE(beb.AFECTA_STOCK);
    const TArticulo &boc = *p.GetComponente(1);
    EXPECT_FALSE(boc.DISPONIBILIDAD);
    EXPECT_FALSE(boc.AFECTA_STOCK);
}

TEST_F(PackBonoTest, ExisteAsksTheKindsOwnTable) {
    // Each code exists in one table only, so a lookup in the wrong table gives the wrong answer in
    // both directions.
    Exec("INSERT INTO PACK (PACK_, NOMBRE) VALUES ('K1', 'Pack')");
    Exec("INSERT INTO BONO (BONO_, NOMBRE) VALUES ('K2', 'Bono')");
    struct Caso {
        bool bono;
        const char *codigo;
        bool existe;
    } casos[] = {{false, "K1", true}, {false, "K2", false}, {true, "K2", true}, {true, "K1", false}};
    for (const Caso &c : casos) {
        // The voucher is handled through a `TPack` pointer, so the table asked must follow from
        // the object itself and not from the static type. Deleting it through that pointer also
        // relies on a virtual destructor in `TPack`.
        std::unique_ptr<TPack> k = c.bono ? std::make_unique<TBono>() : std::make_unique<TPack>();
        k->SetCodigo(c.codigo);
        EXPECT_EQ(k->Existe(*q_), c.existe) << (c.bono ? "bono " : "pack ") << c.codigo;
    }
}

TEST_F(PackBonoTest, DeletingAPackLeavesItsOwnArticleAndACopyIsDeep) {
    Articulo("BEB");
    TPack p;
    p.SetCodigo("PK4");
    p.SetNombre("Pack");
    p.SetPrecio(2);
    Componentes(p, {{"BEB", 2}});
    p.Insertar(*s_);

    TPack copia;
    copia.Assign(p);
    EXPECT_EQ(copia.CODIGO, "PK4");
    EXPECT_EQ(copia.GetPrecio(), 2);
    ASSERT_EQ(copia.GetNumComponentes(), 1);
    // Different addresses show that the copy owns separate component objects. Were they shared,
    // emptying `p` in the delete below would also pull them from under `copia`.
    EXPECT_NE(copia.GetComponente(0), p.GetComponente(0));
    EXPECT_EQ(copia.GetComponente(0)->FACTOR, 2);

    // The delete clears the pack row, its lines and the components in memory, but the article with
    // the pack's code stays in ARTICULO.
    EXPECT_EQ(p.Eliminar(*s_), 1);
    EXPECT_EQ(p.GetNumComponentes(), 0);
    EXPECT_EQ(Cuenta("PACK"), 0);
    EXPECT_EQ(Cuenta("ARTPACK"), 0);
    EXPECT_EQ(Cuenta("ARTICULO WHERE ARTICULO_ = 'PK4'"), 1);
}

// ---- Catalogue vouchers ----------------------------------------------------------------------

TEST_F(PackBonoTest, AVoucherRoundTripsWithItsValidityAndItsDeleteTakesItsLines) {
    Articulo("SES", 3);
    Articulo("TOA", 0.5, true);
    TBono b;
    EXPECT_EQ(b.Articulo->GetFamilia().FAMILIA_, "");
    EXPECT_EQ(b.Articulo->GetIva().IVA_, 21);
    b.SetCodigo("BN1");
    b.SetNombre("Diez sesiones");
    b.SetDiasCaducidad(90);
    Componentes(b, {{"SES", 10}, {"TOA", 1}});
    EXPECT_EQ(b.Insertar(*s_), 1);
    EXPECT_EQ(Lineas("ARTBONO", "BONO_", "BN1"), (Filas{{"SES", 10}, {"TOA", 1}}));

    TBono leido;
    leido.SetCodigo("BN1");
    EXPECT_EQ(leido.Consultar(*q_), 2);
    EXPECT_EQ(leido.DIASCADUCIDAD, 90);
    EXPECT_EQ(leido.NOMBRE, "Diez sesiones");
    EXPECT_EQ(Leidos(leido), (Filas{{"SES", 10}, {"TOA", 1}}));
    leido.SetDiasCaducidad(30);
    // The new list drops SES and changes TOA from 1 to 2; the SES row must be gone from ARTBONO
    // after the update.
    Componentes(leido, {{"TOA", 2}});
    EXPECT_EQ(leido.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT DIASCADUCIDAD FROM BONO WHERE BONO_ = 'BN1'").toInt(), 30);
    EXPECT_EQ(Lineas("ARTBONO", "BONO_", "BN1"), (Filas{{"TOA", 2}}));

    TBono copia;
    // Goes through the assignment operator, where the pack test uses `Assign`. The voucher's own
    // validity must be carried along with the code and components.
    copia = leido;
    EXPECT_EQ(copia.DIASCADUCIDAD, 30);
    EXPECT_EQ(copia.CODIGO, "BN1");
    EXPECT_EQ(copia.GetNumComponentes(), 1);

    EXPECT_EQ(leido.Eliminar(*s_), 1);
    EXPECT_EQ(leido.GetNumComponentes(), 0);
    EXPECT_EQ(Cuenta("BONO"), 0);
    EXPECT_EQ(Cuenta("ARTBONO"), 0) << "the lines went with the voucher";
    EXPECT_EQ(Cuenta("ARTICULO WHERE ARTICULO_ = 'BN1'"), 1);
}

TEST_F(PackBonoTest, AVouchersLightLoadCarriesNoAvailabilityFlag) {
    // Both articles are marked available with 5 units each, so there is stock that could be
    // discounted. What the last checks prove is that the voucher leaves it alone.
    Articulo("TOA", 0, true, "N");
    Articulo("SES", 0, true);
    Exec("INSERT INTO BONO (BONO_, NOMBRE, DIASCADUCIDAD) VALUES ('BN2', 'Bono toallas', 15)");
    Exec("INSERT INTO ARTBONO (BONO_, ARTICULO_, FACTOR) VALUES ('BN2', 'TOA', 4)");
    Exec("INSERT INTO ARTBONO (BONO_, ARTICULO_, FACTOR) VALUES ('BN2', 'SES', 1)");
    TBono b;
    b.SetCodigo("BN2");
    b.CargarComponentes(*q_);
    // Unlike the pack's light load, the voucher's does fill in the name, and the validity days
    // with it.
    EXPECT_EQ(b.NOMBRE, "Bono toallas");
    EXPECT_EQ(b.DIASCADUCIDAD, 15);
    ASSERT_EQ(b.GetNumComponentes(), 2);
    EXPECT_EQ(b.GetComponente(0)->ARTICULO_, "SES");
    EXPECT_TRUE(b.GetComponente(0)->AFECTA_STOCK);
    EXPECT_EQ(b.GetComponente(1)->FACTOR, 4);
    EXPECT_FALSE(b.GetComponente(1)->AFECTA_STOCK);
    // The loaded components don't carry the availability flag, so nothing is discounted even
    // though the articles have it set: the total stays at 5 + 5 = 10.
    const TResultadoDescuento r = b.DescontarCantDisponible(*s_, 1);
    EXPECT_EQ(r.Descontados, 0);
    EXPECT_EQ(Scalar("SELECT SUM(CANTDISPONIBLE) FROM ARTICULO").toDouble(), 10);
}

// ---- Customer vouchers ----------------------------------------------------------------------

TEST_F(PackBonoTest, TheFirstFreeCustomerVoucherNumber) {
    // A block's numbers start at block x 1000000 + 1. With block 2 and branch 7, 2000001 and
    // 2000002 taken give 2000003, while 1 and 5000001 lie outside the block and don't count. With
    // branch 0 or -1 the block is ignored and the search starts at 1, which is why block 3 with
    // branch 0 expects 3.
    struct Caso {
        const char *que;
        std::vector<int> existentes;
        int bloque, delegacion, esperado;
    } casos[] = {
        {"empty table", {}, 0, 0, 1},
        {"a gap is reused", {1, 2, 3, 5}, 0, 0, 4},
        {"branch -1 ignores the block", {1, 2, 3, 5}, 2, -1, 4},
        {"no gap", {1, 2}, 3, 0, 3},
        {"the block's first numbers taken", {2000001, 2000002, 1, 5000001}, 2, 7, 2000003},
        {"a block without numbers of its own", {1, 2, 1000001, 3000001}, 2, 7, 2000001},
        {"the numbers below a block do not count", {1, 2, 3}, 1, 4, 1000001},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.que);
        // The answer depends on the rows present in the table, so the previous case's numbers must
        // go first.
        Exec("DELETE FROM CLIBONO");
        for (int n : c.existentes) Exec("INSERT INTO CLIBONO (IDCLIBONO_) VALUES (" + std::to_string(n) + ")");
        TBono b;
        EXPECT_EQ(b.GetPrimerIdCliBonoLibre(*s_, c.bloque, c.delegacion), c.esperado);
        // The number is both returned and left in the voucher, ready for the issue that follows.
        EXPECT_EQ(b.IDCLIBONO_, c.esperado);
    }
}

// A branch's block of customer voucher numbers that the INTEGER column
// cannot hold (block 2148 starts at 2148000001) has no number free: the
// voucher is refused with the reason, before anything is written.
TEST_F(PackBonoTest, ABlockPastWhatTheColumnHoldsHasNoFreeNumber) {
    TBono b;
    b.SetIdCliBono(5);
    // 2147000001 is below the INTEGER limit of 2147483647, while the next block's first number,
    // 2148000001, is above it.
    EXPECT_EQ(b.GetPrimerIdCliBonoLibre(*s_, 2147, 7), 2147000001) << "the last block that fits";
    try {
        b.GetPrimerIdCliBonoLibre(*s_, 2148, 7);
        ADD_FAILURE() << "a number past the column was given";
    } catch (const std::runtime_error &e) {
        // The message has to name the block, so the user can tell which setting ran out of range.
        EXPECT_NE(std::string(e.what()).find("2148"), std::string::npos) << e.what();
    }
    // The value is the one from the successful call, not the initial 5: a refused search must not
    // touch `IDCLIBONO_`.
    EXPECT_EQ(b.IDCLIBONO_, 2147000001) << "the voucher keeps the number it had";
}

// Adds the three articles that the issued vouchers use as components. Tests of customer vouchers
// that need a ready voucher build on this fixture.
class CliBonoTest : public PackBonoTest {
protected:
    void SetUp() override {
        // The base set-up goes first because `Articulo` inserts through what the inherited fixture
        // provides.
        PackBonoTest::SetUp();
        Articulo("SES");
        Articulo("TOA");
        Articulo("AGU");
    }
    // A voucher ready to issue: three components, as the sale line prepares it.
    static void Preparar(TBono &b, int numero, const std::string &columna) {
        // The customer is left out because it is an argument of the issue, and the dates because
        // they vary by test. No BONO row for BN1 is created either: the issue works from the
        // values in memory.
        b.SetCodigo("BN1");
        b.SetNombre("Bono spa");
        Componentes(b, {{"SES", 10}, {"TOA", 2}, {"AGU", 5}});
        b.SetIdCliBono(numero);
        b.SetDocField(columna);
        b.SetSerie(3);
        b.SetNDoc(1234);
        b.SetDelegacion(7);
        b.SetObservaciones("Emitido en el ticket 3/1234");
    }
};

TEST_F(CliBonoTest, IssuedForATicketOrAnInvoiceWithAndWithoutDates) {
    const db::DateTime caduca = db::DateTime::fromParts(2027, 3, 31, 18, 30);
    const db::DateTime emitido = db::DateTime::fromParts(2026, 12, 1, 9, 15);
    // `columna` is what the caller sets and `docventa` what a later read gives back: "ticket_"
    // goes in and "TICKET" comes out, without the underscore. The lower-case name in one case and
    // upper-case in the other show that case doesn't matter.
    struct Caso {
        int numero;
        const char *columna;
        db::DateTime caducidad, fecha;
        const char *docventa;
    } casos[] = {
        {11, "ticket_", caduca, emitido, "TICKET"},
        {12, "FACTURA_", db::DateTime(), db::DateTime(), "FACTURA"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.columna);
        TBono b;
        Preparar(b, c.numero, c.columna);
        b.SetFechaCaducidad(c.caducidad);
        b.FECHA = c.fecha;
        // Taken before the issue, so that a voucher without a date can be checked to lie between
        // this moment and the one after the insert.
        const db::DateTime antes = db::DateTime::now();
        // Returns the component rows written, three here, not the single CLIBONO row.
        EXPECT_EQ(b.InsertarCliBono(*s_, 42), 3);
        const std::string donde = " FROM CLIBONO WHERE IDCLIBONO_ = " + std::to_string(c.numero);
        EXPECT_EQ(Scalar("SELECT CLIENTE_" + donde).toInt(), 42);
        EXPECT_EQ(Scalar("SELECT BONO_" + donde).toString(), "BN1");
        EXPECT_EQ(Scalar("SELECT NOMBRE" + donde).toString(), "Bono spa");
        EXPECT_EQ(Scalar("SELECT SERIE_" + donde).toInt(), 3);
        EXPECT_EQ(Scalar("SELECT DELEGACION" + donde).toInt(), 7);
        const bool ticket = std::string(c.docventa) == "TICKET";
        // Exactly one of the two document columns is filled; the other stays NULL, which is how
        // the read tells a ticket from an invoice.
        EXPECT_EQ(Scalar("SELECT TICKET_" + donde).isNull(), !ticket);
        EXPECT_EQ(Scalar("SELECT FACTURA_" + donde).isNull(), ticket);
        EXPECT_EQ(Scalar("SELECT COALESCE(TICKET_, FACTURA_)" + donde).toInt(), 1234);
        // A default `DateTime` has `days()` equal to 0 and means no date. Given dates lose their
        // time: 31 March 2027 18:30 is stored as that day alone, and a missing expiry is stored as
        // NULL.
        if (c.caducidad.days() != 0)
            EXPECT_EQ(Scalar("SELECT FECHACADUCIDAD" + donde).toDateTime(), caduca.date());
        else
            EXPECT_TRUE(Scalar("SELECT FECHACADUCIDAD" + donde).isNull());
        const db::DateTime fecha = Scalar("SELECT FECHA" + donde).toDateTime();
        if (c.fecha.days() != 0) {
            EXPECT_EQ(fecha, emitido.date());
        } else {
            // With no date given, the issue stores the current moment including its time. The
            // second of margin on either side absorbs rounding between the clock reading and the
            // column.
            EXPECT_GE(fecha, antes.addSeconds(-1));
            EXPECT_LE(fecha, db::DateTime::now().addSeconds(1));
        }
        EXPECT_EQ(Lineas("ARTCLIBONO", "IDCLIBONO_", std::to_string(c.numero), "UDS"),
                  (Filas{{"SES", 10}, {"TOA", 2}, {"AGU", 5}}));

        // Read back in a fresh object, consumed units seeded as other terminals keep them.
        Exec("UPDATE ARTCLIBONO SET UDS_CONSUMIDAS = 4 WHERE ARTICULO_ = 'SES'");
        Exec("UPDATE CLIBONO SET CONSUMIDO = 1 WHERE IDCLIBONO_ = " + std::to_string(c.numero));
        TBono leido;
        leido.SetIdCliBono(c.numero);
        // A zero argument means the number already set in the object; a number passed explicitly
        // is used instead, as the read of voucher 40 does.
        EXPECT_EQ(leido.ConsultarCliBono(*q_, 0), 3);
        EXPECT_EQ(leido.CODIGO, "BN1");
        EXPECT_EQ(leido.DocField, c.docventa);
        EXPECT_EQ(leido.NDOC, 1234);
        EXPECT_EQ(leido.SERIE_, 3);
        EXPECT_EQ(leido.DELEGACION, 7);
        EXPECT_EQ(leido.OBSERVACIONES, "Emitido en el ticket 3/1234");
        EXPECT_TRUE(leido.CONSUMIDO);
        EXPECT_EQ(leido.FECHACADUCIDAD.days() != 0, c.caducidad.days() != 0);
        EXPECT_EQ(Leidos(leido), (Filas{{"AGU", 5}, {"SES", 10}, {"TOA", 2}}));
        for (int i = 0; i < 3; ++i) {
            const TArticulo &comp = *leido.GetComponente(i);
            EXPECT_EQ(comp.UdsConsumidas, comp.ARTICULO_ == "SES" ? 4 : 0) << comp.ARTICULO_;
        }
        // The seeding update above filters by article and not by voucher, so it reaches all SES
        // rows in the table; this puts the units back to 0 before the next case.
        Exec("UPDATE ARTCLIBONO SET UDS_CONSUMIDAS = 0");
    }
}

TEST_F(CliBonoTest, AnyOtherDocumentColumnIsRefusedBeforeWriting) {
    // A column name can't be bound as a parameter, so it must match an allowed name in full.
    // Refused here are an empty name, another real column, text that would extend the statement,
    // and "ticket" without its underscore.
    for (const char *columna : {"", "serie_", "ticket_, cliente_", "ticket_) VALUES (1); --", "ticket"}) {
        TBono b;
        Preparar(b, 20, columna);
        // The type matters: `std::invalid_argument` comes from the check on the name, whereas a
        // refusal by the engine would arrive as `db::Error`.
        EXPECT_THROW(b.InsertarCliBono(*s_, 1), std::invalid_argument) << columna;
    }
    EXPECT_EQ(Cuenta("CLIBONO"), 0);
    EXPECT_EQ(Cuenta("ARTCLIBONO"), 0);
}

TEST_F(CliBonoTest, ANumberTakenByAnotherTerminalIsRefusedAndNamed) {
    for (bool confirmado : {true, false}) {
        SCOPED_TRACE(confirmado ? "committed" : "still in its transaction");
        // A different number for each round, so the row of the first can't cause the conflict
        // expected in the second.
        const int numero = confirmado ? 30 : 31;
        // A second connection with its own transaction plays the other terminal. In the
        // uncommitted round its row can't be read from here, yet the duplicate key must still stop
        // the issue.
        std::unique_ptr<db::Database> otra = db_->connectAgain();
        db::Transaction trOtra(*otra);
        db::Statement s(trOtra);
        s.sql().add("INSERT INTO CLIBONO (IDCLIBONO_, BONO_) VALUES (" + std::to_string(numero) + ", 'OTRO')");
        s.execute();
        if (confirmado) trOtra.commit();

        TBono b;
        Preparar(b, numero, "ticket_");
        try {
            b.InsertarCliBono(*s_, 1);
            ADD_FAILURE() << "the second issue of the number went through";
        } catch (const db::Error &e) {
            EXPECT_NE(std::string(e.what()).find("número " + std::to_string(numero)), std::string::npos) << e.what();
        }
        // The rollback waits until after the attempt, because the other transaction has to hold
        // the number while the issue runs.
        if (!confirmado) trOtra.rollback();
        EXPECT_EQ(Cuenta("ARTCLIBONO"), 0);
        // This row was committed by the other connection, so undoing the test's own work wouldn't
        // remove it; it has to be deleted explicitly.
        if (confirmado) db_->exec("DELETE FROM CLIBONO WHERE IDCLIBONO_ = 30");
    }
}

TEST_F(CliBonoTest, ACustomerVoucherWithoutComponentRowsReadsOneRow) {
    // FACTURA_ is filled and TICKET_ left out, so the read must derive the document kind, and
    // `NDOC` 77, from the column that isn't NULL.
    Exec("INSERT INTO CLIBONO (IDCLIBONO_, BONO_, NOMBRE, FACTURA_, SERIE_) VALUES (40, 'BN1', 'Bono spa', 77, 2)");
    TBono b;
    EXPECT_EQ(b.ConsultarCliBono(*q_, 40), 1);
    EXPECT_EQ(b.GetNumComponentes(), 0);
    EXPECT_EQ(b.NOMBRE, "Bono spa");
    EXPECT_EQ(b.DocField, "FACTURA");
    EXPECT_EQ(b.NDOC, 77);
    EXPECT_FALSE(b.CONSUMIDO);
}

TEST_F(CliBonoTest, DeletingByNumberOrByZeroTakesItsRowsAndResetsTheVoucher) {
    for (int n : {50, 51}) {
        TBono b;
        Preparar(b, n, "ticket_");
        b.InsertarCliBono(*s_, 1);
    }
    // Gives voucher 51 a consumption row, so the delete has rows in a third table to clear as
    // well.
    Exec("INSERT INTO CONSUMO_ARTCLIBONO (IDCLIBONO_, VENDEDOR_, ARTICULO_, UDS) VALUES (51, 'V1', 'SES', 1)");

    TBono porNumero;
    porNumero.SetObservaciones("se queda");
    porNumero.SetDelegacion(7);
    // This object never read voucher 50: the number passed is enough to delete it, and the object
    // is still reset afterwards.
    EXPECT_EQ(porNumero.EliminarCliBono(*s_, 50), 1);
    TBono propio;
    ASSERT_EQ(propio.ConsultarCliBono(*q_, 51), 3);
    EXPECT_EQ(propio.IDCLIBONO_, 51);
    // Zero deletes the voucher that the object holds, here 51.
    EXPECT_EQ(propio.EliminarCliBono(*s_, 0), 1);
    for (TBono *b : {&porNumero, &propio}) {
        EXPECT_EQ(b->IDCLIBONO_, 0);
        EXPECT_EQ(b->CODIGO, "");
        EXPECT_EQ(b->GetNumComponentes(), 0);
        EXPECT_EQ(b->DocField, "");
        EXPECT_EQ(b->NDOC, 0);
        EXPECT_TRUE(b->Nuevo);
    }
    EXPECT_EQ(porNumero.OBSERVACIONES, "se queda") << "observations and branch are kept";
    EXPECT_EQ(porNumero.DELEGACION, 7);
    EXPECT_EQ(Cuenta("CLIBONO"), 0);
    EXPECT_EQ(Cuenta("ARTCLIBONO"), 0);
    EXPECT_EQ(Cuenta("CONSUMO_ARTCLIBONO"), 0);
}

TEST_F(CliBonoTest, AConsumptionWritesOneRowPerComponent) {
    TBono otro;
    // Voucher 61 is issued so that the consumption recorded later under an explicit number has a
    // voucher to belong to.
    Preparar(otro, 61, "ticket_");
    otro.InsertarCliBono(*s_, 1);
    TBono b;
    Preparar(b, 60, "ticket_");
    b.InsertarCliBono(*s_, 1);
    // Units are set for SES and AGU but not for TOA, which must still get its row, with 0 units.
    b.GetComponente(0)->UdsConsumidas = 1;
    b.GetComponente(2)->UdsConsumidas = 2.5;
    b.InsertarConsumo(*s_, "V9", 0);
    // The explicit number decides where the rows go: the components of `b`, voucher 60, are
    // recorded under 61, and the rows of 60 stay as the first call left them.
    b.InsertarConsumo(*s_, "V8", 61);
    EXPECT_EQ(Lineas("CONSUMO_ARTCLIBONO", "IDCLIBONO_", "60", "UDS"), (Filas{{"SES", 1}, {"TOA", 0}, {"AGU", 2.5}}));
    EXPECT_EQ(Cuenta("CONSUMO_ARTCLIBONO WHERE IDCLIBONO_ = 60 AND VENDEDOR_ = 'V9'"), 3);
    EXPECT_EQ(Cuenta("CONSUMO_ARTCLIBONO WHERE IDCLIBONO_ = 61 AND VENDEDOR_ = 'V8'"), 3);
}

// An issue refused on any of its rows leaves none of them: the caller that
// reports it and commits stores nothing of the voucher, and reads why in
// Spanish with the voucher named. Customer voucher 30 is issued already.
class CliBonoRechazadoTest : public PackBonoTest, public ::testing::WithParamInterface<testsupport::Rechazo> {
protected:
    static void SetUpTestSuite() {
        // The base suite set-up must run first, since `db_` is used right after it. Voucher 30 is
        // written through `db_` itself, once for the suite, so it is in place for the cases that
        // collide with it or delete it.
        PackBonoTest::SetUpTestSuite();
        db_->exec("INSERT INTO CLIBONO (IDCLIBONO_, BONO_, NOMBRE) VALUES (30, 'BN1', 'Bono spa')");
        db_->exec("INSERT INTO ARTCLIBONO (IDCLIBONO_, ARTICULO_, UDS) VALUES (30, 'SES', 10)");
    }

public:
    // Customer voucher `numero` of "Bono spa" issued on ticket 3/1234 with these components.
    static testsupport::LeerYGuardar Emitido(int numero, Filas componentes) {
        // Number and components are captured by value because the function runs long after
        // `Emitido` has returned. It builds a new voucher on each run, so no state passes from one
        // attempt to another.
        return [numero, componentes](db::Query &, db::Statement &s) {
            TBono b;
            b.SetCodigo("BN1");
            b.SetNombre("Bono spa");
            Componentes(b, componentes);
            b.SetIdCliBono(numero);
            b.SetDocField("ticket_");
            b.SetSerie(3);
            b.SetNDoc(1234);
            testsupport::MemoriaDevuelta([&] { return MemoriaDe(b); }, [&] { b.InsertarCliBono(s, 1); });
        };
    }
    // What the issue may change of the voucher in memory: its number, flags,
    // document, dates and components.
    static std::string MemoriaDe(const TBono &b) {
        // Fifteen digits keep small differences in factors and units visible in the text. Two
        // snapshots are equal when none of the listed fields changed; dates count by day.
        std::ostringstream t;
        t << std::setprecision(15) << b.IDCLIBONO_ << " nuevo " << b.Nuevo << " modificado " << b.Modificado
          << " cargado " << b.Cargado << " " << b.DocField << " " << b.SERIE_ << "/" << b.NDOC << " fecha "
          << b.FECHA.days() << " caduca " << b.FECHACADUCIDAD.days() << " consumido " << b.CONSUMIDO;
        for (int i = 0; i < b.GetNumComponentes(); ++i) {
            const TArticulo &c = *b.GetComponente(i);
            t << "; " << c.ARTICULO_ << " x" << c.FACTOR << " usadas " << c.UdsConsumidas;
        }
        return t.str();
    }
};

TEST_P(CliBonoRechazadoTest, LeavesNothingOfTheVoucherAndNamesIt) {
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, GetParam()));
}

// Each entry joins an attempt with the text its refusal must show. Entries are matched by position
// with `kRechazosCliBonoNombres`, so a case added, removed or moved here needs the same change
// there.
const testsupport::Rechazo kRechazosCliBono[] = {
    testsupport::Rechazo{"", CliBonoRechazadoTest::Emitido(30, {{"SES", 10}, {"TOA", 2}}),
                         "el bono de cliente número 30 «Bono spa»",
                         "otro terminal acaba de guardar un registro con la misma clave"},
    testsupport::Rechazo{"INSERT INTO CLIBONO (IDCLIBONO_, BONO_) VALUES (31, 'OTRO')",
                         CliBonoRechazadoTest::Emitido(31, {{"SES", 10}}), "el bono de cliente número 31 «Bono spa»",
                         ""},
    // A customer voucher deleted while another terminal holds one of its
    // component rows, which the engine deletes with it.
    testsupport::Rechazo{"UPDATE ARTCLIBONO SET UDS = 11 WHERE IDCLIBONO_ = 30",
                         [](db::Query &, db::Statement &s) {
                             TBono b;
                             // The voucher holds just its number and is not read first, which is
                             // why the expected text names number 30 without «Bono spa».
                             b.SetIdCliBono(30);
                             testsupport::MemoriaDevuelta([&] { return CliBonoRechazadoTest::MemoriaDe(b); },
                                                          [&] { b.EliminarCliBono(s, 0); });
                         },
                         "el bono de cliente número 30", "otro terminal está cambiando ahora estos datos",
                         testsupport::Aviso::LanzadoOEnCaja, testsupport::Accion::Eliminar},
    // The voucher row is written; its second component names an article
    // code longer than the table holds, and is refused.
    testsupport::Rechazo{"", CliBonoRechazadoTest::Emitido(32, {{"SES", 10}, {"UNCODIGOLARGUISIMO", 1}}),
                         "el bono de cliente número 32 «Bono spa»", "la base de datos lo ha rechazado"},
};

// Must hold a name for each entry above, in the same order: a missing one would make the generator
// read past the end. GoogleTest also requires the names to be unique and free of spaces.
const char *const kRechazosCliBonoNombres[] = {
    "ANumberIssuedAlready",
    "ANumberAnotherTerminalIsIssuing",
    "ADeleteWhileAComponentRowIsHeld",
    "AComponentRefusedAfterTheVoucherRow",
};

INSTANTIATE_TEST_SUITE_P(Rechazos, CliBonoRechazadoTest, ::testing::ValuesIn(kRechazosCliBono),
                         [](const auto &info) { return std::string(kRechazosCliBonoNombres[info.index]); });

}  // namespace
