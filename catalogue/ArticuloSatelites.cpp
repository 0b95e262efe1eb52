// The article's satellite rows: its place per profile, stock rows, bar
// codes, supplier references, extras groups and extras, printer and
// kitchen-monitor routing, properties and allergens.
#include "catalogue/Articulo.h"

#include "catalogue/Alergeno.h"
#include "catalogue/Almacen.h"
#include "catalogue/CodigoBarras.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Impresora.h"
#include "catalogue/Propiedad.h"
#include "catalogue/RefProveedor.h"
#include "catalogue/Zeltora.h"
#include "framework/StrUtils.h"

#include <algorithm>
#include <functional>
#include <set>
#include <utility>

namespace {

// A 0 becomes an empty value, so a group limit of 0 is stored as NULL and cannot be told apart
// from having no limit of its own. CargarGruposExtra then falls back to the group's limit through
// COALESCE.
db::Value EnteroONulo(int valor) { return valor != 0 ? db::Value(valor) : db::Value(); }

// Equal as the engine compares two texts: trailing blanks do not count.
bool MismoTexto(const std::string &a, const std::string &b) {
    // Length without the trailing blanks. A text of blanks only counts as length 0, so it equals
    // the empty text, while "A1  " and "A1" both give 2 and match. Leading blanks and upper or
    // lower case still make a difference.
    auto largo = [](const std::string &t) {
        const std::size_t n = t.find_last_not_of(' ');
        return n == std::string::npos ? std::size_t{0} : n + 1;
    };
    return a.compare(0, largo(a), b, 0, largo(b)) == 0;
}

// The stored rows of `tabla` that match `filtro` and whose key (the text
// `clave` makes of the `columnas` of a row) is none of `listadas` are
// deleted one by one by those columns, every value bound. The rows kept and
// deleted are those of "... AND key NOT IN (the listed keys)", whatever the
// keys hold and however many there are.
void BorrarNoListadas(db::Statement &s, db::Query &q, const std::string &tabla, const std::vector<std::string> &columnas,
                      const SqlParams &filtro, const std::function<std::string(const std::vector<std::string> &)> &clave,
                      const std::vector<std::string> &listadas) {
    // The condition is built once and serves both the SELECT and the DELETE, so the two cannot
    // drift apart. A filter on ARTICULO_ and DESGLOSE_ gives "ARTICULO_ = :ARTICULO_ AND DESGLOSE_
    // = :DESGLOSE_". Table and column names go into the text unbound, so they must be constants of
    // the code. The filter needs at least one entry, and its names must differ from those in
    // `columnas`, because each name doubles as a parameter name.
    std::string select, condicion;
    for (const auto &[nombre, valor] : filtro) condicion += (condicion.empty() ? "" : " AND ") + nombre + " = :" + nombre;
    for (const auto &c : columnas) select += (select.empty() ? "" : ", ") + c;
    framework::SetSql(q, {"SELECT " + select + " FROM " + tabla + " WHERE " + condicion}, filtro);
    q.open();
    // Rows to delete are gathered first and deleted after the query is closed, so the table does
    // not change under the open cursor.
    std::vector<std::vector<db::Value>> sobrantes;
    for (q.first(); !q.eof(); q.next()) {
        std::vector<std::string> textos;
        std::vector<db::Value> valores;
        for (const auto &c : columnas) {
            // Each column is kept twice: the value as read, to be bound again in the DELETE, and
            // its text, to build the key that is compared.
            valores.push_back(q.field(c).value());
            textos.push_back(q.field(c).asString());
        }
        const std::string texto = clave(textos);
        bool listada = false;
        // With an empty `listadas` the flag stays false for each row, so all rows matching the
        // filter are deleted. Callers rely on this when the article's list has been emptied.
        for (const auto &l : listadas) listada = listada || MismoTexto(texto, l);
        if (!listada) sobrantes.push_back(std::move(valores));
    }
    q.close();
    // With nothing to delete, the statement `s` is left untouched.
    if (sobrantes.empty()) return;
    std::string borrado = "DELETE FROM " + tabla + " WHERE " + condicion;
    for (const auto &c : columnas) borrado += " AND " + c + " = :" + c;
    for (const auto &valores : sobrantes) {
        // The filter is bound again next to the key columns, so a key that also exists under
        // another article is not deleted there.
        SqlParams params = filtro;
        for (std::size_t i = 0; i < columnas.size(); ++i) params.emplace_back(columnas[i], valores[i]);
        framework::SetSql(s, {borrado}, params);
        s.execute();
        s.close();
    }
}

// Key for tables identified by a single column. It needs at least one text, which BorrarNoListadas
// supplies as long as `columnas` is not empty.
std::string Primera(const std::vector<std::string> &textos) { return textos.front(); }

}  // namespace

