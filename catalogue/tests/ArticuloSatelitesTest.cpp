// The article's satellite rows against the engine: the update's
// re-synchronisation of stock rows, bar codes and supplier references (codes
// holding quotes included), the profile's place, extras groups, routing rows,
// and the update after a read keeping what the article never loaded.
#include "catalogue/tests/ArticuloPrueba.h"
#include "testsupport/MasterDbTest.h"

#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using Filas = std::vector<std::string>;

// Starts each test with one VAT rate, one unit and four warehouses. The tests write through the
// article's methods with s_, read through them with q_, and check the tables with plain SQL
// through Tabla, so a wrong write cannot be hidden by a matching wrong read.
class ArticuloSatelitesTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        // Nuevo classifies its articles with VAT code 2 and unit UN, which are these rows; the
        // rate 21 is read back in the test of extras.
        Exec("INSERT INTO IVA VALUES (2, 21, 5.2)");
        Exec("INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION) VALUES ('UN', 'Unidades')");
        // The fourth code holds a quote so that statements built from warehouse codes are tried
        // with one: O'1 goes into the SQL text as O''1.
        for (const char *almacen : {"01", "02", "03", "O'1"})
            Exec(std::string("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('") + Quoted(almacen) + "', 'Almacén " +
                 Quoted(almacen) + "')");
    }

    // Doubles each single quote, as an SQL literal needs. Both branches build a std::string
    // because the conditional operator must give one type.
    static std::string Quoted(const std::string &t) {
        std::string r;
        for (char c : t) r += c == '\'' ? std::string("''") : std::string(1, c);
        return r;
    }

    // An article with its five parts, classified, not stored.
    static ArticuloSuelto Nuevo(const std::string &codigo) {
        ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        a->SetCodigo(codigo);
        a->SetNombre("Artículo " + codigo);
        // CAR, COM and P01 have no rows of their own in the fixture; storing and reading the
        // article is expected to work with the bare codes.
        a->SubFamilia->SetCodigo("CAR");
        // The subfamily's family and the article's family are reached through separate pointers,
        // so the code is set on both. Supplier references depend on this one: their insert throws
        // when it is null.
        a->SubFamilia->Familia->SetCodigo("COM");
        a->Familia->SetCodigo("COM");
        a->Iva->SetCodigo(2);
        a->Magnitud->SetCodigo("UN");
        a->Proveedor->SetCodigo("P01");
        return a;
    }

    // Reads the article into an object that already has its parts. The name is blanked first so
    // that Nuevo's own cannot pass for one read from the row, and the profile is set before
    // Consultar because it decides which group and position are read.
    ArticuloSuelto Leer(const std::string &codigo, const std::string &perfil = "") {
        ArticuloSuelto a = Nuevo(codigo);
        a->SetNombre("");
        a->SetPerfil(perfil);
        EXPECT_EQ(a->Consultar(*q_), 1) << codigo;
        return a;
    }

    // Every row of the query as "v1|v2|…", NULL as "NULL", in the query's order.
    Filas Tabla(const std::string &sql) {
        // A query of its own on the fixture's transaction, so checking a table does not disturb
        // what q_ is doing.
        db::Query q(*tr_);
        q.sql().add(sql);
        q.open();
        Filas filas;
        for (q.first(); !q.eof(); q.next()) {
            std::string fila;
            for (int i = 0; i < q.fieldCount(); ++i) {
                const db::Field f = q.field(i);
                // Writing NULL out keeps it apart from an empty string: the fields 84, empty, A1
                // and NULL become "84||A1|NULL". Tests rely on this to tell a column left blank
                // from one stored as NULL.
                fila += (i ? "|" : "") + (f.isNull() ? std::string("NULL") : f.asString());
            }
            filas.push_back(fila);
        }
        q.close();
        return filas;
    }

    static std::unique_ptr<TAlmacen> Almacen(TArticulo &a, const std::string &codigo, double stock) {
        auto w = std::make_unique<TAlmacen>();
        w->SetCodigo(codigo);
        w->SetStock(stock);
        // The row points back to its article without owning it, so it must be given to that
        // article's list or be dropped before the article is.
        w->Articulo = &a;
        return w;
    }
    static std::unique_ptr<TCodigoBarras> Codigo(const std::string &codigo, const std::string &tipo = "EAN13") {
        auto c = std::make_unique<TCodigoBarras>();
        c->SetCodigo(codigo);
        c->SetTipo(tipo);
        return c;
    }
    // Sets the three key fields but links no article. A reference stored on its own needs
    // SetArticulo first; those pushed into an article's list are stored by its update.
    static std::unique_ptr<TRefProveedor> Referencia(const std::string &articulo, const std::string &proveedor,
                                                     const std::string &referencia) {
        auto r = std::make_unique<TRefProveedor>();
        r->ARTICULO_ = articulo;
        r->PROVEEDOR_ = proveedor;
        r->REFARTICULO_ = referencia;
        return r;
    }
    // Works for monitors, printers and allergens alike, since all it needs of T is a default
    // constructor and a Codigo member.
    template <class T>
    static std::unique_ptr<T> Dispositivo(const std::string &codigo) {
        auto d = std::make_unique<T>();
        d->Codigo = codigo;
        return d;
    }
};

// ---- Re-synchronisation of stock rows, bar codes and supplier references ------------

