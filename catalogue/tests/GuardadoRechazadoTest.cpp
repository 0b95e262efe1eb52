// A save of a catalogue record that writes several rows, refused on a later
// row (another terminal holds it, or its key was just taken), leaves every
// row as it was inside the caller's transaction and says why in Spanish,
// naming the record; a caller that reports the error and commits stores
// nothing of it.
#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Bono.h"
#include "catalogue/CodigoBarras.h"
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Impresora.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "catalogue/RefProveedor.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Zeltora.h"
#include "framework/FicherosAdjuntos.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

namespace {

// What every case finds stored, committed as another terminal left it.
void Catalogo(testsupport::TestDatabase &db) {
    // Each statement runs on its own, in this order. The codes are the ones the cases below use in
    // their locks, saves and expected messages, so a code or name changed here has to be changed
    // there too. Offer 4 is of the X for Y kind and has a sale line, which makes it the used one;
    // offer 5 is a discount with an hour range and no sale.
    for (const char *sql : {
             "INSERT INTO IVA (IVA_, IVA, REC) VALUES (7, 10, 1.4)",
             "INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('FAM', 'Comidas')",
             "INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('SUB', 'FAM', 'Tapas')",
             "INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('01', 'Central')",
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_, SUBFAMILIA_, FAMILIA_, PRECIOCOSTE) VALUES ('A1', 'Caña', "
             "7, 'SUB', 'FAM', 1)",
             "INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A1', '01', 10)",
             // An article with a breakdown by size.
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, IVA_, SUBFAMILIA_, FAMILIA_) VALUES ('A3', 'Camiseta', 7, 'SUB', "
             "'FAM')",
             "INSERT INTO ART_PROP (ARTICULO_, PROPIEDAD_) VALUES ('A3', 'TALLA')",
             "INSERT INTO DESGLOSE (ARTICULO_, DESGLOSE_, TARIFA1) VALUES ('A3', 1, 10)",
             "INSERT INTO DESG_PROP_VAL (PROPIEDAD_, VALOR_, DESGLOSE_, ARTICULO_) VALUES ('TALLA', 'M', 1, 'A3')",
             // A stock row of an article code another terminal is storing now.
             "INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A9', '01', 0)",
             "INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE, DESCRIPCION) VALUES ('TALLA', 'Talla', 'Tallas')",
             "INSERT INTO VALOR_PROP (PROPIEDAD_, VALOR, DESCRIPCION) VALUES ('TALLA', 'M', 'Mediana')",
             "INSERT INTO PROPIEDAD (PROPIEDAD_, NOMBRE) VALUES ('COLOR', 'Color')",
             "INSERT INTO SUBF_PROP (SUBFAMILIA_, PROPIEDAD_) VALUES ('SUB', 'TALLA')",
             "INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (4, 2)",
             "INSERT INTO OFERTA_XY (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, X, Y, TIPO_, DIASEMANA) VALUES (4, "
             "'2026-01-01', '00:00:00', '2026-12-31', '23:59:59', 3, 2, 2, '1111111')",
             "INSERT INTO OFERTADETALLE (OFERTA_, TIPO, ARTICULO, TIPO_) VALUES (4, 'XY', 'A1', 2)",
             "INSERT INTO LINEAVENTA (TICKET_, SERIE_, NUM_LIN, ARTICULO_, OFERTA_) VALUES (1, 1, 0, 'A1', 4)",
             "INSERT INTO OFERTA (OFERTA_, TIPO_) VALUES (5, 1)",
             "INSERT INTO OFERTA_DTO (OFERTA_, FECHAINI, HORAINI, FECHAFIN, HORAFIN, DTO, TIPO_, DIASEMANA) VALUES (5, "
             "'2027-01-01', '00:00:00', '2027-01-31', '23:59:59', 10, 1, '1111111')",
             "INSERT INTO OFERTADETALLE (OFERTA_, TIPO, ARTICULO, TIPO_) VALUES (5, 'DTO', 'A1', 1)",
             "INSERT INTO OFERTAHORARIO (OFERTA_, DESDE, HASTA) VALUES (5, '12:00:00', '16:00:00')",
             "INSERT INTO GRUPOEXTRA (GRUPOEXTRA_, DESCGRUPOEXTRA) VALUES ('SALSAS', 'Salsas')",
             "INSERT INTO EXTRAART (GRUPOEXTRA_, ORDENEXTRA, ARTICULO_) VALUES ('SALSAS', 1, 'A1')",
             "INSERT INTO COMBINADO (COMBINADO_, ARTICULO_, NOMBRE) VALUES ('COMB1', 'COMB1', 'Bocadillo')",
             "INSERT INTO ARTCOMBINADO (COMBINADO_, ARTICULO_, FACTOR) VALUES ('COMB1', 'A1', 2)",
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('COMB1', 'Bocadillo', 2)",
             "INSERT INTO PACK (PACK_, NOMBRE) VALUES ('PACK1', 'Pack')",
             "INSERT INTO ARTPACK (PACK_, ARTICULO_, FACTOR) VALUES ('PACK1', 'A1', 3)",
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('PACK1', 'Pack', 3)",
             "INSERT INTO BONO (BONO_, NOMBRE, DIASCADUCIDAD) VALUES ('BONO1', 'Bono', 30)",
             "INSERT INTO ARTBONO (BONO_, ARTICULO_, FACTOR) VALUES ('BONO1', 'A1', 10)",
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('BONO1', 'Bono', 10)",
             "INSERT INTO MENU (MENU_, NOMBRE, NPLATOS, FIJO, ARTINDIVIDUAL) VALUES ('MEN1', 'Menú', 1, 0, 0)",
             "INSERT INTO ARTMENU (MENU_, ORDGRUPO, ARTICULO_, CANTIDAD, DESCRIPCION, GORDART) VALUES ('MEN1', 0, "
             "'A1', 1, 'Primeros', 0)",
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('MEN1', 'Menú', 1)",
             // An article with every row its delete removes.
             "INSERT INTO ARTICULO (ARTICULO_, NOMBRE, PRECIOCOSTE) VALUES ('A2', 'Tinto', 1)",
             "INSERT INTO ARTALMACEN (ARTICULO_, ALMACEN_, STOCK) VALUES ('A2', '01', 4)",
             "INSERT INTO CODIGOBARRAS (CODIGO_, ARTICULO_) VALUES ('8400000000022', 'A2')",
             "INSERT INTO REFSPROVEEDOR (ARTICULO_, PROVEEDOR_, REFARTICULO_) VALUES ('A2', 'P1', 'R-22')",
             // The attached file an article's update writes last.
             "INSERT INTO FICHERO_ARTICULO (ARTICULO_, DESCRIPCION, PATH) VALUES ('A1', 'Ficha', '/fichas/a1.pdf')",
             // The devices articles are routed to.
             "INSERT INTO IMPRESORA (CODIMPRE_, DESCICOM) VALUES ('IMP1', 'Barra')",
             "INSERT INTO ZELTORA (CODMON_, DESCMON) VALUES ('MON1', 'Plancha')",
         })
        db.exec(sql);
}

// A record read by a fresh object, changed the way a user would, and saved.
using Guardado = std::function<void(db::Query &, db::Statement &)>;

// Builds the save for types that can be read by key and updated with no other preparation. clave
// puts the key into the new object and cambio, if given, edits it after the read.
template <class T>
Guardado Leido(std::function<void(T &)> clave, std::function<void(T &)> cambio = {}) {
    // Both functions are captured by value: the returned Guardado is kept in the test's parameter
    // and runs long after the arguments of Leido are gone.
    return [clave, cambio](db::Query &q, db::Statement &s) {
        T o;
        clave(o);
        // The record must be there before the save is tried; otherwise a wrong key would look like
        // a refusal that never came. Any positive count will do.
        ASSERT_GT(o.Consultar(q), 0);
        // An empty std::function throws when it is called, so cases without a change have to skip
        // it.
        if (cambio) cambio(o);
        // Nothing is caught here: the refusal has to leave as an exception, since the test expects
        // it thrown.
        o.Actualizar(s);
    };
}

// One refused save or delete. The cases fill it by position, so the order of the fields matters;
// eliminar comes last with a default so that the saves can leave it out.
struct Rechazo {
    // Becomes part of the test's name, so it must be unique in the list and made of plain letters
    // and digits, with no spaces or accents.
    const char *nombre;
    const char *retenida;  // another terminal's uncommitted UPDATE of a later row; none: the key is taken
    Guardado guardar;
    // Kind of record, code and, for most, the name in quotes. The name is the one in memory at the
    // time of the save, so a renamed article is expected as «Caña doble» and not as the stored
    // «Caña».
    const char *registro;  // how the message names the record
    const char *porque;    // and why
    bool eliminar = false; // a delete, said as one
};

// GoogleTest finds this by the argument's type and prints the case by its name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Rechazo &r, std::ostream *os) { *os << r.nombre; }

// A record read by a fresh object and deleted.
template <class T>
Guardado Eliminado(std::function<void(T &)> clave) {
    return [clave](db::Query &q, db::Statement &s) {
        T o;
        clave(o);
        // The record is read before it is deleted, so the message can carry its stored name, as in
        // «Pack» for PACK1, where the key alone was given.
        ASSERT_GT(o.Consultar(q), 0);
        o.Eliminar(s);
    };
}

// Shared by the two article deletes, which differ only in the row that is held: the article's own
// or its supplier reference. The article comes from CrearArticuloSuelto, so the Eliminado template
// does not fit.
void ArticuloA2(db::Query &q, db::Statement &s) {
    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    a->SetCodigo("A2");
    ASSERT_EQ(a->Consultar(q), 1);
    a->Eliminar(s);
}

// What a save may change of an article in memory: its flags, what it links
// to itself (bar codes, supplier references), its breakdowns' flags and
// rows, its attachments, its marks.
std::string MemoriaDe(const TArticulo &a) {
    // Everything goes into one text, so a single comparison before and after a refused save shows
    // any difference, including an element added, lost or moved within a list.
    std::ostringstream t;
    // The stream's default of six significant digits could print two slightly different numbers
    // alike and hide a change.
    t << std::setprecision(15);
    // Tells three links apart: to this very article, to another one, or to none. A new bar code
    // starts as "suelto", so a link left behind by a refused save would show as "suyo".
    const auto de = [&a](const TArticulo *articulo) { return articulo == &a ? "suyo" : articulo ? "ajeno" : "suelto"; };
    t << a.ARTICULO_ << " nuevo " << a.Nuevo << " modificado " << a.Modificado << " cargado " << a.Cargado
      << " sincronizado " << a.SINCRONIZADO << " alta " << a.FECHAALTA.days();
    for (const auto &c : a.CodigosBarras) t << "; código " << c->CODIGO_ << " " << de(c->Articulo);
    for (const auto &r : a.RefsProveedor) t << "; referencia " << r->REFARTICULO_ << " " << de(r->Articulo);
    // Breakdowns also show whether their row counts as read: a refused save must not leave a new
    // breakdown looking as if it were stored.
    for (int i = 0; i < a.Desgloses->GetCount(); ++i) {
        const TDesglose &d = *a.Desgloses->GetItem(i);
        t << "; desglose " << d.DESGLOSE_ << " nuevo " << d.Nuevo << " modificado " << d.Modificado << " cargado "
          << d.Cargado << " leído " << d.Fila.Leida();
    }
    for (const auto &f : a.Ficheros->Ficheros) t << "; fichero " << f->PATH << " leído " << f->Fila.Leida();
    return t.str();
}

// An article with a bar code, a supplier reference and a breakdown the user
// added, linked to nothing yet.
void ConSatelitesNuevos(TArticulo &a, const std::string &sufijo) {
    // The article's code must be set before the call, as the reference copies it below. The
    // Articulo pointers of the bar code and the reference are left alone on purpose: linking them
    // is what a save may do and must undo when refused.
    auto codigo = std::make_unique<TCodigoBarras>();
    codigo->SetCodigo("84000000" + sufijo);
    a.CodigosBarras.push_back(std::move(codigo));
    auto referencia = std::make_unique<TRefProveedor>();
    referencia->PROVEEDOR_ = "P1";
    // The suffix decides the keys: "88" gives the bar code 8400000088 and the reference R-88,
    // which is the one another terminal is inserting in the case that passes it.
    referencia->REFARTICULO_ = "R-" + sufijo;
    referencia->ARTICULO_ = a.ARTICULO_;
    a.RefsProveedor.push_back(std::move(referencia));
    // Add takes ownership and returns a reference to the stored breakdown, so it is filled in
    // after the move.
    TDesglose &desglose = a.Desgloses->Add(std::make_unique<TDesglose>());
    desglose.SetCodigo(1);
    // Marked as modified so that the snapshot starts with a flag the save might clear and has to
    // give back.
    desglose.SetModificado(true);
}

// Expected when the row to be written exists and another transaction has changed it without
// committing.
const char *const Retenida = "otro terminal está cambiando ahora estos datos";
// Expected when the key is a duplicate. That covers a key already committed (the stock row of A9,
// the printer IMP1) and one another terminal is still inserting (A8, COMB2, MON2).
const char *const Tomada = "otro terminal acaba de guardar un registro con la misma clave";

// One catalogue for every case: a refused save leaves it as it was. The
// caller has written a row of its own before the save; it stays, and
// nothing of the save, once the caller reports the refusal and commits.
class GuardadoRechazadoTest : public MasterDbTest<>, public ::testing::WithParamInterface<Rechazo> {
protected:
    // Runs once for the whole suite, not once per case, so the cases share these rows and depend
    // on each other leaving them untouched. The base version goes first because Catalogo writes
    // through db_, and defining this one hides it.
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        Catalogo(*db_);
    }
};

