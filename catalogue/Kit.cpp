/*
 * Keeps a kit, its own article and its component articles in step while they are read, priced,
 * saved, copied and deleted. The setters mirror code, name and price to the own article, and the
 * price is read back from there. A joined read gives the header from its first row and a component
 * from each row with an article code; the component then carries its quantity and, when asked, its
 * line as read. Saving builds the same line again and lets the remembered one fill in what did not
 * change. The component list may not exist, so the loops over it test for that first.
 */
#include "catalogue/Kit.h"

#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/GuardadoEntero.h"
#include "framework/Magnitud.h"
#include "framework/StrUtils.h"

#include <stdexcept>

TKit::TKit() : Articulo(CrearArticuloSuelto(TFamiliaSubFamilia::Compartida)) {
    // Its cost is the components', whatever the row held (NULL too).
    Articulo->Fila.Calculados({"preciocoste"});
    Articulo->SetPtp(0);
    Articulo->SetTarifa1(0);
    Articulo->SetTarifa2(0);
    Articulo->SetTarifa3(0);
    Articulo->SetPuntoVerde(0);
}

TKit::~TKit() = default;

void TKit::Init() {
    // The fields are emptied directly: SetCodigo and SetNombre would blank the own article too.
    Fila.Olvidar();
    CODIGO.clear();
    NOMBRE.clear();
    PRECIO = 0;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

const std::string &TKit::ColumnasArticulo() {
    static const std::string columnas =
        "A.ARTICULO_, A.MAGNITUD_, A.IVA_, A.IVACOMPRA_, A.SUBFAMILIA_, A.FAMILIA_, A.NOMBRE, A.TARIFA1, A.TARIFA1S, "
        "A.TARIFA2, A.TARIFA2S, A.TARIFA3, A.TARIFA3S, A.PTP, A.PRECIOCOSTE, A.PUNTOVERDE, A.FACTOR, A.FACTORCOMPRA, "
        "A.IMPTASA, A.portasa,A.desc_tasa,A.tasa_inc,A.ctacontasaven,A.ctacontasacom,A.DESCRIPCION2N, A.TIPO2N, "
        "A.TEXTO, A.CTACONVEN, A.CTACONCOM, A.ULTPROVEEDOR, A.REFPROVEEDOR, A.IMAGEN, A.PROVEEDOR_, A.GRUPO_, "
        "A.POSICION, I.IVA, I.REC, A.COLORBOTON, A.FONTNAME, A.FONTCOLOR, A.FONTSIZE, A.FONTSTYLE, A.FECHAALTA, "
        "A.FECHABAJA,A.textoampliado,A.peso,A.portes,A.fianza,A.art_asociado_,A.sincronizado,A.timeupdate,A.intst_cn8,"
        "A.dto_compra,A.coste_bruto,A.pordto_maximo,A.litros,A.ordart,A.extrasauto,A.tasa_,A.marca_,A.AFECTA_STOCK,"
        "A.CANJEABLE,A.PUNTOS_CANJE,A.ARTWEB,A.MARGENT1, A.MARGENT2, A.MARGENT3, A.MARGENT1S, A.MARGENT2S, "
        "A.MARGENT3S, A.MARGENCOMT1, A.MARGENCOMT2, A.MARGENCOMT3, A.MARGENCOMT1S, A.MARGENCOMT2S, A.MARGENCOMT3S, "
        "A.MARGENFIJO";
    return columnas;
}

bool TKit::Existe(db::Query &q) {
    // Table and key column are joined into the text because a parameter can only carry a value;
    // the code itself goes as one.
    framework::SetSql(q, {"SELECT " + CamposClave + " FROM " + NombreTabla + " WHERE " + CamposClave + " = :codigo_"},
                      {{"codigo_", CODIGO}});
    q.open();
    const bool existe = q.recordCount() > 0;
    q.close();
    return existe;
}

void TKit::Recordar(framework::TRecuerdo &r) {
    TObjetoGestion::Recordar(r);
    Articulo->Recordar(r);
}

int TKit::EliminarKit(db::Statement &s, const std::string &tablaLineas) {
    // The lines go with the kit's row or stay with it.
    const int rows = framework::EliminarEntero(s, NombreRegistro(), [&] {
        // The lines hold the kit's code, so they go before the row they belong to.
        if (!tablaLineas.empty())
            framework::Ejecutar(s, {"DELETE FROM " + tablaLineas + " WHERE " + CamposClave + " = :codigo_"},
                                {{"codigo_", CODIGO}});
        return EliminarFila(s);
    });
    LimpiarComponentes();
    Guardado(true);
    return rows;
}

namespace {

// A component's line in the kind's table.
SqlParams Linea(const TTablaLineas &lineas, const std::string &kit, const TArticulo &componente) {
    SqlParams p = {{lineas.clave, kit}, {"articulo_", componente.ARTICULO_}, {"factor", componente.FACTOR}};
    // The same NULLs are given when a line is read and when it is written, so they do not count as
    // a change and the classification already in the row is written back.
    if (lineas.clasificacion)
        for (const char *columna : {"magnitud_", "iva_", "subfamilia_", "familia_", "proveedor_"})
            p.emplace_back(columna, db::Value());
    return p;
}

// The line's columns as the kind's joined read names them.
framework::ColumnasDeParametros ColumnasLinea(const TTablaLineas &lineas) {
    // The join also brings the article's own ARTICULO_, FACTOR and classification, so the line's
    // columns need other names: with a prefix "X_", FACTOR is looked up as "X_FACTOR".
    framework::ColumnasDeParametros columnas = {{UpperCase(lineas.clave), lineas.aliasClave}};
    for (const char *columna : {"ARTICULO_", "FACTOR", "MAGNITUD_", "IVA_", "SUBFAMILIA_", "FAMILIA_", "PROVEEDOR_"})
        columnas[columna] = std::string(lineas.prefijo) + columna;
    return columnas;
}

}  // namespace

int TKit::ConsultarConComponentes(db::Query &q, const std::vector<std::string> &sql, const SqlParams &params,
                                  const std::string &columnaArticulo, const std::string &columnaFactor,
                                  const std::function<void(TArticulo &, const db::Query &)> &porFila,
                                  const TTablaLineas *lineas) {
    LimpiarComponentes();
    // The three reads share q, so the own article and its stock rows are finished before the kit's
    // statement replaces theirs.
    Articulo->Consultar(q);
    Articulo->CargarAlmacenes(q);
    // Kept before SetDatos runs, for the case below where the kit has no name.
    const std::string nombreArticulo = Articulo->NOMBRE;
    framework::SetSql(q, sql, params);
    q.open();
    const int count = q.recordCount();
    // With no rows the kit's own fields are not touched here, though its components are already
    // freed and its article read.
    if (count > 0) {
        q.first();
        SetDatos(q);
        // A kit without a name of its own (another program left it NULL)
        // leaves its article's name as read: mirrored, it would blank it.
        if (NOMBRE.empty()) Articulo->SetNombre(nombreArticulo);
        for (; !q.eof(); q.next()) {
            // Such a row, as an outer join gives for a kit without lines, serves the header but
            // makes no component.
            if (q.field(columnaArticulo).isNull()) continue;
            TArticulo &componente = AddComponente();
            componente.SetDatos(q);
            // The joined article's code is NULL while the line's is not: the article has gone from
            // the catalogue, and the line's code is kept so that a save can still write it.
            if (q.field("ARTICULO_").isNull()) componente.SetCodigo(q.field(columnaArticulo).asString());
            // Set after SetDatos because the article's columns include a FACTOR of their own; here
            // it must be the quantity in the kit.
            componente.SetFactor(q.field(columnaFactor).asFloat());
            if (porFila) porFila(componente, q);
            // Comes after code and factor are settled, since Linea takes both from the component
            // as the values a later save is compared with.
            if (lineas)
                componente.FilaComponente.Leer(q, Linea(*lineas, CODIGO, componente), {lineas->clave},
                                               ColumnasLinea(*lineas));
        }
    }
    q.close();
    return count;
}

// PRECIOCOSTE is not filled here, so a cost price has to be computed from a full read, not from
// these components.
void TKit::AddComponenteLigero(const db::Query &q, const std::string &columnaNombre) {
    TArticulo &componente = AddComponente();
    componente.SetCodigo(q.field("articulo_").asString());
    componente.SetNombre(q.field(columnaNombre).asString());
    componente.SetFactor(q.field("factor").asFloat());
    componente.SetAfectaStock(MarcaSi(q.field("AFECTA_STOCK").asString()));
    componente.SetDisponibilidad(q.field("DISPONIBILIDAD").asInteger() != 0);
    componente.CANTDISPONIBLE = q.field("CANTDISPONIBLE").asFloat();
}

// For a table T with key k and no classification the text is INSERT INTO T (k, articulo_, factor)
// VALUES (:k, :articulo_, :factor). The parameter names must match those Linea builds. Nothing is
// deleted here, so rewriting a stored kit needs its old lines removed first.
void TKit::InsertarLineas(db::Statement &s, const TTablaLineas &lineas) {
    if (!Componentes) return;
    const std::string clave = lineas.clave;
    std::string sql = "INSERT INTO " + std::string(lineas.tabla) + " (" + clave + ", articulo_, factor";
    std::string valores = ") VALUES (:" + clave + ", :articulo_, :factor";
    if (lineas.clasificacion) {
        sql += ", magnitud_, iva_, subfamilia_, familia_, proveedor_";
        valores += ", :magnitud_, :iva_, :subfamilia_, :familia_, :proveedor_";
    }
    sql += valores + ")";
    for (const auto &componente : *Componentes)
        framework::Ejecutar(s, {sql}, componente->FilaComponente.Escritura(Linea(lineas, CODIGO, *componente)));
}

void TKit::Guardado(bool cargado) {
    SetNuevo(false);
    SetModificado(false);
    SetCargado(cargado);
}

void TKit::CargarComponentes(db::Query &) {}

// Of three components, one not tracking availability, one decremented and one failing, the result
// is Descontados 1 and Fallo true: part of the stock has then been taken for good, as each
// decrement commits by itself.
TResultadoDescuento TKit::DescontarCantDisponible(db::Statement &s, double unidades) {
    TResultadoDescuento r;
    if (!Componentes) return r;
    for (const auto &componente : *Componentes) {
        if (!componente || !componente->DISPONIBILIDAD) continue;
        if (componente->DescontarCantDisponible(s, unidades))
            ++r.Descontados;
        else
            r.Fallo = true;
    }
    return r;
}

// Two units at 1.50 and one at 0.80 give 3.80. A kit without components stores 0 in its article,
// replacing the cost it had.
double TKit::CalcularPrecioCoste() {
    double suma = 0;
    if (Componentes)
        for (const auto &componente : *Componentes)
            if (componente) suma += componente->PRECIOCOSTE * componente->FACTOR;
    Articulo->SetPrecioCoste(suma);
    return suma;
}

void TKit::SetCodigo(const std::string &codigo) {
    CODIGO = codigo;
    Articulo->SetCodigo(codigo);
}

void TKit::SetNombre(const std::string &nombre) {
    NOMBRE = nombre;
    Articulo->SetNombre(nombre);
}

// GetPrecio reads TARIFA1, so a price changed directly on the own article shows there but not in
// PRECIO.
void TKit::SetPrecio(double precio) {
    PRECIO = precio;
    Articulo->SetTarifa1(precio);
}

double TKit::GetPrecio() const { return Articulo->TARIFA1; }

TArticulo *TKit::GetComponente(int index) const {
    if (!Componentes) throw std::out_of_range("El artículo compuesto no tiene componentes");
    // A negative index turns into a huge unsigned one, so at() throws for it as well. The list
    // keeps ownership: the pointer is good until the components are freed.
    return Componentes->at(static_cast<std::size_t>(index)).get();
}

void TKit::LimpiarComponentes() {
    if (Componentes) Componentes->clear();
}

// Articulo is null afterwards, and the setters and GetPrecio use it without a test.
void TKit::LiberarArticulo() { Articulo.reset(); }

TArticulo &TKit::AddComponente() {
    if (!Componentes) Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
    Componentes->push_back(CrearArticuloSuelto(TFamiliaSubFamilia::Compartida));
    // Refers to the article, not to its slot in the vector, so it stays valid when the list grows.
    return *Componentes->back();
}

void TKit::AssignKit(const TKit &otro) {
    SetCodigo(otro.CODIGO);
    SetNombre(otro.NOMBRE);
    SetPrecio(otro.GetPrecio());
    // Runs after the setters, so the own article ends with the values of the other's article even
    // where they differ from the kit's name or code.
    Articulo->Assign(*otro.Articulo);
    LimpiarComponentes();
    if (!otro.Componentes) return;
    if (!Componentes) Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
    for (const auto &componente : *otro.Componentes) {
        // Each component is copied into a new article, so the two kits share none and either can
        // free its list.
        auto copia = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
        copia->Assign(*componente);
        Componentes->push_back(std::move(copia));
    }
}

// One VAT code serves for both sale and purchase. Only the codes are set: the VAT rates stay as
// they were until a read brings them. The kit's own CODIGO and NOMBRE are not touched.
void TKit::PresetArticulo(const std::string &familia, const std::string &subfamilia, int iva,
                          const std::string &magnitud) {
    Articulo->SetCodigo("");
    Articulo->SetNombre("");
    Articulo->GetFamilia().SetCodigo(familia);
    Articulo->GetSubFamilia().SetCodigo(subfamilia);
    Articulo->GetIva().SetCodigo(iva);
    Articulo->IvaCompra->SetCodigo(iva);
    Articulo->GetMagnitud().SetCodigo(magnitud);
}

void TKit::PasoArticuloPropio(db::Statement &s, const std::function<void(bool existe, db::Query &q)> &paso) {
    // On the statement's transaction the lookup also sees rows this save has written but not
    // committed. A temporary article does the asking, leaving the own one as it is.
    db::Query q(s.transaction());
    TArticulo temporal;
    temporal.SetCodigo(Articulo->ARTICULO_);
    const bool existe = temporal.Existe(q);
    paso(existe, q);
}

// A missing row is inserted even on an update. A row already there is rewritten only when
// actualizar is true; otherwise it stays as stored.
void TKit::GuardarArticuloPropio(db::Statement &s, bool actualizar) {
    PasoArticuloPropio(s, [&](bool existe, db::Query &q) {
        if (!existe)
            Articulo->Insertar(s);
        else if (actualizar)
            Articulo->ActualizarCompleto(s, q, false);
    });
}
