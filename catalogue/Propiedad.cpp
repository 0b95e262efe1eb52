/*
 * Keeps the properties that describe articles, the values each may take, and a set of properties
 * read in code order. A TPropiedad owns its values, and each value points back to it, because the
 * value takes the first half of its database key from there. Loading reads the property first and
 * then its values; saving writes the property row and then the values, with GuardarEntero running
 * both steps as one block. Comparisons look at the trimmed code alone.
 */
#include "catalogue/Propiedad.h"

#include "framework/GuardadoEntero.h"
#include "framework/StrUtils.h"

#include <stdexcept>

namespace {
// Flags are stored as 1 or 0; only 1 reads as true.
bool Flag(const db::Query &ds, const char *name) { return ds.field(name).asInteger() == 1; }
int Small(bool value) { return value ? 1 : 0; }
}  // namespace

// ---- TValorPropiedad ---------------------------------------------------

SqlParams TValorPropiedad::Valores() const {
    // The key comes from the owner, so a value not yet added to a property gives an empty
    // propiedad_. The list serves both the insert and the record of the row kept after loading.
    return {{"propiedad_", Propiedad ? Propiedad->PROPIEDAD_ : std::string()},
            {"valor", VALOR},
            {"descripcion", DESCRIPCION},
            {"orden", static_cast<int>(ORDEN)},
            {"valcombinable", Small(VALCOMBINABLE)},
            {"vpimagen", VPIMAGEN}};
}

int TValorPropiedad::Insertar(db::Statement &s) {
    // Without an owner there is no key to write, so nothing is stored and the count is 0.
    if (!Propiedad) return 0;
    return framework::Ejecutar(
        s,
        {"INSERT INTO VALOR_PROP (propiedad_, valor, descripcion, orden, valcombinable, vpimagen) VALUES "
         "(:propiedad_, :valor, :descripcion, :orden, :valcombinable, :vpimagen)"},
        Fila.Escritura(Valores()));
}

// Looks for the pair of property and value: the same VALOR under another property does not count.
bool TValorPropiedad::Existe(db::Query &q) {
    framework::SetSql(q, {"SELECT propiedad_,valor FROM VALOR_PROP WHERE propiedad_=:propiedad_ AND valor=:valor_"},
                      {{"propiedad_", Propiedad ? Propiedad->PROPIEDAD_ : std::string()}, {"valor_", VALOR}});
    q.open();
    bool found = q.recordCount() > 0;
    q.close();
    return found;
}

void TValorPropiedad::SetDatos(const db::Query &ds) {
    if (ds.hasField("VALOR")) VALOR = ds.field("VALOR").asString();
    // Read second, so VALOR_ wins when the row has both names. Columns the row lacks leave their
    // fields unchanged.
    if (ds.hasField("VALOR_")) VALOR = ds.field("VALOR_").asString();
    if (ds.hasField("DESCRIPCION")) DESCRIPCION = ds.field("DESCRIPCION").asString();
    if (ds.hasField("ORDEN")) ORDEN = static_cast<std::int16_t>(ds.field("ORDEN").asInteger());
    if (ds.hasField("VALCOMBINABLE")) VALCOMBINABLE = ds.field("VALCOMBINABLE").asInteger() == 1;
    if (ds.hasField("VPIMAGEN")) VPIMAGEN = ds.field("VPIMAGEN").asString();
}

// Neither the owner nor the remembered row is copied. The copy keeps whatever owner it had, and a
// new one gets its owner from AddValor.
TValorPropiedad &TValorPropiedad::Assign(const TValorPropiedad &otro) {
    VALOR = otro.VALOR;
    DESCRIPCION = otro.DESCRIPCION;
    ORDEN = otro.ORDEN;
    VALCOMBINABLE = otro.VALCOMBINABLE;
    VPIMAGEN = otro.VPIMAGEN;
    return *this;
}

// Two values with the same trimmed VALOR are equal even if their descriptions or their properties
// differ.
bool TValorPropiedad::operator!=(const TValorPropiedad &otro) const { return Trim(VALOR) != Trim(otro.VALOR); }

// ---- TPropiedad --------------------------------------------------------

TPropiedad::TPropiedad() {
    NombreObjeto = "Propiedad";
    TipoObjeto = "PROPIE";
    NombreTabla = "PROPIEDAD";
    CamposClave = "PROPIEDAD_";
    LongitudCodigo = 8;
}

