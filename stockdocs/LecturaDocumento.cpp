/*
 * Turns the joined rows of a document's line query into line objects. ConsultarLineasDocumento
 * builds and opens the query, then LeerLineasDocumento walks it, using the side's callbacks to
 * append each line and read its own columns. The query's cursor is shared by the walk and its
 * helpers: those that consume property rows leave it on the line's last row, so that the loop's
 * own step reaches the next line. An article's properties have to be loaded before
 * ValoresHacenDesglose decides how those rows are read. The other functions deal with pictures,
 * extension texts, offers and error boxes.
 */
#include "stockdocs/LecturaDocumento.h"

#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/OfertaVol.h"
#include "catalogue/OfertaXY.h"
#include "catalogue/Pack.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Tasa.h"
#include "framework/Magnitud.h"
#include "documents/Documento.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/Proveedor.h"
#include "framework/ErrorMostrado.h"
#include "framework/MessageHook.h"
#include "framework/Picture.h"
#include "stockdocs/LineaAlmacen.h"

namespace stockdocs {

void MostrarError(const char *prefijo, const std::exception &e) {
    if (dynamic_cast<const EErrorMostrado *>(&e)) return;
    ShowCustomMessage(std::string(prefijo) + e.what());
}

// For example, "a", CR LF, CR LF, "b", LF gives three entries: "a", an empty one and "b". An empty
// text gives none.
std::vector<std::string> LineasTexto(const std::string &texto) {
    std::vector<std::string> lineas;
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fin = texto.find('\n', inicio);
        if (fin == std::string::npos) fin = texto.size();
        std::size_t corte = fin;
        // Removes a single CR before the break. On an empty line the test on inicio stops it from
        // looking at the character before the line, which at the start of the text would be out of
        // range.
        if (corte > inicio && texto[corte - 1] == '\r') --corte;
        lineas.push_back(texto.substr(inicio, corte - inicio));
        inicio = fin + 1;
    }
    return lineas;
}

void LeerImagen(const db::Field &campo, TPicture &imagen) {
    if (campo.isNull()) return;
    db::Bytes bytes = campo.asBlob();
    try {
        TPicture leida = LoadPictureFromBytes(bytes);
        // An empty picture falls through to the raw copy below, the same path a failed load takes.
        if (!leida.Empty()) {
            imagen = std::move(leida);
            return;
        }
    } catch (const std::exception &) {
        // A damaged graphic is kept as it was stored, like an unknown one.
    }
    // Starts from a blank picture, so nothing of an earlier one stays beside the raw bytes.
    imagen = TPicture();
    imagen.Data = std::move(bytes);
}

void LeerColumnasLinea(TLineaAlmacen &l, const db::Query &q) {
    const bool venta = !l.EsCompra();
    if (venta)
        l.Articulo.SetFactor(q.field("FACTORV").asFloat());
    else
        l.Articulo.SetFactorCompra(q.field("FACTORC").asFloat());
    l.SetComprado(q.field("COMPRADO").asInteger());
    if (!q.field("CODBARRAS").isNull()) l.SetCodBarras(q.field("CODBARRAS").asString());
    LeerImagen(q.field("LSIMG"), *l.Imagen);
    // A purchase line stops here, so its query need not supply the labour columns.
    if (!venta) return;
    if (q.field("ES_MANO_OBRA").isNull()) {
        l.SetEsManoObra(false);
        l.SetVendedorManoObra("");
    } else {
        l.SetEsManoObra(MarcaSi(q.field("ES_MANO_OBRA").asString()));
        l.SetVendedorManoObra(q.field("VENDEDOR_").asString());
    }
}

bool ValoresHacenDesglose(TArticulo &articulo, db::Query &aux) {
    // The catalogue is asked only when the article has no properties, which saves a query for the
    // others. It also means that properties not loaded yet would look like none.
    return articulo.Propiedades->GetCount() > 0 || !articulo.Existe(aux);
}

void LeerValoresLinea(db::Query &q, TDesglose &desglose, TConjuntoPropiedades &conocidas, TLineaAlmacen &linea) {
    const int numLin = q.field("NUM_LIN").asInteger();
    while (!q.eof() && q.field("NUM_LIN").asInteger() == numLin) {
        desglose.AddValorDeLinea(q, conocidas);
        linea.RecordarValor(q);
        q.next();
    }
    // The loop stops on the first row of the next line, so it steps back one: with line numbers 1,
    // 1, 2 it ends on the second row. At the end of the query there is no step back, or the
    // caller's loop would read the last line again.
    if (!q.eof()) q.prior();
}

