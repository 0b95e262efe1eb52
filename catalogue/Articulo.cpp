/*
 * Loads, saves, copies and frees articles with what hangs from them: prices, VAT types, stock
 * rows, bar codes, supplier references, extras, printers and breakdowns. A read goes from
 * ConsultarDatos through SetDatos and is remembered in Fila; an update takes its values from
 * Parametros, lets Fila restore what did not change, and writes the attached lists inside the same
 * GuardarEntero call. Subfamily, family, unit, VAT type and supplier are plain pointers that must
 * be set before SetDatos or Parametros runs. CrearArticuloSuelto builds an article with those
 * parts, and LiberadorArticulo frees them with it.
 */
#include "catalogue/Articulo.h"

#include "catalogue/Alergeno.h"
#include "catalogue/Almacen.h"
#include "catalogue/CodigoBarras.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/FuenteBoton.h"
#include "catalogue/Impresora.h"
#include "catalogue/Iva.h"
#include "catalogue/Marca.h"
#include "catalogue/Oferta.h"
#include "catalogue/Propiedad.h"
#include "catalogue/RefProveedor.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Tasa.h"
#include "catalogue/Zeltora.h"
#include "framework/FicherosAdjuntos.h"
#include "framework/GuardadoEntero.h"
#include "framework/Magnitud.h"
#include "framework/StrUtils.h"
#include "parties/Proveedor.h"

#include <cmath>
#include <set>
#include <stdexcept>

namespace {

// The ARTICULO columns the insert writes, in its order; the update writes
// the same but the key, in the order below, and but DESCRIPCION2N and TIPO2N:
// the article never reads them, and other terminals keep them.
const std::vector<std::string> ColumnasInsert = {
    "articulo_", "magnitud_", "iva_", "ivacompra_", "subfamilia_", "familia_", "nombre", "ARTALIAS", "fechaalta",
    "fechabaja", "tarifa1", "tarifa1s", "tarifa2", "tarifa2s", "tarifa3", "tarifa3s", "ptp", "preciocoste",
    "puntoverde", "MARGENFIJO", "MARGENT1", "MARGENT2", "MARGENT3", "MARGENT1S", "MARGENT2S", "MARGENT3S",
    "MARGENCOMT1", "MARGENCOMT2", "MARGENCOMT3", "MARGENCOMT1S", "MARGENCOMT2S", "MARGENCOMT3S", "factor",
    "factorcompra", "descripcion2n", "tipo2n", "texto", "ctaconven", "ctaconcom", "ultproveedor", "refproveedor",
    "grupo_", "posicion", "PosicionGAMV", "POSICIONCOMBI", "imagen", "proveedor_", "colorboton", "fontname",
    "fontcolor", "fontsize", "fontstyle", "tasa_", "portasa", "imptasa", "ctacontasaven", "ctacontasacom",
    "textoampliado", "peso", "portes", "fianza", "art_asociado_", "sincronizado", "timeupdate", "intst_cn8",
    "dto_compra", "coste_bruto", "DTO_MATERIALREP", "litros", "pordto_maximo", "ordart", "extrasauto", "AFECTA_STOCK",
    "CANJEABLE", "puntos_canje", "marca_", "formulastock", "artweb", "art_gastohotel", "facturable", "REGISTRO_MAPA",
    "IMPPARALELA", "DENOMCOMUN", "TIEMPOPREPARACION", "MIN_CANT_VENTA_WEB", "MAX_CANT_VENTA_WEB", "DISPONIBILIDAD",
    "CANTDISPONIBLE"};

// Some names differ in case from those in Parametros (LITROS here, litros there), which is why
// ValoresUpdate compares in upper case. A column added here needs a value in Parametros as well.
const std::vector<std::string> ColumnasUpdate = {
    "nombre", "ARTALIAS", "fechaalta", "fechabaja", "magnitud_", "iva_", "ivacompra_", "subfamilia_", "familia_",
    "tarifa1", "tarifa1s", "tarifa2", "tarifa2s", "tarifa3", "tarifa3s", "ptp", "preciocoste", "puntoverde", "factor",
    "factorcompra", "texto", "ctaconven", "ctaconcom", "ultproveedor", "refproveedor",
    "imagen", "proveedor_", "grupo_", "posicion", "PosicionGAMV", "POSICIONCOMBI", "colorboton", "fontname",
    "fontcolor", "fontsize", "fontstyle", "textoampliado", "peso", "fianza", "portes", "art_asociado_", "dto_compra",
    "coste_bruto", "sincronizado", "timeupdate", "intst_cn8", "tasa_", "portasa", "imptasa", "ctacontasaven",
    "ctacontasacom", "DTO_MATERIALREP", "LITROS", "PORDTO_MAXIMO", "ordart", "extrasauto", "AFECTA_STOCK", "CANJEABLE",
    "puntos_canje", "MARCA_", "formulastock", "artweb", "MARGENFIJO", "MARGENT1", "MARGENT2", "MARGENT3", "MARGENT1S",
    "MARGENT2S", "MARGENT3S", "MARGENCOMT1", "MARGENCOMT2", "MARGENCOMT3", "MARGENCOMT1S", "MARGENCOMT2S",
    "MARGENCOMT3S", "art_gastohotel", "facturable", "REGISTRO_MAPA", "IMPPARALELA", "DENOMCOMUN", "TIEMPOPREPARACION",
    "MIN_CANT_VENTA_WEB", "MAX_CANT_VENTA_WEB", "DISPONIBILIDAD", "CANTDISPONIBLE"};

// Each column gives its name and a parameter of the same name, in the same order: articulo_ and
// magnitud_ give "(articulo_, magnitud_) VALUES (:articulo_, :magnitud_)". The separator is
// skipped while the text is empty, so there is no leading comma.
std::string InsertSql() {
    std::string columnas, valores;
    for (const auto &c : ColumnasInsert) {
        columnas += (columnas.empty() ? "" : ", ") + c;
        valores += (valores.empty() ? ":" : ", :") + c;
    }
    return "INSERT INTO ARTICULO (" + columnas + ") VALUES (" + valores + ")";
}

// Builds pairs such as nombre=:nombre. The key appears only in the WHERE, so an update cannot give
// a stored row another code.
std::string UpdateSql() {
    std::string asignaciones;
    for (const auto &c : ColumnasUpdate) asignaciones += (asignaciones.empty() ? "" : ", ") + c + "=:" + c;
    return "UPDATE ARTICULO SET " + asignaciones + " WHERE articulo_ = :articulo_";
}

// Of the article's values, those the update binds.
SqlParams ValoresUpdate(SqlParams valores) {
    // Built once, on the first call. The key is added by hand because the WHERE binds it although
    // ColumnasUpdate leaves it out.
    static const std::set<std::string> columnas = [] {
        std::set<std::string> c = {"ARTICULO_"};
        for (const auto &columna : ColumnasUpdate) c.insert(UpperCase(columna));
        return c;
    }();
    // Parametros also gives descripcion2n and tipo2n, as NULL, for the insert. Dropping them here
    // keeps values the update's SQL does not name from being bound to it.
    std::erase_if(valores, [](const auto &v) { return !columnas.count(UpperCase(v.first)); });
    return valores;
}

bool EsS(const db::Query &ds, const char *columna) { return MarcaSi(ds.field(columna).asString()); }

// The size is taken before the clear, so the caller learns how many items were dropped; an empty
// list gives 0.
template <class L>
int Limpiar(L &lista) {
    const int n = static_cast<int>(lista.size());
    lista.clear();
    return n;
}

template <class L>
auto Item(const L &lista, int index) {
    // The sign is tested before the cast to size_t, where -1 would turn into a huge position. An
    // index equal to the size is refused too. The pointer returned still belongs to the list.
    if (index < 0 || index >= static_cast<int>(lista.size())) throw std::out_of_range("TArticulo: índice de lista");
    return lista[static_cast<std::size_t>(index)].get();
}

// Empties `lista` and appends a copy of each item of `otra`.
template <class T>
void Copiar(std::vector<std::unique_ptr<T>> &lista, const std::vector<std::unique_ptr<T>> &otra) {
    // The two lists must be different objects: clearing one would empty the other before it is
    // copied. TArticulo::Assign ensures this by returning at once when an article is copied onto
    // itself.
    Limpiar(lista);
    for (const auto &item : otra) {
        auto copia = std::make_unique<T>();
        copia->Assign(*item);
        lista.push_back(std::move(copia));
    }
}

// A copied satellite list is as loaded or set as the one it copies: the copy
// of a list that was never loaded does not rewrite the stored rows.
template <class T>
void Copiar(TListaSatelite<T> &lista, const TListaSatelite<T> &otra) {
    Copiar(lista.items(), otra.items());
    lista.SetFijada(otra.Fijada());
}

}  // namespace