TEST_F(ArticuloSatelitesTest, TheUpdateKeepsTheListedStockRowsAndDeletesTheOthers) {
    // Every case starts with A1 stocked in 01, 02 and O'1 and with one row of A2. The update must
    // turn A1's rows into exactly the listed ones.
    struct Caso {
        const char *nombre;
        std::vector<std::string> listados;
        Filas quedan;  // ALMACEN_|STOCK of A1
    };
    // The expected stock follows the value given when the list is filled: 40 for O'1, 2 for 02,
    // otherwise the code times ten. So 01 goes from a stored 1 to 10 and 03 is inserted with 30.
    // O'1 has to be singled out because std::stoi throws on text that starts with a letter.
    const std::vector<Caso> casos = {
        {"none listed", {}, {}},
        {"a subset", {"02"}, {"02|2"}},
        {"new and existing", {"01", "03"}, {"01|10", "03|30"}},
        {"a code holding a quote", {"O'1", "02"}, {"02|2", "O'1|40"}},
    };
    for (const Caso &c : casos) {
        ArticuloSuelto a = Nuevo("A1");
        ASSERT_EQ(a->Insertar(*s_), 1);
        // These fragments are pasted into the statement as they stand, so the quote in O'1 is
        // already doubled here.
        for (const char *fila : {"'A1', '01', 1", "'A1', '02', 2", "'A1', 'O''1', 4", "'A2', '01', 7"})
            Exec(std::string("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES (") + fila + ")");

        ArticuloSuelto b = Leer("A1");
        // Without this call the case with nothing listed would look like a list that was never
        // filled, and the update would leave A1's three rows in place.
        b->LimpiarAlmacenes();  // the list is set, even when it stays empty
        for (const auto &codigo : c.listados)
            b->Almacenes.push_back(Almacen(*b, codigo, codigo == "O'1" ? 40 : codigo == "02" ? 2 : std::stoi(codigo) * 10));
        // The last argument is the stock flag: with true, the STOCK of rows that already exist is
        // written as well.
        EXPECT_EQ(b->ActualizarCompleto(*s_, *q_, true), 1) << c.nombre;
        EXPECT_EQ(Tabla("SELECT ALMACEN_, STOCK FROM ARTALMACEN WHERE ARTICULO_ = 'A1' ORDER BY ALMACEN_"), c.quedan)
            << c.nombre;
        // A2 is stocked in 01, a warehouse that two of the cases leave unlisted and one rewrites;
        // its row must survive them all, so the deletion has to be limited by article.
        EXPECT_EQ(Tabla("SELECT ALMACEN_ FROM ARTALMACEN WHERE ARTICULO_ = 'A2'"), Filas{"01"}) << c.nombre;
        // The cases share one database, so the rows are removed by hand; otherwise the next case
        // would insert A1 a second time.
        Exec("DELETE FROM ARTALMACEN");
        Exec("DELETE FROM ARTICULO");
    }
}

TEST_F(ArticuloSatelitesTest, WithoutTheStockFlagTheUpdateLeavesTheStockAlone) {
    ArticuloSuelto a = Nuevo("A1");
    ASSERT_EQ(a->Insertar(*s_), 1);
    // EXMIN is given a value so that the checks can show one column of this row being updated
    // while STOCK beside it is not.
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK, EXMIN) VALUES ('A1', '01', 5, 0)");
    ArticuloSuelto b = Leer("A1");
    ASSERT_EQ(b->CargarAlmacenes(*q_), 1);
    // 99 differs from the stored 5, which makes it visible whether a given update wrote the stock.
    // Actualizar must store the new EXMIN of 3 and leave the 5.
    b->Almacenes[0]->SetStock(99);
    b->Almacenes[0]->SetExMin(3);
    b->Almacenes.push_back(Almacen(*b, "02", 8));
    EXPECT_EQ(b->Actualizar(*s_), 1);
    // The new row is inserted with its stock; the existing one keeps its own.
    EXPECT_EQ(Tabla("SELECT ALMACEN_, STOCK, EXMIN FROM ARTALMACEN ORDER BY ALMACEN_"), (Filas{"01|5|3", "02|8|0"}));
    // The object is unchanged since the last call; only the flag differs. Now the 99 reaches
    // warehouse 01, and 02, inserted a moment ago, is kept as one row with its 8.
    EXPECT_EQ(b->ActualizarCompleto(*s_, *q_, true), 1);
    EXPECT_EQ(Tabla("SELECT ALMACEN_, STOCK FROM ARTALMACEN ORDER BY ALMACEN_"), (Filas{"01|99", "02|8"}));
}

TEST_F(ArticuloSatelitesTest, StockRowsAreLoadedWithTheirWarehouseAndTestedByWarehouse) {
    ArticuloSuelto a = Nuevo("A1");
    ASSERT_EQ(a->Insertar(*s_), 1);
    // Warehouse 02 is inserted before 01, so finding 01 first after the load shows that the rows
    // come ordered by code and not by insertion.
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK, EXMIN, EXMAX, UBICART) VALUES ('A1', '02', 5, 1, 9, "
         "'P3')");
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A1', '01', 2)");
    // Another article's row: it must not be counted by the load, and it makes the last check below
    // a real one.
    Exec("INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A2', '03', 2)");
    ArticuloSuelto b = Leer("A1");
    EXPECT_TRUE(b->Almacenes.empty());  // the read does not load them
    ASSERT_EQ(b->CargarAlmacenes(*q_), 2);
    ASSERT_EQ(b->Almacenes.size(), 2u);
    // std::as_const picks the const access to the elements, which is all that these checks need.
    const TAlmacen &segundo = *std::as_const(b->Almacenes)[1];
    EXPECT_EQ(std::as_const(b->Almacenes)[0]->GetCodigo(), "01");
    EXPECT_EQ(segundo.GetCodigo(), "02");
    // The insert into ARTALMACEN gives no name; this one is taken from the fixture's ALMACEN row
    // for the same code.
    EXPECT_EQ(segundo.NOMBRE, "Almacén 02");
    EXPECT_EQ(segundo.STOCK, 5);
    EXPECT_EQ(segundo.EXMIN, 1);
    EXPECT_EQ(segundo.EXMAX, 9);
    EXPECT_EQ(segundo.UBICART, "P3");
    EXPECT_EQ(segundo.Articulo, b.get());
    EXPECT_TRUE(b->ExisteEnAlmacen(*q_, "02"));
    // Warehouse 03 exists and even holds stock, but of A2, so the test has to match the article as
    // well as the warehouse.
    EXPECT_FALSE(b->ExisteEnAlmacen(*q_, "03"));
}

TEST_F(ArticuloSatelitesTest, TheUpdateKeepsTheListedOwnBarCodesAndLeavesTheBreakdownsCodes) {
    ArticuloSuelto a = Nuevo("A1");
    ASSERT_EQ(a->Insertar(*s_), 1);
    // DESGLOSE_ 0 marks the article's own codes; 1 and 2 belong to breakdowns. C1 appears as an
    // own code, under breakdown 1 and under A2, so deleting by the code alone would take rows that
    // must stay.
    for (const char *fila : {"'C1', 'A1', 0", "'C2', 'A1', 0", "'C''3', 'A1', 0", "'C1', 'A1', 1", "'D1', 'A1', 2",
                             "'C1', 'A2', 0"})
        Exec(std::string("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES (") + fila + ")");
    ArticuloSuelto b = Leer("A1");
    b->CodigosBarras.push_back(Codigo("C2"));
    b->CodigosBarras.push_back(Codigo("C'3", "QR"));
    b->CodigosBarras.push_back(Codigo("NUEVO"));
    // C1 is not listed and loses only its row with breakdown 0. The listed codes that already
    // exist are rewritten, not skipped: C2 starts with no type or classification and ends with
    // EAN13, UN, 2, CAR and COM.
    ASSERT_EQ(b->Actualizar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT CODIGO_, TIPO, ARTICULO_, DESGLOSE_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_ FROM "
                   "CODIGOBARRAS ORDER BY ARTICULO_, DESGLOSE_, CODIGO_"),
              (Filas{"C'3|QR|A1|0|UN|2|CAR|COM", "C2|EAN13|A1|0|UN|2|CAR|COM", "NUEVO|EAN13|A1|0|UN|2|CAR|COM",
                     "C1|NULL|A1|1|NULL|NULL|NULL|NULL", "D1|NULL|A1|2|NULL|NULL|NULL|NULL",
                     "C1|NULL|A2|0|NULL|NULL|NULL|NULL"}));

    b->LimpiarCodigosBarras();  // emptied on purpose: every own code goes
    ASSERT_EQ(b->Actualizar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT ARTICULO_, DESGLOSE_, CODIGO_ FROM CODIGOBARRAS ORDER BY ARTICULO_, DESGLOSE_"),
              (Filas{"A1|1|C1", "A1|2|D1", "A2|0|C1"}));
}

