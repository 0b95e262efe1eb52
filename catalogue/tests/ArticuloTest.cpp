// The article record: defaults, reset, deep copy, the parts it must hold and
// the bare articles that own theirs.
#include "catalogue/tests/ArticuloPrueba.h"
#include "framework/FicherosAdjuntos.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

using prueba::Contado;
using prueba::Llenar;

TEST(Articulo, AFreshArticleHasTheRecordsDefaults) {
    // The clock is read before the constructor runs, because FECHAALTA is stamped with the current
    // time: the test can only ask that it is not earlier than this moment.
    const db::DateTime antes = db::DateTime::now();
    TArticulo a;
    EXPECT_EQ(a.NombreTabla, "ARTICULO");
    EXPECT_EQ(a.CamposClave, "ARTICULO_");
    EXPECT_EQ(a.LongitudCodigo, 14);
    EXPECT_EQ(a.NombreObjeto, "Artículo");
    EXPECT_EQ(a.TipoObjeto, "ARTIC");
    // Asserted rather than expected, since the next line dereferences the pointer.
    ASSERT_TRUE(a.Ficheros);
    EXPECT_EQ(a.Ficheros->Tabla, "FICHERO_ARTICULO");
    EXPECT_TRUE(a.Nuevo);
    EXPECT_FALSE(a.Modificado);
    EXPECT_FALSE(a.Cargado);

    EXPECT_EQ(a.FACTOR, 1.0);
    EXPECT_EQ(a.FACTORCOMPRA, 1.0);
    EXPECT_EQ(a.ORDART, 1);
    EXPECT_EQ(a.NUM_LIN_COMANDA, -1);
    EXPECT_EQ(a.PORDTO_MAXIMO, -1);
    EXPECT_EQ(a.FACTURABLE, 'S');
    EXPECT_TRUE(a.EXTRASAUTO);
    EXPECT_TRUE(a.AFECTA_STOCK);
    EXPECT_EQ(a.CantidadComponente, 1.0);
    EXPECT_EQ(a.COLORBOTON, 0x65CB85);
    EXPECT_EQ(a.Fuente, TFont());
    EXPECT_GE(a.FECHAALTA, antes);
    EXPECT_EQ(a.FECHABAJA, db::DateTime());
    // A fresh record has no update time yet. Init differs here: it stamps TIMEUPDATE with the
    // current moment, as the next test checks.
    EXPECT_EQ(a.TIMEUPDATE, db::DateTime());

    // Owned parts exist; the five references, the fee and the course do not.
    EXPECT_TRUE(a.IvaCompra && a.Marca && a.Propiedades && a.Desgloses);
    // The breakdown list keeps a plain pointer back to its article. Copies have to set their own,
    // or it would lead to another record.
    EXPECT_EQ(a.Desgloses->Articulo, &a);
    EXPECT_EQ(a.Propiedades->GetCount(), 0);
    // Each operand is a pointer, so a single one that is set makes the whole expression true and
    // the check fail.
    EXPECT_FALSE(a.SubFamilia || a.Familia || a.Magnitud || a.Iva || a.Proveedor);
    EXPECT_FALSE(a.Tasa);
    EXPECT_EQ(a.Grupo, nullptr);
    EXPECT_TRUE(a.Almacenes.empty() && a.Extras.empty() && a.Monitores.empty() && a.Alergenos.empty());
}