// Creates only the parts the article owns. Subfamily, family, unit, sale VAT type and supplier are
// left for the caller or CrearArticuloSuelto to provide.
TArticulo::TArticulo()
    : Desgloses(std::make_unique<TConjuntoDesgloses>()),
      IvaCompra(std::make_unique<TIva>()),
      Marca(std::make_unique<TMarca>()),
      Propiedades(std::make_unique<TConjuntoPropiedades>()) {
    NombreObjeto = "Artículo";
    TipoObjeto = "ARTIC";
    NombreTabla = "ARTICULO";
    CamposClave = "ARTICULO_";
    LongitudCodigo = 14;
    // Needs CamposClave, so it comes after the names above are set.
    SetFicheros(std::make_unique<TConjuntoFicherosObjeto>(this, "FICHERO_ARTICULO", CamposClave));
    FECHAALTA = db::DateTime::now();
    // The breakdowns hold a plain pointer back to their article. It has to be set again whenever
    // the set is copied, as Assign does.
    Desgloses->Articulo = this;
}

// Does not free the five parts held by plain pointer, because they may belong to someone else.
// LiberadorArticulo is for the articles that own them.
TArticulo::~TArticulo() = default;

// ---- The five parts ---------------------------------------------------------

namespace {
// Turns a missing part into an exception that names the article and the part, so callers can use
// the reference without testing for null.
template <class T>
T &Requerida(T *parte, const std::string &articulo, const char *que) {
    if (!parte) throw std::runtime_error(Format("El artículo %s no tiene %s", articulo, que));
    return *parte;
}
}  // namespace

TSubFamilia &TArticulo::GetSubFamilia() const { return Requerida(SubFamilia, ARTICULO_, "subfamilia"); }
TFamilia &TArticulo::GetFamilia() const { return Requerida(Familia, ARTICULO_, "familia"); }
TMagnitud &TArticulo::GetMagnitud() const { return Requerida(Magnitud, ARTICULO_, "unidad de medida"); }
TIva &TArticulo::GetIva() const { return Requerida(Iva, ARTICULO_, "tipo de IVA"); }
TProveedor &TArticulo::GetProveedor() const { return Requerida(Proveedor, ARTICULO_, "proveedor"); }
// The family as the subfamily knows it, which may be another object than Familia; Parametros
// writes familia_ from this one. Without a subfamily the inner GetSubFamilia throws first, so the
// message names the part that is really missing.
TFamilia &TArticulo::GetFamiliaSubFamilia() const {
    return Requerida(GetSubFamilia().Familia, ARTICULO_, "familia en su subfamilia");
}

// ---- Lists ------------------------------------------------------------------

TDesglose *TArticulo::GetDesglose(int index) const { return Desgloses->GetItem(index); }
TExtraArticulo *TArticulo::GetExtra(int index) const { return Item(Extras, index); }
TGrupoExtraArticulo *TArticulo::GetGrupoExtra(int index) const { return Item(GruposExtra, index); }

// The extra gets a bare article of its own, for the caller to fill, and the next order number:
// with two extras present the new one gets 3. The reference stays valid while the list grows,
// since the list holds pointers, but not after LimpiarExtras.
TExtraArticulo &TArticulo::AddExtraArticulo() {
    auto extra = std::make_unique<TExtraArticulo>();
    extra->Articulo = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
    extra->SetOrden(static_cast<std::int32_t>(Extras.size() + 1));
    Extras.push_back(std::move(extra));
    return *Extras.back();
}

// Numbered from the same list as AddExtraArticulo, so articles and comments share one sequence: an
// article and then a comment get 1 and 2. A comment extra is given no article here.
TExtraArticulo &TArticulo::AddExtraComentario() {
    auto extra = std::make_unique<TExtraArticulo>();
    extra->Comentario = std::make_unique<TComentario>();
    extra->SetOrden(static_cast<std::int32_t>(Extras.size() + 1));
    Extras.push_back(std::move(extra));
    return *Extras.back();
}
TImpresora *TArticulo::GetImpresora(int index) const { return Item(Impresoras, index); }
TZeltora *TArticulo::GetMonitor(int index) const { return Item(Monitores, index); }
TAlergeno *TArticulo::GetAlergeno(int index) const { return Item(Alergenos, index); }

int TArticulo::LimpiarAlmacenes() { return Limpiar(Almacenes); }
int TArticulo::LimpiarCodigosBarras() { return Limpiar(CodigosBarras); }
int TArticulo::LimpiarOfertas() { return Limpiar(Ofertas); }
int TArticulo::LimpiarRefsProveedor() { return Limpiar(RefsProveedor); }
int TArticulo::LimpiarExtras() { return Limpiar(Extras); }
int TArticulo::LimpiarGruposExtra() { return Limpiar(GruposExtra); }
int TArticulo::LimpiarImpresoras() { return Limpiar(Impresoras); }
int TArticulo::LimpiarMonitores() { return Limpiar(Monitores); }
int TArticulo::LimpiarAlergenos() { return Limpiar(Alergenos); }