// ---- Group and position per profile -------------------------------------------

int TArticulo::GuardarPerfil(db::Statement &s) {
    // The profile decides where the place is kept: without one, group and position go to the
    // article's own row; with one, to its ART_PERFIL row, and ARTICULO is not touched. The profile
    // is cut to 10 before the test, so the same shortened text is used in the DELETE and in the
    // upsert.
    const std::string perfil = Utf8Left(Perfil, 10);
    if (perfil.empty())
        return framework::Ejecutar(
            s, {"UPDATE ARTICULO SET POSICION=:POSICION, GRUPO_=:GRUPO_ WHERE ARTICULO_=:ARTICULO_"},
            {{"POSICION", POSICION}, {"GRUPO_", framework::VacioONulo(GRUPO_)}, {"ARTICULO_", ARTICULO_}});
    // A group of blanks counts as none. The article then loses its row for this profile, and
    // POSICION is not stored for it.
    if (Trim(GRUPO_).empty())
        return framework::Ejecutar(s, {"DELETE FROM ART_PERFIL WHERE PERFIL_=:PERFIL_ AND ARTICULO_=:ARTICULO_;"},
                                   {{"PERFIL_", perfil}, {"ARTICULO_", ARTICULO_}});
    // MATCHING makes the profile and article pair the key, so saving twice updates the same row
    // instead of adding a second one.
    return framework::Ejecutar(
        s,
        {"UPDATE OR INSERT INTO ART_PERFIL (PERFIL_,ARTICULO_,GRUPO_,POSICION) VALUES "
         "(:PERFIL_,:ARTICULO_,:GRUPO_,:POSICION) MATCHING (PERFIL_,ARTICULO_);"},
        {{"PERFIL_", perfil}, {"ARTICULO_", ARTICULO_}, {"GRUPO_", GRUPO_}, {"POSICION", POSICION}});
}

// ---- Stock rows ------------------------------------------------------------------

int TArticulo::CargarAlmacenes(db::Query &q) {
    // The list is emptied first, so a second load does not duplicate entries; changes made to the
    // old entries and not saved are lost.
    LimpiarAlmacenes();
    // The inner join yields only stock rows whose warehouse exists in ALMACEN. ALMACEN_ comes from
    // both tables under SELECT *, but the join makes both values equal, so it does not matter
    // which one is read.
    framework::SetSql(q,
                      {"SELECT * FROM ALMACEN A, ARTALMACEN AA WHERE AA.ARTICULO_ = :articulo_ AND A.ALMACEN_ = "
                       "AA.ALMACEN_ ORDER BY A.ALMACEN_ ASC;"},
                      {{"articulo_", ARTICULO_}});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        auto almacen = std::make_unique<TAlmacen>();
        almacen->SetCodigo(q.field("almacen_").asString());
        almacen->SetNombre(q.field("nombre").asString());
        almacen->SetDireccion(q.field("direccion").asString());
        almacen->SetPoblacion(q.field("poblacion").asString());
        almacen->SetCPostal(q.field("cpostal").asString());
        almacen->SetProvincia(q.field("provincia").asString());
        almacen->SetPais(q.field("pais").asString());
        almacen->SetTelefono1(q.field("telefono1").asString());
        almacen->SetTelefono2(q.field("telefono2").asString());
        almacen->SetFax(q.field("fax").asString());
        almacen->SetEmail(q.field("email").asString());
        almacen->SetStock(q.field("stock").asFloat());
        almacen->SetExMin(q.field("exmin").asFloat());
        almacen->SetExMax(q.field("exmax").asFloat());
        almacen->SetUbicacion(q.field("ubicart").asString());
        // The entry points back to this article while the list owns the entry. LeerFilaArtAlmacen
        // reads from the same query, so it has to run before q.next() moves off the row.
        almacen->Articulo = this;
        almacen->LeerFilaArtAlmacen(q);
        Almacenes.push_back(std::move(almacen));
    }
    const int count = q.recordCount();
    q.close();
    return count;
}

