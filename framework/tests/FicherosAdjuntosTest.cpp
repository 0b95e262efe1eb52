// Attached files of a master object, with and without their contents.
#include "framework/FicherosAdjuntos.h"
#include "framework/Ruta.h"
#include "testsupport/MasterDbTest.h"

namespace {

// Saves, reloads and deletes the attached files of one owner, a TRuta, in a keyless table made for
// these tests. Items are added to the owner's set in memory; Guardar writes them under the owner's
// code, Cargar replaces the list with the stored rows and Eliminar removes the rows but not the
// list. Rewriting is therefore Eliminar followed by Guardar. The tests also hold the difference
// between a NULL column and an empty value across that cycle.
class FicherosAdjuntosTest : public MasterDbTest<> {
protected:
    // Hides the base's function of the same name, so it must call it first: db_ is used on the
    // next line. The table is created once for the suite.
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        db_->exec("CREATE TABLE FICHERO_RUTA (RUTA_ VARCHAR(5) NOT NULL, DESCRIPCION VARCHAR(100), "
                  "PATH VARCHAR(255), DOCUMENTO BLOB SUB_TYPE 0, FECHA TIMESTAMP)");
    }
    void SetUp() override {
        MasterDbTest::SetUp();
        ruta_.SetCodigo("R1");
        auto set = std::make_unique<TConjuntoFicherosObjeto>(&ruta_, "FICHERO_RUTA", "RUTA_");
        // The raw pointer is taken before the move, which leaves the local unique_ptr empty.
        ficheros_ = set.get();
        ruta_.SetFicheros(std::move(set));
    }
    // Contents of nullopt mean a file known by its path alone, stored with DOCUMENTO NULL; that
    // differs from an empty byte vector. The list takes ownership, and the reference returned
    // points into it.
    TFicheroAdjunto &Add(const std::string &path, std::optional<db::Bytes> contents, db::DateTime fecha = {}) {
        auto f = std::make_unique<TFicheroAdjunto>();
        f->PATH = path;
        f->DESCRIPCION = "desc " + path;
        f->DOCUMENTO = std::move(contents);
        f->FECHA = fecha;
        return ficheros_->Add(std::move(f));
    }

    TRuta ruta_;
    // Not owned: it stays valid while ruta_ keeps the set handed over in SetUp.
    TConjuntoFicherosObjeto *ficheros_ = nullptr;
};

TEST_F(FicherosAdjuntosTest, FilesWithAndWithoutContentsRoundTrip) {
    // Zero bytes in the middle would cut the contents short if they were handled as a C string
    // anywhere on the way.
    db::Bytes contents{0x25, 0x50, 0x44, 0x46, 0x00, 0xFF, 0x00, 0x7F};
    db::DateTime fecha = db::DateTime::fromParts(2024, 3, 5, 10, 20, 30);
    Add("/docs/contrato.pdf", contents, fecha);
    Add("/docs/sin contenido.txt", std::nullopt);
    ficheros_->Guardar(*s_);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_RUTA WHERE RUTA_ = 'R1'").toInt(), 2);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_RUTA WHERE DOCUMENTO IS NULL").toInt(), 1);

    ficheros_->Clear();
    ASSERT_EQ(ficheros_->Cargar(*q_), 2);
    ASSERT_EQ(ficheros_->GetCount(), 2);
    // The files are told apart by path, so the test does not depend on the order in which the rows
    // come back.
    TFicheroAdjunto *con = ficheros_->GetItem(0)->PATH == "/docs/contrato.pdf" ? ficheros_->GetItem(0)
                                                                                : ficheros_->GetItem(1);
    TFicheroAdjunto *sin = con == ficheros_->GetItem(0) ? ficheros_->GetItem(1) : ficheros_->GetItem(0);
    ASSERT_TRUE(con->DOCUMENTO.has_value());
    EXPECT_EQ(*con->DOCUMENTO, contents);
    EXPECT_EQ(con->DESCRIPCION, "desc /docs/contrato.pdf");
    EXPECT_EQ(con->FECHA, fecha);
    EXPECT_FALSE(sin->DOCUMENTO.has_value());

    // Written back, the file without contents stays without.
    ficheros_->Eliminar(*s_);
    ficheros_->Guardar(*s_);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_RUTA WHERE DOCUMENTO IS NULL").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_RUTA").toInt(), 2);
}

