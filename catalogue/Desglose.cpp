/*
 * Loads, generates and saves the breakdowns of an article, its combinations of property values,
 * and deducts their stock. TConjuntoDesgloses owns the breakdowns of one article; each TDesglose
 * owns its values, stock rows and bar codes, which point back to it, and reaches the article
 * through a plain pointer that must be set before a key is built. Cargar reads a joined result
 * that SetDatos consumes group by group, then adds the combinations not stored yet. Saving runs
 * from the set through each breakdown to its child rows. Fila remembers the row as read, for the
 * updates to use.
 */
#include "catalogue/Desglose.h"

#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/CalcExpress.h"
#include "catalogue/CodigoBarras.h"
#include "catalogue/Propiedad.h"
#include "framework/Contador.h"
#include "framework/FormatSettings.h"
#include "framework/Recuerdo.h"
#include "framework/StrUtils.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <unordered_set>

namespace {

// " AND <columna> NOT IN (:<prefijo>0, …)" with every code bound as a
// parameter, in lists of at most the engine's 1,500 items.
std::string NoEnLista(const std::string &columna, const std::vector<std::string> &codigos, const std::string &prefijo,
                      SqlParams &params) {
    constexpr std::size_t kMaximo = 1500;
    std::string sql;
    for (std::size_t i = 0; i < codigos.size(); ++i) {
        // Items 0, 1500, 3000 and so on open a new list; the others follow a comma. Two codes for
        // almacen_ with prefix almacen give AND almacen_ NOT IN (:almacen0, :almacen1). With 1,501
        // codes the last one closes the first list and starts a second; the lists are joined by
        // AND, so a row must be outside both.
        if (i % kMaximo == 0) sql += (i ? ") AND " : " AND ") + columna + " NOT IN (";
        else sql += ", ";
        const std::string nombre = prefijo + std::to_string(i);
        sql += ":" + nombre;
        params.emplace_back(nombre, codigos[i]);
    }
    // Expects at least one code: the bracket closed here is opened by the first. Both callers
    // handle an empty list with a statement of their own.
    return sql + ")";
}

// Trims bytes up to 32 from both ends without copying: the result points into s and lives only as
// long as s does. The cast to unsigned keeps accented bytes, which may be negative as char, from
// counting as blanks. For "  A1 " a stops at 2 and b at 4, giving "A1"; blanks alone give an empty
// view.
std::string_view Recortado(const std::string &s) {
    std::size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= 32) ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= 32) --b;
    return std::string_view(s).substr(a, b - a);
}

std::string_view CodigoPropiedad(const TValorPropiedad &v) {
    return v.Propiedad ? Recortado(v.Propiedad->PROPIEDAD_) : std::string_view();
}

// A property object holding what a breakdown's value needs of its property.
std::unique_ptr<TPropiedad> CopiaPropiedad(const TPropiedad *origen, bool conVariables) {
    auto p = std::make_unique<TPropiedad>();
    if (!origen) return p;
    p->PROPIEDAD_ = origen->PROPIEDAD_;
    p->NOMBRE = origen->NOMBRE;
    p->DESCRIPCION = origen->DESCRIPCION;
    if (conVariables) p->VALORESVARIABLES = origen->VALORESVARIABLES;
    return p;
}

// Turns a missing article into an exception that names the breakdown, instead of a null
// dereference while a key or the parameters are built.
TArticulo &ArticuloDe(TArticulo *articulo, std::int32_t desglose) {
    if (!articulo) throw std::runtime_error("El desglose " + std::to_string(desglose) + " no tiene artículo");
    return *articulo;
}

}  // namespace

// ---- TStock ----------------------------------------------------------------

TStock::TStock() : Almacen(std::make_unique<TAlmacen>()) {}
TStock::~TStock() = default;

// Copies the warehouse into this row's own TAlmacen, but shares the breakdown pointer of the
// source. TDesglose::Assign then links the copy to the new breakdown through AddStock.
TStock &TStock::Assign(const TStock &otro) {
    if (this == &otro) return *this;
    STOCK = otro.STOCK;
    EXMIN = otro.EXMIN;
    EXMAX = otro.EXMAX;
    DESGFECHAALTA = otro.DESGFECHAALTA;
    Almacen->Assign(*otro.Almacen);
    Desglose = otro.Desglose;
    Fila = otro.Fila;
    return *this;
}

SqlParams TStock::Clave() const {
    return {{"almacen_", Almacen->GetCodigo()},
            {"desglose_", Desglose->DESGLOSE_},
            {"articulo_", ArticuloDe(Desglose->Articulo, Desglose->DESGLOSE_).ARTICULO_}};
}

SqlParams TStock::Limites() const {
    SqlParams p = Clave();
    p.emplace_back("exmin", EXMIN);
    p.emplace_back("exmax", EXMAX);
    return p;
}

// Remembers the warehouse row as read, with the values a write of its limits would bind. The key
// comes from the breakdown and its article, so the row has to be linked with AddStock first;
// without an article nothing is remembered and no exception is raised.
void TStock::Leido(const db::Query &ds) {
    if (Desglose && Desglose->Articulo) Fila.Leer(ds, Limites(), {"almacen_", "desglose_", "articulo_"});
}

int TStock::Insertar(db::Statement &s) {
    if (!Desglose) return 0;
    SqlParams p = Clave();
    p.emplace_back("stock", STOCK);
    p.emplace_back("exmin", EXMIN);
    p.emplace_back("exmax", EXMAX);
    // A registration date already set is kept, as when a copied row is stored; day 0 stands for
    // unset and takes the current time.
    p.emplace_back("desgfechaalta", DESGFECHAALTA.days() != 0 ? DESGFECHAALTA : db::DateTime::now());
    return framework::Ejecutar(
        s,
        {"INSERT INTO DESG_ALMACEN (almacen_, desglose_, articulo_, stock, exmin, exmax, desgfechaalta) "
         "VALUES (:almacen_, :desglose_, :articulo_, :stock, :exmin, :exmax, :desgfechaalta)"},
        p);
}

// Writes the limits only. The quantity is left to DescontarStock, so saving an article opened some
// time ago does not put an old stock figure over deductions made meanwhile.
int TStock::Actualizar(db::Statement &s) {
    if (!Desglose) return 0;
    return framework::Ejecutar(
        s,
        {"UPDATE DESG_ALMACEN SET exmin=:exmin, exmax=:exmax WHERE (almacen_ = :almacen_ AND articulo_ = "
         ":articulo_ AND desglose_ = :desglose_);"},
        Fila.Escritura(Limites()));
}

// Lets the database subtract from the figure it holds, not from the STOCK read earlier: if 10 was
// loaded and another session has since taken 3, deducting 2 leaves 5. STOCK in memory keeps its
// old value.
int TStock::DescontarStock(db::Statement &s, double cantidad) {
    if (!Desglose) return 0;
    SqlParams p = Clave();
    p.emplace_back("cantidad", cantidad);
    return framework::EjecutarContador(
        s,
        {"UPDATE DESG_ALMACEN SET stock = stock - :cantidad WHERE (almacen_ = :almacen_ AND articulo_ = "
         ":articulo_ AND desglose_ = :desglose_);"},
        p);
}