TEST_F(ArticuloSatelitesTest, TheUpdateKeepsTheListedSupplierReferencesAndInsertsTheNewOnes) {
    ArticuloSuelto a = Nuevo("A1");
    ASSERT_EQ(a->Insertar(*s_), 1);
    // R2 is stored for both P1 and P2, but only P2's is listed below. P1's must go although the
    // same text stays in use, so rows are matched by supplier and reference together. The unit XX
    // is a marker that would change if an existing row were rewritten.
    for (const char *fila : {"'A1', 'P1', 'R''1', 'XX'", "'A1', 'P1', 'R2', 'XX'", "'A1', 'P2', 'R2', 'XX'",
                             "'A2', 'P1', 'R9', 'XX'"})
        Exec(std::string("INSERT INTO REFSPROVEEDOR (ARTICULO_, PROVEEDOR_, REFARTICULO_, MAGNITUD_) VALUES (") +
             fila + ")");
    ArticuloSuelto b = Leer("A1");
    b->RefsProveedor.push_back(Referencia("A1", "P1", "R'1"));
    b->RefsProveedor.push_back(Referencia("A1", "P2", "R2"));
    b->RefsProveedor.push_back(Referencia("A1", "P1", "R3"));
    b->RefsProveedor.push_back(Referencia("A1", "P1", ""));  // never stored
    // The entry with an empty reference is passed over without failing the update or holding back
    // the others, so the result is still 1.
    ASSERT_EQ(b->Actualizar(*s_), 1);
    // Existing references are left as they are; the new one copies the article's classification.
    EXPECT_EQ(Tabla("SELECT ARTICULO_, PROVEEDOR_, REFARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, "
                   "PROVEEDORHABITUAL_ FROM REFSPROVEEDOR ORDER BY ARTICULO_, PROVEEDOR_, REFARTICULO_"),
              (Filas{"A1|P1|R'1|XX|NULL|NULL|NULL|NULL", "A1|P1|R3|UN|2|CAR|COM|P01",
                     "A1|P2|R2|XX|NULL|NULL|NULL|NULL", "A2|P1|R9|XX|NULL|NULL|NULL|NULL"}));
}

// ---- Bar codes and supplier references on their own ---------------------------------

TEST_F(ArticuloSatelitesTest, ABarCodeIsFoundOnlyWhenOneRowHoldsIt) {
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('UNO', 'A1', 3)");
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('DOS', 'A1', 0)");
    // A second article with the code DOS makes the lookup ambiguous, and that counts as not found
    // rather than as the first match.
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('DOS', 'A2', 0)");
    struct Caso {
        const char *codigo;
        bool encontrado;
        const char *articulo;
        int desglose;
    };
    for (const Caso &c : {Caso{"UNO", true, "A1", 3}, Caso{"DOS", false, "", 0}, Caso{"NINGUNO", false, "", 0}}) {
        TCodigoBarras codigo;
        // Both results are filled beforehand, so a failed search passes only if it resets them to
        // an empty article and breakdown 0. A caller that reuses the object then cannot pick up an
        // earlier answer.
        codigo.ArticuloEncontrado = "antes";
        codigo.DesgloseEncontrado = 9;
        EXPECT_EQ(codigo.Buscar(*q_, c.codigo), c.encontrado) << c.codigo;
        EXPECT_EQ(codigo.ArticuloEncontrado, c.articulo) << c.codigo;
        EXPECT_EQ(codigo.DesgloseEncontrado, c.desglose) << c.codigo;
    }
}