TEST_F(FicherosAdjuntosTest, DeleteThenSaveLeavesExactlyTheList) {
    Add("a", std::nullopt);
    Add("b", db::Bytes{1, 2, 3});
    ficheros_->Guardar(*s_);
    // A row of another owner, there to show that Eliminar deletes by RUTA_ and not the whole
    // table.
    Exec("INSERT INTO FICHERO_RUTA (RUTA_, PATH) VALUES ('R2', 'otra ruta')");

    ficheros_->Clear();
    Add("c", std::nullopt);
    ficheros_->Eliminar(*s_);
    EXPECT_EQ(ficheros_->GetCount(), 1);  // the list is not touched
    ficheros_->Guardar(*s_);
    // LIST joins the paths with commas, so a surviving "a" or "b" would show up beside "c".
    EXPECT_EQ(Scalar("SELECT LIST(PATH) FROM FICHERO_RUTA WHERE RUTA_ = 'R1'").toString(), "c");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_RUTA WHERE RUTA_ = 'R2'").toInt(), 1);
}

TEST_F(FicherosAdjuntosTest, AnOwnerWithoutFilesLoadsNone) {
    Add("queda", std::nullopt);
    ficheros_->Guardar(*s_);  // stored under R1
    // The set follows its owner's current code: after this change Cargar looks for R9, finds no
    // row and empties the list that still held "queda".
    ruta_.SetCodigo("R9");
    EXPECT_EQ(ficheros_->Cargar(*q_), 0);
    EXPECT_EQ(ficheros_->GetCount(), 0);
    ficheros_->Guardar(*s_);  // nothing to write
    // The one row is the file saved under R1, untouched by the load and save made as R9.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_RUTA").toInt(), 1);
    EXPECT_THROW(ficheros_->GetItem(0), std::out_of_range);
}

TEST_F(FicherosAdjuntosTest, ARowWithoutDateKeepsDayZero) {
    // The query has neither FECHA nor DOCUMENTO, so SetDatos must cope with absent columns: the
    // date stays at zero and the contents stay unset.
    q_->sql().add("SELECT 'p' AS PATH, 'd' AS DESCRIPCION FROM RDB$DATABASE");
    q_->open();
    TFicheroAdjunto f;
    f.SetDatos(*q_);
    q_->close();
    EXPECT_EQ(f.PATH, "p");
    EXPECT_EQ(f.FECHA.days(), 0.0);
    EXPECT_FALSE(f.DOCUMENTO.has_value());
}

// Files another terminal stored without description or date, read and
// stored again, keep their NULLs; a description given after the read is
// stored.
TEST_F(FicherosAdjuntosTest, FilesReadAndStoredAgainKeepTheirNulls) {
    Exec("INSERT INTO FICHERO_RUTA (RUTA_, DESCRIPCION, PATH, DOCUMENTO, FECHA) VALUES ('R1', NULL, '/a', NULL, NULL)");
    Exec("INSERT INTO FICHERO_RUTA (RUTA_, DESCRIPCION, PATH, DOCUMENTO, FECHA) VALUES ('R1', NULL, NULL, NULL, NULL)");
    // COALESCE makes each NULL visible; without it one NULL would turn the whole concatenation
    // into NULL and LIST would skip that row. An empty description written back would show as
    // nothing before the first bar, and a day-zero date as a real timestamp. NULLS FIRST puts the
    // row without a path ahead of "/a".
    const std::string filas = "SELECT LIST(COALESCE(DESCRIPCION, 'NULL') || '|' || COALESCE(PATH, 'NULL') || '|' || "
                              "COALESCE(CAST(FECHA AS VARCHAR(30)), 'NULL'), ';') FROM (SELECT * FROM FICHERO_RUTA "
                              "ORDER BY PATH NULLS FIRST)";
    ASSERT_EQ(ficheros_->Cargar(*q_), 2);
    ficheros_->Eliminar(*s_);
    ficheros_->Guardar(*s_);
    EXPECT_EQ(Scalar(filas).toString(), "NULL|NULL|NULL;NULL|/a|NULL");

    ASSERT_EQ(ficheros_->Cargar(*q_), 2);
    // Either row may be item 0; the check below counts by description, so it holds for both.
    ficheros_->GetItem(0)->DESCRIPCION = "Ficha";
    ficheros_->Eliminar(*s_);
    ficheros_->Guardar(*s_);
    // NULLs are kept field by field: the description given is stored while the date nobody touched
    // goes back as NULL.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM FICHERO_RUTA WHERE DESCRIPCION = 'Ficha' AND FECHA IS NULL").toInt(), 1);
}

}  // namespace