// Asks the database, not the Almacenes list: a warehouse added in memory is not found until its
// row has been saved.
bool TArticulo::ExisteEnAlmacen(db::Query &q, const std::string &almacen) {
    framework::SetSql(q, {"SELECT articulo_ FROM ARTALMACEN AA WHERE AA.ARTICULO_ = :articulo_ AND AA.ALMACEN_ = :almacen_"},
                      {{"articulo_", ARTICULO_}, {"almacen_", almacen}});
    q.open();
    const bool existe = !q.isEmpty();
    q.close();
    return existe;
}

void TArticulo::SincronizarAlmacenes(db::Statement &s, db::Query &q, bool conStock) {
    // std::as_const selects the list's const access, so walking it to save does not go through its
    // modifying members.
    const auto &almacenes = std::as_const(Almacenes);
    std::vector<std::string> listados;
    for (const auto &almacen : almacenes) listados.push_back(almacen->GetCodigo());
    // Rows of warehouses no longer listed go first; an empty list therefore removes all the
    // article's stock rows. Rows still listed are kept and updated below rather than deleted and
    // inserted again.
    BorrarNoListadas(s, q, "ARTALMACEN", {"ALMACEN_"}, {{"ARTICULO_", ARTICULO_}}, Primera, listados);
    for (const auto &almacen : almacenes) {
        // The table decides between update and insert, not a flag on the entry. `conStock` reaches
        // only the update; a new row is inserted without it.
        if (almacen->ExisteArtAlmacen(q))
            almacen->ActualizarArtAlmacen(s, conStock);
        else
            almacen->InsertarArtAlmacen(s);
    }
    s.close();
    // The statement is shared with the caller, so its text is cleared and does not linger into the
    // next use.
    s.sql().clear();
}

// ---- Bar codes and supplier references ---------------------------------------------

void TArticulo::SincronizarCodigosBarras(db::Statement &s, db::Query &q) {
    const auto &codigos = std::as_const(CodigosBarras);
    std::vector<std::string> listados;
    for (const auto &codigo : codigos) listados.push_back(codigo->CODIGO_);
    // DESGLOSE_ 0 limits the deletion: a code stored for this article with DESGLOSE_ 3, for
    // example, is neither read nor deleted, even if it is missing from the list.
    BorrarNoListadas(s, q, "CODIGOBARRAS", {"CODIGO_"}, {{"ARTICULO_", ARTICULO_}, {"DESGLOSE_", 0}}, Primera,
                     listados);
    for (const auto &codigo : codigos) {
        // Only a code with neither a breakdown nor an article is given this one; an owner already
        // set is respected. This comes before Existe and the write, so both see the owner.
        if (!codigo->Desglose && !codigo->Articulo) codigo->Articulo = this;
        if (codigo->Existe(q))
            codigo->Actualizar(s);
        else
            codigo->Insertar(s);
    }
    s.close();
    s.sql().clear();
}

void TArticulo::SincronizarRefsProveedor(db::Statement &s, db::Query &q) {
    const auto &referencias = std::as_const(RefsProveedor);
    // A reference is its text and its supplier's code together.
    auto clave = [](const std::vector<std::string> &t) { return t[0] + "-#-" + t[1]; };
    std::vector<std::string> listadas;
    for (const auto &referencia : referencias) {
        referencia->SetArticulo(this);
        // The parts must follow the order of the columns passed to BorrarNoListadas, reference
        // first and supplier second, or stored and listed keys would not match. The separator
        // keeps pairs apart: "AB" with "C" and "A" with "BC" would both read "ABC" without it.
        listadas.push_back(clave({referencia->REFARTICULO_, referencia->PROVEEDOR_}));
    }
    BorrarNoListadas(s, q, "REFSPROVEEDOR", {"REFARTICULO_", "PROVEEDOR_"}, {{"ARTICULO_", ARTICULO_}}, clave,
                     listadas);
    for (const auto &referencia : referencias) {
        referencia->SetArticulo(this);
        // A reference already stored is left as it is; only missing ones are inserted.
        if (!referencia->Existe(q)) referencia->Insertar(s);
    }
    s.close();
    s.sql().clear();
}