TEST(Articulo, InitResetsTheRecordAndKeepsLookProfileAllergensAndCourse) {
    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    Llenar(*a);
    // The raw addresses are noted before Init so that they can be compared afterwards. Init has to
    // reset the five parts in place: other code may hold the same pointers, and swapping the
    // objects would leave it with stale ones.
    TSubFamilia *subFamilia = a->SubFamilia;
    TFamilia *familia = a->Familia;
    TIva *iva = a->Iva;
    TMagnitud *magnitud = a->Magnitud;
    TProveedor *proveedor = a->Proveedor;
    // Both flags are set to the opposite of a fresh record's, so finding Nuevo true and Cargado
    // false later can only be Init's doing.
    a->SetNuevo(false);
    a->SetCargado(true);
    const TFont fuente = a->Fuente;
    // Read between the filling and Init, as the lower bound for the two times that Init stamps.
    const db::DateTime antes = db::DateTime::now();

    a->Init();

    // Only the two margin defaults are taken from this fresh article. The other expectations are
    // written out as literals, so a default changed by mistake in both the constructor and Init
    // would still be noticed there.
    TArticulo nuevo;  // what Init resets to
    EXPECT_EQ(a->ARTICULO_, "");
    EXPECT_EQ(a->NOMBRE, "");
    EXPECT_EQ(a->ARTALIAS, "");
    // One sum stands for six checks. It is 0 once every tariff is reset, but a failure does not
    // tell which of them kept its value.
    EXPECT_EQ(a->TARIFA1 + a->TARIFA2 + a->TARIFA3 + a->TARIFA1S + a->TARIFA2S + a->TARIFA3S, 0);
    EXPECT_EQ(a->MARGENT, nuevo.MARGENT);
    EXPECT_EQ(a->MARGENCOMTS, nuevo.MARGENCOMTS);
    EXPECT_FALSE(a->MARGENFIJO);
    EXPECT_EQ(a->FACTOR, 1.0);
    EXPECT_EQ(a->FACTORCOMPRA, 1.0);
    // The same idea with text: the joined string is empty only if each of the fields is.
    EXPECT_EQ(a->TEXTO + a->CTACONVEN + a->CTACONCOM + a->REFPROVEEDOR + a->Comentario + a->IMAGEN + a->GRUPO_, "");
    EXPECT_EQ(a->POSICION + a->POSICIONGAMV + a->POSICIONCOMBI, 0);
    EXPECT_GE(a->FECHAALTA, antes);
    EXPECT_GE(a->TIMEUPDATE, antes);
    EXPECT_EQ(a->FECHABAJA, db::DateTime());
    EXPECT_FALSE(a->SINCRONIZADO);
    EXPECT_EQ(a->PORDTO_MAXIMO, -1);
    EXPECT_EQ(a->ORDART, 1);
    EXPECT_EQ(a->NUM_LIN_COMANDA, -1);
    EXPECT_EQ(a->FACTURABLE, 'S');
    EXPECT_TRUE(a->EXTRASAUTO);
    EXPECT_TRUE(a->AFECTA_STOCK);
    EXPECT_EQ(a->CantidadComponente, 1.0);
    EXPECT_FALSE(a->ORDENVIADO || a->ComandaImpresa || a->ACTCOM || a->CANJEABLE || a->ARTWEB || a->IMPPARALELA ||
                 a->DENOMCOMUN || a->ART_GASTOHOTEL || a->DISPONIBILIDAD);
    EXPECT_EQ(a->PORTASA + a->IMPTASA + a->PESO + a->PORTES + a->FIANZA + a->LITROS + a->DTO_COMPRA +
                  a->COSTE_BRUTO + a->DTO_MATERIALREP + a->IncExtras + a->CANTDISPONIBLE,
              0);
    EXPECT_EQ(a->INTST_CN8 + a->PUNTOS_CANJE + a->TIEMPOPREPARACION + a->POSCOMENSAL + a->MIN_CANT_VENTA_WEB +
                  a->MAX_CANT_VENTA_WEB,
              0);
    EXPECT_EQ(a->FORMULASTOCK + a->CTACONTASAVEN + a->CTACONTASACOM + a->TEXTOAMPLIADO + a->ART_ASOCIADO_ +
                  a->REGISTRO_MAPA,
              "");
    // The fee is dropped, not reset in place like the parts below, because a fresh article has
    // none.
    EXPECT_FALSE(a->Tasa);
    EXPECT_TRUE(a->Nuevo);
    EXPECT_FALSE(a->Cargado);

    // The parts are the same objects, reset.
    EXPECT_EQ(a->SubFamilia, subFamilia);
    EXPECT_EQ(a->Familia, familia);
    EXPECT_EQ(a->Iva, iva);
    EXPECT_EQ(a->Magnitud, magnitud);
    EXPECT_EQ(a->Proveedor, proveedor);
    EXPECT_EQ(subFamilia->SUBFAMILIA_, "");
    EXPECT_EQ(familia->FAMILIA_, "");
    EXPECT_EQ(iva->IVA_, 0);
    // For the purchase VAT and the brand only the contents are compared, not the identity of the
    // object.
    EXPECT_EQ(a->IvaCompra->IVA_, 0);
    EXPECT_EQ(magnitud->MAGNITUD_, "");
    EXPECT_EQ(proveedor->PROVEEDOR_, "");
    EXPECT_EQ(a->Marca->MARCA_, "");

    // Emptied lists; kept look, profile, allergens and menu increment.
    EXPECT_TRUE(a->Almacenes.empty() && a->CodigosBarras.empty() && a->Ofertas.empty() && a->RefsProveedor.empty() &&
                a->Extras.empty() && a->GruposExtra.empty() && a->Impresoras.empty() && a->Monitores.empty());
    EXPECT_EQ(a->Propiedades->GetCount(), 0);
    EXPECT_EQ(a->Desgloses->GetCount(), 0);
    EXPECT_EQ(a->COLORBOTON, 0x123456);
    EXPECT_EQ(a->Fuente, fuente);
    EXPECT_EQ(a->Perfil, "CAMAREROS");
    // A size check that stops the test would be needed before reading an element; here it shows
    // that Init leaves the allergen list alone while it empties the others.
    ASSERT_EQ(a->Alergenos.size(), 1u);
    EXPECT_EQ(a->INCPRECIO, 1.5);
}

