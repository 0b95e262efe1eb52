/*
 * Reads, writes and copies a warehouse row and, through the linked article, that article's stock
 * row in the warehouse. Both rows follow the same path: a read is remembered in a TFilaLeida
 * together with the values the object would write, and an insert or update passes its values
 * through that memory. The stock row methods take half of their key from the Articulo pointer, so
 * the link must be set first. DescontarStock skips the remembered row and lets the database do the
 * subtraction.
 */
#include "catalogue/Almacen.h"

#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/Contador.h"
#include "framework/Magnitud.h"
#include "framework/StrUtils.h"

#include <stdexcept>

namespace {
// Code 0 means none chosen, so it is stored as NULL and not as a reference to a row 0; 34 is bound
// as 34.
db::Value CodigoONulo(int codigo) { return codigo == 0 ? db::Value() : db::Value(codigo); }
}  // namespace

TAlmacen::TAlmacen() {
    NombreObjeto = "Álmacén";
    TipoObjeto = "ALMA";
    NombreTabla = "ALMACEN";
    CamposClave = "ALMACEN_";
    LongitudCodigo = 3;
}

TAlmacen::~TAlmacen() = default;

// The link to the article survives the reset, so the object can be filled again for another
// warehouse of the same article. The flags end as those of a new record.
void TAlmacen::Init() {
    ALMACEN_.clear();
    NOMBRE.clear();
    DIRECCION.clear();
    POBLACION.clear();
    CPOSTAL.clear();
    PROVINCIA.clear();
    PAIS.clear();
    TELEFONO1.clear();
    TELEFONO2.clear();
    FAX.clear();
    EMAIL.clear();
    STOCK = EXMIN = EXMAX = 0;
    UBICART.clear();
    SINCRONIZADO = false;
    Provincia.Init();
    Pais.Init();
    DAZUDAZED = false;
    IDDISPOSITIVO.clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TAlmacen::SetDatos(const db::Query &ds) {
    ALMACEN_ = ds.field("almacen_").asString();
    NOMBRE = ds.field("nombre").asString();
    DIRECCION = ds.field("direccion").asString();
    POBLACION = ds.field("poblacion").asString();
    CPOSTAL = ds.field("cpostal").asString();
    PROVINCIA = ds.field("provincia").asString();
    PAIS = ds.field("pais").asString();
    Provincia.SetCodigo(ds.field("PROVINCIA_").asInteger());
    // One country code goes to two objects, the province's country and the warehouse's own.
    // Parametros binds pais_ from the second; setting both keeps them in step after a read.
    const int pais = ds.field("PAIS_").asInteger();
    Provincia.Pais->SetCodigo(pais);
    Pais.SetCodigo(pais);
    TELEFONO1 = ds.field("telefono1").asString();
    TELEFONO2 = ds.field("telefono2").asString();
    FAX = ds.field("fax").asString();
    EMAIL = ds.field("email").asString();
    DAZUDAZED = MarcaSi(ds.field("DAZUDAZED").asString());
    IDDISPOSITIVO = ds.field("IDDISPOSITIVO").asString();
    // Has to come after the fields are set: Parametros gives the values the object would write at
    // this moment, and a later save is compared with them to find what really changed.
    Fila.Leer(ds, Parametros(), {"almacen_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TAlmacen::ConsultarAlmacen(db::Query &q, bool conMoviles) {
    std::vector<std::string> sql = {"SELECT * FROM ALMACEN WHERE almacen_ = :almacen_"};
    // Continues the WHERE above, hence the leading AND. Without conMoviles the code of a mobile
    // device's warehouse gives 0 rows, just like an unknown code.
    if (!conMoviles) sql.push_back("AND NOT " + SqlMarcaSi("DAZUdazed"));
    const int count = RunRead(q, sql, {{"almacen_", ALMACEN_}});
    if (count > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

// One list serves the insert, the update and the comparison with the row read, so a column added
// to the SQL needs its value here too.
SqlParams TAlmacen::Parametros() const {
    return {{"almacen_", ALMACEN_},
            {"nombre", NOMBRE},
            {"direccion", DIRECCION},
            {"poblacion", POBLACION},
            {"cpostal", CPOSTAL},
            {"provincia", Provincia.PROVINCIA},
            {"pais", Pais.PAIS},
            {"telefono1", TELEFONO1},
            {"telefono2", TELEFONO2},
            {"fax", FAX},
            {"email", EMAIL},
            {"provincia_", CodigoONulo(Provincia.PROVINCIA_)},
            {"pais_", CodigoONulo(Pais.PAIS_)},
            {"DAZUDAZED", framework::SN(DAZUDAZED)},
            {"IDDISPOSITIVO", IDDISPOSITIVO}};
}

int TAlmacen::Insertar(db::Statement &s) {
    SqlParams valores = Parametros();
    // Must run before the insert binds the values: what the object still holds as it was read goes
    // back in the form the row had, NULLs included.
    Fila.Devolver(valores);
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO ALMACEN (almacen_, nombre, direccion, poblacion, cpostal, provincia, pais, "
         "telefono1, telefono2, fax, email, provincia_, pais_, DAZUDAZED, IDDISPOSITIVO)",
         "VALUES (:almacen_, :nombre, :direccion, :poblacion, :cpostal, :provincia, :pais, "
         ":telefono1, :telefono2, :fax, :email, :provincia_, :pais_, :DAZUDAZED, :IDDISPOSITIVO)"},
        valores);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// Fila receives the SQL and the current values together, so there is no separate Devolver call as
// in Insertar.
int TAlmacen::Actualizar(db::Statement &s) {
    const int rows = Fila.Actualizar(s, NombreRegistro(),
                              {"UPDATE ALMACEN SET nombre = :nombre, direccion = :direccion, poblacion = :poblacion, "
                               "cpostal = :cpostal, provincia = :provincia, pais = :pais, telefono1 = :telefono1, "
                               "telefono2 = :telefono2, fax = :fax, email = :email, provincia_=:provincia_, "
                               "pais_=:pais_, DAZUDAZED=:DAZUDAZED, iddispositivo=:iddispositivo WHERE almacen_ = "
                               ":almacen_"},
                              Parametros());
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// ---- The linked article's stock row ----------------------------------------

TArticulo &TAlmacen::ArticuloEnlazado() const {
    // Turns a missing link into an exception that names the warehouse, before a null pointer can
    // be used.
    if (!Articulo) throw std::runtime_error(Format("El almacén %s no tiene artículo", ALMACEN_));
    return *Articulo;
}

// The stock is left out on purpose: each caller adds it when it means to, so a save of limits or
// location can leave the quantity alone.
SqlParams TAlmacen::ParametrosArtAlmacen() const {
    const TArticulo &articulo = ArticuloEnlazado();
    // A VAT code of 0 or less counts as none and is bound as NULL.
    const int iva = articulo.GetIva().IVA_;
    return {{"articulo_", articulo.ARTICULO_},
            {"almacen_", ALMACEN_},
            {"magnitud_", framework::VacioONulo(articulo.GetMagnitud().MAGNITUD_)},
            {"iva_", iva > 0 ? db::Value(iva) : db::Value()},
            {"subfamilia_", framework::VacioONulo(articulo.GetSubFamilia().SUBFAMILIA_)},
            {"familia_", framework::VacioONulo(articulo.GetFamiliaSubFamilia().FAMILIA_)},
            {"exmax", EXMAX},
            {"exmin", EXMIN},
            {"ubicart", UBICART},
            {"sincronizado", framework::SN(SINCRONIZADO)}};
}

void TAlmacen::LeerFilaArtAlmacen(const db::Query &ds) {
    SqlParams params = ParametrosArtAlmacen();
    params.emplace_back("stock", STOCK);
    // The parameter is called sincronizado but the column SINCRONIZADO_ARTALM. The last argument
    // pairs them, since ARTICULO has a SINCRONIZADO of its own that a joined row may carry as
    // well.
    FilaArtAlmacen.Leer(ds, params, {"articulo_", "almacen_"}, {{"SINCRONIZADO", "SINCRONIZADO_ARTALM"}});
}

int TAlmacen::InsertarArtAlmacen(db::Statement &s) {
    SqlParams params = ParametrosArtAlmacen();
    params.emplace_back("stock", STOCK);
    FilaArtAlmacen.Devolver(params);
    return framework::Ejecutar(
        s,
        {"INSERT INTO ARTALMACEN (articulo_, almacen_, subfamilia_, familia_, iva_, stock, exmax, exmin, "
         "magnitud_, ubicart, SINCRONIZADO_ARTALM) VALUES (:articulo_, :almacen_, :subfamilia_, "
         ":familia_, :iva_, :stock, :exmax, :exmin, :magnitud_, :ubicart, :sincronizado)"},
        params);
}

int TAlmacen::ActualizarArtAlmacen(db::Statement &s, bool conStock) {
    SqlParams params = ParametrosArtAlmacen();
    // The values must match the statement chosen below: stock is bound only when the SQL names
    // :stock.
    if (conStock) params.emplace_back("stock", STOCK);
    FilaArtAlmacen.Devolver(params);
    if (conStock) {
        return framework::Ejecutar(
            s,
            {"UPDATE ARTALMACEN SET subfamilia_ = :subfamilia_, familia_ = :familia_, iva_ = :iva_, exmax "
             "= :exmax, exmin = :exmin, stock = :stock, magnitud_ = :magnitud_, ubicart=:ubicart, "
             "sincronizado_artalm=:sincronizado WHERE (almacen_ = :almacen_ AND articulo_ = :articulo_);"},
            params);
    }
    return framework::Ejecutar(
        s,
        {"UPDATE ARTALMACEN SET subfamilia_ = :subfamilia_, familia_ = :familia_, iva_ = :iva_, exmax = "
         ":exmax, exmin = :exmin, magnitud_ = :magnitud_, ubicart=:ubicart, "
         "sincronizado_artalm=:sincronizado WHERE (almacen_ = :almacen_ AND articulo_ = :articulo_);"},
        params);
}

bool TAlmacen::ExisteArtAlmacen(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM ARTALMACEN WHERE (almacen_ = :almacen_ AND articulo_ = :articulo_);"},
                      {{"almacen_", ALMACEN_}, {"articulo_", ArticuloEnlazado().ARTICULO_}});
    q.open();
    const bool existe = !q.isEmpty();
    q.close();
    return existe;
}

int TAlmacen::DescontarStock(db::Statement &s, double cantidad) {
    if (!Articulo || !Articulo->AFECTA_STOCK) return 0;
    // The database subtracts from the stored value, not from STOCK, so two terminals do not
    // overwrite each other's movements: with 10 stored, a quantity of 3 leaves 7 and one of -2
    // leaves 12. STOCK in memory does not change.
    return framework::EjecutarContador(
        s,
        {"UPDATE ARTALMACEN SET stock = stock - :cantidad, sincronizado_artalm=:sincronizado WHERE "
         "(almacen_ = :almacen_ AND articulo_ = :articulo_);"},
        {{"cantidad", cantidad},
         {"sincronizado", framework::SN(SINCRONIZADO)},
         {"almacen_", ALMACEN_},
         {"articulo_", Articulo->ARTICULO_}});
}

// ---- Copy -------------------------------------------------------------------

TAlmacen &TAlmacen::Assign(const TAlmacen &otro) {
    // Without this, a warehouse copied onto itself would empty its own article list below and then
    // find nothing to copy.
    if (this == &otro) return *this;
    ALMACEN_ = otro.ALMACEN_;
    NOMBRE = otro.NOMBRE;
    DIRECCION = otro.DIRECCION;
    POBLACION = otro.POBLACION;
    CPOSTAL = otro.CPOSTAL;
    PROVINCIA = otro.PROVINCIA;
    PAIS = otro.PAIS;
    TELEFONO1 = otro.TELEFONO1;
    TELEFONO2 = otro.TELEFONO2;
    FAX = otro.FAX;
    EMAIL = otro.EMAIL;
    STOCK = otro.STOCK;
    EXMIN = otro.EXMIN;
    EXMAX = otro.EXMAX;
    UBICART = otro.UBICART;
    SINCRONIZADO = otro.SINCRONIZADO;
    Provincia.Assign(otro.Provincia);
    Pais.Assign(otro.Pais);
    IDDISPOSITIVO = otro.IDDISPOSITIVO;
    DAZUDAZED = otro.DAZUDAZED;
    // Copies values into the article already linked and keeps the pointer, so this object does not
    // end up pointing at the other's article.
    if (Articulo && otro.Articulo) Articulo->Assign(*otro.Articulo);
    if (Articulos) {
        Articulos->clear();
        if (otro.Articulos)
            for (const auto &articulo : *otro.Articulos) {
                // The bare article is built first because Assign copies into existing parts and
                // throws when one is missing.
                ArticuloSuelto copia = CrearArticuloSuelto(TFamiliaSubFamilia::Separada);
                copia->Assign(*articulo);
                Articulos->push_back(std::move(copia));
            }
    }
    return *this;
}