void LeerValoresSinDesglose(db::Query &q, TLineaAlmacen &linea) {
    // Replaces whatever was kept before, so the rows below start from an empty list under the
    // article's code.
    linea.ValoresSinDesglose = {linea.Articulo.ARTICULO_, {}};
    const int numLin = q.field("NUM_LIN").asInteger();
    while (!q.eof() && q.field("NUM_LIN").asInteger() == numLin) {
        linea.RecordarValor(q);
        // The outer join gives a line without values one row with a NULL property; it is passed to
        // RecordarValor but not kept as a value.
        if (!q.field("PROPIEDAD_").isNull())
            linea.ValoresSinDesglose.filas.push_back({{"PROPIEDAD_", q.field("PROPIEDAD_").value()},
                                                      {"DESGLOSE_", q.field("DESGLOSE_").value()},
                                                      {"VALOR_", q.field("VALOR_").value()},
                                                      {"VALOR_LIN", q.field("VALOR_LIN").value()}});
        q.next();
    }
    if (!q.eof()) q.prior();
}

std::unique_ptr<TOferta> OfertaDeTipo(int tipo) {
    switch (tipo) {
    case 1: return std::make_unique<TOfertaDto>();
    case 2: return std::make_unique<TOfertaXY>();
    case 3: return std::make_unique<TOfertaVol>();
    default: return nullptr;
    }
}

namespace {

// The candidate holds the read values position by position, blanks around
// the texts ignored; a candidate with fewer values never does.
bool MismosValores(const TDesglose &candidato, const TDesglose &leido) {
    if (candidato.GetNumValores() < leido.GetNumValores()) return false;
    // Only as many positions as were read are compared, so a candidate with further values still
    // matches. Read values "M", "Red" match a candidate "M", "Red", "Long", but not "Red", "M",
    // because the order counts.
    for (int i = 0; i < leido.GetNumValores(); ++i)
        if (Trim(candidato.GetValor(i)->VALOR) != Trim(leido.GetValor(i)->VALOR)) return false;
    return true;
}

// The breakdown of the line from its property rows: found again among the
// article's, else added to them as a stored one.
void LeerDesglose(db::Query &q, db::Query &aux, TLineaAlmacen &linea, const TLecturaLineas &lectura) {
    TArticulo &articulo = linea.Articulo;
    auto leido = std::make_unique<TDesglose>();
    leido->SetCodigo(q.field("DESGLOSE_").asInteger());
    leido->SetFactor(q.field(lectura.compra ? "FACTOR_DESG_V" : "FACTORV").asFloat());
    leido->SetFactorCompra(q.field(lectura.compra ? "FACTORC" : "FACTOR_DESG_C").asFloat());
    leido->SetPorTasa(q.field("PORTASA_DESG").asFloat());
    leido->SetImpTasa(q.field("IMPTASA_DESG").asFloat());
    LeerValoresLinea(q, *leido, *articulo.Propiedades, linea);
    TConjuntoDesgloses &desgloses = *articulo.Desgloses;
    TDesglose *igual = nullptr;
    // The first match in the article's order wins, and the search ends there.
    for (int d = 0; d < desgloses.GetCount() && !igual; ++d)
        if (MismosValores(*desgloses.GetItem(d), *leido)) igual = desgloses.GetItem(d);
    if (igual) {
        // The article's breakdown keeps its own code, factors and surcharges; those read from the
        // row are discarded with the rebuilt object.
        igual->Seleccionado = true;
    } else {
        leido->Seleccionado = true;
        leido->SetCargado(true);
        // Marked as not new because its values come from stored rows, so a save does not take it
        // for a breakdown still to be stored.
        leido->SetNuevo(false);
        leido->Articulo = &articulo;
        if (articulo.AFECTA_STOCK) leido->CargarStock(aux);
        // The article's set takes ownership here, so the pointer cannot be used afterwards.
        desgloses.Add(std::move(leido));
    }
}

}  // namespace