TEST(Articulo, InitSkipsPartsThatAreNotSet) {
    // The five references of a plain article are null, so Init must test each pointer before it
    // resets what lies behind it.
    TArticulo a;
    // Setting a code first proves that Init did its work: returning early on a missing part would
    // leave "X" in place.
    a.SetCodigo("X");
    a.Init();
    EXPECT_EQ(a.ARTICULO_, "");
    EXPECT_EQ(a.SubFamilia, nullptr);
}

TEST(Articulo, AssignCopiesIntoItsOwnPartsAndRelinksRowsToTheCopy) {
    ArticuloSuelto origen = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    Llenar(*origen);
    // The source has two families with different codes, FSF under the subfamily and COM on the
    // article. The copy below has a single shared family object that receives both, so the code it
    // ends with reveals the order in which Assign writes them.
    origen->SubFamilia->Familia->SetCodigo("FSF");
    // Selected so that the copy can be asked for its effective factor, which depends on the
    // selection travelling along with the breakdown.
    origen->Desgloses->SeleccionarPorCodigo(1);
    // The flags are made to differ from the copy's, otherwise the checks at the end could not tell
    // a copied flag from an untouched one.
    origen->SetNuevo(false);
    origen->SetCargado(true);

    ArticuloSuelto copia = CrearArticuloSuelto(TFamiliaSubFamilia::Compartida);
    TSubFamilia *subFamilia = copia->SubFamilia;
    TFamilia *familia = copia->Familia;
    // From here on the copy gets values of its own in what Assign leaves out. The two bar codes
    // matter by their number: the source has one, so a later size of 2 means kept, 1 would mean
    // replaced and 3 would mean added.
    copia->SetPerfil("OTRO");
    copia->INCPRECIO = 0.25;
    copia->CodigosBarras.push_back(std::make_unique<TCodigoBarras>());
    copia->CodigosBarras.push_back(std::make_unique<TCodigoBarras>());
    const TFont fuente = copia->Fuente;

    copia->Assign(*origen);

    // Step 1 and 11 fields.
    EXPECT_EQ(copia->ARTICULO_, "A1");
    EXPECT_EQ(copia->NOMBRE, "Entrecot");
    EXPECT_EQ(copia->ARTALIAS, "Entrecot de ternera");
    EXPECT_EQ(copia->FECHAALTA, origen->FECHAALTA);
    EXPECT_EQ(copia->FECHABAJA, origen->FECHABAJA);
    EXPECT_EQ(copia->TARIFA3S, 14.52);
    EXPECT_TRUE(copia->MARGENFIJO);
    EXPECT_EQ(copia->MARGENCOMTS, origen->MARGENCOMTS);
    EXPECT_EQ(copia->Comentario, "sin sal");
    EXPECT_EQ(copia->POSICIONCOMBI, 5);
    EXPECT_EQ(copia->COLORBOTON, 0x123456);
    EXPECT_EQ(copia->TIMEUPDATE, origen->TIMEUPDATE);
    EXPECT_TRUE(copia->SINCRONIZADO && copia->ORDENVIADO && copia->ComandaImpresa && copia->ACTCOM);
    EXPECT_EQ(copia->POSCOMENSAL, 4);
    EXPECT_EQ(copia->FORMULASTOCK, "p1*2");
    EXPECT_EQ(copia->INTST_CN8, 1234);
    EXPECT_FALSE(copia->EXTRASAUTO);
    EXPECT_EQ(copia->IncExtras, 3.5);
    EXPECT_EQ(copia->TIEMPOPREPARACION, 12);
    EXPECT_EQ(copia->CantidadComponente, 2);
    EXPECT_FALSE(copia->AFECTA_STOCK);
    EXPECT_EQ(copia->PUNTOS_CANJE, 100);
    EXPECT_EQ(copia->FACTURABLE, 'N');
    EXPECT_EQ(copia->ReglaCodigo, 1);
    EXPECT_EQ(copia->ReglaCodigo2, 2);
    EXPECT_EQ(copia->NUM_LIN_COMANDA, 7);
    EXPECT_EQ(copia->MAX_CANT_VENTA_WEB, 9);
    EXPECT_EQ(copia->CANTDISPONIBLE, 8);

    // Parts: copied into this article's own objects.
    EXPECT_EQ(copia->SubFamilia, subFamilia);
    EXPECT_EQ(copia->Familia, familia);
    EXPECT_EQ(subFamilia->SUBFAMILIA_, "CAR");
    EXPECT_EQ(familia->FAMILIA_, "COM");  // the shared family ends with the article's family
    EXPECT_EQ(copia->Iva->IVA_, 2);
    EXPECT_EQ(copia->IvaCompra->IVA_, 3);
    EXPECT_EQ(copia->Magnitud->MAGNITUD_, "UN");
    EXPECT_EQ(copia->Proveedor->PROVEEDOR_, "P01");
    EXPECT_EQ(copia->Marca->MARCA_, "MB");
    ASSERT_TRUE(copia->Tasa);
    // The fee is owned through a smart pointer, so the copy needs an object of its own with the
    // same contents.
    EXPECT_NE(copia->Tasa.get(), origen->Tasa.get());
    EXPECT_EQ(copia->Tasa->TASA_, 4);
    ASSERT_EQ(copia->Propiedades->GetCount(), 1);
    // Different addresses show a deep copy of the properties: changing one article's entry must
    // not alter the other's.
    EXPECT_NE(copia->Propiedades->GetItem(0), origen->Propiedades->GetItem(0));

    // Warehouse rows and breakdowns are new objects pointing to the copy.
    ASSERT_EQ(copia->Almacenes.size(), 1u);
    EXPECT_NE(copia->Almacenes[0].get(), origen->Almacenes[0].get());
    // Each row points back to its article. Copying the row's fields alone would leave this pointer
    // on the source, and it would dangle once the source is freed.
    EXPECT_EQ(copia->Almacenes[0]->Articulo, copia.get());
    EXPECT_EQ(copia->Almacenes[0]->STOCK, 5);
    // Relinking must touch the new rows only; the source's own row still belongs to the source.
    EXPECT_EQ(origen->Almacenes[0]->Articulo, origen.get());
    ASSERT_EQ(copia->Desgloses->GetCount(), 1);
    EXPECT_NE(copia->GetDesglose(0), origen->GetDesglose(0));
    EXPECT_EQ(copia->GetDesglose(0)->Articulo, copia.get());
    EXPECT_EQ(copia->Desgloses->Articulo, copia.get());
    // This value is read through the selected breakdown, so both its factor and its selected state
    // must have been copied.
    EXPECT_EQ(copia->GetFactorEfectivo(), 3);

    // Lists copied item by item.
    ASSERT_EQ(copia->Extras.size(), 1u);
    EXPECT_NE(copia->GetExtra(0), origen->GetExtra(0));
    EXPECT_EQ(copia->GetExtra(0)->GetTexto(), "Poco hecho");
    ASSERT_EQ(copia->GruposExtra.size(), 1u);
    EXPECT_EQ(copia->GetGrupoExtra(0)->GRUPOEXTRA_, "SALSAS");
    ASSERT_EQ(copia->Impresoras.size(), 1u);
    EXPECT_EQ(copia->GetImpresora(0)->Codigo, "COCINA");
    ASSERT_EQ(copia->Monitores.size(), 1u);
    EXPECT_NE(copia->GetMonitor(0), origen->GetMonitor(0));
    EXPECT_EQ(copia->GetMonitor(0)->Codigo, "MON1");
    ASSERT_EQ(copia->Alergenos.size(), 1u);
    EXPECT_EQ(copia->GetAlergeno(0)->Codigo, "GLUTEN");

    // Left out: bar codes, supplier references and offers stay the copy's
    // own, as do the profile, the course, the menu increment, the font and the flags.
    EXPECT_EQ(copia->CodigosBarras.size(), 2u);
    // The source does hold one supplier reference and one offer after Llenar, so the empty lists
    // here mean that they were skipped, not that there was nothing to copy.
    EXPECT_TRUE(copia->RefsProveedor.empty());
    EXPECT_TRUE(copia->Ofertas.empty());
    EXPECT_EQ(copia->Perfil, "OTRO");
    EXPECT_EQ(copia->Grupo, nullptr);
    EXPECT_EQ(copia->INCPRECIO, 0.25);
    EXPECT_EQ(copia->Fuente, fuente);
    EXPECT_TRUE(copia->Nuevo);
    EXPECT_FALSE(copia->Cargado);

    // Assigning again replaces the lists, it does not add to them.
    copia->Assign(*origen);
    // Each source list has one item, so a second Assign that appended instead of emptying first
    // would give 2.
    EXPECT_EQ(copia->Almacenes.size(), 1u);
    EXPECT_EQ(copia->Monitores.size(), 1u);
    EXPECT_EQ(copia->Desgloses->GetCount(), 1);
}