// The factor of a selected breakdown wins over the article's own: with FACTOR 1 and a selected
// breakdown of 6, the answer is 6.
double TArticulo::GetFactorEfectivo() const {
    const TDesglose *seleccionado = Desgloses->GetSeleccionado();
    return seleccionado ? seleccionado->FACTOR : FACTOR;
}

// ---- Reset and copy -----------------------------------------------------------

void TArticulo::Init() {
    SINCRONIZADO = false;
    TIMEUPDATE = db::DateTime::now();
    ARTICULO_.clear();
    NOMBRE.clear();
    ARTALIAS.clear();
    FECHAALTA = db::DateTime::now();
    FECHABAJA = db::DateTime();
    TARIFA1 = TARIFA2 = TARIFA3 = 0;
    TARIFA1S = TARIFA2S = TARIFA3S = 0;
    PTP = PRECIOCOSTE = PUNTOVERDE = 0;
    FACTOR = FACTORCOMPRA = 1.0;
    TEXTO.clear();
    CTACONVEN.clear();
    CTACONCOM.clear();
    REFPROVEEDOR.clear();
    Comentario.clear();
    IMAGEN.clear();
    GRUPO_.clear();
    POSICION = POSICIONGAMV = POSICIONCOMBI = 0;
    DTO_MATERIALREP = 0;
    // Init may run before the caller has supplied the five parts, so each is reset only if it is
    // there. IvaCompra and Marca need no test, as the constructor creates them.
    if (SubFamilia) SubFamilia->Init();
    if (Familia) Familia->Init();
    if (Iva) Iva->Init();
    IvaCompra->Init();
    if (Magnitud) Magnitud->Init();
    if (Proveedor) Proveedor->Init();
    Marca->Init();
    LimpiarAlmacenes();
    LimpiarCodigosBarras();
    LimpiarOfertas();
    LimpiarRefsProveedor();
    Propiedades->Clear();
    Desgloses->Clear();
    FORMULASTOCK.clear();
    Tasa.reset();
    PORTASA = IMPTASA = 0;
    CTACONTASAVEN.clear();
    CTACONTASACOM.clear();
    TEXTOAMPLIADO.clear();
    PESO = PORTES = FIANZA = 0;
    ART_ASOCIADO_.clear();
    LITROS = 0;
    // -1 stands for no value. SetDatos gives it for NULL and Parametros writes it back as NULL,
    // which keeps it apart from a real maximum of 0.
    PORDTO_MAXIMO = -1;
    INTST_CN8 = 0;
    DTO_COMPRA = COSTE_BRUTO = 0;
    ORDART = 1;
    ORDENVIADO = ComandaImpresa = false;
    POSCOMENSAL = 0;
    ACTCOM = false;
    LimpiarExtras();
    LimpiarGruposExtra();
    IncExtras = 0;
    EXTRASAUTO = true;
    LimpiarImpresoras();
    LimpiarMonitores();
    TIEMPOPREPARACION = 0;
    AFECTA_STOCK = true;
    CANJEABLE = false;
    PUNTOS_CANJE = 0;
    CantidadComponente = 1.0;
    CantidadMenuSinIndicar.reset();
    UdsConsumidas = 0;
    ARTWEB = false;
    MARGENFIJO = false;
    MARGENT = MARGENTS = MARGENCOMT = MARGENCOMTS = {};
    REGISTRO_MAPA.clear();
    IMPPARALELA = DENOMCOMUN = ART_GASTOHOTEL = false;
    FACTURABLE = 'S';
    DISPONIBILIDAD = false;
    CANTDISPONIBLE = 0;
    NUM_LIN_COMANDA = -1;
    MIN_CANT_VENTA_WEB = MAX_CANT_VENTA_WEB = 0;
    // Comes after the lists are emptied. An update rewrites the lists that count as set, so an
    // emptied one still marked that way would cost the article its stored rows.
    OlvidarListas();
    // What was remembered belongs to the article just dropped; the next save must not be compared
    // with it.
    Fila.Olvidar();
    FilaComponente.Olvidar();
    PerfilLeido.clear();
    PropiedadesLeidas.reset();
    FilasGruposExtra.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

TArticulo &TArticulo::Assign(const TArticulo &otro) {
    if (this == &otro) return *this;
    // Every part the other article has must have an object here to copy into.
    if (otro.SubFamilia) GetSubFamilia();
    if (otro.Familia) GetFamilia();
    if (otro.Iva) GetIva();
    if (otro.Magnitud) GetMagnitud();
    if (otro.Proveedor) GetProveedor();

    // Copying starts only after the five checks, so a copy refused for a missing part leaves this
    // article as it was.
    ARTICULO_ = otro.ARTICULO_;
    NOMBRE = otro.NOMBRE;
    ARTALIAS = otro.ARTALIAS;
    FECHAALTA = otro.FECHAALTA;
    FECHABAJA = otro.FECHABAJA;
    TARIFA1 = otro.TARIFA1;
    TARIFA2 = otro.TARIFA2;
    TARIFA3 = otro.TARIFA3;
    TARIFA1S = otro.TARIFA1S;
    TARIFA2S = otro.TARIFA2S;
    TARIFA3S = otro.TARIFA3S;
    MARGENFIJO = otro.MARGENFIJO;
    MARGENT = otro.MARGENT;
    MARGENTS = otro.MARGENTS;
    MARGENCOMT = otro.MARGENCOMT;
    MARGENCOMTS = otro.MARGENCOMTS;
    PTP = otro.PTP;
    PRECIOCOSTE = otro.PRECIOCOSTE;
    PUNTOVERDE = otro.PUNTOVERDE;
    FACTOR = otro.FACTOR;
    FACTORCOMPRA = otro.FACTORCOMPRA;
    TEXTO = otro.TEXTO;
    CTACONVEN = otro.CTACONVEN;
    CTACONCOM = otro.CTACONCOM;
    REFPROVEEDOR = otro.REFPROVEEDOR;
    Comentario = otro.Comentario;
    IMAGEN = otro.IMAGEN;
    GRUPO_ = otro.GRUPO_;
    POSICION = otro.POSICION;
    POSICIONGAMV = otro.POSICIONGAMV;
    POSICIONCOMBI = otro.POSICIONCOMBI;
    COLORBOTON = otro.COLORBOTON;
    PORTASA = otro.PORTASA;
    IMPTASA = otro.IMPTASA;
    CTACONTASAVEN = otro.CTACONTASAVEN;
    CTACONTASACOM = otro.CTACONTASACOM;
    DTO_MATERIALREP = otro.DTO_MATERIALREP;
    TEXTOAMPLIADO = otro.TEXTOAMPLIADO;
    PESO = otro.PESO;
    FIANZA = otro.FIANZA;
    PORTES = otro.PORTES;
    ART_ASOCIADO_ = otro.ART_ASOCIADO_;
    LITROS = otro.LITROS;
    PORDTO_MAXIMO = otro.PORDTO_MAXIMO;
    ORDART = otro.ORDART;
    ORDENVIADO = otro.ORDENVIADO;
    ComandaImpresa = otro.ComandaImpresa;
    POSCOMENSAL = otro.POSCOMENSAL;
    ACTCOM = otro.ACTCOM;
    SINCRONIZADO = otro.SINCRONIZADO;
    TIMEUPDATE = otro.TIMEUPDATE;

    if (otro.SubFamilia)
        SubFamilia->Assign(*otro.SubFamilia);
    else
        SubFamilia = nullptr;
    if (otro.Familia)
        Familia->Assign(*otro.Familia);
    else
        Familia = nullptr;
    // A subfamily without a family object gets one of its own, which
    // LiberarArticulo frees with the subfamily.
    if (SubFamilia && Familia && !SubFamilia->Familia) {
        SubFamilia->Familia = new TFamilia();
        // otro.Familia cannot be null here: in that case Familia was set to null just above and
        // the condition failed.
        SubFamilia->Familia->Assign(*otro.Familia);
    }

    if (otro.Iva)
        Iva->Assign(*otro.Iva);
    else
        Iva = nullptr;
    IvaCompra->Assign(*otro.IvaCompra);
    if (otro.Magnitud)
        Magnitud->Assign(*otro.Magnitud);
    else
        Magnitud = nullptr;
    if (otro.Proveedor)
        Proveedor->Assign(*otro.Proveedor);
    else
        Proveedor = nullptr;

    FORMULASTOCK = otro.FORMULASTOCK;
    Propiedades->Assign(*otro.Propiedades);

    LimpiarAlmacenes();
    for (const auto &almacen : otro.Almacenes) {
        auto copia = std::make_unique<TAlmacen>();
        copia->Assign(*almacen);  // before the link: the other's article is not copied into this one
        copia->Articulo = this;
        Almacenes.push_back(std::move(copia));
    }
    // Done last, so the list ends with the other's mark whatever filling it did. A copy of stock
    // rows that were never loaded must not lead to a rewrite of the stored ones.
    Almacenes.SetFijada(otro.Almacenes.Fijada());

    Desgloses->Assign(*otro.Desgloses);
    Desgloses->Articulo = this;
    // The copies must point at this article and not at the one they came from, which may be freed
    // first.
    for (int i = 0; i < Desgloses->GetCount(); ++i) Desgloses->GetItem(i)->Articulo = this;

    INTST_CN8 = otro.INTST_CN8;
    DTO_COMPRA = otro.DTO_COMPRA;
    COSTE_BRUTO = otro.COSTE_BRUTO;
    // Either article may lack a Tasa, so the old one is dropped first and a new one is made only
    // if there is something to copy.
    Tasa.reset();
    if (otro.Tasa) {
        Tasa = std::make_unique<TTasa>();
        Tasa->Assign(*otro.Tasa);
    }

    Copiar(Extras, otro.Extras);
    Copiar(GruposExtra, otro.GruposExtra);
    EXTRASAUTO = otro.EXTRASAUTO;
    IncExtras = otro.IncExtras;
    Copiar(Impresoras, otro.Impresoras);
    Copiar(Monitores, otro.Monitores);
    Copiar(Alergenos, otro.Alergenos);

    TIEMPOPREPARACION = otro.TIEMPOPREPARACION;
    Marca->Assign(*otro.Marca);
    CantidadComponente = otro.CantidadComponente;
    CantidadMenuSinIndicar = otro.CantidadMenuSinIndicar;
    UdsConsumidas = otro.UdsConsumidas;
    AFECTA_STOCK = otro.AFECTA_STOCK;
    CANJEABLE = otro.CANJEABLE;
    PUNTOS_CANJE = otro.PUNTOS_CANJE;
    ARTWEB = otro.ARTWEB;
    REGISTRO_MAPA = otro.REGISTRO_MAPA;
    IMPPARALELA = otro.IMPPARALELA;
    DENOMCOMUN = otro.DENOMCOMUN;
    ReglaCodigo = otro.ReglaCodigo;
    ReglaCodigo2 = otro.ReglaCodigo2;
    ART_GASTOHOTEL = otro.ART_GASTOHOTEL;
    FACTURABLE = otro.FACTURABLE;
    DISPONIBILIDAD = otro.DISPONIBILIDAD;
    CANTDISPONIBLE = otro.CANTDISPONIBLE;
    NUM_LIN_COMANDA = otro.NUM_LIN_COMANDA;
    MIN_CANT_VENTA_WEB = otro.MIN_CANT_VENTA_WEB;
    MAX_CANT_VENTA_WEB = otro.MAX_CANT_VENTA_WEB;
    return *this;
}

// ---- Reading ----------------------------------------------------------------

void TArticulo::SetDatos(const db::Query &ds) {
    // All five parts are fetched before the first field changes: a missing one throws and leaves
    // the article as it was.
    TMagnitud &magnitud = GetMagnitud();
    TIva &iva = GetIva();
    TSubFamilia &subFamilia = GetSubFamilia();
    TFamilia &familia = GetFamilia();
    TProveedor &proveedor = GetProveedor();

    ARTICULO_ = ds.field("ARTICULO_").asString();
    NOMBRE = ds.field("NOMBRE").asString();
    // A column tested with hasField may be absent from the caller's query; the member then keeps
    // the value it had before.
    if (ds.hasField("ARTALIAS")) ARTALIAS = ds.field("ARTALIAS").asString();
    FECHAALTA = ds.field("FECHAALTA").asDateTime();
    FECHABAJA = ds.field("FECHABAJA").asDateTime();

    magnitud.SetDatos(ds);
    iva.SetDatos(ds);
    // The row can carry several VAT joins with the same column names (ConsultarDatos selects both
    // I.* and IC.*), so the purchase type has a reader of its own and does not use the one that
    // has just read the sale type.
    IvaCompra->SetDatosCompra(ds);

    subFamilia.SetCodigo(ds.field("SUBFAMILIA_").asString());
    familia.SetCodigo(ds.field("FAMILIA_").asString());
    // A subfamily without a family is given this article's own family object, so both pointers
    // lead to the same one, and LiberadorArticulo compares them to avoid freeing it twice. A
    // subfamily that already has a family keeps its object and takes only the code.
    if (!subFamilia.Familia)
        subFamilia.Familia = &familia;
    else
        subFamilia.Familia->SetCodigo(familia.FAMILIA_);

    TARIFA1 = ds.field("TARIFA1").asFloat();
    TARIFA2 = ds.field("TARIFA2").asFloat();
    TARIFA3 = ds.field("TARIFA3").asFloat();
    TARIFA1S = ds.field("TARIFA1S").asFloat();
    TARIFA2S = ds.field("TARIFA2S").asFloat();
    TARIFA3S = ds.field("TARIFA3S").asFloat();
    MARGENFIJO = ds.field("MARGENFIJO").asInteger() != 0;
    for (std::size_t i = 0; i < 3; ++i) {
        // The columns count from 1 and the arrays from 0: i = 0 reads MARGENT1, MARGENT1S,
        // MARGENCOMT1 and MARGENCOMT1S.
        const std::string n = std::to_string(i + 1);
        MARGENT[i] = ds.field("MARGENT" + n).asFloat();
        MARGENTS[i] = ds.field("MARGENT" + n + "S").asFloat();
        MARGENCOMT[i] = ds.field("MARGENCOMT" + n).asFloat();
        MARGENCOMTS[i] = ds.field("MARGENCOMT" + n + "S").asFloat();
    }
    PTP = ds.field("PTP").asFloat();
    PRECIOCOSTE = ds.field("PRECIOCOSTE").asFloat();
    PUNTOVERDE = ds.field("PUNTOVERDE").asFloat();
    FACTOR = ds.field("FACTOR").asFloat();
    FACTORCOMPRA = ds.field("FACTORCOMPRA").asFloat();

    TEXTO = ds.field("TEXTO").asString();
    CTACONVEN = ds.field("CTACONVEN").asString();
    CTACONCOM = ds.field("CTACONCOM").asString();
    // One supplier object serves two columns: its code is read from ULTPROVEEDOR, and Parametros
    // gives it to both ultproveedor and proveedor_.
    proveedor.SetCodigo(ds.field("ULTPROVEEDOR").asString());
    REFPROVEEDOR = ds.field("REFPROVEEDOR").asString();
    IMAGEN = ds.field("IMAGEN").asString();
    GRUPO_ = ds.field("GRUPO_").asString();
    POSICION = ds.field("POSICION").asInteger();
    if (ds.hasField("PosicionGAMV")) POSICIONGAMV = ds.field("PosicionGAMV").asInteger();
    if (ds.hasField("POSICIONCOMBI")) POSICIONCOMBI = ds.field("POSICIONCOMBI").asInteger();
    if (ds.hasField("DTO_MATERIALREP")) DTO_MATERIALREP = ds.field("DTO_MATERIALREP").asFloat();

    const db::Field color = ds.field("COLORBOTON");
    // A NULL colour gets a marker value so it can be told from a stored one. Parametros binds the
    // marker as a plain number; it is Fila that puts the NULL back on an update when the colour
    // has not changed.
    COLORBOTON = color.isNull() ? ColorBotonNulo : color.asInteger();
    // When there is no font to read, the button gets a fixed one instead of keeping what an
    // earlier read left in Fuente.
    if (!LeerFuenteBoton(ds, Fuente)) {
        Fuente.Name = "Arial";
        Fuente.Size = 7;
        Fuente.Style = 0;
    }

    // Dropped first, so that an article without TASA_ does not inherit the one read before.
    // Whether Tasa exists also decides what is saved: without it Parametros writes tasa_, portasa,
    // imptasa and the two accounts as NULL, whatever the members hold.
    Tasa.reset();
    if (!ds.field("TASA_").isNull()) {
        Tasa = std::make_unique<TTasa>();
        Tasa->SetDatos(ds);
    }
    IMPTASA = ds.field("IMPTASA").asFloat();
    PORTASA = ds.field("PORTASA").asFloat();
    CTACONTASAVEN = ds.field("CTACONTASAVEN").asString();
    CTACONTASACOM = ds.field("CTACONTASACOM").asString();

    TEXTOAMPLIADO = ds.field("TEXTOAMPLIADO").asString();
    PESO = ds.field("PESO").asFloat();
    PORTES = ds.field("PORTES").asFloat();
    FIANZA = ds.field("FIANZA").asFloat();
    ART_ASOCIADO_ = ds.field("ART_ASOCIADO_").asString();
    LITROS = ds.field("LITROS").asFloat();
    const db::Field maximo = ds.field("PORDTO_MAXIMO");
    PORDTO_MAXIMO = maximo.isNull() ? -1 : maximo.asFloat();

    if (ds.hasField("ORDART")) ORDART = static_cast<std::int16_t>(ds.field("ORDART").asInteger());
    if (ds.hasField("EXTRASAUTO")) EXTRASAUTO = ds.field("EXTRASAUTO").asInteger() != 0;

    SINCRONIZADO = EsS(ds, "SINCRONIZADO");
    TIMEUPDATE = ds.field("TIMEUPDATE").asDateTime();
    INTST_CN8 = ds.field("INTST_CN8").asInteger();
    DTO_COMPRA = ds.field("DTO_COMPRA").asFloat();
    COSTE_BRUTO = ds.field("COSTE_BRUTO").asFloat();

    if (ds.hasField("AFECTA_STOCK")) AFECTA_STOCK = EsS(ds, "AFECTA_STOCK");
    if (ds.hasField("CANJEABLE")) CANJEABLE = EsS(ds, "CANJEABLE");
    if (ds.hasField("PUNTOS_CANJE")) PUNTOS_CANJE = ds.field("PUNTOS_CANJE").asInteger();

    Marca->SetCodigo(ds.field("MARCA_").asString());

    if (ds.hasField("FORMULASTOCK")) FORMULASTOCK = ds.field("FORMULASTOCK").asString();
    ARTWEB = ds.field("ARTWEB").asInteger() != 0;

    if (ds.hasField("ART_GASTOHOTEL")) ART_GASTOHOTEL = EsS(ds, "ART_GASTOHOTEL");
    if (ds.hasField("FACTURABLE")) {
        const std::string facturable = ds.field("FACTURABLE").asString();
        // Only the first character is kept. An empty text has none, so NUL takes its place.
        FACTURABLE = facturable.empty() ? '\0' : facturable[0];
    }
    if (ds.hasField("REGISTRO_MAPA")) REGISTRO_MAPA = ds.field("REGISTRO_MAPA").asString();
    if (ds.hasField("IMPPARALELA")) IMPPARALELA = EsS(ds, "IMPPARALELA");
    if (ds.hasField("DENOMCOMUN")) DENOMCOMUN = EsS(ds, "DENOMCOMUN");
    if (ds.hasField("TIEMPOPREPARACION")) TIEMPOPREPARACION = ds.field("TIEMPOPREPARACION").asInteger();
    if (ds.hasField("MIN_CANT_VENTA_WEB")) MIN_CANT_VENTA_WEB = ds.field("MIN_CANT_VENTA_WEB").asInteger();
    if (ds.hasField("MAX_CANT_VENTA_WEB")) MAX_CANT_VENTA_WEB = ds.field("MAX_CANT_VENTA_WEB").asInteger();
    if (ds.hasField("DISPONIBILIDAD")) DISPONIBILIDAD = ds.field("DISPONIBILIDAD").asInteger() != 0;
    if (ds.hasField("CANTDISPONIBLE")) CANTDISPONIBLE = ds.field("CANTDISPONIBLE").asFloat();

    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TArticulo::ConsultarDatos(db::Query &q, bool desglose) {
    // The code wins when both are set: with code A1 and name Pan the query asks for A1. The name
    // is used only when the code is empty, and then without regard to case. With both empty the
    // search is by the empty code.
    const bool porCodigo = !ARTICULO_.empty() || NOMBRE.empty();
    // The texts are cut before they are bound: the profile to 10, the name to 60 and the code to
    // 14, the LongitudCodigo set in the constructor.
    SqlParams params = {{"PERFIL_", Utf8Left(Perfil, 10)}};
    if (porCodigo)
        params.emplace_back("articulo_", Utf8Left(ARTICULO_, 14));
    else
        params.emplace_back("nombre", Utf8Left(NOMBRE, 60));
    framework::SetSql(q,
                      {"SELECT COALESCE(AP.GRUPO_,A.GRUPO_) AS GRUPO_,COALESCE(AP.POSICION,A.POSICION) AS POSICION, "
                       "A.*,I.*,IC.*,M.*,T.*,ICT.*,IVT.*",
                       "FROM ARTICULO A", "LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_ ",
                       "LEFT OUTER JOIN IVA IC ON A.IVACOMPRA_=IC.IVA_ ",
                       "LEFT OUTER JOIN magnitud m on a.magnitud_ = m. magnitud_ ",
                       "LEFT OUTER JOIN TASAS T ON T.TASA_=A.TASA_ ",
                       "LEFT OUTER JOIN IVA ICT ON ICT.IVA_=T.IVACOMPRA_TASA_ ",
                       "LEFT OUTER JOIN IVA IVT ON IVT.IVA_=T.IVAVENTA_TASA_ ",
                       "LEFT OUTER JOIN ART_PERFIL AP ON A.ARTICULO_=AP.ARTICULO_ AND AP.PERFIL_=:PERFIL_",
                       porCodigo ? "WHERE A.articulo_ = :articulo_" : "WHERE UPPER(nombre) = UPPER(:nombre)"},
                      params);
    q.open();
    const int count = q.recordCount();
    if (count > 0) {
        // A name can match several articles. Only the first is read, while the result still tells
        // the caller how many there were.
        q.first();
        SetDatos(q);
        // The read puts the profile's place first, so the ARTICULO row's own
        // GRUPO_ and POSICION are the second of their names. (The articles
        // of lines, dishes and components, read through SetDatos alone, are
        // not saved.)
        Fila.Leer(q, Parametros(), {"articulo_"}, {{"GRUPO_", "GRUPO_1"}, {"POSICION", "POSICION1"}});
        // Cut in the same way as the value bound above, so that ActualizarCompleto compares like
        // with like.
        PerfilLeido = Utf8Left(Perfil, 10);
        CargarPropiedades(q);
        // Remembers which properties were stored at the time of the read. emplace leaves an empty
        // list, not an absent one, when there are none, so "read, none found" differs from "never
        // read", the state Init restores.
        PropiedadesLeidas.emplace();
        for (int i = 0; i < Propiedades->GetCount(); ++i)
            PropiedadesLeidas->push_back(Propiedades->GetItem(i)->PROPIEDAD_);
        try {
            Desgloses->Cargar(q, desglose);
        } catch (const std::exception &) {
            // The article reads without the breakdowns it could not read.
        }
        // Stands outside the try: a failure to read the attached files reaches the caller, unlike
        // one in the breakdowns.
        Ficheros->Cargar(q);
        // Lists held from before the read need not belong to the article just read, so they must
        // not count in the next save.
        OlvidarListas();
        // SetDatos has already set these flags. They are set again after the parts are loaded, so
        // that the article ends as loaded and unmodified in any case.
        SetCargado(true);
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

// More than a test: when the article exists, its code and name are replaced by the stored ones.
// Nothing else is read and the flags do not change, so this does not prepare the article for an
// update as ConsultarDatos does.
bool TArticulo::Existe(db::Query &q) {
    framework::SetSql(q, {"SELECT articulo_,nombre FROM ARTICULO WHERE articulo_ = :articulo_"},
                      {{"articulo_", ARTICULO_}});
    q.open();
    const bool existe = !q.isEmpty();
    if (existe) {
        q.first();
        ARTICULO_ = q.field("articulo_").asString();
        NOMBRE = q.field("nombre").asString();
    }
    q.close();
    return existe;
}

// ---- Writing ----------------------------------------------------------------

SqlParams TArticulo::Parametros() const {
    // A missing part throws here, before the article's own SQL runs.
    const TMagnitud &magnitud = GetMagnitud();
    const TIva &iva = GetIva();
    const TSubFamilia &subFamilia = GetSubFamilia();
    const TFamilia &familia = GetFamiliaSubFamilia();
    const TProveedor &proveedor = GetProveedor();
    const bool conTasa = Tasa != nullptr;
    // Fee amounts are NULL without a Tasa and also when they are 0, while the accounts are NULL
    // only without one. With a Tasa, PORTASA 5 and IMPTASA 0, portasa is bound as 5 and imptasa as
    // NULL.
    auto importeTasa = [&](double v) { return conTasa && v != 0 ? db::Value(v) : db::Value(); };
    auto textoTasa = [&](const std::string &v) { return conTasa ? db::Value(v) : db::Value(); };

    // Values are matched by name, so their order is free, but each name in ColumnasInsert needs
    // one. What stands for "none" is bound as NULL: VAT codes not above 0, INTST_CN8 at 0,
    // PORDTO_MAXIMO at -1. FECHABAJA is NULL while its whole days are 0, so a bare time of day
    // counts as no date; otherwise only its date part is written.
    SqlParams p = {
        {"articulo_", ARTICULO_},
        {"magnitud_", framework::VacioONulo(magnitud.MAGNITUD_)},
        {"iva_", iva.IVA_ > 0 ? db::Value(iva.IVA_) : db::Value()},
        {"ivacompra_", IvaCompra->IVA_ > 0 ? db::Value(IvaCompra->IVA_) : db::Value()},
        {"subfamilia_", framework::VacioONulo(subFamilia.SUBFAMILIA_)},
        {"familia_", framework::VacioONulo(familia.FAMILIA_)},
        {"nombre", NOMBRE},
        {"ARTALIAS", ARTALIAS},
        {"fechaalta", FECHAALTA},
        {"fechabaja", std::trunc(FECHABAJA.days()) != 0 ? db::Value(FECHABAJA.date()) : db::Value()},
        {"tarifa1", TARIFA1},
        {"tarifa1s", TARIFA1S},
        {"tarifa2", TARIFA2},
        {"tarifa2s", TARIFA2S},
        {"tarifa3", TARIFA3},
        {"tarifa3s", TARIFA3S},
        {"ptp", PTP},
        {"preciocoste", PRECIOCOSTE},
        {"puntoverde", PUNTOVERDE},
        {"MARGENFIJO", MARGENFIJO ? 1 : 0},
        {"factor", FACTOR},
        {"factorcompra", FACTORCOMPRA},
        {"descripcion2n", db::Value()},
        {"tipo2n", db::Value()},
        {"texto", TEXTO},
        {"ctaconven", CTACONVEN},
        {"ctaconcom", CTACONCOM},
        {"ultproveedor", proveedor.PROVEEDOR_},
        {"refproveedor", REFPROVEEDOR},
        {"grupo_", framework::VacioONulo(GRUPO_)},
        {"posicion", POSICION},
        {"PosicionGAMV", POSICIONGAMV},
        {"POSICIONCOMBI", POSICIONCOMBI},
        {"imagen", IMAGEN},
        {"proveedor_", proveedor.PROVEEDOR_},
        {"colorboton", static_cast<int>(COLORBOTON)},
        {"tasa_", conTasa ? db::Value(Tasa->TASA_) : db::Value()},
        {"portasa", importeTasa(PORTASA)},
        {"imptasa", importeTasa(IMPTASA)},
        {"ctacontasaven", textoTasa(CTACONTASAVEN)},
        {"ctacontasacom", textoTasa(CTACONTASACOM)},
        {"textoampliado", TEXTOAMPLIADO},
        {"peso", PESO},
        {"portes", PORTES},
        {"fianza", FIANZA},
        {"art_asociado_", ART_ASOCIADO_},
        {"sincronizado", framework::SN(SINCRONIZADO)},
        {"timeupdate", TIMEUPDATE},
        {"intst_cn8", INTST_CN8 != 0 ? db::Value(INTST_CN8) : db::Value()},
        {"dto_compra", DTO_COMPRA},
        {"coste_bruto", COSTE_BRUTO},
        {"DTO_MATERIALREP", DTO_MATERIALREP},
        {"litros", LITROS},
        {"pordto_maximo", PORDTO_MAXIMO != -1 ? db::Value(PORDTO_MAXIMO) : db::Value()},
        {"ordart", static_cast<int>(ORDART)},
        {"extrasauto", EXTRASAUTO ? 1 : 0},
        {"AFECTA_STOCK", framework::SN(AFECTA_STOCK)},
        {"CANJEABLE", framework::SN(CANJEABLE)},
        {"puntos_canje", PUNTOS_CANJE},
        {"marca_", framework::VacioONulo(Marca->MARCA_)},
        {"formulastock", FORMULASTOCK},
        {"artweb", ARTWEB ? 1 : 0},
        {"art_gastohotel", framework::SN(ART_GASTOHOTEL)},
        // A NUL character (an empty column read back) is stored as the empty text.
        {"facturable", FACTURABLE ? std::string(1, FACTURABLE) : std::string()},
        {"REGISTRO_MAPA", REGISTRO_MAPA},
        {"IMPPARALELA", framework::SN(IMPPARALELA)},
        {"DENOMCOMUN", framework::SN(DENOMCOMUN)},
        {"TIEMPOPREPARACION", TIEMPOPREPARACION},
        {"MIN_CANT_VENTA_WEB", MIN_CANT_VENTA_WEB},
        {"MAX_CANT_VENTA_WEB", MAX_CANT_VENTA_WEB},
        {"DISPONIBILIDAD", DISPONIBILIDAD ? 1 : 0},
        {"CANTDISPONIBLE", CANTDISPONIBLE},
    };
    // Adds the twelve margin values, four for each of the three rates, under the same names
    // SetDatos reads; i = 2 gives MARGENT3, MARGENT3S, MARGENCOMT3 and MARGENCOMT3S.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        p.emplace_back("MARGENT" + n, MARGENT[i]);
        p.emplace_back("MARGENT" + n + "S", MARGENTS[i]);
        p.emplace_back("MARGENCOMT" + n, MARGENCOMT[i]);
        p.emplace_back("MARGENCOMT" + n + "S", MARGENCOMTS[i]);
    }
    // Supplies the button font's values, which ColumnasInsert names and the list above does not
    // hold.
    ParametrosFuenteBoton(p, Fuente);
    return p;
}

int TArticulo::Insertar(db::Statement &s) {
    static const std::string sql = InsertSql();
    // The article's row goes in first, because the rows after it carry its code. The result counts
    // only that row, not those of the lists. The flags change only once GuardarEntero has
    // returned, so an exception leaves them alone.
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(s, {sql}, Parametros());
        GuardarPerfil(s);
        // Saving must not alter the lists or their marks, hence the const access.
        const auto &almacenes = std::as_const(Almacenes);
        const auto &codigos = std::as_const(CodigosBarras);
        const auto &referencias = std::as_const(RefsProveedor);
        if (!almacenes.empty()) {
            // The inserts below run in the statement's transaction, which has to be open by then.
            // An empty list skips the step.
            s.transaction().ensureStarted();
            for (const auto &almacen : almacenes) almacen->InsertarArtAlmacen(s);
        }
        if (!codigos.empty()) {
            s.transaction().ensureStarted();
            for (const auto &codigo : codigos) {
                // A bar code belongs to a breakdown or to an article. One that has neither is
                // taken as this article's; one that has either keeps its link.
                if (!codigo->Desglose && !codigo->Articulo) codigo->Articulo = this;
                codigo->Insertar(s);
            }
        }
        if (!referencias.empty()) {
            s.transaction().ensureStarted();
            for (const auto &referencia : referencias) {
                // Unlike a bar code, a reference is linked to this article whatever link it had
                // before.
                referencia->SetArticulo(this);
                referencia->Insertar(s);
            }
        }
        InsertarGruposExtra(s);
        InsertarImpresoras(s);
        InsertarMonitores(s);
        InsertarAlergenos(s);
        InsertarPropiedades(s);
        Desgloses->Insertar(s);
        Ficheros->Guardar(s);
        return n;
    });
    // The row was written but not read back, and Fila was not filled from it, so the article
    // counts as stored but not as loaded.
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TArticulo::ActualizarCompleto(db::Statement &s, db::Query &q, bool conStock) {
    static const std::string sql = UpdateSql();
    // The units left, which every sale at a register takes from, go in as a
    // change of what is stored now.
    static const framework::TFilaLeida::Tomadas disponible{"ARTICULO", {"articulo_"}, {"CANTDISPONIBLE"}};
    // Kept as the object holds them. The lambda works on a copy, because Devolver changes the
    // values it is given, and Tomar needs the originals afterwards. importes is declared outside
    // for the same reason: it is filled inside the lambda and used after it.
    const SqlParams propios = ValoresUpdate(Parametros());
    SqlParams importes;
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        SqlParams valores = propios;
        Fila.Devolver(valores);
        // Follows Devolver, so it works on the values really to be written. CANTDISPONIBLE goes in
        // as a difference: read as 10, set to 15 here and meanwhile sold down to 8 at a register,
        // it ends as 13 and not 15.
        importes = Fila.SumarCambios(s.transaction(), disponible, valores);
        const int n = framework::Ejecutar(s, {sql}, valores);
        // A place as it was read is where it was read from (the profile's row,
        // or the article's own that the update just wrote): written again it
        // would give a profile a row of its own.
        const bool lugarLeido = Utf8Left(Perfil, 10) == PerfilLeido && Fila.ComoSeLeyo("articulo_", ARTICULO_) &&
                                Fila.ComoSeLeyo("grupo_", framework::VacioONulo(
                                    GRUPO_)) && Fila.ComoSeLeyo("posicion", POSICION);
        // Profile, code, group and position must all be as they were read for this to be skipped.
        // Choosing another profile is enough to write the place again, even with the same group
        // and position.
        if (!lugarLeido) GuardarPerfil(s);
        // The statement is shared by the steps that follow, so each must start without the SQL
        // left by the one before.
        s.sql().clear();
        // Only a list that counts as set is brought into line with the database. One that was
        // never loaded is empty in memory, and synchronising it would take the stored rows for
        // deleted ones.
        if (Almacenes.Fijada()) SincronizarAlmacenes(s, q, conStock);
        if (CodigosBarras.Fijada()) SincronizarCodigosBarras(s, q);
        if (RefsProveedor.Fijada()) SincronizarRefsProveedor(s, q);
        // The lists written again whole: delete, then insert in list order.
        using Escritura = int (TArticulo::*)(db::Statement &);
        // Pairs each list's delete with its insert. The marks are read for all four lists while
        // the table is built, before any of them is rewritten. Within a pair the order matters:
        // the delete run second would remove the rows just written.
        const struct {
            bool fijada;
            Escritura eliminar, insertar;
        } reescrituras[] = {
            {GruposExtra.Fijada(), &TArticulo::EliminarGruposExtra, &TArticulo::InsertarGruposExtra},
            {Impresoras.Fijada(), &TArticulo::EliminarImpresoras, &TArticulo::InsertarImpresoras},
            {Monitores.Fijada(), &TArticulo::EliminarMonitores, &TArticulo::InsertarMonitores},
            {Alergenos.Fijada(), &TArticulo::EliminarAlergenos, &TArticulo::InsertarAlergenos},
        };
        for (const auto &r : reescrituras) {
            if (!r.fijada) continue;
            (this->*r.eliminar)(s);
            (this->*r.insertar)(s);
        }
        // Properties, breakdowns and files have no Fijada test here; these calls are made on every
        // update.
        GuardarPropiedades(s);
        s.sql().clear();
        Desgloses->Actualizar(s);
        // Deleted before they are saved, like the lists above, so what is in memory is what stays.
        // That is why ConsultarDatos loads the files together with the article.
        Ficheros->Eliminar(s);
        Ficheros->Guardar(s);
        return n;
    });
    // Waits until GuardarEntero has returned: the values written become the base for the next
    // comparison. Done inside the lambda, a later step that threw would leave Fila describing a
    // row that was not saved.
    Fila.Tomar(importes, propios);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// Adds the pointers that a save may change: Insertar links bar codes and supplier references to
// this article. The breakdowns add what is theirs. Anything else a save comes to alter outside the
// base object's own state belongs here as well.
void TArticulo::Recordar(framework::TRecuerdo &r) {
    TObjetoGestion::Recordar(r);
    for (const auto &codigo : std::as_const(CodigosBarras)) r.Copia(codigo->Articulo);
    for (const auto &referencia : std::as_const(RefsProveedor)) r.Copia(referencia->Articulo);
    for (int i = 0; i < Desgloses->GetCount(); ++i) Desgloses->GetItem(i)->Recordar(r);
}

int TArticulo::Actualizar(db::Statement &s) {
    // Made on the statement's own transaction, so its reads see what this update has already
    // written. The false that follows leaves stock quantities as they are stored.
    db::Query q(s.transaction());
    return ActualizarCompleto(s, q, false);
}

int TArticulo::Eliminar(db::Statement &s) {
    // Its stock rows, bar codes and supplier references go with the article
    // or stay with it: a refusal of its own row is thrown as theirs is.
    const int rows = framework::EliminarEntero(s, NombreRegistro(), [&] {
        // The dependent rows go before the article's own, since rows still pointing at the article
        // could block its deletion. The table names come from this fixed list and are joined into
        // the SQL, while the code is bound as a parameter.
        for (const char *tabla : {"ARTALMACEN", "CODIGOBARRAS", "REFSPROVEEDOR"}) {
            framework::Ejecutar(s, {std::string("DELETE FROM ") + tabla + " WHERE articulo_ = :articulo_"},
                                {{"articulo_", ARTICULO_}});
            s.sql().clear();
        }
        // Runs last, and its count is the result; the rows deleted from the three tables above are
        // not included.
        return EliminarFila(s);
    });
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// ---- Bare articles ----------------------------------------------------------

void LiberadorArticulo::operator()(TArticulo *articulo) const {
    // A null article is accepted. The parts must have been made with new and belong to this
    // article alone: borrowed ones would be freed while their owner still uses them.
    if (!articulo) return;
    if (articulo->SubFamilia) {
        // The two family pointers are equal when the family is shared, either from
        // CrearArticuloSuelto or because SetDatos linked it. It is then freed once, further down;
        // a family of the subfamily's own is freed here.
        if (articulo->SubFamilia->Familia != articulo->Familia) delete articulo->SubFamilia->Familia;
        // Unset before the subfamily is deleted, so that nothing run by its destructor can meet a
        // freed family.
        articulo->SubFamilia->Familia = nullptr;
        delete articulo->SubFamilia;
        articulo->SubFamilia = nullptr;
    }
    // Deleting a null pointer does nothing, so the remaining parts need no test of their own.
    delete articulo->Familia;
    articulo->Familia = nullptr;
    delete articulo->Magnitud;
    articulo->Magnitud = nullptr;
    delete articulo->Iva;
    articulo->Iva = nullptr;
    delete articulo->Proveedor;
    articulo->Proveedor = nullptr;
    delete articulo;
}

ArticuloSuelto CrearArticuloSuelto(TFamiliaSubFamilia familiaSubFamilia) {
    // The owner exists before the parts do, so if a later allocation throws, what has been built
    // so far is released with the article.
    ArticuloSuelto articulo(new TArticulo());
    articulo->SubFamilia = new TSubFamilia();
    articulo->Familia = new TFamilia();
    // With Compartida, a code set on the article's family is also seen through its subfamily. With
    // Separada they are two objects that may differ, and each is freed on its own.
    articulo->SubFamilia->Familia =
        familiaSubFamilia == TFamiliaSubFamilia::Compartida ? articulo->Familia : new TFamilia();
    articulo->Magnitud = new TMagnitud();
    articulo->Iva = new TIva();
    articulo->Proveedor = new TProveedor();
    return articulo;
}

// For articles held by an ordinary unique_ptr, whose own deleter would leave the parts behind.
// release gives up ownership first; otherwise the article would be deleted a second time when the
// parameter goes out of scope.
void LiberarArticulo(std::unique_ptr<TArticulo> articulo) { LiberadorArticulo()(articulo.release()); }