// ---- TDesglose: record -----------------------------------------------------

TDesglose::TDesglose() = default;
TDesglose::~TDesglose() = default;

void TDesglose::Init() {
    Fila.Olvidar();
    LimpiarCodigosBarras();
    MARGENT = MARGENTS = MARGENCOMT = MARGENCOMTS = {};
    FECHACAD = db::DateTime();
    VISIBLE = true;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Takes ownership of both objects. The value's Propiedad is overwritten with the one passed, null
// when none is passed, so a property it pointed at before is dropped. The returned reference stays
// valid as the list grows, because the list holds pointers.
TValorPropiedad &TDesglose::AddValor(std::unique_ptr<TValorPropiedad> valor, std::unique_ptr<TPropiedad> propiedad) {
    valor->Desglose = this;
    valor->Propiedad = propiedad.get();
    Valores.push_back({std::move(valor), std::move(propiedad)});
    return *Valores.back().valor;
}

TValorPropiedad &TDesglose::AddValorDeLinea(const db::Query &ds, TConjuntoPropiedades &conocidas) {
    auto propiedad = std::make_unique<TPropiedad>();
    propiedad->SetCodigo(ds.field("PROPIEDAD_").asString());
    // The row carries only the property's code; name, description and the variable-values flag
    // come from conocidas when the code is found there. An unknown property still gets its value,
    // with just the code.
    const int i = conocidas.IndexOf(*propiedad);
    if (i >= 0) {
        const TPropiedad &conocida = *conocidas.GetItem(i);
        propiedad->NOMBRE = conocida.NOMBRE;
        propiedad->DESCRIPCION = conocida.DESCRIPCION;
        propiedad->SetValoresVariables(conocida.VALORESVARIABLES);
    }
    auto valor = std::make_unique<TValorPropiedad>();
    valor->SetValor(ds.field("VALOR_").asString());
    valor->SetDescripcion(ds.field("VALOR_LIN").asString());
    return AddValor(std::move(valor), std::move(propiedad));
}

TValorPropiedad *TDesglose::GetValor(int index) const {
    if (index < 0 || index >= GetNumValores()) throw std::out_of_range("TDesglose::GetValor");
    return Valores[static_cast<std::size_t>(index)].valor.get();
}

void TDesglose::SetPropiedadValor(int index, std::unique_ptr<TPropiedad> propiedad) {
    // GetValor checks the index before the unchecked access that follows. The value is pointed at
    // the new property before the move frees the old one, so at no moment does it point at a
    // destroyed object.
    GetValor(index)->Propiedad = propiedad.get();
    Valores[static_cast<std::size_t>(index)].propiedad = std::move(propiedad);
}

TStock &TDesglose::AddStock(std::unique_ptr<TStock> stock) {
    stock->Desglose = this;
    Stocks.push_back(std::move(stock));
    return *Stocks.back();
}

TCodigoBarras &TDesglose::AddCodigoBarras(std::unique_ptr<TCodigoBarras> codigo) {
    codigo->Desglose = this;
    codigo->Articulo = Articulo;
    CodigosBarras.push_back(std::move(codigo));
    return *CodigosBarras.back();
}

void TDesglose::LimpiarValores() { Valores.clear(); }
void TDesglose::LimpiarStock() { Stocks.clear(); }
void TDesglose::LimpiarCodigosBarras() { CodigosBarras.clear(); }

// Copies the breakdown's own fields, and its values and stock rows as new objects linked to this
// breakdown. The values come out without a property, since AddValor gets none here: callers that
// need it set it afterwards with SetPropiedadValor. Bar codes are not touched. Articulo is shared
// with the source.
TDesglose &TDesglose::Assign(const TDesglose &otro) {
    if (this == &otro) return *this;
    DESGLOSE_ = otro.DESGLOSE_;
    TARIFA1 = otro.TARIFA1;
    TARIFA2 = otro.TARIFA2;
    TARIFA3 = otro.TARIFA3;
    TARIFA1S = otro.TARIFA1S;
    TARIFA2S = otro.TARIFA2S;
    TARIFA3S = otro.TARIFA3S;
    FACTOR = otro.FACTOR;
    FACTORCOMPRA = otro.FACTORCOMPRA;
    IMAGEN = otro.IMAGEN;
    Generado = otro.Generado;
    Seleccionado = otro.Seleccionado;
    PRECIOCOSTE = otro.PRECIOCOSTE;
    IMPTASA = otro.IMPTASA;
    PORTASA = otro.PORTASA;
    Cantidad = otro.Cantidad;
    DTO_COMPRA = otro.DTO_COMPRA;
    COSTE_BRUTO = otro.COSTE_BRUTO;
    FECHACAD = otro.FECHACAD;
    MARGENT = otro.MARGENT;
    MARGENTS = otro.MARGENTS;
    MARGENCOMT = otro.MARGENCOMT;
    MARGENCOMTS = otro.MARGENCOMTS;
    VISIBLE = otro.VISIBLE;
    Fila = otro.Fila;
    Nuevo = otro.Nuevo;
    Modificado = otro.Modificado;
    Cargado = otro.Cargado;
    LimpiarValores();
    for (const Valor &v : otro.Valores) {
        auto copia = std::make_unique<TValorPropiedad>();
        copia->Assign(*v.valor);
        AddValor(std::move(copia));
    }
    LimpiarStock();
    for (const auto &st : otro.Stocks) {
        auto copia = std::make_unique<TStock>();
        copia->Assign(*st);
        AddStock(std::move(copia));
    }
    Articulo = otro.Articulo;
    return *this;
}

// ---- TDesglose: reading ----------------------------------------------------

namespace {

// The margins' parameters, in the order Parametros binds them.
std::vector<std::string> NombresMargenes() {
    std::vector<std::string> nombres;
    for (int i = 1; i <= 3; ++i)
        for (const char *m : {"MARGENT", "MARGENCOMT"})
            for (const char *s : {"", "S"}) nombres.push_back(m + std::to_string(i) + s);
    return nombres;
}

}  // namespace

void TDesglose::SetDatos(const db::Query &ds) {
    // Read before anything moves the cursor: the loop below leaves it past the rows of this
    // breakdown.
    Fila.Leer(ds);
    auto numero = [&ds](const char *nombre) { return ds.field(nombre).asFloat(); };
    DESGLOSE_ = ds.field("DESGLOSE_").asInteger();
    TARIFA1 = numero("TARIFA1");
    TARIFA1S = numero("TARIFA1S");
    TARIFA2 = numero("TARIFA2");
    TARIFA2S = numero("TARIFA2S");
    TARIFA3 = numero("TARIFA3");
    TARIFA3S = numero("TARIFA3S");
    FACTOR = numero("FACTOR");
    if (ds.hasField("FACTORCOMPRA")) FACTORCOMPRA = numero("FACTORCOMPRA");
    IMAGEN = ds.field("IMAGEN").asString();
    PRECIOCOSTE = numero("PRECIOCOSTE");
    DTO_COMPRA = numero("DTO_COMPRA");
    COSTE_BRUTO = numero("COSTE_BRUTO");
    PORTASA = numero("PORTASA");
    IMPTASA = numero("IMPTASA");
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        MARGENT[i] = numero(("MARGENT" + n).c_str());
        MARGENTS[i] = numero(("MARGENT" + n + "S").c_str());
        MARGENCOMT[i] = numero(("MARGENCOMT" + n).c_str());
        MARGENCOMTS[i] = numero(("MARGENCOMT" + n + "S").c_str());
    }
    if (ds.hasField("FECHACAD")) FECHACAD = ds.field("FECHACAD").asDateTime();
    if (ds.hasField("VISIBLE")) VISIBLE = ds.field("VISIBLE").asInteger() != 0;

    // The rows of this breakdown: one per value and warehouse, by warehouse
    // then property. The grouped load reads them all and leaves the data set
    // on the next breakdown's first row.
    auto &q = const_cast<db::Query &>(ds);
    // The loop moves the caller's cursor although ds is const, so the data set behind it has to be
    // a non-const one, placed on the first row of the breakdown and sorted by breakdown, warehouse
    // and property. Field positions are looked up once, outside the loop over the joined rows.
    const int almacen = q.fieldIndex("ALMACEN_");
    const int desglose = q.fieldIndex("DESGLOSE_");
    const int propiedad = q.fieldIndex("PROPIEDAD_");
    const std::string primerAlmacen = q.field(almacen).asString();
    std::string ultimoAlmacen;
    int contador = 0;
    while (!q.eof() && q.field(desglose).asInteger() == DESGLOSE_) {
        const db::Field campoAlmacen = q.field(almacen);
        const std::string codigoAlmacen = campoAlmacen.asString();
        // Each value repeats once per warehouse, so values are taken only from the rows of the
        // first. With warehouses 01 and 02 and two properties the rows are 01/P1, 01/P2, 02/P1,
        // 02/P2: the first two give the values, the first and third the stock rows.
        if (codigoAlmacen == primerAlmacen) {
            auto valor = std::make_unique<TValorPropiedad>();
            valor->SetDatos(q);
            auto prop = std::make_unique<TPropiedad>();
            prop->PROPIEDAD_ = q.field(propiedad).asString();
            AddValor(std::move(valor), std::move(prop));
        }
        // ultimoAlmacen lets a warehouse give one stock row however many values repeat it. A NULL
        // warehouse, from a breakdown with no stock rows, adds none, and raises contador so that
        // no later row of the group adds one either.
        if (!campoAlmacen.isNull() && contador == 0) {
            if (codigoAlmacen != ultimoAlmacen) {
                auto stock = std::make_unique<TStock>();
                stock->Almacen->SetCodigo(codigoAlmacen);
                stock->STOCK = q.field("STOCK").asFloat();
                stock->EXMIN = q.field("EXMIN").asFloat();
                stock->EXMAX = q.field("EXMAX").asFloat();
                // AddStock first: Leido needs the link to the breakdown to build the key.
                AddStock(std::move(stock)).Leido(q);
                ultimoAlmacen = codigoAlmacen;
            }
        } else {
            ++contador;
        }
        q.next();
    }
    // What the write binds needs the article (its fee); the margins the load
    // took from it have the breakdown's own beside them.
    if (Articulo) {
        // Maps MARGENT1 to DMARGENT1 and so on. The plain columns may hold the article's margin,
        // taken by COALESCE; the D columns show whether the breakdown itself had NULL there.
        framework::ColumnasDeParametros columnas;
        if (ds.hasField("DMARGENT1"))
            for (const std::string &m : NombresMargenes()) columnas[m] = "D" + m;
        Fila.Escritos(Parametros(), {"desglose_", "articulo_"}, columnas);
    }
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

SqlParams TDesglose::Clave() const {
    return {{"articulo_", ArticuloDe(Articulo, DESGLOSE_).ARTICULO_}, {"desglose_", DESGLOSE_}};
}

bool TDesglose::Existe(db::Query &q) {
    framework::SetSql(q, {"SELECT articulo_,desglose_ FROM DESGLOSE WHERE articulo_=:articulo_ and desglose_=:desglose_"},
                      Clave());
    q.open();
    const bool existe = !q.isEmpty();
    q.close();
    return existe;
}

bool TDesglose::ExisteEnAlmacen(db::Query &q, const TAlmacen &almacen) {
    SqlParams p = Clave();
    p.emplace_back("almacen_", almacen.GetCodigo());
    framework::SetSql(q,
                      {"SELECT articulo_,desglose_ FROM DESG_ALMACEN WHERE articulo_=:articulo_ AND "
                       "desglose_=:desglose_ AND almacen_=:almacen_"},
                      p);
    q.open();
    const bool existe = !q.isEmpty();
    q.close();
    return existe;
}

int TDesglose::CargarStock(db::Query &q) {
    LimpiarStock();
    framework::SetSql(q,
                      {"SELECT almacen_, stock, exmin, exmax FROM DESG_ALMACEN WHERE articulo_=:articulo_ AND "
                       "desglose_=:desglose_"},
                      Clave());
    q.open();
    const int count = q.recordCount();
    for (q.first(); !q.eof(); q.next()) {
        auto stock = std::make_unique<TStock>();
        stock->Almacen->SetCodigo(q.field("almacen_").asString());
        stock->STOCK = q.field("stock").asFloat();
        stock->EXMIN = q.field("exmin").asFloat();
        stock->EXMAX = q.field("exmax").asFloat();
        AddStock(std::move(stock)).Leido(q);
    }
    q.close();
    return count;
}

// ---- TDesglose: writing ----------------------------------------------------

SqlParams TDesglose::Parametros() const {
    const TArticulo &articulo = ArticuloDe(Articulo, DESGLOSE_);
    // A breakdown keeps only the fee the article has, a percentage before an amount.
    double imptasa = articulo.IMPTASA != 0 ? IMPTASA : 0;
    // With the article at PORTASA 5 and IMPTASA 2 and the breakdown at 3 and 1, the row gets
    // portasa 3 and imptasa 0. With the article's PORTASA at 0 it gets portasa 0 and imptasa 1,
    // and with both of the article's at 0, two zeros.
    double portasa = 0;
    if (articulo.PORTASA != 0) {
        portasa = PORTASA;
        imptasa = 0;
    }
    SqlParams p = Clave();
    p.insert(p.end(), {{"tarifa1", TARIFA1},
                       {"tarifa1s", TARIFA1S},
                       {"tarifa2", TARIFA2},
                       {"tarifa2s", TARIFA2S},
                       {"tarifa3", TARIFA3},
                       {"tarifa3s", TARIFA3S},
                       {"factor", FACTOR},
                       {"factorcompra", FACTORCOMPRA},
                       {"imagen", IMAGEN},
                       {"preciocoste", PRECIOCOSTE},
                       {"portasa", portasa},
                       {"imptasa", imptasa},
                       {"dto_compra", DTO_COMPRA},
                       {"coste_bruto", COSTE_BRUTO},
                       {"FECHACAD", std::trunc(FECHACAD.days()) != 0 ? db::Value(FECHACAD.date()) : db::Value()},
                       {"VISIBLE", VISIBLE ? 1 : 0}});
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        p.emplace_back("MARGENT" + n, MARGENT[i]);
        p.emplace_back("MARGENT" + n + "S", MARGENTS[i]);
        p.emplace_back("MARGENCOMT" + n, MARGENCOMT[i]);
        p.emplace_back("MARGENCOMT" + n + "S", MARGENCOMTS[i]);
    }
    return p;
}