TEST(Articulo, AssignClearsThePartsTheOtherLacksAndTheFee) {
    TArticulo vacio;  // no parts, no fee
    // The parts are local objects declared before the article, so they outlive it. Assign may only
    // set the pointers to null: deleting one of these would free an object that was never
    // allocated with new.
    TSubFamilia subFamilia;
    TFamilia familia;
    TIva iva;
    TMagnitud magnitud;
    TProveedor proveedor;
    TArticulo a;
    a.SubFamilia = &subFamilia;
    a.Familia = &familia;
    a.Iva = &iva;
    a.Magnitud = &magnitud;
    a.Proveedor = &proveedor;
    // Unlike the five references, the fee belongs to the article, so Assign has to free it when
    // the source has none.
    a.Tasa = std::make_unique<TTasa>();
    a.Assign(vacio);
    EXPECT_FALSE(a.SubFamilia || a.Familia || a.Iva || a.Magnitud || a.Proveedor);
    EXPECT_FALSE(a.Tasa);
}

TEST(Articulo, AssignRefusesToCopyAPartIntoAnArticleWithoutOne) {
    ArticuloSuelto origen = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    origen->SetCodigo("A1");
    // Each case pairs the wording expected in the error with a function that removes that part.
    // The lambdas capture nothing, which is what lets them convert to plain function pointers.
    struct Caso {
        const char *parte;
        void (*quitar)(TArticulo &);
    };
    const Caso casos[] = {{"subfamilia", [](TArticulo &a) { a.SubFamilia = nullptr; }},
                          {"familia", [](TArticulo &a) { a.Familia = nullptr; }},
                          {"tipo de IVA", [](TArticulo &a) { a.Iva = nullptr; }},
                          {"unidad de medida", [](TArticulo &a) { a.Magnitud = nullptr; }},
                          {"proveedor", [](TArticulo &a) { a.Proveedor = nullptr; }}};
    for (const Caso &c : casos) {
        ArticuloSuelto destino = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        // This relies on a plain TArticulo not freeing what its references point to. The deleter
        // of ArticuloSuelto does, and it only reaches the parts that are still attached.
        TArticulo partes;  // keeps the five, to give them back afterwards
        partes.SubFamilia = destino->SubFamilia;
        partes.Familia = destino->Familia;
        partes.Iva = destino->Iva;
        partes.Magnitud = destino->Magnitud;
        partes.Proveedor = destino->Proveedor;
        // The code serves twice: it must appear in the message, and it must still be there
        // afterwards.
        destino->SetCodigo("ANTES");
        c.quitar(*destino);
        try {
            destino->Assign(*origen);
            // A failure is recorded without leaving the test, because the parts still have to be
            // given back below. FAIL would return at once and the detached one would never be
            // freed.
            ADD_FAILURE() << c.parte;
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()), std::string("El artículo ANTES no tiene ") + c.parte);
        }
        // Assign has to check all five parts before it writes any field. A check made just before
        // copying each part would leave the article half overwritten when it throws.
        EXPECT_EQ(destino->ARTICULO_, "ANTES");  // nothing changed
        // All five are put back whichever was removed; for the four that never left it writes the
        // same pointer again.
        destino->SubFamilia = partes.SubFamilia;
        destino->Familia = partes.Familia;
        destino->Iva = partes.Iva;
        destino->Magnitud = partes.Magnitud;
        destino->Proveedor = partes.Proveedor;
    }
}