TEST_P(GuardadoRechazadoTest, LeavesEveryRowAsItWasAndSaysWhyInSpanish) {
    // A case with no lock has a null retenida, which is turned into an empty string before it is
    // passed on.
    const Rechazo &r = GetParam();
    // These saves report a refusal by throwing it.
    EXPECT_TRUE(testsupport::RechazoSinRastro(
        *db_, {r.retenida ? r.retenida : "", r.guardar, r.registro, r.porque, testsupport::Aviso::Lanzado,
               r.eliminar ? testsupport::Accion::Eliminar : testsupport::Accion::Actualizar}));
}

// Each entry gives, in order, the case's name, the other terminal's statement, the save, the
// record as the message names it and the reason. The lambda at the end turns nombre into the name
// of the test.
INSTANTIATE_TEST_SUITE_P(
    Rechazos, GuardadoRechazadoTest,
    ::testing::Values(
        Rechazo{"ArticleWithAStockRowHeld", "UPDATE ARTALMACEN SET STOCK = 11 WHERE ARTICULO_ = 'A1'",
                [](db::Query &q, db::Statement &s) {
                    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                    a->SetCodigo("A1");
                    ASSERT_EQ(a->Consultar(q), 1);
                    // Brings in the article's warehouses so that the update has a stock row to
                    // write. That row is the held one; the article's own row is free, so the
                    // refusal comes after part of the save could already be written.
                    a->CargarAlmacenes(q);
                    a->SetNombre("Caña doble");
                    a->ActualizarCompleto(s, q, true);
                },
                "Artículo A1 «Caña doble»", Retenida},
        Rechazo{"NewArticleWhoseStockRowIsTaken", nullptr,
                [](db::Query &, db::Statement &s) {
                    // No other terminal takes part. The catalogue holds a stock row for A9 in
                    // warehouse 01 but no article A9, so the article's row can go in and the stock
                    // row then clashes.
                    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                    a->SetCodigo("A9");
                    a->SetNombre("Tercio");
                    auto almacen = std::make_unique<TAlmacen>();
                    almacen->SetCodigo("01");
                    // A raw pointer back to the article, which owns the warehouse through the list
                    // below and so outlives the link.
                    almacen->Articulo = a.get();
                    a->Almacenes.push_back(std::move(almacen));
                    a->Insertar(s);
                },
                "Artículo A9 «Tercio»", Tomada},
        // Refused on its last rows, the article's satellites written before
        // give back what their save changed of them.
        Rechazo{"ArticleWithNewSatellitesAndItsAttachmentHeld",
                "UPDATE FICHERO_ARTICULO SET DESCRIPCION = 'Ficha nueva' WHERE ARTICULO_ = 'A1'",
                [](db::Query &q, db::Statement &s) {
                    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                    a->SetCodigo("A1");
                    ASSERT_EQ(a->Consultar(q), 1);
                    // Added after the read, so the article is an existing one with new satellites.
                    // Suffix 11 clashes with nothing stored, which leaves the held attachment as
                    // the only cause of the refusal.
                    ConSatelitesNuevos(*a, "11");
                    a->SetNombre("Caña doble");
                    // The first function takes the snapshot and the second does the save. Both
                    // work on the same article by reference, so what is compared is the object the
                    // save has touched.
                    testsupport::MemoriaDevuelta([&] { return MemoriaDe(*a); },
                                                 [&] { a->ActualizarCompleto(s, q, true); });
                },
                "Artículo A1 «Caña doble»", Retenida},
        Rechazo{"NewArticleWhoseSupplierReferenceIsBeingStored",
                "INSERT INTO REFSPROVEEDOR (ARTICULO_, PROVEEDOR_, REFARTICULO_) VALUES ('A8', 'P1', 'R-88')",
                [](db::Query &, db::Statement &s) {
                    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                    a->SetCodigo("A8");
                    a->SetNombre("Mosto");
                    // The suffix makes the reference A8, P1, R-88, the same key the other terminal
                    // has inserted and not committed. The article, its bar code and its breakdown
                    // clash with nothing.
                    ConSatelitesNuevos(*a, "88");
                    testsupport::MemoriaDevuelta([&] { return MemoriaDe(*a); }, [&] { a->Insertar(s); });
                },
                "Artículo A8 «Mosto»", Tomada},
        Rechazo{"UsedOfferWithAScopeRowHeld", "UPDATE OFERTADETALLE SET INCOFER = 1 WHERE OFERTA_ = 4",
                Leido<TOfertaXY>([](TOfertaXY &o) { o.SetCodigo(4); }, [](TOfertaXY &o) { o.X = 4; }),
                "Oferta X por Y 4", Retenida},
        Rechazo{"UnusedOfferWithAnHourRangeHeld", "UPDATE OFERTAHORARIO SET HASTA = '17:00:00' WHERE OFERTA_ = 5",
                Leido<TOfertaDto>([](TOfertaDto &o) { o.SetCodigo(5); }), "Oferta Descuento 5", Retenida},
        // The one-row writes outside the record's save refuse as it does.
        Rechazo{"OfferSentMarkWithItsRowHeld", "UPDATE OFERTA SET ENVIADA = 'S' WHERE OFERTA_ = 5",
                [](db::Query &q, db::Statement &s) {
                    TOfertaDto o;
                    o.SetCodigo(5);
                    ASSERT_GT(o.Consultar(q), 0);
                    // Writes the sent mark alone, without the offer's full save, and must still
                    // refuse with the same message.
                    o.ActualizarEnviada(s, true);
                },
                "Oferta Descuento 5", Retenida},
        Rechazo{"ArticleTariffsWithItsRowHeld", "UPDATE ARTICULO SET PRECIOCOSTE = 2 WHERE ARTICULO_ = 'A1'",
                [](db::Query &q, db::Statement &s) {
                    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                    a->SetCodigo("A1");
                    ASSERT_EQ(a->Consultar(q), 1);
                    // The other terminal changes PRECIOCOSTE and this save a tariff. They clash
                    // all the same, because the engine locks the row and not the column.
                    a->TARIFA1 = 2.5;
                    // Without the mark there would be no modified flag to lose; a save that
                    // cleared it before being refused would show in the snapshot.
                    a->SetModificado(true);
                    testsupport::MemoriaDevuelta([&] { return MemoriaDe(*a); }, [&] { a->ActualizarTarifas(s); });
                },
                "Artículo A1 «Caña»", Retenida},
        Rechazo{"BreakdownTariffsWithItsRowHeld", "UPDATE DESGLOSE SET FACTOR = 2 WHERE ARTICULO_ = 'A3'",
                [](db::Query &q, db::Statement &s) {
                    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                    a->SetCodigo("A3");
                    ASSERT_EQ(a->Consultar(q), 1);
                    // Guards the dereference on the next line: with no breakdown loaded the case
                    // ends here with a clear failure.
                    ASSERT_EQ(a->Desgloses->GetCount(), 1);
                    TDesglose &d = *a->GetDesglose(0);
                    d.TARIFA1 = 12;
                    d.SetModificado(true);
                    // The save is called on the breakdown, but the snapshot is the whole
                    // article's, which includes the breakdown's flags. The message expected names
                    // both: article A3 first, then breakdown 1 by the property's name and the
                    // value's description, "Talla: Mediana", not by the codes TALLA and M.
                    testsupport::MemoriaDevuelta([&] { return MemoriaDe(*a); }, [&] { d.ActualizarTarifas(s); });
                },
                "Artículo A3 «Camiseta», desglose 1 «Talla: Mediana»", Retenida},
        Rechazo{"ExtrasGroupWithAnExtraHeld", "UPDATE EXTRAART SET INCEXTRA = 1 WHERE GRUPOEXTRA_ = 'SALSAS'",
                Leido<TGrupoExtraArticulo>([](TGrupoExtraArticulo &o) { o.GRUPOEXTRA_ = "SALSAS"; },
                                           [](TGrupoExtraArticulo &o) { o.DESCGRUPOEXTRA = "Salsas frías"; }),
                "Grupo Extras SALSAS «Salsas frías»", Retenida},
        Rechazo{"MenuWithADishHeld", "UPDATE ARTMENU SET CANTIDAD = 2 WHERE MENU_ = 'MEN1'",
                Leido<TMenuTPV>([](TMenuTPV &o) { o.SetCodigo("MEN1"); }), "Menú MEN1 «Menú»", Retenida},
        Rechazo{"CombinedArticleWithALineHeld", "UPDATE ARTCOMBINADO SET FACTOR = 3 WHERE COMBINADO_ = 'COMB1'",
                Leido<TCombinado>([](TCombinado &o) { o.SetCodigo("COMB1"); }), "Combinado COMB1 «Bocadillo»",
                Retenida},
        // Its own article stored first, then its row, which another terminal is storing.
        Rechazo{"NewCombinedArticleWhoseRowIsBeingStored",
                "INSERT INTO COMBINADO (COMBINADO_, NOMBRE) VALUES ('COMB2', 'Otro')",
                [](db::Query &, db::Statement &s) {
                    // The combined article brings an article object of its own, which is stored
                    // under the same code. COMB2 is free in ARTICULO, so that insert succeeds, and
                    // only the COMBINADO row meets the other terminal's.
                    TCombinado c;
                    c.SetCodigo("COMB2");
                    c.SetNombre("Tostada");
                    // Set to true so that the snapshot shows it if the save changes the mark and
                    // does not give it back.
                    c.Articulo->SetSincronizado(true);
                    testsupport::MemoriaDevuelta(
                        [&] {
                            // Two objects are at stake, so the text joins the combined article's
                            // own flags with the state of its article: the first insert may have
                            // marked the article as stored before the second was refused.
                            return "nuevo " + std::to_string(c.Nuevo) + " cargado " + std::to_string(c.Cargado) +
                                   "; artículo " + MemoriaDe(*c.Articulo);
                        },
                        [&] { c.Insertar(s); });
                },
                "Combinado COMB2 «Tostada»", Tomada},
        Rechazo{"PackWithALineHeld", "UPDATE ARTPACK SET FACTOR = 4 WHERE PACK_ = 'PACK1'",
                Leido<TPack>([](TPack &o) { o.SetCodigo("PACK1"); }), "Pack de artículos PACK1 «Pack»", Retenida},
        Rechazo{"VoucherWithALineHeld", "UPDATE ARTBONO SET FACTOR = 5 WHERE BONO_ = 'BONO1'",
                Leido<TBono>([](TBono &o) { o.SetCodigo("BONO1"); }), "Bono BONO1 «Bono»", Retenida},
        Rechazo{"SubfamilyWithAPropertyRowHeld", "UPDATE SUBF_PROP SET PROPIEDAD_ = 'TALLA' WHERE SUBFAMILIA_ = 'SUB'",
                [](db::Query &q, db::Statement &s) {
                    // Declared before sf, which points to it, and needed because a subfamily
                    // without a family object refuses to be saved for that reason instead of the
                    // one tested.
                    TFamilia familia;
                    TSubFamilia sf;
                    sf.Familia = &familia;
                    sf.SetCodigo("SUB");
                    ASSERT_EQ(sf.Consultar(q), 1);
                    // Reading the subfamily does not load its properties, so the set in memory is
                    // COLOR alone while the table has TALLA. Saving must remove the TALLA row, and
                    // that is the held one: the other terminal's UPDATE writes the value it
                    // already had, which locks the row just the same.
                    auto color = std::make_unique<TPropiedad>();
                    color->SetCodigo("COLOR");
                    sf.Propiedades.Add(std::move(color));
                    sf.Actualizar(s);
                },
                "Subfamilia SUB «Tapas»", Retenida},
        Rechazo{"PropertyWithAValueHeld", "UPDATE VALOR_PROP SET ORDEN = 3 WHERE PROPIEDAD_ = 'TALLA'",
                Leido<TPropiedad>([](TPropiedad &o) { o.SetCodigo("TALLA"); }), "Propiedad TALLA «Tallas»",
                Retenida},
        // The deletes: their satellite rows go first, the record's own row last.
        Rechazo{"ArticleDeleteWithItsRowHeld", "UPDATE ARTICULO SET PRECIOCOSTE = 2 WHERE ARTICULO_ = 'A2'",
                ArticuloA2, "Artículo A2 «Tinto»", Retenida, true},
        Rechazo{"ArticleDeleteWithASupplierReferenceHeld",
                "UPDATE REFSPROVEEDOR SET PROVEEDORHABITUAL_ = 'P1' WHERE ARTICULO_ = 'A2'", ArticuloA2,
                "Artículo A2 «Tinto»", Retenida, true},
        Rechazo{"PackDeleteWithItsRowHeld", "UPDATE PACK SET NOMBRE = 'Pack 2' WHERE PACK_ = 'PACK1'",
                Eliminado<TPack>([](TPack &o) { o.SetCodigo("PACK1"); }), "Pack de artículos PACK1 «Pack»",
                Retenida, true},
        Rechazo{"MenuDeleteWithItsRowHeld", "UPDATE MENU SET NPLATOS = 2 WHERE MENU_ = 'MEN1'",
                Eliminado<TMenuTPV>([](TMenuTPV &o) { o.SetCodigo("MEN1"); }), "Menú MEN1 «Menú»", Retenida, true},
        Rechazo{"CombinedArticleDeleteWithItsRowHeld",
                "UPDATE COMBINADO SET NOMBRE = 'Bocata' WHERE COMBINADO_ = 'COMB1'",
                Eliminado<TCombinado>([](TCombinado &o) { o.SetCodigo("COMB1"); }), "Combinado COMB1 «Bocadillo»",
                Retenida, true},
        // The offer's row goes, and with it (the engine's doing) its scope rows.
        Rechazo{"OfferDeleteWithAScopeRowHeld", "UPDATE OFERTADETALLE SET INCOFER = 1 WHERE OFERTA_ = 5",
                Eliminado<TOfertaDto>([](TOfertaDto &o) { o.SetCodigo(5); }), "Oferta Descuento 5", Retenida, true},
        Rechazo{"VoucherDeleteWithItsRowHeld", "UPDATE BONO SET DIASCADUCIDAD = 60 WHERE BONO_ = 'BONO1'",
                Eliminado<TBono>([](TBono &o) { o.SetCodigo("BONO1"); }), "Bono BONO1 «Bono»", Retenida, true},
        // The property's values and its subfamilies' links go with its row, by the engine's cascade.
        Rechazo{"PropertyDeleteWithAValueHeld", "UPDATE VALOR_PROP SET ORDEN = 3 WHERE PROPIEDAD_ = 'TALLA'",
                Eliminado<TPropiedad>([](TPropiedad &o) { o.SetCodigo("TALLA"); }), "Propiedad TALLA «Tallas»",
                Retenida, true},
        Rechazo{"ExtrasGroupDeleteWithItsRowHeld", "UPDATE GRUPOEXTRA SET MINIMO = 1 WHERE GRUPOEXTRA_ = 'SALSAS'",
                Eliminado<TGrupoExtraArticulo>([](TGrupoExtraArticulo &o) { o.GRUPOEXTRA_ = "SALSAS"; }),
                "Grupo Extras SALSAS «Salsas»", Retenida, true},
        // The devices: one row each.
        Rechazo{"PrinterDeleteWithItsRowHeld", "UPDATE IMPRESORA SET COPIASTICKET = 2 WHERE CODIMPRE_ = 'IMP1'",
                Eliminado<TImpresora>([](TImpresora &o) { o.Codigo = "IMP1"; }), "Impresora IMP1 «Barra»", Retenida,
                true},
        Rechazo{"PrinterWithItsRowHeld", "UPDATE IMPRESORA SET COPIASTICKET = 2 WHERE CODIMPRE_ = 'IMP1'",
                Leido<TImpresora>([](TImpresora &o) { o.Codigo = "IMP1"; }, [](TImpresora &o) { o.Nombre = "Sala"; }),
                "Impresora IMP1 «Sala»", Retenida},
        Rechazo{"NewPrinterWhoseKeyIsTaken", nullptr,
                [](db::Query &, db::Statement &s) {
                    // IMP1 is already in the catalogue as «Barra», so the insert fails on its key
                    // with no other terminal involved. The message must name the printer being
                    // saved, «Terraza», and not the stored one.
                    TImpresora i;
                    i.Codigo = "IMP1";
                    i.Nombre = "Terraza";
                    i.Insertar(s);
                },
                "Impresora IMP1 «Terraza»", Tomada},
        Rechazo{"KitchenMonitorWithItsRowHeld", "UPDATE ZELTORA SET MODO = 1 WHERE CODMON_ = 'MON1'",
                Leido<TZeltora>([](TZeltora &o) { o.Codigo = "MON1"; }, [](TZeltora &o) { o.Nombre = "Pase"; }),
                "Zeltora MON1 «Pase»", Retenida},
        Rechazo{"NewKitchenMonitorWhoseRowIsBeingStored",
                "INSERT INTO ZELTORA (CODMON_, DESCMON) VALUES ('MON2', 'Otro')",
                [](db::Query &, db::Statement &s) {
                    // MON2 is not in the catalogue; the other terminal has inserted it as 'Otro'
                    // without committing. The clash is therefore reported as a taken key and not
                    // as a held row, and under the name given here.
                    TZeltora z;
                    z.Codigo = "MON2";
                    z.Nombre = "Postres";
                    z.Insertar(s);
                },
                "Zeltora MON2 «Postres»", Tomada}),
    [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