void LeerLineasDocumento(db::Query &q, const TLecturaLineas &lectura) {
    if (q.isEmpty()) return;
    db::Query aux(q.transaction());
    // These helpers hold the query by reference and read the row it stands on at the time of the
    // call, so their answers change as the property rows are walked.
    const auto f = [&q](const char *nombre) { return q.field(nombre); };
    const auto real = [&q](const char *nombre) { return q.field(nombre).asFloat(); };
    const auto texto = [&q](const char *nombre) { return q.field(nombre).asString(); };
    for (q.first(); !q.eof(); q.next()) {
        TLineaAlmacen &l = lectura.nueva();
        TArticulo &a = l.Articulo;
        l.NUM_LIN_ART = l.NUM_LIN = f("NUM_LIN").asInteger();
        a.SetCodigo(texto("ARTICULO_"));
        // Only a missing link is filled in; a subfamily that already has its family keeps it.
        if (a.Familia && a.SubFamilia && !a.SubFamilia->Familia) a.SubFamilia->Familia = a.Familia;

        l.SetImporteTasas(real("IMPORTETASAS"));
        l.SetIvaTasas(real("IVA_TASAS"));
        l.SetImpIvaTasas(real("IMPIVA_TASAS"));
        l.SetRecargoTasas(real("RECARGO_TASAS"));
        l.SetImpRecargoTasas(real("IMPRECARGO_TASAS"));
        // Cleared first, so a NULL code leaves the line with no fee object, while the description,
        // percentage and amount below are still read.
        l.Tasa.reset();
        if (!f("tasa_").isNull()) {
            l.Tasa = std::make_unique<TTasa>();
            l.Tasa->SetCodigo(f("tasa_").asInteger());
        }
        l.SetDescripcionTasa(texto("descripcion_tasa"));
        l.SetPorcentajeTasa(real("porcentaje_tasa"));
        l.SetImporteTasa(real("importe_tasa"));
        l.SetConcepto(texto("CONCEPTO"));

        // The article's columns (all NULL for a line of no catalogue article).
        try {
            a.SetDatos(q);
        } catch (const std::exception &) {
            // The line keeps what the row's own columns gave it.
        }
        // The line's own codes after the article's: the article's row names
        // its last supplier, and the line writes back what it holds.
        if (a.Magnitud) {
            a.Magnitud->SetCodigo(texto("MAGNITUD_"));
            a.Magnitud->SetPorCajas(MarcaSi(texto("PORCAJAS")));
        }
        if (a.SubFamilia) a.SubFamilia->SetCodigo(texto("SUBFAMILIA_"));
        if (a.Familia) a.Familia->SetCodigo(texto("FAMILIA_"));
        if (a.Proveedor) a.Proveedor->SetCodigo(texto("PROVEEDOR_"));

        l.Vendedor.SetVendedor(lectura.vendedor);
        l.Almacen->SetCodigo(texto("ALMACEN_"));
        // The document's warehouse, when given, is assigned over the code just read from the row.
        if (lectura.almacen) l.Almacen->Assign(*lectura.almacen);
        l.SetComentario(texto("COMENTARIO"));

        l.SetDto(real("DTO"));
        l.SetImpDto(real("IMPDTO"));
        l.SetCuantiaDto(real("IMPORTEDTO"));
        l.SetDto2(real("DTO2"));
        l.SetImpDto2(real("IMPDTO2"));
        l.SetDto3(real("DTO3"));
        l.SetImpDto3(real("IMPDTO3"));
        l.SetDto4(real("DTO4"));
        l.SetImpDto4(real("IMPDTO4"));
        l.SetPorRetencion(real("PORRETENCION"));
        l.SetImpRetencion(real("IMPRETENCION"));

        l.SetPrecio(real("PRECIO"));
        a.SetPrecioCoste(real("PRECIOCOSTE"));
        l.SetBase(real("BASE"));
        l.SetIva(real("IVA"));
        l.SetCuantiaIva(real("IMPORTEIVA"));
        l.SetHora(f("HORA").isNull() ? db::DateTime() : f("HORA").asDateTime());
        l.SetPorRecargo(real("RECARGO"));
        l.SetRecargo(real("IMPORTERECARGO"));
        l.SetImporteTotal(real("IMPORTETOTAL"));
        l.SetServido(f("SERVIDO").asInteger());

        {
            auto pack = std::make_unique<TPack>();
            pack->SetCodigo(texto("ARTICULO_"));
            // The pack is looked up under the line's own article code. Only one that exists is
            // loaded and handed to the line; otherwise the temporary object is dropped and the
            // line is not marked as a kit.
            if (pack->Existe(aux)) {
                pack->Consultar(aux);
                l.Kit = std::move(pack);
                l.EsKit = true;
            }
        }
        l.SetCajas(real("CAJAS"));
        l.SetBultosLin(f("BULTOSLIN").asInteger());
        l.TextoAmpliacion = LineasTexto(texto("TEXTO_AMP"));
        l.SetRetoTipoPer(texto("RETO_TIPOPER"));
        LeerColumnasLinea(l, q);

        if (lectura.propias) lectura.propias(l, q, aux);
        // Must come before the property rows are walked, while the query still stands on the
        // line's first row.
        l.RecordarLectura(q);

        // Loaded here because the decision below counts the properties, and LeerDesglose names the
        // values from them.
        a.CargarPropiedades(aux);
        // A breakdown code above 0 or a property that is not blank is enough to go on to the
        // second test. That test may query the catalogue, so it comes last.
        if ((f("DESGLOSE_").asInteger() > 0 || !Trim(texto("PROPIEDAD_")).empty()) && ValoresHacenDesglose(a, aux)) {
            // The article's stored breakdowns, among which the line's is found again.
            if (a.Desgloses->GetCount() == 0) a.Desgloses->Cargar(aux, true);
            LeerDesglose(q, aux, l, lectura);
        } else {
            LeerValoresSinDesglose(q, l);
        }
        // One line per line number, whatever property rows no breakdown took.
        const int numLin = l.NUM_LIN;
        while (!q.eof() && f("NUM_LIN").asInteger() == numLin) q.next();
        // Going back one row makes up for the loop's own step, which would otherwise skip the
        // first row of the next line.
        if (!q.eof()) q.prior();
        // Comes last, once the line's columns and its breakdown or loose values are in place.
        l.RecordarEscritos();
    }
}