// Writes the DESGLOSE row first and then the rows that carry its key. A breakdown with a property
// of variable values is not stored: the method returns 0 rows, yet still clears the flags, so that
// a later Actualizar of the set passes over it unless it is modified again.
int TDesglose::Insertar(db::Statement &s) {
    int rows = 0;
    if (SinValoresVariables()) {
        rows = framework::Ejecutar(
            s,
            {"INSERT INTO DESGLOSE (desglose_, articulo_, tarifa1, tarifa1s, tarifa2, tarifa2s, tarifa3, tarifa3s, "
             "factor, factorcompra, imagen, preciocoste, portasa, imptasa, dto_compra, coste_bruto",
             ",MARGENT1,MARGENT2,MARGENT3,MARGENT1S,MARGENT2S,MARGENT3S,MARGENCOMT1,MARGENCOMT2,MARGENCOMT3,"
             "MARGENCOMT1S,MARGENCOMT2S,MARGENCOMT3S,FECHACAD,VISIBLE)",
             "VALUES (:desglose_, :articulo_, :tarifa1, :tarifa1s, :tarifa2, :tarifa2s, :tarifa3, :tarifa3s, :factor, "
             ":factorcompra, :imagen, :preciocoste, :portasa, :imptasa, :dto_compra, :coste_bruto",
             ",:MARGENT1,:MARGENT2,:MARGENT3,:MARGENT1S,:MARGENT2S,:MARGENT3S,:MARGENCOMT1,:MARGENCOMT2,:MARGENCOMT3,"
             ":MARGENCOMT1S,:MARGENCOMT2S,:MARGENCOMT3S,:FECHACAD,:VISIBLE)"},
            Parametros());
        InsertarValores(s);
        InsertarStock(s);
        InsertarCodigosBarras(s);
    }
    Fila.Olvidar();  // the row holds what was written
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// Rewrites the row, the stock limits and the bar codes. The value rows in DESG_PROP_VAL are not
// written, so a change to the values of a stored breakdown is not saved by this method.
int TDesglose::Actualizar(db::Statement &s) {
    const int rows = framework::Ejecutar(
        s,
        {"UPDATE DESGLOSE SET tarifa1=:tarifa1, tarifa1s=:tarifa1s, tarifa2=:tarifa2, tarifa2s=:tarifa2s, "
         "tarifa3=:tarifa3, tarifa3s=:tarifa3s, factor=:factor, factorcompra=:factorcompra, Imagen=:Imagen, "
         "preciocoste=:preciocoste, portasa=:portasa, imptasa=:imptasa, dto_compra=:dto_compra, coste_bruto=:coste_bruto",
         ",MARGENT1=:MARGENT1,MARGENT2=:MARGENT2,MARGENT3=:MARGENT3,MARGENT1S=:MARGENT1S,MARGENT2S=:MARGENT2S,"
         "MARGENT3S=:MARGENT3S,MARGENCOMT1=:MARGENCOMT1,MARGENCOMT2=:MARGENCOMT2,MARGENCOMT3=:MARGENCOMT3,"
         "MARGENCOMT1S=:MARGENCOMT1S,MARGENCOMT2S=:MARGENCOMT2S,MARGENCOMT3S=:MARGENCOMT3S,FECHACAD=:FECHACAD,"
         "VISIBLE=:VISIBLE",
         "WHERE (desglose_=:desglose_ AND articulo_=:articulo_)"},
        Fila.Escritura(Parametros()));
    ActualizarStock(s);
    ActualizarCodigosBarras(s);
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// Adds to the base record what a save alters here: the remembered row, and the Desglose links that
// InsertarStock, ActualizarStock and InsertarCodigosBarras set again.
void TDesglose::Recordar(framework::TRecuerdo &r) {
    TObjetoGestion::Recordar(r);
    r.Copia(Fila);
    for (const auto &stock : Stocks) r.Copia(stock->Desglose);
    for (const auto &codigo : CodigosBarras) r.Copia(codigo->Desglose);
}

int TDesglose::ActualizarTarifas(db::Statement &s) {
    SqlParams p = Clave();
    p.insert(p.end(), {{"tarifa1", TARIFA1},
                       {"tarifa1s", TARIFA1S},
                       {"tarifa2", TARIFA2},
                       {"tarifa2s", TARIFA2S},
                       {"tarifa3", TARIFA3},
                       {"tarifa3s", TARIFA3S}});
    // A breakdown has no name of its own: a refusal names it by its article.
    const std::string registro = ArticuloDe(Articulo, DESGLOSE_).NombreRegistro() + ", desglose " +
                                 std::to_string(DESGLOSE_) + " «" + GetTextoValores() + "»";
    const int rows = Fila.Actualizar(s, registro,
                                     {"UPDATE DESGLOSE SET tarifa1=:tarifa1, tarifa1s=:tarifa1s, tarifa2=:tarifa2, "
                                      "tarifa2s=:tarifa2s, tarifa3=:tarifa3, tarifa3s=:tarifa3s WHERE (desglose_=:desglose_ "
                                      "AND articulo_=:articulo_)"},
                                     std::move(p));
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TDesglose::Eliminar(db::Statement &) { return 0; }

int TDesglose::InsertarValores(db::Statement &s) {
    // Opened on the statement's transaction, so that it sees rows written earlier in the same
    // save.
    db::Query q(s.transaction());
    int rows = 0;
    for (auto v = Valores.rbegin(); v != Valores.rend(); ++v) {
        TValorPropiedad &valor = *v->valor;
        if (!valor.Propiedad) continue;  // no property to store it under
        // The value itself is stored first when missing: the load reaches VALOR_PROP by an inner
        // join, so a link to an unknown value would drop out of what Cargar reads.
        if (!valor.Existe(q)) valor.Insertar(s);
        SqlParams p = Clave();
        p.emplace_back("propiedad_", valor.Propiedad->PROPIEDAD_);
        p.emplace_back("valor_", valor.VALOR);
        rows += framework::Ejecutar(
            s,
            {"INSERT INTO DESG_PROP_VAL (propiedad_, valor_, desglose_, articulo_) VALUES (:propiedad_, "
             ":valor_, :desglose_, :articulo_)"},
            p);
    }
    return rows;
}

int TDesglose::InsertarStock(db::Statement &s) {
    int rows = 0;
    for (const auto &stock : Stocks) {
        stock->Desglose = this;
        rows = stock->Insertar(s);
    }
    return rows;
}

int TDesglose::InsertarCodigosBarras(db::Statement &s) {
    if (CodigosBarras.empty()) return 0;
    db::Query q(s.transaction());
    int rows = 0;
    for (const auto &codigo : CodigosBarras) {
        codigo->Desglose = this;
        // A code that Buscar finds on exactly one row is skipped. On an update this covers the
        // kept codes, which are still in the table after EliminarCodigosBarrasSobrantes.
        if (!codigo->Buscar(q, codigo->CODIGO_)) rows = codigo->Insertar(s);
    }
    return rows;
}

// Makes the table match memory: rows of warehouses no longer in the list are deleted, rows still
// there get their limits, and the rest are inserted with their quantity. An existing row keeps its
// stock figure, since TStock::Actualizar leaves it out.
int TDesglose::ActualizarStock(db::Statement &s) {
    EliminarStockSobrante(s);
    db::Query q(s.transaction());
    int rows = 0;
    for (const auto &stock : Stocks) {
        stock->Desglose = this;
        rows += ExisteEnAlmacen(q, *stock->Almacen) ? stock->Actualizar(s) : stock->Insertar(s);
    }
    return rows;
}

int TDesglose::EliminarStockSobrante(db::Statement &s) {
    SqlParams p = Clave();
    // With no stock rows in memory, all the warehouse rows of the breakdown go. Stocks therefore
    // has to be loaded before a breakdown is updated.
    if (Stocks.empty())
        return framework::Ejecutar(
            s, {"DELETE FROM DESG_ALMACEN WHERE (articulo_ = :articulo_ AND desglose_=:desglose_)"}, p);
    std::vector<std::string> almacenes;
    for (const auto &stock : Stocks) almacenes.push_back(stock->Almacen->GetCodigo());
    return framework::Ejecutar(s,
                               {"DELETE FROM DESG_ALMACEN WHERE articulo_ = :articulo_ AND desglose_=:desglose_" +
                                NoEnLista("almacen_", almacenes, "almacen", p) + ";"},
                               p);
}

int TDesglose::ActualizarCodigosBarras(db::Statement &s) {
    EliminarCodigosBarrasSobrantes(s);
    return InsertarCodigosBarras(s);
}

int TDesglose::EliminarCodigosBarrasSobrantes(db::Statement &s) {
    SqlParams p = Clave();
    // As with the stock, an empty list deletes all the codes stored for this breakdown, so the
    // codes have to be loaded before an update; those of other breakdowns remain.
    if (CodigosBarras.empty())
        return framework::Ejecutar(
            s, {"DELETE FROM CODIGOBARRAS WHERE (articulo_ = :articulo_ AND desglose_=:desglose_)"}, p);
    std::vector<std::string> codigos;
    for (const auto &codigo : CodigosBarras) codigos.push_back(codigo->CODIGO_);
    return framework::Ejecutar(s,
                               {"DELETE FROM CODIGOBARRAS WHERE articulo_ = :articulo_ AND desglose_=:desglose_" +
                                NoEnLista("codigo_", codigos, "codigo", p) + ";"},
                               p);
}

// ---- TDesglose: stock and texts -------------------------------------------

int TDesglose::IndiceAlmacen(const TAlmacen &almacen) const {
    for (std::size_t i = 0; i < Stocks.size(); ++i)
        if (Stocks[i]->Almacen->GetCodigo() == almacen.GetCodigo()) return static_cast<int>(i);
    return -1;
}

bool TDesglose::SinValoresVariables() const {
    // True for a breakdown without values, too; a value with no property counts as fixed. Insertar
    // and DescontarStock choose their course from this answer.
    return std::none_of(Valores.begin(), Valores.end(),
                        [](const Valor &v) { return v.valor->Propiedad && v.valor->Propiedad->VALORESVARIABLES; });
}

// An article that does not affect stock succeeds at once; a breakdown of fixed values deducts from
// its own warehouse row; one with variable values, which Insertar does not store, deducts from the
// article's row. False means that the warehouse row needed was not found, and nothing has been
// written then.
bool TDesglose::DescontarStock(db::Statement &s, TAlmacen &almacen, double cantidad) {
    TArticulo &articulo = ArticuloDe(Articulo, DESGLOSE_);
    if (!articulo.AFECTA_STOCK) return true;
    if (SinValoresVariables()) {
        const int i = IndiceAlmacen(almacen);
        if (i < 0) return false;
        Stocks[static_cast<std::size_t>(i)]->DescontarStock(s, cantidad);
        return true;
    }
    // The article's own stock row, through the warehouse linked to it meanwhile.
    struct Enlace {
        TAlmacen &almacen;
        TArticulo *anterior;
        // The destructor gives the warehouse its former article back on every way out, including
        // the false return and an exception from the formula.
        ~Enlace() { almacen.Articulo = anterior; }
    } enlace{almacen, almacen.Articulo};
    almacen.Articulo = &articulo;
    db::Query q(s.transaction());
    if (!almacen.ExisteArtAlmacen(q)) return false;
    // The formula tells how much one unit uses: a result of 2.5 with a quantity of 4 takes 10 from
    // the article's stock.
    almacen.DescontarStock(s, CalcularFormulaStock() * cantidad);
    return true;
}

double TDesglose::CalcularFormulaStock() const {
    // No formula, or no article, means a factor of 1: the quantity is deducted as it is.
    if (!Articulo || Articulo->FORMULASTOCK.empty()) return 1.0;
    std::vector<std::string> variables;
    // Variables are named by position: the article's first property is p1, the second p2. The
    // values below follow the breakdown's own order, which has to be the same.
    for (int i = 0; i < Articulo->Propiedades->GetCount(); ++i) variables.push_back("p" + std::to_string(i + 1));
    TCalcExpress formula;
    formula.SetVariables(variables);
    formula.init(Articulo->FORMULASTOCK);
    if (!formula.Valida())
        throw std::runtime_error("La fórmula de stock del artículo " + Articulo->ARTICULO_ + " no es válida: " +
                                 Articulo->FORMULASTOCK);
    std::vector<long double> valores;
    valores.reserve(Valores.size());
    for (const Valor &v : Valores) {
        double numero = 0;
        // A description that is not a number counts as 0. With descriptions 2 and 3, a formula
        // that multiplies p1 by p2 gives 6.
        valores.push_back(TryStrToFloat(v.valor->DESCRIPCION, numero) ? numero : 0.0);
    }
    const long double resultado = formula.calc(valores);
    // An infinite or NaN result is refused here, before it can reach the stock column.
    if (!std::isfinite(resultado))
        throw std::runtime_error("La fórmula de stock del artículo " + Articulo->ARTICULO_ + " (" +
                                 Articulo->FORMULASTOCK + ") no da un número para el desglose " +
                                 std::to_string(DESGLOSE_));
    return static_cast<double>(resultado);
}

std::string TDesglose::ConFecha(std::string texto) const {
    // The date is added only when there are values and its whole-day part is above 0, so an unset
    // date leaves no trace in the text.
    if (!Valores.empty() && std::trunc(FECHACAD.days()) > 0) texto += " " + FECHACAD.format("dd/mm/yyyy");
    return texto;
}

std::string TDesglose::GetTextoValores() const {
    std::string texto;
    for (std::size_t i = 0; i < Valores.size(); ++i) {
        const TValorPropiedad &valor = *Valores[i].valor;
        std::string nombre;
        // The name comes from the article's property at the same position, and only beyond that
        // list from the value's own property. Two values read as Color: Rojo, Talla: 42; without a
        // name the description stands alone.
        if (Articulo && static_cast<std::size_t>(Articulo->Propiedades->GetCount()) > i)
            nombre = Articulo->Propiedades->GetItem(static_cast<int>(i))->NOMBRE;
        else if (valor.Propiedad)
            nombre = valor.Propiedad->NOMBRE;
        if (i) texto += ", ";
        texto += nombre.empty() ? valor.DESCRIPCION : nombre + ": " + valor.DESCRIPCION;
    }
    return ConFecha(std::move(texto));
}

std::string TDesglose::GetTextoDescripciones() const {
    std::string texto;
    for (std::size_t i = 0; i < Valores.size(); ++i) {
        if (i) texto += ", ";
        texto += Valores[i].valor->DESCRIPCION;
    }
    return ConFecha(std::move(texto));
}

// ---- TConjuntoDesgloses ----------------------------------------------------

TConjuntoDesgloses::TConjuntoDesgloses() = default;
TConjuntoDesgloses::~TConjuntoDesgloses() = default;

// Destroys the breakdowns, so pointers got from GetItem or GetSeleccionado end here. Articulo
// stays set, which lets Cargar and GenerarCombinaciones clear and refill the set.
void TConjuntoDesgloses::Clear() {
    Desgloses.clear();
    Generado = false;
}

TDesglose &TConjuntoDesgloses::Add(std::unique_ptr<TDesglose> desglose) {
    desglose->Articulo = Articulo;
    Desgloses.push_back(std::move(desglose));
    return *Desgloses.back();
}

TDesglose *TConjuntoDesgloses::GetItem(int index) const {
    if (index < 0 || index >= GetCount()) throw std::out_of_range("TConjuntoDesgloses::GetItem");
    return Desgloses[static_cast<std::size_t>(index)].get();
}

TDesglose *TConjuntoDesgloses::GetSeleccionado() const {
    for (const auto &d : Desgloses)
        if (d->Seleccionado) return d.get();
    return nullptr;
}

std::int32_t TConjuntoDesgloses::GetIdSeleccionado() const {
    const TDesglose *d = GetSeleccionado();
    return d ? d->DESGLOSE_ : 0;
}

// Sets the mark on each breakdown, so an earlier selection is undone and an unknown code leaves
// none selected.
void TConjuntoDesgloses::SeleccionarPorCodigo(std::int32_t codigo) {
    for (auto &d : Desgloses) d->Seleccionado = d->DESGLOSE_ == codigo;
}

void TConjuntoDesgloses::ClearSeleccion(bool conCantidad) {
    for (auto &d : Desgloses) {
        d->Seleccionado = false;
        if (conCantidad) d->Cantidad = 0;
    }
}

TConjuntoDesgloses &TConjuntoDesgloses::Assign(const TConjuntoDesgloses &otro) {
    if (this == &otro) return *this;
    Clear();
    for (const auto &d : otro.Desgloses) {
        auto copia = std::make_unique<TDesglose>();
        copia->Assign(*d);
        // Each copy gets its own property objects, because TDesglose::Assign leaves the values
        // without one. The flag for variable values is copied as well, since SinValoresVariables
        // decides from it whether a breakdown is stored.
        for (int i = 0; i < d->GetNumValores(); ++i)
            copia->SetPropiedadValor(i, CopiaPropiedad(d->GetValor(i)->Propiedad, true));
        Desgloses.push_back(std::move(copia));
    }
    Articulo = otro.Articulo;
    return *this;
}

// Compares position by position, so the same values in another order do not match. Property codes
// and value texts are trimmed first. The search gives up with -1 at the first breakdown that has
// another number of values.
int TConjuntoDesgloses::BuscarIgual(const TDesglose *desglose) const {
    if (!desglose) return -1;
    const int n = desglose->GetNumValores();
    for (std::size_t i = 0; i < Desgloses.size(); ++i) {
        const TDesglose &d = *Desgloses[i];
        if (d.GetNumValores() != n) return -1;
        if (n == 0) continue;  // a breakdown without values never matches
        bool igual = true;
        for (int j = 0; j < n && igual; ++j) {
            const TValorPropiedad &a = *d.GetValor(j), &b = *desglose->GetValor(j);
            igual = Recortado(a.VALOR) == Recortado(b.VALOR) && CodigoPropiedad(a) == CodigoPropiedad(b);
        }
        if (igual) return static_cast<int>(i);
    }
    return -1;
}

int TConjuntoDesgloses::GenerarCombinaciones() {
    if (!Articulo || !Articulo->SubFamilia) return 0;
    Clear();
    TConjuntoPropiedades &propiedades = *Articulo->Propiedades;
    bool variables = false;
    // n becomes the number of combinations: the product of the value counts, or 0 when there are
    // no properties or one of them has no values. Zero also keeps the divisions by the value
    // counts below from running.
    std::size_t n = propiedades.GetCount() > 0 ? 1 : 0;
    for (int j = 0; j < propiedades.GetCount(); ++j) {
        variables = variables || propiedades.GetItem(j)->VALORESVARIABLES;
        n *= static_cast<std::size_t>(propiedades.GetItem(j)->GetNumValores());
    }
    if (variables) n = 0;
    for (std::size_t k = 0; k < n; ++k) {
        auto d = std::make_unique<TDesglose>();
        d->DESGLOSE_ = static_cast<std::int32_t>(k + 1);
        d->Generado = true;
        d->FACTOR = Articulo->FACTOR;
        d->FACTORCOMPRA = Articulo->FACTORCOMPRA;
        // The first property varies slowest: k = Σ position(j) × Π values of the later properties.
        std::size_t resto = n;
        // resto becomes the number of combinations of the later properties. With 2 colours and 3
        // sizes n is 6; for k = 4 the colour has resto 3 and position 4 / 3 % 2 = 1, the size
        // resto 1 and position 4 / 1 % 3 = 1, so breakdown 5 is second colour, second size.
        for (int j = 0; j < propiedades.GetCount(); ++j) {
            TPropiedad &p = *propiedades.GetItem(j);
            resto /= static_cast<std::size_t>(p.GetNumValores());
            auto valor = std::make_unique<TValorPropiedad>();
            valor->Assign(*p.GetValor(static_cast<int>((k / resto) % static_cast<std::size_t>(p.GetNumValores()))));
            d->AddValor(std::move(valor), CopiaPropiedad(&p, false));
        }
        Add(std::move(d));
    }
    Generado = true;
    return GetCount();
}

namespace {

// The property codes and value texts of a breakdown, trimmed: what BuscarIgual compares.
std::string ClaveValores(const TDesglose &d) {
    // The two separators end each part, so that property AB with value C and property A with value
    // BC give different keys.
    std::string clave;
    for (int j = 0; j < d.GetNumValores(); ++j) {
        const TValorPropiedad &v = *d.GetValor(j);
        clave.append(CodigoPropiedad(v)).push_back('\x1f');
        clave.append(Recortado(v.VALOR)).push_back('\x1e');
    }
    return clave;
}

// The breakdown's own margins (D<margin>, NULL: it keeps none) beside those
// the load gives it, so that a save writes back a NULL the user left.
const char *const kCargar[] = {
    "SELECT D.DESGLOSE_,D.ARTICULO_,D.TARIFA1,D.TARIFA1S,D.TARIFA2,D.TARIFA2S,D.TARIFA3,D.TARIFA3S,D.FACTOR,"
    "D.FACTORCOMPRA,D.IMAGEN,",
    "D.MARGENT1 AS DMARGENT1,D.MARGENT2 AS DMARGENT2,D.MARGENT3 AS DMARGENT3,D.MARGENT1S AS DMARGENT1S,D.MARGENT2S "
    "AS DMARGENT2S,D.MARGENT3S AS DMARGENT3S,D.MARGENCOMT1 AS DMARGENCOMT1,D.MARGENCOMT2 AS DMARGENCOMT2,"
    "D.MARGENCOMT3 AS DMARGENCOMT3,D.MARGENCOMT1S AS DMARGENCOMT1S,D.MARGENCOMT2S AS DMARGENCOMT2S,D.MARGENCOMT3S AS "
    "DMARGENCOMT3S,",
    "COALESCE(D.MARGENT1,A.MARGENT1) AS MARGENT1,COALESCE(D.MARGENT2,A.MARGENT2) AS "
    "MARGENT2,COALESCE(D.MARGENT3,A.MARGENT3) AS MARGENT3,",
    "COALESCE(D.MARGENT1S,A.MARGENT1S) AS MARGENT1S,COALESCE(D.MARGENT2S,A.MARGENT2S) AS "
    "MARGENT2S,COALESCE(D.MARGENT3S,A.MARGENT3S) AS MARGENT3S,",
    "COALESCE(D.MARGENCOMT1,A.MARGENCOMT1) AS MARGENCOMT1,COALESCE(D.MARGENCOMT2,A.MARGENCOMT2) AS "
    "MARGENCOMT2,COALESCE(D.MARGENCOMT3,A.MARGENCOMT3) AS MARGENCOMT3,",
    "COALESCE(D.MARGENCOMT1S,A.MARGENCOMT1S) AS MARGENCOMT1S,COALESCE(D.MARGENCOMT2S,A.MARGENCOMT2S) AS "
    "MARGENCOMT2S,COALESCE(D.MARGENCOMT3S,A.MARGENCOMT3S) AS MARGENCOMT3S,",
    "DPV.PROPIEDAD_,DPV.VALOR_,VP.VALOR,VP.DESCRIPCION,VP.ORDEN,VP.VALCOMBINABLE,VP.VPIMAGEN,DA.ALMACEN_ AS "
    "ALMACEN_,CAST(DA.STOCK AS DOUBLE PRECISION) AS STOCK,DA.EXMIN AS EXMIN,DA.EXMAX AS EXMAX, D.PRECIOCOSTE, "
    "D.PORTASA, D.IMPTASA, D.DTO_COMPRA, D.COSTE_BRUTO, D.FECHACAD, D.VISIBLE",
    "FROM DESGLOSE D",
    "JOIN DESG_PROP_VAL DPV ON (D.DESGLOSE_=DPV.DESGLOSE_ AND D.ARTICULO_ = DPV.ARTICULO_)",
    "JOIN VALOR_PROP VP ON (VP.PROPIEDAD_ = DPV.PROPIEDAD_ AND VP.VALOR = DPV.VALOR_)",
    "JOIN DESG_ALMACEN DA ON (D.DESGLOSE_=DA.DESGLOSE_ AND D.ARTICULO_ = DA.ARTICULO_)",
    "JOIN ARTICULO A ON A.ARTICULO_=D.ARTICULO_",
    "WHERE D.ARTICULO_ = :articulo_",
    "UNION ALL",
};

// Appends the second branch of the union: breakdowns with no warehouse row, which the inner join
// to DESG_ALMACEN in the first branch leaves out. It reuses entries 0 to 5 of kCargar, the select
// list up to the margins, and 8 and 9, the joins to the values; an entry added or moved there
// changes these positions. Both select lists have to keep the same columns in the same order.
std::vector<std::string> SqlCargar() {
    std::vector<std::string> sql(std::begin(kCargar), std::end(kCargar));
    sql.insert(sql.end(), std::begin(kCargar), std::begin(kCargar) + 6);
    sql.insert(sql.end(),
               {"DPV.PROPIEDAD_,DPV.VALOR_,VP.VALOR,VP.DESCRIPCION,VP.ORDEN,VP.VALCOMBINABLE,VP.VPIMAGEN,CAST(NULL AS "
                "VARCHAR(3)) AS ALMACEN_,CAST(NULL AS DOUBLE PRECISION) AS STOCK,CAST(NULL AS DOUBLE PRECISION) AS "
                "EXMIN ,CAST(NULL AS DOUBLE PRECISION) AS EXMAX, D.PRECIOCOSTE, D.PORTASA, D.IMPTASA, D.DTO_COMPRA, "
                "D.COSTE_BRUTO, D.FECHACAD, D.VISIBLE",
                "FROM DESGLOSE D", kCargar[8], kCargar[9], "JOIN ARTICULO A ON A.ARTICULO_=D.ARTICULO_",
                "WHERE D.ARTICULO_ = :articulo_ AND D.DESGLOSE_ NOT IN (SELECT DG.DESGLOSE_ FROM DESGLOSE DG JOIN "
                "DESG_ALMACEN DAL ON (DG.DESGLOSE_=DAL.DESGLOSE_ AND DG.ARTICULO_ = DAL.ARTICULO_) WHERE "
                "DG.ARTICULO_=:articulo_)"});
    return sql;
}

}  // namespace

// With plano the set holds just the stored breakdowns; otherwise the missing combinations and the
// bar codes are added. The result is the number of joined rows plus the combinations added, so one
// breakdown with 2 values in 3 warehouses counts as 6.
int TConjuntoDesgloses::Cargar(db::Query &q, bool plano) {
    if (!Articulo) return 0;
    Clear();
    TConjuntoPropiedades &propiedades = *Articulo->Propiedades;
    // The article's properties have to be loaded already: without any, the set stays empty and
    // nothing is read.
    if (propiedades.GetCount() == 0) return 0;

    static const std::vector<std::string> sql = SqlCargar();
    framework::SetSql(q, sql, {{"articulo_", Articulo->ARTICULO_}});
    q.open();
    // The grouping walk wants the rows by breakdown, warehouse and property.
    // The engine would sort these wide rows (several KB each) on disk once an
    // article has a few hundred breakdowns; ordered here they cost almost
    // nothing. The two branches never share a breakdown and the keys make
    // every row distinct, so UNION ALL gives the rows UNION would.
    q.sortRows({q.fieldIndex("DESGLOSE_"), q.fieldIndex("ALMACEN_"), q.fieldIndex("PROPIEDAD_")});
    int resultado = q.recordCount();
    const bool dinamicas = propiedades.HayValoresDinamicos();
    q.first();
    // No call to next here: SetDatos reads on to the first row of the following breakdown.
    while (!q.eof()) {
        auto d = std::make_unique<TDesglose>();
        d->Articulo = Articulo;  // what its save binds follows the article
        d->SetDatos(q);
        if (dinamicas) {
            d->FACTOR = Articulo->FACTOR;
            d->FACTORCOMPRA = Articulo->FACTORCOMPRA;
        }
        Add(std::move(d));
    }
    q.close();

    if (!plano) {
        // The values of each property are needed before GenerarCombinaciones, which multiplies
        // their counts and copies them. q was closed above and is free for these reads.
        for (int j = 0; j < propiedades.GetCount(); ++j)
            propiedades.GetItem(j)->ConsultarConValores(q, Articulo->ARTICULO_);
        TConjuntoDesgloses combinaciones;
        combinaciones.Articulo = Articulo;
        combinaciones.GenerarCombinaciones();
        // Which combinations the loaded breakdowns already hold, as BuscarIgual
        // on the list as loaded would answer: it stops at the first breakdown
        // with another number of values than the article's properties.
        std::unordered_set<std::string> guardados;
        for (const auto &d : Desgloses) {
            if (d->GetNumValores() != propiedades.GetCount()) break;
            guardados.insert(ClaveValores(*d));
        }
        for (int k = 0; k < combinaciones.GetCount(); ++k) {
            const TDesglose &combinacion = *combinaciones.GetItem(k);
            if (guardados.count(ClaveValores(combinacion))) continue;
            Articulo->SetModificado(true);
            auto nuevo = std::make_unique<TDesglose>();
            nuevo->Assign(combinacion);
            // The new code is the first gap in the sorted list: with 1, 2 and 4 stored, the walk
            // stops at 4 with codigo 3, and the new breakdown goes in at index 2. The list stays
            // sorted, which the next search depends on.
            std::int32_t codigo = 1;
            for (const auto &d : Desgloses) {
                if (d->DESGLOSE_ != codigo) break;
                ++codigo;
            }
            nuevo->DESGLOSE_ = codigo;
            // Assign left the values without properties, and those of combinaciones end with this
            // block, hence the copies.
            for (int j = 0; j < combinacion.GetNumValores(); ++j)
                nuevo->SetPropiedadValor(j, CopiaPropiedad(combinacion.GetValor(j)->Propiedad, false));
            Desgloses.insert(Desgloses.begin() + std::min<std::size_t>(codigo - 1, Desgloses.size()), std::move(nuevo));
            ++resultado;
        }
    }
    std::stable_sort(Desgloses.begin(), Desgloses.end(),
                     [](const auto &a, const auto &b) { return a->DESGLOSE_ < b->DESGLOSE_; });
    // Last, because it places the codes by position and needs the list complete and sorted.
    if (!plano) CargarCodigosBarras(q);
    return resultado;
}

int TConjuntoDesgloses::CargarCodigosBarras(db::Query &q) {
    if (!Articulo) return 0;
    framework::SetSql(q,
                      {"SELECT D.DESGLOSE_,D.ARTICULO_,CB.CODIGO_, CB.TIPO",
                       "FROM DESGLOSE D LEFT JOIN CODIGOBARRAS CB ON (D.DESGLOSE_=CB.DESGLOSE_ AND D.ARTICULO_ = "
                       "CB.ARTICULO_)",
                       "WHERE D.ARTICULO_ = :articulo_", "ORDER BY D.DESGLOSE_ ASC;"},
                      {{"articulo_", Articulo->ARTICULO_}});
    q.open();
    const int count = q.recordCount();
    const int codigo = q.fieldIndex("CODIGO_"), tipo = q.fieldIndex("TIPO"), desglose = q.fieldIndex("DESGLOSE_");
    for (q.first(); !q.eof(); q.next()) {
        // The breakdown code is used as a position counted from 1, so code 3 goes to GetItem(2);
        // this needs a list sorted by code that starts at 1 and has no gaps. Codes beyond the list
        // are passed over, as are the NULL rows the left join gives for breakdowns without a bar
        // code.
        const int posicion = q.field(desglose).asInteger();
        if (q.field(codigo).isNull() || posicion < 1 || posicion > GetCount()) continue;
        auto cb = std::make_unique<TCodigoBarras>();
        cb->SetCodigo(q.field(codigo).asString());
        cb->SetTipo(q.field(tipo).asString());
        GetItem(posicion - 1)->AddCodigoBarras(std::move(cb));
    }
    q.close();
    return count;
}

int TConjuntoDesgloses::Insertar(db::Statement &s) {
    // The article's row has to exist before its breakdowns: while the article is still marked new,
    // nothing is written.
    if (!Articulo || Articulo->Nuevo) return 0;
    int rows = 0;
    for (const auto &d : Desgloses) rows += d->Insertar(s);
    return rows;
}

int TConjuntoDesgloses::Actualizar(db::Statement &s) {
    if (!Articulo) return 0;
    int rows = 0;
    for (const auto &d : Desgloses) {
        // The two flags choose the statement: new and modified is inserted, modified alone is
        // updated, and an unmodified breakdown, new or not, is passed over.
        if (d->Nuevo && d->Modificado)
            rows += d->Insertar(s);
        else if (d->Modificado)
            rows += d->Actualizar(s);
    }
    return rows;
}