TPropiedad::~TPropiedad() = default;

void TPropiedad::Init() {
    LimpiarValores();
    // The remembered row belongs to the property held until now, and Actualizar passes its
    // parameters through Fila.
    Fila.Olvidar();
    PROPIEDAD_.clear();
    NOMBRE.clear();
    DESCRIPCION.clear();
    IMAGEN.clear();
    VALORESVARIABLES = VALORESNUMERICOS = VALORESFECHA = VALORESFECHACAD = VALORESUNICOS = false;
    CONTADOR_GA = 1;
    MASCARA_GA.clear();
    NUMDIGITCONTADOR = 4;
    VALORESDINAMICOS = false;
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Reads all thirteen columns without testing for them, so every query that fills a property must
// select each one. The values in memory are left alone; CargarValores replaces them.
void TPropiedad::SetDatos(const db::Query &ds) {
    PROPIEDAD_ = ds.field("PROPIEDAD_").asString();
    NOMBRE = ds.field("NOMBRE").asString();
    DESCRIPCION = ds.field("DESCRIPCION").asString();
    VALORESVARIABLES = Flag(ds, "VALORESVARIABLES");
    VALORESNUMERICOS = Flag(ds, "VALORESNUMERICOS");
    VALORESDINAMICOS = Flag(ds, "VALORESDINAMICOS");
    VALORESFECHA = Flag(ds, "VALORESFECHA");
    VALORESFECHACAD = Flag(ds, "VALORESFECHACAD");
    VALORESUNICOS = Flag(ds, "VALORESUNICOS");
    IMAGEN = ds.field("IMAGEN").asString();
    CONTADOR_GA = ds.field("CONTADOR_GA").asInteger();
    MASCARA_GA = ds.field("MASCARA_GA").asString();
    NUMDIGITCONTADOR = static_cast<std::int16_t>(ds.field("NUMDIGITCONTADOR").asInteger());
    // Parametros reads the fields, so they have to be filled before this call.
    Fila.Leer(ds, Parametros(), {"propiedad_"});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

bool TPropiedad::Existe(db::Query &q) {
    return RunRead(q, {"SELECT * FROM PROPIEDAD WHERE propiedad_ = :propiedad_"}, {{"propiedad_", PROPIEDAD_}}) > 0;
}

// Returns the count of property rows, not of values. When the code is not found, the values are
// not reloaded.
int TPropiedad::ConsultarConValores(db::Query &q, const std::string &articulo) {
    int count = RunRead(q,
                        {"SELECT PROPIEDAD_, NOMBRE, DESCRIPCION, VALORESVARIABLES, VALORESNUMERICOS, VALORESDINAMICOS, "
                         "VALORESFECHA, VALORESFECHACAD, VALORESUNICOS, IMAGEN, CONTADOR_GA, MASCARA_GA, NUMDIGITCONTADOR",
                         "FROM PROPIEDAD", "WHERE PROPIEDAD_ = :PROPIEDAD_"},
                        {{"PROPIEDAD_", PROPIEDAD_}});
    if (count > 0) {
        // Follows the property read because the choice of query depends on VALORESDINAMICOS.
        CargarValores(q, articulo);
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

// An empty article code means no filter, so all the values of the property are loaded.
int TPropiedad::Consultar(db::Query &q) { return ConsultarConValores(q, {}); }

// Replaces the list with the stored values, sorted by ORDEN, and returns how many rows were read.
// The narrower query needs both a dynamic property and an article code: it then keeps the values
// that DESG_PROP_VAL links to that article. If the property is not dynamic, or the code is empty,
// the whole list is loaded.
int TPropiedad::CargarValores(db::Query &q, const std::string &articulo) {
    LimpiarValores();
    std::vector<std::string> sql;
    SqlParams params = {{"PROPIEDAD_", PROPIEDAD_}};
    if (VALORESDINAMICOS && !articulo.empty()) {
        sql = {"SELECT VP.PROPIEDAD_, VP.VALOR, VP.DESCRIPCION, VP.ORDEN, VP.VALCOMBINABLE, VP.VPIMAGEN",
               "FROM VALOR_PROP VP JOIN DESG_PROP_VAL DPV ON VP.PROPIEDAD_=DPV.PROPIEDAD_ AND VP.VALOR=DPV.VALOR_",
               "WHERE VP.PROPIEDAD_=:PROPIEDAD_ AND DPV.ARTICULO_=:ARTICULO_"};
        // Added only in this branch, since the other statement has no :ARTICULO_ placeholder.
        params.emplace_back("ARTICULO_", articulo);
    } else {
        sql = {"SELECT PROPIEDAD_, VALOR, DESCRIPCION, ORDEN, VALCOMBINABLE, VPIMAGEN", "FROM VALOR_PROP",
               "WHERE PROPIEDAD_=:PROPIEDAD_"};
    }
    sql.push_back("ORDER BY ORDEN ASC;");
    framework::SetSql(q, sql, params);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto valor = std::make_unique<TValorPropiedad>();
        valor->SetDatos(q);
        // The value joins the property before its row is remembered: Valores needs the owner to
        // give propiedad_, which would otherwise be recorded as empty.
        TValorPropiedad &v = AddValor(std::move(valor));
        v.Fila.Leer(q, v.Valores(), {"propiedad_", "valor"});
    }
    int count = q.recordCount();
    q.close();
    return count;
}

// One list for the remembered row, the INSERT and the UPDATE. A new column must be added here and
// in both statements, and also in SetDatos, Init, Assign and the column list of
// ConsultarConValores.
SqlParams TPropiedad::Parametros() const {
    return {{"propiedad_", PROPIEDAD_},
            {"nombre", NOMBRE},
            {"descripcion", DESCRIPCION},
            {"valoresvariables", Small(VALORESVARIABLES)},
            {"valoresnumericos", Small(VALORESNUMERICOS)},
            {"VALORESDINAMICOS", Small(VALORESDINAMICOS)},
            {"VALORESFECHA", Small(VALORESFECHA)},
            {"VALORESFECHACAD", Small(VALORESFECHACAD)},
            {"VALORESUNICOS", Small(VALORESUNICOS)},
            {"imagen", IMAGEN},
            {"CONTADOR_GA", CONTADOR_GA},
            {"MASCARA_GA", MASCARA_GA},
            {"NUMDIGITCONTADOR", static_cast<int>(NUMDIGITCONTADOR)}};
}

int TPropiedad::Insertar(db::Statement &s) {
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n =
            framework::Ejecutar(
                s,
                {"INSERT INTO PROPIEDAD (propiedad_, nombre, descripcion, valoresvariables, valoresnumericos, "
                 "VALORESDINAMICOS, VALORESFECHA, VALORESFECHACAD, VALORESUNICOS, imagen, CONTADOR_GA, "
                 "MASCARA_GA, NUMDIGITCONTADOR) VALUES (:propiedad_, :nombre, :descripcion, :valoresvariables, "
                 ":valoresnumericos, :VALORESDINAMICOS, :VALORESFECHA, :VALORESFECHACAD, :VALORESUNICOS, "
                 ":imagen, :CONTADOR_GA, :MASCARA_GA, :NUMDIGITCONTADOR)"},
                Parametros());
        // The property row has to exist first, because the values refer to it.
        InsertarValores(s);
        return n;
    });
    // Outside the block, so an exception from the save leaves these flags unset by this method.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// The code appears only in the WHERE clause, so this cannot rename a property. The result counts
// the property row, not the values rewritten with it.
int TPropiedad::Actualizar(db::Statement &s) {
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(
            s,
            {"UPDATE PROPIEDAD SET nombre = :nombre, descripcion = :descripcion, "
             "valoresvariables=:valoresvariables, valoresnumericos=:valoresnumericos, "
             "VALORESDINAMICOS=:VALORESDINAMICOS, VALORESFECHA=:VALORESFECHA, "
             "VALORESFECHACAD=:VALORESFECHACAD, VALORESUNICOS=:VALORESUNICOS, imagen=:imagen, "
             "CONTADOR_GA=:CONTADOR_GA, MASCARA_GA=:MASCARA_GA, "
             "NUMDIGITCONTADOR=:NUMDIGITCONTADOR WHERE propiedad_ = :propiedad_"},
            Fila.Escritura(Parametros()));
        // The values are replaced as a whole, not compared one by one. The list in memory becomes
        // the complete stored set, so it must hold every value to be kept and not just those
        // loaded for one article.
        EliminarValores(s);
        InsertarValores(s);
        return n;
    });
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
    return rows;
}