int ConsultarLineasDocumento(db::Query &q, const TDocumento &doc, const std::string &seleccion,
                             const std::vector<std::string> &uniones, const TLecturaLineas &lectura) {
    // The purchase flag picks the line table and its property value table together, and it has to
    // agree with the document whose key is bound below.
    const std::string lineas = lectura.compra ? "LINEAENTRADA" : "LINEASALIDA";
    const std::string valores = lectura.compra ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
    std::vector<std::string> sql = {
        seleccion,
        "FROM " + lineas + " L LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_",
        "LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ ",
        "LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ ",
        "LEFT OUTER JOIN IVA IVT ON A.IVAVENTATASAS_=IVT.IVA_ ",
        "LEFT OUTER JOIN IVA ICT ON A.IVACOMPRATASAS_=ICT.IVA_ ",
        "LEFT OUTER JOIN MAGNITUD M ON A.MAGNITUD_=M.MAGNITUD_ LEFT OUTER JOIN " + valores +
            " V ON (L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND "
            "L.ARTICULO_=V.ARTICULO_)",
        "LEFT OUTER JOIN DESGLOSE D ON (V.DESGLOSE_=D.DESGLOSE_ AND L.TIPO_=V.TIPO_ AND L.SERIE_=V.SERIE_ AND "
        "L.NUMERO_=V.NUMERO_ AND L.NUM_LIN=V.NUM_LIN AND L.ARTICULO_=D.ARTICULO_)"};
    // The side's joins follow the shared ones, so they can refer to the aliases L, A, M, V and D,
    // and they must come before the WHERE.
    sql.insert(sql.end(), uniones.begin(), uniones.end());
    sql.push_back("WHERE L.NUMERO_ = :NUMERO_ AND L.SERIE_ = :SERIE_ AND L.TIPO_ = :TIPO_ ");
    // The walk depends on this order. It takes neighbouring rows with the same number as one line,
    // so scattered rows would make several lines of one, and breakdown values are compared by
    // position, which the property order fixes.
    sql.push_back("ORDER BY L.NUM_LIN ASC, V.PROPIEDAD_ ASC;");
    framework::SetSql(q, sql, {{"NUMERO_", doc.GetNumero()}, {"SERIE_", doc.Serie->SERIE_}, {"TIPO_", doc.GetTipo()}});
    q.open();
    LeerLineasDocumento(q, lectura);
    // Counts rows, not lines: a line with two property values counts twice.
    return q.recordCount();
}

}  // namespace stockdocs
