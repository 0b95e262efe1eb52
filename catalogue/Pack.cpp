/*
 * Loads and saves a pack: its PACK row, its component rows in ARTPACK and the article under which
 * it is sold. Insertar and Actualizar differ in their header statement and share GuardarPack,
 * which runs the steps as one block in a fixed order. Consultar reads header and components in a
 * single join, while CargarComponentes refreshes just the components.
 */
#include "catalogue/Pack.h"

#include "framework/GuardadoEntero.h"

namespace {
// The full read and both saves use this same description, so they agree on the component table.
const TTablaLineas Lineas{"ARTPACK", "pack_", "PPACK_", "AP", true};
}  // namespace

TPack::TPack() {
    NombreTabla = "PACK";
    CamposClave = "PACK_";
    NombreObjeto = "Pack de artículos";
    TipoObjeto = "PACKAR";
    LongitudCodigo = 14;
    Componentes = std::make_unique<std::vector<ArticuloSuelto>>();
    PresetArticulo("PAC", "PACK", 21, "U");
}

TPack::~TPack() {
    LiberarArticulo();
    LimpiarComponentes();
    Componentes.reset();
}

void TPack::PresetPack() { PresetArticulo("PAC", "PACK", 21, "U"); }

void TPack::Init() {
    // The reset comes before the preset; the other way round it would run over the preset values.
    Articulo->Init();
    PresetPack();
    LimpiarComponentes();
    TKit::Init();
}

void TPack::SetDatos(const db::Query &ds) {
    // The join in Consultar returns the header under the aliases PPACK_ and PNOMBRE; a plain PACK
    // row has pack_ and nombre. Either form is accepted.
    SetCodigo(ds.field(ds.hasField("ppack_") ? "ppack_" : "pack_").asString());
    SetNombre(ds.field(ds.hasField("pnombre") ? "pnombre" : "nombre").asString());
    if (ds.hasField("PPACK_"))
        Fila.Leer(ds, {{"pack_", CODIGO}, {"nombre", NOMBRE}}, {"pack_"}, {{"PACK_", "PPACK_"}, {"NOMBRE", "PNOMBRE"}});
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

void TPack::SetDatosCabecera(const db::Query &ds) {
    CODIGO = ds.field("pack_").asString();
    NOMBRE = ds.field("nombre").asString();
}

// The join gives one row per component. A pack without components still gives one row, with the
// component columns null.
int TPack::Consultar(db::Query &q) {
    return ConsultarConComponentes(
        q,
        {"SELECT P.PACK_ AS PPACK_, P.NOMBRE AS PNOMBRE, AP.ARTICULO_ AS APARTICULO_, AP.MAGNITUD_ AS APMAGNITUD_, "
         "AP.IVA_ AS APIVA_, AP.SUBFAMILIA_ AS APSUBFAMILIA_, AP.FAMILIA_ AS APFAMILIA_, AP.PROVEEDOR_ AS "
         "APPROVEEDOR_, AP.FACTOR AS APFACTOR, " +
             ColumnasArticulo() + ", A.DISPONIBILIDAD, A.CANTDISPONIBLE",
         "FROM PACK P LEFT OUTER JOIN ARTPACK AP ON P.PACK_=AP.PACK_ LEFT OUTER JOIN ARTICULO A ON "
         "A.ARTICULO_=AP.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
         "WHERE P.PACK_ = :pack_"},
        {{"pack_", CODIGO}}, "APARTICULO_", "APFACTOR", {}, &Lineas);
}

// Here the join to ARTICULO is an inner one, so a component whose article does not exist is not
// loaded.
void TPack::CargarComponentes(db::Query &q) {
    LimpiarComponentes();
    framework::SetSql(q,
                      {"SELECT AP.*, A.NOMBRE, A.AFECTA_STOCK, A.DISPONIBILIDAD, A.CANTDISPONIBLE FROM ARTPACK AP JOIN "
                       "ARTICULO A ON AP.ARTICULO_=A.ARTICULO_ WHERE PACK_ = :pack_ ORDER BY pack_, articulo_"},
                      {{"pack_", CODIGO}});
    q.open();
    for (q.first(); !q.eof(); q.next()) AddComponenteLigero(q, "nombre");
    q.close();
}

int TPack::GuardarPack(db::Statement &s, bool actualizar, const std::string &cabecera, const SqlParams &params,
                       const TTablaLineas &lineas) {
    CalcularPrecioCoste();
    // The header count is the result; the counts of the component statements are dropped.
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        GuardarArticuloPropio(s, actualizar);
        const int n = framework::Ejecutar(s, {cabecera}, actualizar ? Fila.Escritura(params) : params);
        const std::string clave = lineas.clave;
        // Clearing the stored components first lets the insert below write the current list
        // without meeting old rows, and removes those taken out of the pack.
        if (actualizar)
            framework::Ejecutar(s, {"DELETE FROM " + std::string(lineas.tabla) + " WHERE " + clave + " = :" + clave},
                                {{clave, CODIGO}});
        InsertarLineas(s, lineas);
        return n;
    });
    // Reached only when the whole block succeeded; an exception skips it.
    Guardado(actualizar);
    return rows;
}

int TPack::Insertar(db::Statement &s) {
    return GuardarPack(s, false, "INSERT INTO PACK (pack_, nombre) VALUES (:pack_, :nombre)",
                       {{"pack_", CODIGO}, {"nombre", NOMBRE}}, Lineas);
}

int TPack::Actualizar(db::Statement &s) {
    return GuardarPack(s, true, "UPDATE PACK SET nombre = :nombre WHERE pack_ = :pack_",
                       {{"pack_", CODIGO}, {"nombre", NOMBRE}}, Lineas);
}

int TPack::Eliminar(db::Statement &s) { return EliminarKit(s, "ARTPACK"); }

TPack &TPack::Assign(const TPack &otro) {
    AssignKit(otro);
    return *this;
}