TEST_F(ArticuloSatelitesTest, BarCodesOfABreakdownAndWithoutClassification) {
    ArticuloSuelto a = Nuevo("A1");
    // Empty codes and a VAT code of 0 mean no classification and must be stored as NULL, not as an
    // empty string or a zero.
    a->SubFamilia->SetCodigo("");
    a->SubFamilia->Familia->SetCodigo("");
    a->Magnitud->SetCodigo("");
    a->Iva->SetCodigo(0);
    TDesglose talla;
    talla.SetCodigo(4);
    talla.Articulo = a.get();

    TCodigoBarras codigo;
    codigo.SetCodigo("84");
    // The bar code gets no article of its own: the A1 in its row is reached through the
    // breakdown's Articulo pointer.
    codigo.Desglose = &talla;
    EXPECT_FALSE(codigo.Existe(*q_));
    EXPECT_EQ(codigo.Insertar(*s_), 1);
    EXPECT_TRUE(codigo.Existe(*q_));
    // TIPO comes back empty and not NULL because it was never set on the object and is stored as
    // it is, unlike the classification columns.
    EXPECT_EQ(Tabla("SELECT CODIGO_, TIPO, ARTICULO_, SUBFAMILIA_, FAMILIA_, IVA_, MAGNITUD_, DESGLOSE_ FROM "
                   "CODIGOBARRAS"),
              Filas{"84||A1|NULL|NULL|NULL|NULL|4"});

    // Moving the code to another breakdown is an update of the same row.
    talla.SetCodigo(5);
    // Existe compares the breakdown too, so with 5 in the object and 4 in the row it finds
    // nothing. Actualizar must still reach that row, so it cannot search by the new breakdown.
    EXPECT_FALSE(codigo.Existe(*q_));
    EXPECT_EQ(codigo.Actualizar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT ARTICULO_, CODIGO_, DESGLOSE_ FROM CODIGOBARRAS"), Filas{"A1|84|5"});

    // Nothing without a code or an owner's code; the article's own code is breakdown 0.
    TCodigoBarras vacio;
    vacio.Articulo = a.get();
    // An incomplete key gives 0 rows instead of an exception: first an article without a code,
    // then a code without an owner, and at the end an owner whose own code is blank.
    EXPECT_EQ(vacio.Insertar(*s_), 0);
    TCodigoBarras huerfano;
    huerfano.SetCodigo("85");
    EXPECT_EQ(huerfano.Insertar(*s_), 0);
    huerfano.Articulo = a.get();
    EXPECT_EQ(huerfano.Insertar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT DESGLOSE_ FROM CODIGOBARRAS WHERE CODIGO_ = '85'"), Filas{"0"});
    a->SetCodigo("");
    EXPECT_EQ(huerfano.Insertar(*s_), 0);
}

TEST_F(ArticuloSatelitesTest, SupplierReferencesNeedAllThreeKeysAndEveryPart) {
    ArticuloSuelto a = Nuevo("A1");
    // A negative VAT code is treated like 0 and stored as NULL.
    a->Iva->SetCodigo(-1);
    auto r = Referencia("A1", "P1", "R1");
    // With no article linked the insert returns 0, while an article that lacks one of its parts
    // makes it throw, as checked further down.
    EXPECT_EQ(r->Insertar(*s_), 0);  // no article linked
    r->SetArticulo(a.get());
    EXPECT_EQ(r->Insertar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT IVA_, PROVEEDORHABITUAL_ FROM REFSPROVEEDOR"), Filas{"NULL|P01"});
    // The first row repeats the stored key and each of the others changes one of its three parts,
    // so leaving any part out of the comparison would make one of them pass for existing.
    for (const auto &[articulo, proveedor, referencia, existe] :
         {std::tuple{"A1", "P1", "R1", true}, std::tuple{"A2", "P1", "R1", false},
          std::tuple{"A1", "P2", "R1", false}, std::tuple{"A1", "P1", "R2", false}}) {
        auto otra = Referencia(articulo, proveedor, referencia);
        EXPECT_EQ(otra->Existe(*q_), existe) << articulo << proveedor << referencia;
    }

    // A missing part is named and nothing is written.
    auto sinParte = Referencia("A1", "P1", "R7");
    sinParte->SetArticulo(a.get());
    // The pointer is kept and put back after the check, so that the next exception can come only
    // from the missing family, and the article has its parts again when it is destroyed.
    TProveedor *proveedor = a->Proveedor;
    a->Proveedor = nullptr;
    EXPECT_THROW(sinParte->Insertar(*s_), std::runtime_error);
    a->Proveedor = proveedor;
    TFamilia *familia = a->SubFamilia->Familia;
    a->SubFamilia->Familia = nullptr;
    EXPECT_THROW(sinParte->Insertar(*s_), std::runtime_error);
    a->SubFamilia->Familia = familia;
    // The one row left is R1 from the start; neither failed insert of R7 wrote anything.
    EXPECT_EQ(Tabla("SELECT COUNT(*) FROM REFSPROVEEDOR"), Filas{"1"});
}

// ---- Profile places --------------------------------------------------------------

TEST_F(ArticuloSatelitesTest, TheProfilesPlaceIsWrittenDeletedOrLeftToTheArticle) {
    struct Caso {
        const char *nombre;
        std::string perfil, grupo;
        Filas perfiles;  // ART_PERFIL after the save
        Filas articulo;  // GRUPO_|POSICION of ARTICULO after the save
    };
    // With a profile, the place goes to that profile's row in ART_PERFIL and ARTICULO keeps BAR
    // and 4; a blank group removes the row instead. Without a profile, the place goes to ARTICULO
    // itself, an empty group as NULL, and ART_PERFIL is left alone. CAMAREROS1X has 11 characters
    // and is stored as CAMAREROS1, which must not touch the row of CAMAREROS.
    const std::vector<Caso> casos = {
        {"a profile and a group", "CAMAREROS", "TERRAZA", {"CAMAREROS|A1|TERRAZA|7", "COCINA|A1|X|1"}, {"BAR|4"}},
        {"a profile and blanks", "CAMAREROS", "  ", {"COCINA|A1|X|1"}, {"BAR|4"}},
        {"a profile cut to 10", "CAMAREROS1X", "T", {"CAMAREROS|A1|OLD|2", "CAMAREROS1|A1|T|7", "COCINA|A1|X|1"},
         {"BAR|4"}},
        {"no profile", "", "", {"CAMAREROS|A1|OLD|2", "COCINA|A1|X|1"}, {"NULL|7"}},
        {"no profile and a group", "", "SALA", {"CAMAREROS|A1|OLD|2", "COCINA|A1|X|1"}, {"SALA|7"}},
    };
    for (const Caso &c : casos) {
        Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, GRUPO_, POSICION) VALUES ('A1', 'Caña', 'BAR', 4)");
        Exec("INSERT INTO ART_PERFIL VALUES ('CAMAREROS', 'A1', 'OLD', 2)");
        // A second profile of the same article, present in every expected result: saving one
        // profile must not disturb another.
        Exec("INSERT INTO ART_PERFIL VALUES ('COCINA', 'A1', 'X', 1)");
        ArticuloSuelto a = Nuevo("A1");
        a->SetPerfil(c.perfil);
        a->GRUPO_ = c.grupo;
        a->POSICION = 7;
        // Called directly, on an object that was neither read nor stored, so whatever changes in
        // the two tables is the work of this method alone.
        a->GuardarPerfil(*s_);
        EXPECT_EQ(Tabla("SELECT * FROM ART_PERFIL ORDER BY PERFIL_"), c.perfiles) << c.nombre;
        EXPECT_EQ(Tabla("SELECT GRUPO_, POSICION FROM ARTICULO"), c.articulo) << c.nombre;
        Exec("DELETE FROM ART_PERFIL");
        Exec("DELETE FROM ARTICULO");
    }
}

TEST_F(ArticuloSatelitesTest, TheReadGivesThePlaceTheInsertAndUpdateWroteForTheProfile) {
    ArticuloSuelto a = Nuevo("A1");
    a->SetPerfil("CAMAREROS");
    a->GRUPO_ = "TERRAZA";
    a->POSICION = 5;
    // Insertar writes the profile's place along with the article, without a separate call to
    // GuardarPerfil.
    ASSERT_EQ(a->Insertar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT PERFIL_, GRUPO_, POSICION FROM ART_PERFIL"), Filas{"CAMAREROS|TERRAZA|5"});
    ArticuloSuelto b = Leer("A1", "CAMAREROS");
    EXPECT_EQ(b->GRUPO_, "TERRAZA");
    EXPECT_EQ(b->POSICION, 5);
    b->POSICION = 6;
    // The update has to replace the profile's row: the read that follows uses the same profile and
    // must give 6, not the 5 stored at first.
    ASSERT_EQ(b->Actualizar(*s_), 1);
    EXPECT_EQ(Leer("A1", "CAMAREROS")->POSICION, 6);
}

// ---- Extras groups -------------------------------------------------------------------

TEST_F(ArticuloSatelitesTest, ExtrasGroupsAreReadInTheArticlesOrderWithItsOwnLimits) {
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('A1', 'Hamburguesa')");
    Exec("INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA, MINIMO, MAXIMO, COLORBOTON) VALUES ('SALSAS', "
         "'Salsas', 1, 2, 255)");
    Exec("INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA, MINIMO, MAXIMO) VALUES ('PUNTO', 'Punto', 1, 1)");
    ArticuloSuelto a = Leer("A1");
    auto grupo = [](const char *codigo, int orden, int minimo, int maximo) {
        auto g = std::make_unique<TGrupoExtraArticulo>();
        g->GRUPOEXTRA_ = codigo;
        g->ORDENEXTRA = orden;
        g->MINIMO = minimo;
        g->MAXIMO = maximo;
        return g;
    };
    // Listed against their order numbers: SALSAS is pushed first with 2 and PUNTO second with 1.
    // The load below must return PUNTO first.
    a->GruposExtra.push_back(grupo("SALSAS", 2, 0, 3));
    a->GruposExtra.push_back(grupo("PUNTO", 1, 0, 0));
    // A limit of 0 means that the article sets none and is stored as NULL. On reading, NULL falls
    // back to the group's own limit: SALSAS, given 0 and 3, is stored as NULL and 3 and comes back
    // as 1 and 3, while PUNTO comes back with 1 and 1.
    EXPECT_EQ(a->InsertarGruposExtra(*s_), 2);
    EXPECT_EQ(Tabla("SELECT GRUPOEXTRA_, ARTICULO_, ORDENEXTRA, MINEXTRAS, MAXEXTRAS FROM ARTGRUPOEXTRA ORDER BY "
                   "GRUPOEXTRA_"),
              (Filas{"PUNTO|A1|1|NULL|NULL", "SALSAS|A1|2|NULL|3"}));

    ArticuloSuelto b = Leer("A1");
    EXPECT_EQ(b->CargarGruposExtra(*q_), 2);
    ASSERT_EQ(b->GruposExtra.size(), 2u);
    const TGrupoExtraArticulo &primero = *std::as_const(b->GruposExtra)[0];
    const TGrupoExtraArticulo &segundo = *std::as_const(b->GruposExtra)[1];
    EXPECT_EQ(primero.GRUPOEXTRA_, "PUNTO");
    EXPECT_EQ(primero.MINIMO, 1);  // the group's own limits
    EXPECT_EQ(primero.MAXIMO, 1);
    // PUNTO was inserted without colour or font, so a NULL colour reads as clNone and the missing
    // font as the default one.
    EXPECT_EQ(primero.COLORBOTON, clNone);
    EXPECT_EQ(primero.Fuente, TGrupoExtraArticulo::FuenteDefecto());
    EXPECT_EQ(segundo.GRUPOEXTRA_, "SALSAS");
    EXPECT_EQ(segundo.DESCGRUPOEXTRA, "Salsas");
    EXPECT_EQ(segundo.ORDENEXTRA, 2);
    EXPECT_EQ(segundo.MINIMO, 1);  // the group's minimum; the article's maximum
    EXPECT_EQ(segundo.MAXIMO, 3);
    EXPECT_EQ(segundo.COLORBOTON, 255u);

    EXPECT_EQ(b->EliminarGruposExtra(*s_), 2);
    // After the delete the load finds no rows, and the list must end up empty rather than keep the
    // two groups read before.
    EXPECT_EQ(b->CargarGruposExtra(*q_), 0);
    EXPECT_TRUE(b->GruposExtra.empty());
}

TEST_F(ArticuloSatelitesTest, AGroupWithoutLimitsStoresNullAndReadsBackZero) {
    TGrupoExtraArticulo g;
    g.GRUPOEXTRA_ = "BEBIDAS";
    g.DESCGRUPOEXTRA = "Bebidas";
    EXPECT_EQ(g.Insertar(*s_), 1);
    // Limits of 0 and an unset colour become NULL, while the default font is written out in full;
    // its style 0 stands for bold, as the font test below shows.
    EXPECT_EQ(Tabla("SELECT MINIMO, MAXIMO, COLORBOTON, FONTNAME, FONTSIZE, FONTSTYLE FROM GRUPOEXTRA"),
              Filas{"NULL|NULL|NULL|Arial|11|0"});
    TGrupoExtraArticulo leido;
    leido.GRUPOEXTRA_ = "BEBIDAS";
    // Set before the read so that the 0 expected afterwards proves that a NULL column overwrites
    // the old value instead of leaving it.
    leido.MINIMO = 4;
    EXPECT_EQ(leido.Consultar(*q_), 1);
    EXPECT_EQ(leido.MINIMO, 0);
    EXPECT_EQ(leido.MAXIMO, 0);
    EXPECT_EQ(leido.DESCGRUPOEXTRA, "Bebidas");
    EXPECT_TRUE(leido.Cargado);

    TGrupoExtraArticulo ninguno;
    ninguno.GRUPOEXTRA_ = "NADA";
    // The extra is there to be removed: a read that finds no group must still empty the list, or
    // the object would show extras of something else.
    ninguno.Extras.push_back(std::make_unique<TExtraArticulo>());
    EXPECT_EQ(ninguno.Consultar(*q_), 0);
    EXPECT_TRUE(ninguno.Extras.empty());
}

TEST_F(ArticuloSatelitesTest, ExtrasAreArticlesCommentsOrNeitherAndSaveBackUnchanged) {
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_, MAGNITUD_, TARIFA1) VALUES ('QUESO', 'Queso', 2, 'UN', 1.5)");
    Exec("INSERT INTO ARTICULO (ARTICULO_, NOMBRE) VALUES ('BACON', 'Bacon')");
    Exec("INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA) VALUES ('EXTRAS', 'Extras')");
    // One column list serves the inserts and both selects, so the comparison at the end covers
    // exactly the columns written here.
    const char *columnas = "GRUPOEXTRA_, ORDENEXTRA, FACTOREXTRA, INCEXTRA, ARTICULO_, DESCEXTRA, COMENTARIO, "
                           "COLORBOTON, FONTNAME, FONTCOLOR, FONTSIZE, FONTSTYLE";
    // The rows are inserted in the order 3, 1, 2, 4 and are expected by ORDENEXTRA, so GetExtra(0)
    // is the cheese with order 1 and GetExtra(2) the row with neither article nor comment.
    for (const char *fila : {"'EXTRAS', 3, 1, 0, NULL, NULL, NULL, NULL, 'Arial', 16777215, 10, 0",
                             "'EXTRAS', 1, 2, 0.5, 'QUESO', 'Queso extra', NULL, 65280, 'Verdana', 255, 9, 1",
                             "'EXTRAS', 2, 1, 0, NULL, NULL, 'Sin cebolla', NULL, 'Arial', 0, 10, 0",
                             "'EXTRAS', 4, 1, 0.25, 'BACON', NULL, NULL, NULL, '', 7, 7, 3"})
        Exec(std::string("INSERT INTO EXTRAART (") + columnas + ") VALUES (" + fila + ")");
    const std::string antes = "SELECT " + std::string(columnas) + " FROM EXTRAART ORDER BY ORDENEXTRA";
    const Filas filas = Tabla(antes);

    TGrupoExtraArticulo g;
    g.GRUPOEXTRA_ = "EXTRAS";
    ASSERT_EQ(g.Consultar(*q_), 1);
    ASSERT_EQ(g.Extras.size(), 4u);
    const TExtraArticulo &queso = *g.GetExtra(0);
    ASSERT_TRUE(queso.Articulo);
    EXPECT_FALSE(queso.Comentario);
    EXPECT_EQ(queso.Articulo->ARTICULO_, "QUESO");
    // The extra's own description takes the place of the article's name, Queso, while the price
    // and the VAT rate still come from the ARTICULO and IVA rows.
    EXPECT_EQ(queso.Articulo->NOMBRE, "Queso extra");
    EXPECT_EQ(queso.GetTexto(), "Queso extra");
    EXPECT_EQ(queso.Articulo->TARIFA1, 1.5);
    EXPECT_EQ(queso.Articulo->Iva->IVA, 21);
    EXPECT_EQ(queso.FACTOREXTRA, 2);
    EXPECT_EQ(queso.INCEXTRA, 0.5);
    EXPECT_EQ(queso.COLORBOTON, 65280u);
    EXPECT_EQ(queso.Fuente.Name, "Verdana");
    EXPECT_TRUE(queso.Fuente.Has(fsItalic) && !queso.Fuente.Has(fsBold));
    EXPECT_TRUE(queso.GRUPOEXTRA_.empty());
    const TExtraArticulo &comentario = *g.GetExtra(1);
    ASSERT_TRUE(comentario.Comentario);
    EXPECT_FALSE(comentario.Articulo);
    EXPECT_EQ(comentario.GetTexto(), "Sin cebolla");
    EXPECT_TRUE(comentario.Fuente.Has(fsBold));
    const TExtraArticulo &nada = *g.GetExtra(2);
    EXPECT_FALSE(nada.Articulo || nada.Comentario);
    EXPECT_EQ(nada.GetTexto(), "");
    EXPECT_EQ(nada.ORDENEXTRA, 3);
    // The stored font of this row, Arial in 10 with colour 16777215 and style 0, is equal to the
    // default one.
    EXPECT_EQ(nada.Fuente, TExtraArticulo::FuenteDefecto());
    const TExtraArticulo &bacon = *g.GetExtra(3);
    EXPECT_EQ(bacon.GetTexto(), "Bacon");  // no DESCEXTRA: the article's name
    // An empty font name makes the whole font fall back to the default, so the stored size 7,
    // colour 7 and style 3 do not show in the object.
    EXPECT_EQ(bacon.Fuente, TExtraArticulo::FuenteDefecto());  // empty font name

    // Saved back unchanged: the NULL name goes on following the article's,
    // and the NULL font stays NULL.
    EXPECT_EQ(g.Actualizar(*s_), 1);
    // The bacon row must return with its empty font name, 7, 7 and 3 although the object shows the
    // default font, and with a NULL description although GetTexto gives Bacon. What is shown
    // therefore cannot simply be written back.
    EXPECT_EQ(Tabla(antes), filas);

    // The group's delete leaves its extras.
    EXPECT_EQ(g.Eliminar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT COUNT(*) FROM EXTRAART"), Filas{"4"});
}

TEST_F(ArticuloSatelitesTest, TheFontRuleStoresOneStyleAndReadsItBack) {
    struct Caso {
        std::vector<TFontStyle> estilos;
        const char *guardado;
        std::vector<TFontStyle> leidos;
    };
    // FONTSTYLE holds a single number, so of several styles one wins: strike-out 3, then underline
    // 2, then italic 1, then bold 0. Bold with underline is stored as 2 and read back as underline
    // alone. No style at all is stored as NULL, which reads as bold.
    const std::vector<Caso> casos = {
        {{}, "NULL", {fsBold}},
        {{fsBold}, "0", {fsBold}},
        {{fsItalic}, "1", {fsItalic}},
        {{fsBold, fsUnderline}, "2", {fsUnderline}},
        {{fsItalic, fsStrikeOut}, "3", {fsStrikeOut}},
        {{fsBold, fsItalic, fsUnderline, fsStrikeOut}, "3", {fsStrikeOut}},
    };
    for (const Caso &c : casos) {
        TGrupoExtraArticulo g;
        g.GRUPOEXTRA_ = "G";
        // The colour 0x102030 is 1056816 in decimal, the number expected in FONTCOLOR below; the
        // final 0 starts the font with no styles.
        g.Fuente = {"Courier", 13, 0x102030, 0};
        for (TFontStyle e : c.estilos) g.Fuente.Include(e);
        auto extra = std::make_unique<TExtraArticulo>();
        // The extra gets the same font so that the rule is checked in both tables, GRUPOEXTRA and
        // EXTRAART.
        extra->Fuente = g.Fuente;
        g.Extras.push_back(std::move(extra));
        ASSERT_EQ(g.Insertar(*s_), 1);
        EXPECT_EQ(Tabla("SELECT FONTNAME, FONTCOLOR, FONTSIZE, FONTSTYLE FROM GRUPOEXTRA"),
                  Filas{std::string("Courier|1056816|13|") + c.guardado});
        EXPECT_EQ(Tabla("SELECT FONTSTYLE FROM EXTRAART"), Filas{c.guardado});
        TGrupoExtraArticulo leido;
        leido.GRUPOEXTRA_ = "G";
        ASSERT_EQ(leido.Consultar(*q_), 1);
        TFont esperada{"Courier", 13, 0x102030, 0};
        for (TFontStyle e : c.leidos) esperada.Include(e);
        EXPECT_EQ(leido.Fuente, esperada) << c.guardado;
        EXPECT_EQ(leido.GetExtra(0)->Fuente, esperada) << c.guardado;
        // Saved again, the read font stores the same style (a NULL one stays NULL).
        leido.Actualizar(*s_);
        // The first case is the delicate one: the font was read as bold from NULL, and saving it
        // must write NULL again and not the 0 that bold normally gives.
        EXPECT_EQ(Tabla("SELECT FONTSTYLE FROM EXTRAART"), Filas{c.guardado});
        Exec("DELETE FROM GRUPOEXTRA");
        Exec("DELETE FROM EXTRAART");
    }
}

TEST_F(ArticuloSatelitesTest, AddedExtrasAreNumberedAndTheirIncrementsSummed) {
    ArticuloSuelto a = Nuevo("A1");
    EXPECT_EQ(a->GetIncExtras(), 0);
    // The list owns its extras through pointers, so this reference stays good while more are added
    // below.
    TExtraArticulo &primero = a->AddExtraArticulo();
    ASSERT_TRUE(primero.Articulo);
    // An added article extra has two separate family objects, one under its subfamily and one of
    // its own, so a code set on one does not appear in the other.
    EXPECT_NE(primero.Articulo->SubFamilia->Familia, primero.Articulo->Familia);
    primero.INCEXTRA = 0.5;
    a->AddExtraComentario().INCEXTRA = 1.25;
    TExtraArticulo &tercero = a->AddExtraComentario();
    ASSERT_TRUE(tercero.Comentario);
    EXPECT_FALSE(tercero.Articulo);
    EXPECT_EQ(primero.ORDENEXTRA, 1);
    EXPECT_EQ(a->GetExtra(1)->ORDENEXTRA, 2);
    EXPECT_EQ(tercero.ORDENEXTRA, 3);
    tercero.INCEXTRA = 2;
    // The increments were set after the extras had been added, so the sum is taken from their
    // present values: 0.5 + 1.25 + 2 = 3.75.
    EXPECT_EQ(a->GetIncExtras(), 3.75);
}

// ---- Routing, properties, combined articles ----------------------------------------------

TEST_F(ArticuloSatelitesTest, RoutingRowsAreRewrittenInListOrder) {
    ArticuloSuelto a = Nuevo("A1");
    // PLANCHA comes before BARRA on purpose. The selects below have no ORDER BY, so the expected
    // order is that of insertion, which must follow the list and not the alphabet.
    a->Monitores.push_back(Dispositivo<TZeltora>("PLANCHA"));
    a->Monitores.push_back(Dispositivo<TZeltora>("BARRA"));
    a->Impresoras.push_back(Dispositivo<TImpresora>("COCINA"));
    a->Alergenos.push_back(Dispositivo<TAlergeno>("HUEVO"));
    a->Alergenos.push_back(Dispositivo<TAlergeno>("GLUTEN"));
    ASSERT_EQ(a->Insertar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT ARTICULO_, CODMON_ FROM ARTMONITOR"), (Filas{"A1|PLANCHA", "A1|BARRA"}));
    EXPECT_EQ(Tabla("SELECT ARTICULO_, CODIMPRE_ FROM ARTIMPRE"), Filas{"A1|COCINA"});
    EXPECT_EQ(Tabla("SELECT ARTICULO_, CODALER_ FROM ARTALER"), (Filas{"A1|HUEVO", "A1|GLUTEN"}));

    a->LimpiarMonitores();
    a->Monitores.push_back(Dispositivo<TZeltora>("PASE"));
    a->Monitores.push_back(Dispositivo<TZeltora>("PLANCHA"));
    a->Alergenos.erase(a->Alergenos.begin());
    // PLANCHA is already stored but must now come after PASE, so the old rows have to go before
    // the list is written. The untouched printer list must still give one row, not two.
    ASSERT_EQ(a->Actualizar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT CODMON_ FROM ARTMONITOR"), (Filas{"PASE", "PLANCHA"}));
    EXPECT_EQ(Tabla("SELECT CODIMPRE_ FROM ARTIMPRE"), Filas{"COCINA"});
    EXPECT_EQ(Tabla("SELECT CODALER_ FROM ARTALER"), Filas{"GLUTEN"});
    // The Eliminar methods return the number of rows deleted: two monitors, one printer and the
    // one allergen left after the erase.
    EXPECT_EQ(a->EliminarMonitores(*s_), 2);
    EXPECT_EQ(a->EliminarImpresoras(*s_), 1);
    EXPECT_EQ(a->EliminarAlergenos(*s_), 1);
}

TEST_F(ArticuloSatelitesTest, AnArticleGoesToAMonitorOnlyByItsExactCode) {
    ArticuloSuelto a = Nuevo("A1");
    EXPECT_FALSE(a->TieneMonitor(""));
    EXPECT_FALSE(a->TieneMonitor("COCINA"));
    a->Monitores.push_back(Dispositivo<TZeltora>("BARRA"));
    a->Monitores.push_back(Dispositivo<TZeltora>("COCINA"));
    EXPECT_TRUE(a->TieneMonitor("COCINA"));
    EXPECT_TRUE(a->TieneMonitor("BARRA"));
    // The comparison is exact: case counts, a trailing space counts, and an empty code matches
    // nothing even when there are monitors.
    EXPECT_FALSE(a->TieneMonitor("Cocina"));
    EXPECT_FALSE(a->TieneMonitor("COCINA "));
    EXPECT_FALSE(a->TieneMonitor(""));
}

TEST_F(ArticuloSatelitesTest, PropertiesAreReadWithTheArticleAndRewrittenByTheUpdate) {
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, VALORESDINAMICOS) VALUES ('TALLA', 'Talla', 0)");
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, VALORESDINAMICOS) VALUES ('COLOR', 'Color', 1)");
    // VALORESDINAMICOS is left NULL here, which must read as not dynamic when PESO is the
    // article's one property.
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('PESO', 'Peso')");
    ArticuloSuelto a = Nuevo("A1");
    for (const char *codigo : {"TALLA", "COLOR"}) {
        auto p = std::make_unique<TPropiedad>();
        p->SetCodigo(codigo);
        a->Propiedades->Add(std::move(p));
    }
    ASSERT_EQ(a->Insertar(*s_), 1);
    // The insert keeps the order of the list, TALLA then COLOR; the read below sorts by code and
    // so gives COLOR first.
    EXPECT_EQ(Tabla("SELECT PROPIEDAD_ FROM ART_PROP WHERE ARTICULO_ = 'A1'"), (Filas{"TALLA", "COLOR"}));

    ArticuloSuelto b = Leer("A1");
    ASSERT_EQ(b->Propiedades->GetCount(), 2);
    EXPECT_EQ(b->Propiedades->GetPropiedad(0)->PROPIEDAD_, "COLOR");  // by code
    EXPECT_EQ(b->Propiedades->GetPropiedad(0)->NOMBRE, "Color");
    // One dynamic property is enough: COLOR has the flag at 1 while TALLA has it at 0.
    EXPECT_TRUE(b->TienePropiedadesDinamicas());
    b->Propiedades->Clear();
    auto peso = std::make_unique<TPropiedad>();
    peso->SetCodigo("PESO");
    b->Propiedades->Add(std::move(peso));
    ASSERT_EQ(b->Actualizar(*s_), 1);
    EXPECT_EQ(Tabla("SELECT PROPIEDAD_ FROM ART_PROP"), Filas{"PESO"});
    EXPECT_FALSE(Leer("A1")->TienePropiedadesDinamicas());
    EXPECT_EQ(b->EliminarPropiedades(*s_), 1);
}

TEST_F(ArticuloSatelitesTest, ACombinedArticleIsKnownByItsCode) {
    ArticuloSuelto a = Nuevo("MENU1");
    EXPECT_FALSE(a->EsCombinado(*q_));
    // The article itself is not stored: EsCombinado depends on a COMBINADO row with this code, and
    // the lower-case menu1 below does not match it.
    Exec("INSERT INTO COMBINADO (COMBINADO_, ARTICULO_, NOMBRE) VALUES ('MENU1', NULL, 'Menú')");
    EXPECT_TRUE(a->EsCombinado(*q_));
    a->SetCodigo("menu1");
    EXPECT_FALSE(a->EsCombinado(*q_));
}

// ---- The update after a read --------------------------------------------------------------

TEST_F(ArticuloSatelitesTest, AReadArticleSavedAgainKeepsEverySatelliteRow) {
    ArticuloSuelto a = Nuevo("A1");
    prueba::Llenar(*a);
    // Llenar adds a bar code and a reference without any code, and those would not be stored, so
    // both lists are replaced by usable entries.
    a->CodigosBarras.clear();
    a->CodigosBarras.push_back(Codigo("8410000000001"));
    a->RefsProveedor.clear();
    a->RefsProveedor.push_back(Referencia("A1", "P02", "REF'1"));
    a->Almacenes.push_back(Almacen(*a, "02", 3));
    ASSERT_EQ(a->Insertar(*s_), 1);
    // A breakdown's code, which the article's own list does not hold; saving the article must
    // leave it in place.
    Exec("INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_, DESGLOSE_) VALUES ('D1', 'A1', 1)");
    Exec("INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('TALLA', 'Talla')");
    const std::vector<std::string> tablas = {"ARTALMACEN", "CODIGOBARRAS", "REFSPROVEEDOR", "ARTGRUPOEXTRA", "ARTIMPRE",
                                             "ARTMONITOR", "ART_PROP",     "ARTALER",       "ART_PERFIL"};
    // Takes a picture of the nine satellite tables, sorted by their first two columns so that rows
    // written again in another order still compare equal.
    auto estado = [&] {
        std::vector<Filas> e;
        for (const auto &t : tablas) e.push_back(Tabla("SELECT * FROM " + t + " ORDER BY 1, 2"));
        return e;
    };
    const std::vector<Filas> antes = estado();
    // The warehouse and the group are added after the picture, in tables it does not cover; the
    // loads further down need them to find A01 and SALSAS.
    Exec("INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('A01', 'Central')");
    Exec("INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA) VALUES ('SALSAS', 'Salsas')");
    // Guards the comparisons that follow: a table that was empty from the start would look
    // unchanged whatever the update did.
    for (const auto &filas : antes) EXPECT_FALSE(filas.empty());

    // Read with the profile that Llenar set, so that the update writes the place back to the same
    // ART_PERFIL row.
    ArticuloSuelto b = Leer("A1", "CAMAREROS");
    // No list has been loaded or filled since the read, so the update must take the empty ones as
    // unknown and not as a request to delete, even with the stock flag on.
    ASSERT_EQ(b->ActualizarCompleto(*s_, *q_, true), 1);
    EXPECT_EQ(estado(), antes);
    ASSERT_EQ(b->Actualizar(*s_), 1);
    EXPECT_EQ(estado(), antes);

    // A loaded list is rewritten from what it holds: the same rows again.
    ASSERT_EQ(b->CargarAlmacenes(*q_), 2);
    ASSERT_EQ(b->CargarGruposExtra(*q_), 1);
    ASSERT_EQ(b->ActualizarCompleto(*s_, *q_, true), 1);
    EXPECT_EQ(estado(), antes);

    // A list emptied on purpose deletes its rows, and only those.
    b->LimpiarMonitores();
    ASSERT_EQ(b->Actualizar(*s_), 1);
    const std::vector<Filas> despues = estado();
    for (std::size_t i = 0; i < tablas.size(); ++i) {
        if (tablas[i] == "ARTMONITOR")
            EXPECT_TRUE(despues[i].empty());
        else
            EXPECT_EQ(despues[i], antes[i]) << tablas[i];
    }

    // A reset forgets what was set; a copy knows what its source knew.
    b->Monitores.push_back(Dispositivo<TZeltora>("X"));
    // Fijada tells a list that was set from one that merely is empty. Monitores was cleared and
    // refilled and Almacenes was loaded, and both count as set; Impresoras and Alergenos were
    // never touched. Assign must carry these marks over, or saving the copy would delete or keep
    // the wrong rows.
    ArticuloSuelto c = Nuevo("A1");
    c->Assign(*b);
    EXPECT_TRUE(c->Monitores.Fijada() && c->Almacenes.Fijada());
    EXPECT_FALSE(c->Impresoras.Fijada() || c->Alergenos.Fijada());
    ArticuloSuelto d = Nuevo("A1");
    // Right after a read none of the five lists is set, and a copy must not turn their emptiness
    // into a decision.
    d->Assign(*Leer("A1"));
    EXPECT_FALSE(d->Monitores.Fijada() || d->Almacenes.Fijada() || d->Impresoras.Fijada() ||
                 d->Alergenos.Fijada() || d->GruposExtra.Fijada());
    // Monitores was set until now, so this shows that Init clears the mark; otherwise a reused
    // object could delete another article's routing rows.
    b->Init();
    EXPECT_FALSE(b->Monitores.Fijada() || b->Alergenos.Fijada());
}

}  // namespace