TEST(Articulo, OperationsNeedingAPartNameTheOneMissing) {
    TArticulo a;
    a.SetCodigo("A1");
    EXPECT_THROW(a.GetSubFamilia(), std::runtime_error);
    // A try block is used instead of EXPECT_THROW because the message is compared too. FAIL is
    // reached only if nothing was thrown.
    try {
        a.GetMagnitud();
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "El artículo A1 no tiene unidad de medida");
    }
    // The subfamily is now present but has no family object, so the error must come from the
    // second step of the lookup and name that step.
    TSubFamilia sf;
    a.SubFamilia = &sf;
    try {
        a.GetFamiliaSubFamilia();
        FAIL();
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "El artículo A1 no tiene familia en su subfamilia");
    }
    // The subfamily was declared after the article and is destroyed first, so the pointer is
    // removed before it can dangle.
    a.SubFamilia = nullptr;
}

// A bare article built by hand from counted parts, in either shape.
ArticuloSuelto Contada(TFamiliaSubFamilia forma, int &articulos, int &partes) {
    // Contado adds one to the given counter when an object is destroyed, so the totals show how
    // many were really freed.
    ArticuloSuelto a(new Contado<TArticulo>(articulos));
    a->SubFamilia = new Contado<TSubFamilia>(partes);
    a->Familia = new Contado<TFamilia>(partes);
    // In the shared shape both pointers lead to the same family, which makes five parts; in the
    // separate shape a sixth is created. The deleter must recognise the shared one and free it
    // once.
    a->SubFamilia->Familia =
        forma == TFamiliaSubFamilia::Compartida ? a->Familia : new Contado<TFamilia>(partes);
    a->Magnitud = new Contado<TMagnitud>(partes);
    a->Iva = new Contado<TIva>(partes);
    a->Proveedor = new Contado<TProveedor>(partes);
    return a;
}