// ---- Extras groups and extras --------------------------------------------------------

int TArticulo::CargarGruposExtra(db::Query &q) {
    LimpiarGruposExtra();
    // MINEXTRAS and MAXEXTRAS carry the limit in force: with the article's minimum NULL and the
    // group's 2 the result is 2, and with the article's 1 it is 1. The AG aliases carry the
    // article's own columns unmerged, so an inherited limit can still be recognised.
    framework::SetSql(q,
                      {"SELECT AG.GRUPOEXTRA_, AG.ARTICULO_, AG.ORDENEXTRA, COALESCE (AG.MINEXTRAS, G.MINIMO) AS "
                       "MINEXTRAS, COALESCE (AG.MAXEXTRAS, G.MAXIMO) AS MAXEXTRAS, G.DESCGRUPOEXTRA, G.COLORBOTON, "
                       "G.FONTNAME, G.FONTCOLOR, G.FONTSIZE, G.FONTSTYLE, AG.MINEXTRAS AS AGMINEXTRAS, AG.MAXEXTRAS "
                       "AS AGMAXEXTRAS",
                       "FROM ARTGRUPOEXTRA AG JOIN GRUPOEXTRA G ON AG.GRUPOEXTRA_=G.GRUPOEXTRA_",
                       "WHERE AG.ARTICULO_ = :ARTICULO_", "ORDER BY AG.ORDENEXTRA ASC;"},
                      {{"ARTICULO_", ARTICULO_}});
    q.open();
    FilasGruposExtra.Olvidar();
    for (q.first(); !q.eof(); q.next()) {
        auto grupo = std::make_unique<TGrupoExtraArticulo>();
        grupo->SetDatos(q);
        // The article's own limits as its row holds them: NULL follows the group's.
        FilasGruposExtra.Leer(q, FilaGrupoExtra(*grupo), {"GRUPOEXTRA_", "ARTICULO_"},
                              {{"MINEXTRAS", "AGMINEXTRAS"}, {"MAXEXTRAS", "AGMAXEXTRAS"}});
        // The move comes last because it leaves `grupo` empty, and the calls above still use it.
        GruposExtra.push_back(std::move(grupo));
    }
    const int count = q.recordCount();
    q.close();
    return count;
}

// Shared by the load and the insert, so the row noted on reading and the row written have the same
// columns. The article code comes from this article, not from the group.
SqlParams TArticulo::FilaGrupoExtra(const TGrupoExtraArticulo &grupo) const {
    return {{"GRUPOEXTRA_", grupo.GRUPOEXTRA_},
            {"ARTICULO_", ARTICULO_},
            {"ORDENEXTRA", std::to_string(grupo.ORDENEXTRA)},
            {"MINEXTRAS", EnteroONulo(grupo.MINIMO)},
            {"MAXEXTRAS", EnteroONulo(grupo.MAXIMO)}};
}

// Only inserts. If the article already has stored groups, EliminarGruposExtra has to run first, or
// they would be inserted again. The result is the length of the list.
int TArticulo::InsertarGruposExtra(db::Statement &s) {
    const auto &grupos = std::as_const(GruposExtra);
    std::vector<SqlParams> filas;
    for (const auto &grupo : grupos) filas.push_back(FilaGrupoExtra(*grupo));
    // Devolver receives all the rows before the first INSERT, and the loop writes them as it
    // leaves them.
    FilasGruposExtra.Devolver(filas);
    for (const SqlParams &fila : filas)
        framework::Ejecutar(
            s,
            {"INSERT INTO ARTGRUPOEXTRA (GRUPOEXTRA_, ARTICULO_, ORDENEXTRA, MINEXTRAS, MAXEXTRAS) VALUES "
             "(:GRUPOEXTRA_, :ARTICULO_, :ORDENEXTRA, :MINEXTRAS, :MAXEXTRAS)"},
            fila);
    return static_cast<int>(grupos.size());
}