int TPropiedad::Eliminar(db::Statement &s) {
    // Its values and its subfamilies' links go with it (ON DELETE CASCADE): inside the same savepoint.
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// Returns the length of the list, not the sum of the counts that the inserts report.
int TPropiedad::InsertarValores(db::Statement &s) {
    for (auto &valor : Valores) valor->Insertar(s);
    return GetNumValores();
}

// The stored code is trimmed before the comparison but PROPIEDAD_ is passed as it stands, so it
// must carry no padding itself.
int TPropiedad::EliminarValores(db::Statement &s) {
    return framework::Ejecutar(
        s, {"DELETE FROM VALOR_PROP WHERE TRIM(propiedad_) = :propiedad_"}, {{"propiedad_", PROPIEDAD_}});
}

void TPropiedad::LimpiarValores() { Valores.clear(); }

// With 3 values the valid indexes are 0 to 2; others throw. The property keeps ownership, and the
// pointer is valid until the list is cleared or reloaded.
TValorPropiedad *TPropiedad::GetValor(int index) const {
    if (index < 0 || index >= GetNumValores()) throw std::out_of_range("TPropiedad::GetValor");
    return Valores[static_cast<std::size_t>(index)].get();
}

// Takes ownership of a value, which must not be null, and makes this property its owner. The
// reference stays good when the list grows, since the list holds pointers, but not after
// LimpiarValores. The owner is a plain pointer, so the property must stay at the same address
// while it has values.
TValorPropiedad &TPropiedad::AddValor(std::unique_ptr<TValorPropiedad> valor) {
    valor->Propiedad = this;
    Valores.push_back(std::move(valor));
    return *Valores.back();
}

// Makes a deep copy: each value is duplicated and gets this property as its owner. The state flags
// and the remembered row are not taken over.
TPropiedad &TPropiedad::Assign(const TPropiedad &otro) {
    // Needed because clearing the values below would also empty the source.
    if (this == &otro) return *this;
    PROPIEDAD_ = otro.PROPIEDAD_;
    NOMBRE = otro.NOMBRE;
    DESCRIPCION = otro.DESCRIPCION;
    IMAGEN = otro.IMAGEN;
    VALORESVARIABLES = otro.VALORESVARIABLES;
    VALORESNUMERICOS = otro.VALORESNUMERICOS;
    VALORESFECHA = otro.VALORESFECHA;
    VALORESFECHACAD = otro.VALORESFECHACAD;
    VALORESUNICOS = otro.VALORESUNICOS;
    CONTADOR_GA = otro.CONTADOR_GA;
    MASCARA_GA = otro.MASCARA_GA;
    NUMDIGITCONTADOR = otro.NUMDIGITCONTADOR;
    VALORESDINAMICOS = otro.VALORESDINAMICOS;
    LimpiarValores();
    for (const auto &valor : otro.Valores) {
        auto copia = std::make_unique<TValorPropiedad>();
        copia->Assign(*valor);
        AddValor(std::move(copia));
    }
    return *this;
}

bool TPropiedad::operator!=(const TPropiedad &otro) const { return Trim(PROPIEDAD_) != Trim(otro.PROPIEDAD_); }

// ---- TConjuntoPropiedades ----------------------------------------------

int TConjuntoPropiedades::Cargar(db::Query &q) {
    return LoadRows(q, {"SELECT *", "FROM PROPIEDAD", "ORDER BY PROPIEDAD_ ASC"});
}

// Copies each property with its values, so the two sets share no objects. The test for
// self-assignment protects the source from Clear.
TConjuntoPropiedades &TConjuntoPropiedades::Assign(const TConjuntoPropiedades &otro) {
    if (this == &otro) return *this;
    Clear();
    for (const auto &propiedad : otro.Items) {
        auto copia = std::make_unique<TPropiedad>();
        copia->Assign(*propiedad);
        Add(std::move(copia));
    }
    return *this;
}

// Finds the first property with the same trimmed code, or gives -1. The double negation is there
// because the comparison used is operator!=.
int TConjuntoPropiedades::IndexOf(const TPropiedad &propiedad) const {
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (!(*Items[i] != propiedad)) return static_cast<int>(i);
    return -1;
}

// Stops at the first dynamic property; an empty set gives false.
bool TConjuntoPropiedades::HayValoresDinamicos() const {
    for (const auto &propiedad : Items)
        if (propiedad->VALORESDINAMICOS) return true;
    return false;
}