TEST(Articulo, BareArticlesOfBothShapesAreCopiedAndFreedOnce) {
    // The pairs cover both shapes as source and both as target. The mixed ones matter most,
    // because two families must be copied into one, or one into two.
    for (auto [origen, destino] : {std::pair{TFamiliaSubFamilia::Compartida, TFamiliaSubFamilia::Separada},
                                   std::pair{TFamiliaSubFamilia::Separada, TFamiliaSubFamilia::Compartida},
                                   std::pair{TFamiliaSubFamilia::Separada, TFamiliaSubFamilia::Separada}}) {
        int articulos = 0, partes = 0;
        // With these counts the totals are 5 + 6 = 11 for the two mixed pairs and 6 + 6 = 12 for
        // the last one.
        const int partesOrigen = origen == TFamiliaSubFamilia::Compartida ? 5 : 6;
        const int partesDestino = destino == TFamiliaSubFamilia::Compartida ? 5 : 6;
        {
            // The inner block destroys both articles before the counters are read.
            ArticuloSuelto a = Contada(origen, articulos, partes);
            ArticuloSuelto b = Contada(destino, articulos, partes);
            Llenar(*a);
            b->Assign(*a);
            // Assign copies contents and keeps the target's own shape, whatever the shape of the
            // source.
            EXPECT_EQ(b->SubFamilia->Familia == b->Familia, destino == TFamiliaSubFamilia::Compartida);
            b->Assign(*b);  // onto itself: nothing happens
            EXPECT_EQ(b->ARTICULO_, "A1");
        }
        EXPECT_EQ(articulos, 2);
        // A smaller total would mean a leaked part, a larger one a part freed twice, typically the
        // shared family.
        EXPECT_EQ(partes, partesOrigen + partesDestino);
    }
}