int TArticulo::EliminarGruposExtra(db::Statement &s) {
    return framework::Ejecutar(
        s, {"DELETE FROM ARTGRUPOEXTRA WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", ARTICULO_}});
}

double TArticulo::GetIncExtras() const {
    double total = 0;
    for (const auto &extra : Extras) total += extra->INCEXTRA;
    return total;
}

// ---- Printers, kitchen monitors and allergens ------------------------------------------

namespace {
// One row per device of the list, in list order, with the article's code.
template <class L>
int InsertarDispositivos(db::Statement &s, const L &lista, const std::string &sql, const char *columna,
                         const std::string &articulo) {
    // `columna` must be both the column and the parameter name used in `sql`. The list is not
    // checked for repeats, so a device listed twice is inserted twice; callers delete the old rows
    // beforehand if the list is to replace them.
    for (const auto &dispositivo : lista) {
        framework::SetSql(s, {sql}, {{"ARTICULO_", articulo}, {columna, dispositivo->Codigo}});
        s.execute();
        s.close();
    }
    return static_cast<int>(lista.size());
}
}  // namespace

int TArticulo::InsertarImpresoras(db::Statement &s) {
    return InsertarDispositivos(s, std::as_const(Impresoras),
                                "INSERT INTO ARTIMPRE (ARTICULO_, CODIMPRE_) VALUES (:ARTICULO_, :CODIMPRE_)",
                                "CODIMPRE_", ARTICULO_);
}

int TArticulo::EliminarImpresoras(db::Statement &s) {
    return framework::Ejecutar(s, {"DELETE FROM ARTIMPRE WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", ARTICULO_}});
}

int TArticulo::InsertarMonitores(db::Statement &s) {
    return InsertarDispositivos(s, std::as_const(Monitores),
                                "INSERT INTO ARTMONITOR(ARTICULO_, CODMON_) VALUES (:ARTICULO_, :CODMON_)", "CODMON_",
                                ARTICULO_);
}

int TArticulo::EliminarMonitores(db::Statement &s) {
    return framework::Ejecutar(s, {"DELETE FROM ARTMONITOR WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", ARTICULO_}});
}

bool TArticulo::TieneMonitor(const std::string &codigo) const {
    // The comparison is exact, so trailing blanks count here, unlike in MismoTexto.
    for (const auto &monitor : Monitores)
        if (monitor->GetKeyValue().toString() == codigo) return true;
    return false;
}

int TArticulo::InsertarAlergenos(db::Statement &s) {
    return InsertarDispositivos(s, std::as_const(Alergenos),
                                "INSERT INTO ARTALER(ARTICULO_, CODALER_) VALUES (:ARTICULO_, :CODALER_)", "CODALER_",
                                ARTICULO_);
}

int TArticulo::EliminarAlergenos(db::Statement &s) {
    return framework::Ejecutar(s, {"DELETE FROM ARTALER WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", ARTICULO_}});
}

// ---- Properties ----------------------------------------------------------------------

int TArticulo::CargarPropiedades(db::Query &q) {
    Propiedades->Clear();
    // The join starts from ARTICULO, so an article not yet stored loads no properties.
    framework::SetSql(q,
                      {"SELECT P.PROPIEDAD_, P.NOMBRE, P.DESCRIPCION, P.VALORESVARIABLES, P.VALORESDINAMICOS, "
                       "P.VALORESNUMERICOS, P.VALORESFECHA, P.VALORESFECHACAD, P.VALORESUNICOS, P.IMAGEN, "
                       "P.CONTADOR_GA, P.MASCARA_GA, P.NUMDIGITCONTADOR",
                       "FROM ARTICULO A JOIN ART_PROP AP ON A.ARTICULO_=AP.ARTICULO_ JOIN PROPIEDAD P ON "
                       "AP.PROPIEDAD_=P.PROPIEDAD_ ",
                       "WHERE AP.ARTICULO_ = :ARTICULO_", "ORDER BY P.PROPIEDAD_ ASC;"},
                      {{"ARTICULO_", ARTICULO_}});
    q.open();
    // Add takes ownership and returns the stored property, which is then filled from the current
    // row.
    for (q.first(); !q.eof(); q.next()) Propiedades->Add(std::make_unique<TPropiedad>()).SetDatos(q);
    const int count = q.recordCount();
    q.close();
    return count;
}

