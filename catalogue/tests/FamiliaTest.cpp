// Families and subfamilies against the engine: aliased and plain reads, the
// subfamilies a family loads, the subfamily's property rows and the parts an
// emptied articles list frees.
#include "catalogue/tests/ArticuloPrueba.h"
#include "catalogue/Articulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/Magnitud.h"
#include "parties/Proveedor.h"
#include "testsupport/MasterDbTest.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using FamiliaTest = MasterDbTest<>;
using SubFamiliaTest = MasterDbTest<>;

// Follows one family through insert, update, read, clearing and delete. Writes go through the
// statement s_ and reads through the query q_. The code is typed as "beb" and is "BEB" both in the
// table and in the object once Insertar returns.
TEST_F(FamiliaTest, StoredUpperCasedAndFoundAgain) {
    TFamilia f;
    f.Init();
    f.SetCodigo("beb");
    f.SetNombre("Bebidas frías");
    f.CTACON = "70000001";
    f.CTACON_COMPRAS = "60000001";
    EXPECT_EQ(f.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT FAMILIA_ FROM FAMILIA").toString(), "BEB");
    EXPECT_EQ(f.FAMILIA_, "BEB");
    EXPECT_FALSE(f.Nuevo);
    // Inserting clears Nuevo but does not set Cargado; in this sequence the flag turns true with
    // the update below.
    EXPECT_FALSE(f.Cargado);

    f.SetNombre("Bebidas");
    EXPECT_EQ(f.Actualizar(*s_), 1);  // the update right after the insert finds the row
    EXPECT_TRUE(f.Cargado);
    ASSERT_EQ(f.Consultar(*q_), 1);

    // A second object starts empty, so the values checked here can only have come from the table
    // and not from what f still holds in memory.
    TFamilia leida;
    leida.SetCodigo("BEB");
    ASSERT_EQ(leida.Consultar(*q_), 1);
    EXPECT_EQ(leida.GetDescripcion(), "Bebidas");
    EXPECT_EQ(leida.CTACON, "70000001");
    EXPECT_EQ(leida.CTACON_COMPRAS, "60000001");
    EXPECT_TRUE(leida.Cargado);

    // An emptied account must overwrite the stored one: if Actualizar skipped empty fields,
    // "70000001" would still be in the row.
    leida.CTACON.clear();
    EXPECT_EQ(leida.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT CTACON FROM FAMILIA").toString(), "");

    EXPECT_EQ(leida.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FAMILIA").toInt(), 0);
    // Reading a deleted family is no error: Consultar returns 0, and no message is reported.
    EXPECT_EQ(leida.Consultar(*q_), 0);
    EXPECT_TRUE(messages_.empty());
}

// SetDatos is called directly on a SELECT *, so it has to find the fields under the table's own
// column names. The INSERT has no column list and depends on the order code, name, CTACON,
// CTACON_COMPRAS.
TEST_F(FamiliaTest, PlainRowReadsItsOwnColumnNames) {
    Exec("INSERT INTO FAMILIA VALUES ('CAR', 'Carnes', '700', '600')");
    q_->sql().add("SELECT * FROM FAMILIA");
    q_->open();
    TFamilia f;
    f.SetDatos(*q_);
    EXPECT_EQ(f.FAMILIA_, "CAR");
    EXPECT_EQ(f.NOMBRE, "Carnes");
    EXPECT_EQ(f.CTACON, "700");
    EXPECT_EQ(f.CTACON_COMPRAS, "600");
    EXPECT_TRUE(f.Cargado);
}

// Cargar does not filter by the family's code: BEB has two subfamilies and CAR one, and loading
// BEB returns all three.
TEST_F(FamiliaTest, CargarAppendsEverySubfamilyOfTheTable) {
    Exec("INSERT INTO FAMILIA VALUES ('BEB', 'Bebidas', NULL, NULL)");
    Exec("INSERT INTO FAMILIA VALUES ('CAR', 'Carnes', NULL, NULL)");
    Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE, CTACON, CTACON_COMPRAS) VALUES ('VIN', 'BEB', 'Vinos', '7001', '6001')");
    Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('AGU', 'BEB', 'Aguas')");
    Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('TER', 'CAR', 'Ternera')");

    TFamilia f;
    f.SetCodigo("BEB");
    EXPECT_EQ(f.Cargar(*q_), 3);  // the other family's subfamily too
    ASSERT_EQ(f.GetCount(), 3);
    std::vector<std::string> codes;
    // The rows went in as VIN, AGU, TER and come out in alphabetical order, so the indexes used
    // below depend on that sorting and not on insertion order.
    for (int i = 0; i < f.GetCount(); ++i) codes.push_back(f.GetSubFamilia(i)->SUBFAMILIA_);
    EXPECT_EQ(codes, (std::vector<std::string>{"AGU", "TER", "VIN"}));
    EXPECT_EQ(f.GetSubFamilia(2)->NOMBRE, "Vinos");
    EXPECT_EQ(f.GetSubFamilia(2)->CTACON, "7001");
    EXPECT_EQ(f.GetSubFamilia(2)->CTACON_COMPRAS, "6001");
    // A loaded subfamily has no link back to the family that loaded it. Whoever wants to save one
    // has to set its Familia first, since saving without it throws.
    EXPECT_EQ(f.GetSubFamilia(0)->Familia, nullptr);

    // The result counts the rows of this call, not the list's total: the second load returns 3
    // while the list grows from 3 to 6. Index 3 is then the first row of the second batch, AGU
    // again, and index 6 is one past the end.
    EXPECT_EQ(f.Cargar(*q_), 3);  // not emptied first
    EXPECT_EQ(f.GetCount(), 6);
    EXPECT_EQ(f.GetItem(3)->SUBFAMILIA_, "AGU");
    EXPECT_THROW(f.GetItem(6), std::out_of_range);

    // Through the collection interface, as a list of subfamilies.
    TConjuntoBaseClass &conjunto = f;
    EXPECT_EQ(conjunto.GetCount(), 6);
    // Clear returns how many elements it removed. The list is filled again afterwards so that Init
    // has something of its own to empty.
    EXPECT_EQ(conjunto.Clear(), 6);
    EXPECT_EQ(f.GetCount(), 0);
    f.Cargar(*q_);
    f.Init();
    EXPECT_EQ(f.GetCount(), 0);
    EXPECT_EQ(f.FAMILIA_, "");
}

// Needs no database. The subfamilies are handed to their family as unique_ptr, so a keeps its own
// and b's list stays empty, while code, name and both accounts are copied.
TEST(Familia, AssignCopiesTheRowNotTheSubfamilies) {
    TFamilia a, b;
    a.SetCodigo("BEB");
    a.SetNombre("Bebidas");
    a.CTACON = "7";
    a.CTACON_COMPRAS = "6";
    a.Add(std::make_unique<TSubFamilia>());
    b.Assign(a);
    EXPECT_EQ(b.FAMILIA_, "BEB");
    EXPECT_EQ(b.GetDescripcion(), "Bebidas");
    EXPECT_EQ(b.CTACON, "7");
    EXPECT_EQ(b.CTACON_COMPRAS, "6");
    EXPECT_EQ(b.GetCount(), 0);
    EXPECT_EQ(b.GetKeyValue(), db::Value("BEB"));
}

// A subfamily with its family object and a stored family and properties.
class SubFamiliaConFamilia : public SubFamiliaTest {
protected:
    // Every test starts with sf as an unsaved VIN in family BEB, two stored families and three
    // stored properties. The base SetUp runs before the fixture's Exec is used.
    void SetUp() override {
        SubFamiliaTest::SetUp();
        Exec("INSERT INTO FAMILIA VALUES ('BEB', 'Bebidas', '700', '600')");
        Exec("INSERT INTO FAMILIA VALUES ('CAR', 'Carnes', '701', '601')");
        for (const char *p : {"TALLA", "COLOR", "SABOR"})
            Exec(std::string("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('") + p + "', '" + p + "')");
        // The subfamily only points at its family object. The FAMILIA_ it stores is taken through
        // this pointer, so changing the code of familia changes where sf is saved.
        sf.Familia = &familia;
        familia.SetCodigo("BEB");
        sf.SetCodigo("VIN");
        sf.SetNombre("Vinos");
        sf.SetCtaCon("7001");
        sf.SetCtaConCompras("6001");
        sf.FORMULASTOCK = "p1*p2";
    }
    // Replaces the whole set in memory and writes nothing to the database. Codes are neither
    // checked nor made unique here, which the failing cases below depend on.
    void Propiedades(TSubFamilia &s, const std::vector<std::string> &codes) {
        s.Propiedades.Clear();
        for (const auto &c : codes) {
            auto p = std::make_unique<TPropiedad>();
            p->SetCodigo(c);
            s.Propiedades.Add(std::move(p));
        }
    }
    // Uses a query of its own on the test's transaction, so it sees rows not yet committed and
    // leaves q_ alone. Sorting by code lets the tests compare whole lists whatever the order of
    // insertion.
    std::vector<std::string> StoredProperties() {
        std::vector<std::string> out;
        db::Query q(*tr_);
        q.sql().add("SELECT PROPIEDAD_ FROM SUBF_PROP WHERE SUBFAMILIA_='VIN' ORDER BY PROPIEDAD_");
        q.open();
        for (q.first(); !q.eof(); q.next()) out.push_back(q.field(0).asString());
        return out;
    }

    // Declared before sf so that it is destroyed after it: sf.Familia points here.
    TFamilia familia;
    TSubFamilia sf;
};

TEST_F(SubFamiliaConFamilia, RoundTripWithItsProperties) {
    Propiedades(sf, {"TALLA", "COLOR"});
    EXPECT_EQ(sf.Insertar(*s_), 1);
    EXPECT_FALSE(sf.Nuevo);
    EXPECT_EQ(StoredProperties(), (std::vector<std::string>{"COLOR", "TALLA"}));
    EXPECT_EQ(Scalar("SELECT FAMILIA_ FROM SUBFAMILIA").toString(), "BEB");

    // The reader gets an empty family object and an unrelated property. Consultar has to fill the
    // first through the pointer and leave the second as it is.
    TFamilia otraFamilia;
    TSubFamilia leida;
    leida.Familia = &otraFamilia;
    Propiedades(leida, {"SABOR"});
    leida.SetCodigo("VIN");
    ASSERT_EQ(leida.Consultar(*q_), 1);
    EXPECT_EQ(leida.NOMBRE, "Vinos");
    EXPECT_EQ(leida.CTACON, "7001");
    EXPECT_EQ(leida.CTACON_COMPRAS, "6001");
    EXPECT_EQ(leida.FORMULASTOCK, "p1*p2");
    EXPECT_TRUE(leida.Cargado);
    EXPECT_EQ(otraFamilia.FAMILIA_, "BEB");  // the family part of the joined row
    EXPECT_EQ(otraFamilia.NOMBRE, "Bebidas");
    EXPECT_EQ(otraFamilia.CTACON, "700");
    EXPECT_EQ(otraFamilia.CTACON_COMPRAS, "600");
    ASSERT_EQ(leida.Propiedades.GetCount(), 1);  // the property set is not read
    EXPECT_EQ(leida.Propiedades.GetItem(0)->PROPIEDAD_, "SABOR");

    // Moved to another family, with other properties.
    otraFamilia.SetCodigo("CAR");
    leida.SetNombre("Vinos tintos");
    leida.FORMULASTOCK.clear();
    // The stored rows are COLOR and TALLA. After the update they must be COLOR and SABOR: TALLA
    // goes, SABOR comes in and COLOR is there once, not twice.
    Propiedades(leida, {"SABOR", "COLOR"});
    EXPECT_EQ(leida.Actualizar(*s_), 1);
    EXPECT_TRUE(leida.Cargado);
    EXPECT_EQ(StoredProperties(), (std::vector<std::string>{"COLOR", "SABOR"}));
    EXPECT_EQ(Scalar("SELECT FAMILIA_ FROM SUBFAMILIA").toString(), "CAR");
    // sf and its familia still hold the old values, with code BEB. Reading again by the
    // subfamily's code must replace the family with CAR, and the emptied formula must replace
    // "p1*p2" in memory.
    ASSERT_EQ(sf.Consultar(*q_), 1);
    EXPECT_EQ(sf.NOMBRE, "Vinos tintos");
    EXPECT_EQ(familia.NOMBRE, "Carnes");
    EXPECT_EQ(sf.FORMULASTOCK, "");

    // An empty set deletes the old rows.
    Propiedades(leida, {});
    EXPECT_EQ(leida.Actualizar(*s_), 1);
    EXPECT_TRUE(StoredProperties().empty());

    EXPECT_EQ(leida.Eliminar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SUBFAMILIA").toInt(), 0);
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SubFamiliaConFamilia, DeletingASubfamilyTakesItsPropertyRows) {
    Propiedades(sf, {"TALLA"});
    ASSERT_EQ(sf.Insertar(*s_), 1);
    // The result is 1 although a property row goes as well: it does not add the two together.
    EXPECT_EQ(sf.Eliminar(*s_), 1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(StoredProperties().empty());
}

TEST_F(SubFamiliaConFamilia, AFailingPropertyRewriteReachesTheCaller) {
    Propiedades(sf, {"TALLA", "COLOR"});
    ASSERT_EQ(sf.Insertar(*s_), 1);
    // Set after the good insert, so that each rollback returns to the stored COLOR and TALLA. The
    // loop uses the same savepoint for both cases.
    Exec("SAVEPOINT ANTES");

    struct Case {
        const char *why;
        std::vector<std::string> properties;
    };
    // Both cases begin with a valid SABOR, so it is the second code that cannot be stored:
    // NOEXISTE is not a property, and a repeated SABOR clashes with the first.
    for (const Case &c : {Case{"unknown property", {"SABOR", "NOEXISTE"}}, Case{"twice", {"SABOR", "SABOR"}}}) {
        Propiedades(sf, c.properties);
        EXPECT_ANY_THROW(sf.Actualizar(*s_)) << c.why;
        Exec("ROLLBACK TO SAVEPOINT ANTES");  // what the caller does with the error
        EXPECT_EQ(StoredProperties(), (std::vector<std::string>{"COLOR", "TALLA"})) << c.why;
    }
}

TEST_F(SubFamiliaConFamilia, ASubfamilyWithoutFamilyIsNotSaved) {
    sf.Familia = nullptr;
    Propiedades(sf, {"TALLA"});
    try {
        // The exception has to name the subfamily, so its text is searched for VIN; reaching FAIL
        // means nothing was thrown.
        sf.Insertar(*s_);
        FAIL() << "saved without a family";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("VIN"), std::string::npos) << e.what();
    }
    EXPECT_THROW(sf.Actualizar(*s_), std::runtime_error);
    // The refusal comes without leaving a subfamily row or a property row behind, even though
    // TALLA was waiting to be stored.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SUBFAMILIA").toInt(), 0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SUBF_PROP").toInt(), 0);
}

TEST_F(SubFamiliaConFamilia, PlainAndPartialRows) {
    // With no column list the values follow the table's order, where the formula stands between
    // the two accounts.
    Exec("INSERT INTO SUBFAMILIA VALUES ('AGU', 'BEB', 'Aguas', '7002', 'p1', '6002')");
    q_->sql().add("SELECT * FROM SUBFAMILIA");
    q_->open();
    TSubFamilia plain;
    // plain has no family object, yet the row carries a FAMILIA_ column; SetDatos must cope with
    // that without following the null pointer.
    plain.SetDatos(*q_);
    EXPECT_EQ(plain.SUBFAMILIA_, "AGU");
    EXPECT_EQ(plain.NOMBRE, "Aguas");
    EXPECT_EQ(plain.CTACON, "7002");
    EXPECT_EQ(plain.CTACON_COMPRAS, "6002");
    EXPECT_EQ(plain.FORMULASTOCK, "p1");
    q_->close();

    // A row without the family's code or the formula leaves both as they were.
    q_->sql().clear();
    q_->sql().add("SELECT SUBFAMILIA_, NOMBRE, CTACON, CTACON_COMPRAS FROM SUBFAMILIA");
    q_->open();
    // The name is set so that a change would show: the row's NOMBRE, "Aguas", belongs to the
    // subfamily and must not end up in the family.
    familia.SetNombre("Bebidas");
    sf.SetDatos(*q_);
    EXPECT_EQ(sf.SUBFAMILIA_, "AGU");
    EXPECT_EQ(sf.FORMULASTOCK, "p1*p2");
    EXPECT_EQ(familia.FAMILIA_, "BEB");
    EXPECT_EQ(familia.NOMBRE, "Bebidas");
    EXPECT_TRUE(sf.Cargado);
    q_->close();

    q_->sql().clear();
    q_->sql().add("SELECT NOMBRE FROM SUBFAMILIA");
    q_->open();
    EXPECT_THROW(sf.SetDatos(*q_), db::Error);  // the code is required
}

TEST(SubFamilia, AssignCopiesPropertiesAndTheFamilyOnlyWhenBothHaveOne) {
    TFamilia fa, fb;
    TSubFamilia a, b, sinFamilia;
    a.Familia = &fa;
    b.Familia = &fb;
    fa.SetCodigo("BEB");
    fa.SetNombre("Bebidas");
    fa.CTACON = "7";
    a.SetCodigo("VIN");
    a.SetNombre("Vinos");
    a.FORMULASTOCK = "p1";
    a.ReglaCodigo = 1;
    a.ReglaCodigo2 = 2;
    a.INCOFER = 1.5;
    auto p = std::make_unique<TPropiedad>();
    p->SetCodigo("TALLA");
    // AddValor takes ownership and returns a reference to the added value, so the value can be
    // filled in after the move.
    p->AddValor(std::make_unique<TValorPropiedad>()).SetValor("XL");
    a.Propiedades.Add(std::move(p));
    a.AddArticulo(std::make_unique<TArticulo>());

    b.Assign(a);
    EXPECT_EQ(b.SUBFAMILIA_, "VIN");
    EXPECT_EQ(b.NOMBRE, "Vinos");
    EXPECT_EQ(b.FORMULASTOCK, "p1");
    EXPECT_EQ(b.ReglaCodigo, 1);
    EXPECT_EQ(b.ReglaCodigo2, 2);
    EXPECT_EQ(b.INCOFER, 1.5);
    // The pointer itself is not copied: b stays linked to fb, and the contents of fa are written
    // into fb.
    EXPECT_EQ(b.Familia, &fb);
    EXPECT_EQ(fb.FAMILIA_, "BEB");
    EXPECT_EQ(fb.NOMBRE, "Bebidas");
    EXPECT_EQ(fb.CTACON, "7");
    EXPECT_EQ(b.GetNumArticulos(), 0);
    ASSERT_EQ(b.Propiedades.GetCount(), 1);
    TPropiedad *copia = b.Propiedades.GetItem(0);
    // The properties are cloned in depth. Each copied value must point to the copied property; a
    // link to the original would dangle once a is gone.
    EXPECT_NE(copia, a.Propiedades.GetItem(0));
    ASSERT_EQ(copia->GetNumValores(), 1);
    EXPECT_EQ(copia->GetValor(0)->VALOR, "XL");
    EXPECT_EQ(copia->GetValor(0)->Propiedad, copia);

    sinFamilia.Assign(a);  // no family object: the family part is skipped
    EXPECT_EQ(sinFamilia.Familia, nullptr);
    EXPECT_EQ(sinFamilia.NOMBRE, "Vinos");
    // Now the source is the one without a family. The target's family object keeps "otra" instead
    // of being blanked.
    a.Familia = nullptr;
    fb.SetNombre("otra");
    b.Assign(a);
    EXPECT_EQ(fb.NOMBRE, "otra");

    b.Init();
    EXPECT_EQ(b.SUBFAMILIA_, "");
    EXPECT_EQ(b.FORMULASTOCK, "");
    EXPECT_EQ(b.ReglaCodigo, 0);
    EXPECT_EQ(b.ReglaCodigo2, 0);
    EXPECT_EQ(b.INCOFER, 0);
    EXPECT_EQ(b.Propiedades.GetCount(), 0);
    EXPECT_EQ(fb.FAMILIA_, "");  // the family object is reset too
    EXPECT_EQ(fb.NOMBRE, "");
    EXPECT_TRUE(b.Nuevo);
}

using prueba::Contado;

TEST(SubFamilia, EmptyingTheArticlesFreesTheirParts) {
    // Each counter goes up by one when an object built with it is destroyed, so the totals show
    // both what was leaked and what was deleted twice.
    int articulos = 0, subfamilias = 0, familias = 0, magnitudes = 0, ivas = 0, proveedores = 0;
    // Builds an article whose parts are raw pointers from new. With false the article and its
    // subfamily have a family object each; with true they share one.
    auto bare = [&](bool sharedFamily) {
        auto a = std::make_unique<Contado<TArticulo>>(articulos);
        a->SubFamilia = new Contado<TSubFamilia>(subfamilias);
        a->Familia = new Contado<TFamilia>(familias);
        a->SubFamilia->Familia = sharedFamily ? a->Familia : new Contado<TFamilia>(familias);
        a->Magnitud = new Contado<TMagnitud>(magnitudes);
        a->Iva = new Contado<TIva>(ivas);
        a->Proveedor = new Contado<TProveedor>(proveedores);
        return a;
    };
    {
        TSubFamilia sf;
        sf.AddArticulo(bare(false));
        sf.AddArticulo(bare(true));  // one family object for both: deleted once
        auto propio = std::make_unique<Contado<TArticulo>>(articulos);
        propio->SubFamilia = &sf;  // the list's own subfamily is never deleted by it
        sf.AddArticulo(std::move(propio));
        // The result counts articles only. Of the parts, the subfamilies make 2 because propio
        // points at sf itself, and the families make 2 + 1 = 3 because the second article shares
        // one.
        EXPECT_EQ(sf.ClearArticulos(), 3);
        EXPECT_EQ(sf.GetNumArticulos(), 0);
        EXPECT_EQ(articulos, 3);
        EXPECT_EQ(subfamilias, 2);
        EXPECT_EQ(familias, 3);
        EXPECT_EQ(magnitudes, 2);
        EXPECT_EQ(ivas, 2);
        EXPECT_EQ(proveedores, 2);

        // Init must free the articles too: one more makes 4, and its two families bring that count
        // to 5. The last article is left for the destructor of sf, which ends at 5 articles and 7
        // families.
        sf.AddArticulo(bare(false));
        sf.Init();
        EXPECT_EQ(articulos, 4);
        sf.AddArticulo(bare(false));
    }
    EXPECT_EQ(articulos, 5);  // and on destruction
    EXPECT_EQ(familias, 7);
}

}  // namespace