TEST(Articulo, TheFamilyAssignGivesASubfamilyWithoutOneIsFreedWithTheArticle) {
    int articulos = 0, partes = 0;
    // The source is built without counters, so the totals at the end speak of the target alone.
    // Only its article family is given a code.
    ArticuloSuelto origen = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    origen->Familia->SetCodigo("COM");
    {
        ArticuloSuelto a = Contada(TFamiliaSubFamilia::Separada, articulos, partes);
        delete a->SubFamilia->Familia;  // a subfamily without a family object
        // The pointer must be cleared after the delete; otherwise Assign would write into freed
        // memory and the deleter would free it again.
        a->SubFamilia->Familia = nullptr;
        EXPECT_EQ(partes, 1);
        a->Assign(*origen);
        ASSERT_NE(a->SubFamilia->Familia, nullptr);
        // Assign creates a separate object instead of pointing the subfamily at the article's
        // family, so the article stays in the separate shape.
        EXPECT_NE(a->SubFamilia->Familia, a->Familia);
        EXPECT_EQ(a->SubFamilia->Familia->FAMILIA_, "COM");
    }
    EXPECT_EQ(articulos, 1);
    EXPECT_EQ(partes, 6);  // the five parts and the deleted family; the created one is not counted but freed
}

TEST(Articulo, CrearArticuloSueltoBuildsBothShapes) {
    ArticuloSuelto kit = CrearArticuloSuelto(TFamiliaSubFamilia::Compartida);
    ArticuloSuelto extra = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    for (const TArticulo *a : {kit.get(), extra.get()}) {
        // These stop the test on a null part, since the following lines read through the
        // subfamily.
        ASSERT_TRUE(a->SubFamilia && a->Familia && a->Magnitud && a->Iva && a->Proveedor);
        ASSERT_NE(a->SubFamilia->Familia, nullptr);
    }
    EXPECT_EQ(kit->SubFamilia->Familia, kit->Familia);
    EXPECT_NE(extra->SubFamilia->Familia, extra->Familia);

    // Copies of bare articles go through extras and warehouses' article lists.
    TExtraArticulo e1, e2;
    // The move leaves the local variable empty, so the checks on its shape have to come before
    // this point.
    e1.Articulo = std::move(extra);
    e1.Articulo->SetNombre("Patatas");
    e2.Assign(e1);
    ASSERT_TRUE(e2.Articulo);
    EXPECT_NE(e2.Articulo.get(), e1.Articulo.get());
    // The extra was given no text of its own here, so the name of its article is what GetTexto
    // answers.
    EXPECT_EQ(e2.GetTexto(), "Patatas");
    e2.Assign(e1);  // the previous copy is freed

    TAlmacen w1, w2;
    // The article list is optional, and emplace creates it empty. A warehouse with an empty list
    // is not the same as one without a list, as the end of this test shows.
    w1.Articulos.emplace();
    w1.Articulos->push_back(std::move(kit));
    w2.Articulos.emplace();
    // The target starts with an article already in its list, so a final size of 1 means that
    // Assign replaced it; adding to it would give 2.
    w2.Articulos->push_back(CrearArticuloSuelto(TFamiliaSubFamilia::Separada));
    w2.Assign(w1);
    ASSERT_EQ(w2.Articulos->size(), 1u);
    EXPECT_NE((*w2.Articulos)[0].get(), (*w1.Articulos)[0].get());
    TAlmacen sinLista;
    sinLista.Assign(w1);
    // The source has a list but this target does not, and Assign respects that: it copies the
    // articles only into a warehouse that keeps such a list.
    EXPECT_FALSE(sinLista.Articulos.has_value());
}