int TArticulo::InsertarPropiedades(db::Statement &s) {
    // The text is set once and only the parameters change per row. With no properties nothing is
    // executed and the result is 0.
    framework::SetSql(s, {"INSERT INTO ART_PROP (articulo_, propiedad_) VALUES (:articulo_, :propiedad_)"});
    const int n = Propiedades->GetCount();
    for (int i = 0; i < n; ++i) {
        s.param("articulo_").setString(ARTICULO_);
        s.param("propiedad_").setString(Propiedades->GetItem(i)->PROPIEDAD_);
        s.execute();
        s.close();
    }
    return n;
}

int TArticulo::EliminarPropiedades(db::Statement &s) {
    return framework::Ejecutar(s, {"DELETE FROM ART_PROP WHERE ARTICULO_ = :ARTICULO_"}, {{"ARTICULO_", ARTICULO_}});
}

void TArticulo::GuardarPropiedades(db::Statement &s) {
    // The difference is only usable against a known starting point. Without a list from a read, or
    // when the article's code is not the one read, all rows under the current code are replaced
    // instead.
    if (!PropiedadesLeidas || !Fila.ComoSeLeyo("articulo_", ARTICULO_)) {
        EliminarPropiedades(s);
        InsertarPropiedades(s);
        return;
    }
    // The rows of the properties the read loaded and the article no longer
    // has go, those of its new properties come; the others stay as they are
    // (among them the rows of a property the catalogue no longer has, which
    // the read does not see).
    std::set<std::string> actuales, quitadas(PropiedadesLeidas->begin(), PropiedadesLeidas->end());
    // With A and B read and B, C, C present now, `quitadas` starts as A and B and ends as A, while
    // C enters `nuevas` once because its second insertion in `actuales` fails. So A is deleted, C
    // is inserted and B's row is not touched.
    std::vector<std::string> nuevas;
    for (int i = 0; i < Propiedades->GetCount(); ++i) {
        const std::string &codigo = Propiedades->GetItem(i)->PROPIEDAD_;
        quitadas.erase(codigo);
        if (std::find(PropiedadesLeidas->begin(), PropiedadesLeidas->end(), codigo) == PropiedadesLeidas->end() &&
            actuales.insert(codigo).second)
            nuevas.push_back(codigo);
    }
    for (const std::string &codigo : quitadas)
        framework::Ejecutar(s, {"DELETE FROM ART_PROP WHERE ARTICULO_ = :ARTICULO_ AND PROPIEDAD_ = :PROPIEDAD_"},
                            {{"ARTICULO_", ARTICULO_}, {"PROPIEDAD_", codigo}});
    for (const std::string &codigo : nuevas)
        framework::Ejecutar(s, {"INSERT INTO ART_PROP (articulo_, propiedad_) VALUES (:articulo_, :propiedad_)"},
                            {{"articulo_", ARTICULO_}, {"propiedad_", codigo}});
}

bool TArticulo::TienePropiedadesDinamicas() const { return Propiedades->HayValoresDinamicos(); }

// ---- Combined articles -----------------------------------------------------------------

bool TArticulo::EsCombinado(db::Query &q) {
    // An article is combined when COMBINADO holds at least one row under its code; the rows'
    // contents do not matter.
    framework::SetSql(q, {"SELECT COMBINADO_ FROM COMBINADO WHERE COMBINADO_ = :articulo_"}, {{"articulo_", ARTICULO_}});
    q.open();
    const bool combinado = !q.isEmpty();
    q.close();
    return combinado;
}

void TArticulo::OlvidarListas() {
    // Resets the mark on these seven lists. Propiedades is not among them: its state since the
    // read is followed through PropiedadesLeidas.
    Almacenes.SetFijada(false);
    CodigosBarras.SetFijada(false);
    RefsProveedor.SetFijada(false);
    GruposExtra.SetFijada(false);
    Impresoras.SetFijada(false);
    Monitores.SetFijada(false);
    Alergenos.SetFijada(false);
}