TEST(Articulo, ListEmptiersCountWhatTheyFree) {
    ArticuloSuelto a = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    Llenar(*a);
    // Llenar leaves one item in each list. The second monitor makes the expected count 2, so an
    // emptier that always answered 1 would be caught.
    a->Monitores.push_back(std::make_unique<TZeltora>());
    EXPECT_EQ(a->LimpiarAlmacenes(), 1);
    EXPECT_EQ(a->LimpiarCodigosBarras(), 1);
    EXPECT_EQ(a->LimpiarOfertas(), 1);
    EXPECT_EQ(a->LimpiarRefsProveedor(), 1);
    EXPECT_EQ(a->LimpiarExtras(), 1);
    EXPECT_EQ(a->LimpiarGruposExtra(), 1);
    EXPECT_EQ(a->LimpiarImpresoras(), 1);
    EXPECT_EQ(a->LimpiarMonitores(), 2);
    EXPECT_EQ(a->LimpiarAlergenos(), 1);
    // Emptying a list that is already empty is allowed and reports 0.
    EXPECT_EQ(a->LimpiarMonitores(), 0);
    EXPECT_THROW(a->GetMonitor(0), std::out_of_range);
    // The breakdowns are not emptied above, so one is left and index 1 is the first position past
    // the end.
    EXPECT_THROW(a->GetDesglose(1), std::out_of_range);
}

TEST(Articulo, TheEffectiveFactorIsTheSelectedBreakdowns) {
    TArticulo a;
    a.SetFactor(2);
    // With no breakdowns at all the article's own factor applies.
    EXPECT_EQ(a.GetFactorEfectivo(), 2);
    for (int codigo : {1, 2}) {
        auto d = std::make_unique<TDesglose>();
        d->SetCodigo(codigo);
        // The factors are 10 and 20, both different from the article's 2, so each result below
        // tells where it came from.
        d->SetFactor(codigo * 10);
        a.Desgloses->Add(std::move(d));
    }
    // The loop never sets Articulo: adding a breakdown to the list is what links it to the
    // article.
    EXPECT_EQ(a.GetDesglose(1)->Articulo, &a);
    EXPECT_EQ(a.GetFactorEfectivo(), 2);  // none selected
    a.Desgloses->SeleccionarPorCodigo(2);
    EXPECT_EQ(a.GetFactorEfectivo(), 20);
    EXPECT_EQ(a.Desgloses->GetIdSeleccionado(), 2);
    // No breakdown has code 3. Asking for it removes the earlier selection instead of keeping it,
    // so the factor falls back to 2 and the selected id to 0.
    a.Desgloses->SeleccionarPorCodigo(3);
    EXPECT_EQ(a.GetFactorEfectivo(), 2);
    EXPECT_EQ(a.Desgloses->GetIdSeleccionado(), 0);
}

TEST(Articulo, KeyAndDescriptions) {
    TArticulo a;
    // The key is stored as text, so a numeric value is converted on its way in.
    a.SetKeyValue(db::Value(42));
    EXPECT_EQ(a.ARTICULO_, "42");
    a.SetNombre("Caña");
    // The auxiliary description is the path of the image, not a second text.
    a.IMAGEN = "/img/cana.png";
    EXPECT_EQ(a.GetKeyValue().toString(), "42");
    EXPECT_EQ(a.GetDescripcion(), "Caña");
    EXPECT_EQ(a.GetDescripcionAux(), "/img/cana.png");
}

}  // namespace
