/*
 * Saves catalogue vouchers through the pack's shared routines, and issues, reads, consumes and
 * deletes customer vouchers with SQL of its own. SetDatos understands the column aliases of both
 * joined reads, Consultar and ConsultarCliBono, and leaves alone the optional fields a row lacks.
 * To issue, the object first needs its number (from GetPrimerIdCliBonoLibre or a setter), its
 * document column and number, and its components; InsertarCliBono then writes them. IDCLIBONO_ is
 * the state these steps share: the customer methods fall back on it when given number 0. Issues
 * and consumptions run inside GuardarEntero, so their rows stand or fall together.
 */
#include "catalogue/Bono.h"

#include "framework/CodigoLibre.h"
#include "framework/GuardadoEntero.h"
#include "framework/InsercionNumerada.h"
#include "framework/StrUtils.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Day 0 marks a date as unset, whatever time of day it carries.
bool ConDia(db::DateTime d) { return static_cast<long long>(d.days()) != 0; }

// The names repeat those in Consultar's SQL, where BBONO_ is the alias of the voucher code and AB
// that of ARTBONO. Renaming an alias there means changing it here too.
const TTablaLineas Lineas{"ARTBONO", "bono_", "BBONO_", "AB", false};

// Serves the INSERT, the UPDATE and the row reading in SetDatos, so the keys must match the
// placeholders of both statements. A new BONO column has to be added here and in each of them.
SqlParams Cabecera(const TBono &b) {
    return {{"bono_", b.CODIGO}, {"nombre", b.NOMBRE}, {"diascaducidad", b.DIASCADUCIDAD}};
}

}  // namespace

TBono::TBono() {
    NombreTabla = "BONO";
    CamposClave = "BONO_";
    NombreObjeto = "Bono";
    TipoObjeto = "BONO";
    LongitudCodigo = 14;
    // Virtual dispatch stops at this class during construction, so an override in a derived class
    // would not run here; the qualified name makes that plain.
    TBono::PresetPack();
}

TBono::~TBono() = default;

void TBono::PresetPack() { PresetArticulo("", "", 21, "U"); }

void TBono::Init() {
    DIASCADUCIDAD = 0;
    IDCLIBONO_ = 0;
    FECHACADUCIDAD = db::DateTime();
    FECHA = db::DateTime();
    CONSUMIDO = false;
    DocField.clear();
    SERIE_ = 0;
    NDOC = 0;
    TPack::Init();
}

// The names with a b prefix are tried first because the joined reads also bring article columns,
// and the voucher's own code and name come under those aliases.
void TBono::SetDatos(const db::Query &ds) {
    SetCodigo(ds.field(ds.hasField("bbono_") ? "bbono_" : "bono_").asString());
    SetNombre(ds.field(ds.hasField("bnombre") ? "bnombre" : "nombre").asString());
    if (ds.hasField("bdiascaducidad"))
        DIASCADUCIDAD = ds.field("bdiascaducidad").asInteger();
    else if (ds.hasField("diascaducidad"))
        DIASCADUCIDAD = ds.field("diascaducidad").asInteger();
    if (ds.hasField("FECHACADUCIDAD")) FECHACADUCIDAD = ds.field("FECHACADUCIDAD").asDateTime();
    if (ds.hasField("FECHA")) FECHA = ds.field("FECHA").asDateTime();
    if (ds.hasField("CONSUMIDO")) CONSUMIDO = ds.field("CONSUMIDO").asInteger() != 0;
    if (ds.hasField("DOCVENTA")) DocField = TrimRight(ds.field("DOCVENTA").asString());  // a CHAR: padded
    if (ds.hasField("SERIE_")) SERIE_ = ds.field("SERIE_").asInteger();
    if (ds.hasField("NUMDOC")) NDOC = ds.field("NUMDOC").asInteger();
    if (ds.hasField("DELEGACION")) DELEGACION = ds.field("DELEGACION").asInteger();
    if (ds.hasField("OBSERVACIONES")) OBSERVACIONES = ds.field("OBSERVACIONES").asString();
    // Cabecera takes its values from this object, so this has to follow the assignments of code,
    // name and validity above. Rows from ConsultarCliBono carry BBONO_ but no DIASCADUCIDAD, which
    // keeps customer vouchers out of this branch.
    if (ds.hasField("BBONO_") && ds.hasField("DIASCADUCIDAD"))
        Fila.Leer(ds, Cabecera(*this), {"bono_"}, {{"BONO_", "BBONO_"}, {"NOMBRE", "BNOMBRE"}});
    // The flags come last so that the object ends up loaded and unmodified whatever the setters
    // above did to them.
    SetNuevo(false);
    SetModificado(false);
    SetCargado(true);
}

void TBono::SetDatosCabecera(const db::Query &ds) {
    CODIGO = ds.field("bono_").asString();
    NOMBRE = ds.field("nombre").asString();
    DIASCADUCIDAD = ds.field("DIASCADUCIDAD").asInteger();
}

int TBono::Consultar(db::Query &q) {
    // The outer joins keep a voucher without components: it still gives one row, with ABARTICULO_
    // null.
    return ConsultarConComponentes(
        q,
        {"SELECT B.BONO_ AS BBONO_, B.NOMBRE AS BNOMBRE, B.DIASCADUCIDAD, AB.ARTICULO_ AS ABARTICULO_, AB.FACTOR AS "
         "ABFACTOR, " +
             ColumnasArticulo() + ", A.DISPONIBILIDAD, A.CANTDISPONIBLE",
         "FROM BONO B LEFT OUTER JOIN ARTBONO AB ON B.BONO_=AB.BONO_ LEFT OUTER JOIN ARTICULO A ON "
         "A.ARTICULO_=AB.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
         "WHERE B.BONO_ = :bono_"},
        {{"bono_", CODIGO}}, "ABARTICULO_", "ABFACTOR", {}, &Lineas);
}

int TBono::Insertar(db::Statement &s) {
    return GuardarPack(s, false,
                       "INSERT INTO BONO (bono_, nombre, diascaducidad) VALUES (:bono_, :nombre, :diascaducidad)",
                       Cabecera(*this), Lineas);
}

int TBono::Actualizar(db::Statement &s) {
    // The code appears only in the WHERE, so an update cannot rename a voucher: after a change of
    // CODIGO it would address the row of the new code.
    return GuardarPack(s, true,
                       "UPDATE BONO SET nombre = :nombre, diascaducidad=:diascaducidad WHERE bono_ = :bono_",
                       Cabecera(*this), Lineas);
}

int TBono::Eliminar(db::Statement &s) { return EliminarKit(s, ""); }

void TBono::CargarComponentes(db::Query &q) {
    // Emptying the list first keeps a second load from doubling the components.
    LimpiarComponentes();
    // These are inner joins, unlike Consultar's: a voucher without components gives no rows, and
    // then the name and validity in the object stay as they were.
    framework::SetSql(q,
                      {"SELECT AB.*, B.*, A.AFECTA_STOCK FROM ARTBONO AB JOIN BONO B ON AB.BONO_=B.BONO_ JOIN ARTICULO A "
                       "ON AB.ARTICULO_=A.ARTICULO_ WHERE B.BONO_ = :bono_ ORDER BY AB.bono_, AB.articulo_"},
                      {{"bono_", CODIGO}});
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        // The header columns repeat on each component row, so these two assignments store the same
        // values each time round.
        SetNombre(q.field("nombre").asString());
        DIASCADUCIDAD = q.field("DIASCADUCIDAD").asInteger();
        TArticulo &componente = AddComponente();
        componente.SetCodigo(q.field("articulo_").asString());
        componente.SetFactor(q.field("factor").asFloat());
        componente.SetAfectaStock(MarcaSi(q.field("AFECTA_STOCK").asString()));
    }
    q.close();
}

// ---- Customer vouchers -----------------------------------------------------------------

int TBono::GetPrimerIdCliBonoLibre(db::Statement &s, int bloque, int delegacion) {
    // A start of 0 lies below the bottom of either range, so the search begins at the bottom.
    const std::optional<int> libre = IdCliBonoLibreDesde(s, bloque, delegacion, 0);
    if (!libre) throw std::runtime_error(Format("No queda ningún número libre de bono de cliente en el bloque %d", bloque));
    IDCLIBONO_ = *libre;
    return IDCLIBONO_;
}

std::optional<int> TBono::IdCliBonoLibreDesde(db::Statement &s, int bloque, int delegacion, long long desde) {
    // The walk needs the rows in order: a query on the statement's transaction.
    db::Query q(s.transaction());
    long long bajo = 1, alto = 2147483647;
    if (delegacion != -1 && delegacion != 0) {
        // Computed in 64 bits because a large block would overflow an int: block 3 gives 3000001
        // to 3999999, while block 2147 gives 2147000001 to 2147999999, whose end is past the
        // largest 32-bit integer and is cut by the limit below.
        bajo = static_cast<long long>(bloque) * 1000000 + 1;
        alto = static_cast<long long>(bloque) * 1000000 + 999999;
    }
    bajo = std::max(bajo, desde);
    // No number past what IDCLIBONO_ stores (an INTEGER): a block beyond it
    // has none, and one that reaches it ends there.
    const long long tope = std::min<long long>(alto, framework::TopeColumna(q, "CLIBONO", "IDCLIBONO_"));
    // Catches both a block that starts beyond the column and a `desde` past the end of the range.
    // It also has to come before the casts to int further down, which rely on the bounds fitting.
    if (bajo > tope) return std::nullopt;
    std::vector<std::string> sql = {"select IDCLIBONO_ from CLIBONO WHERE IDCLIBONO_>0 ORDER BY IDCLIBONO_ ASC;"};
    SqlParams params;
    // Rows below the starting number are left out, as they say nothing about the first gap from
    // there on. With 3000001, 3000002 and 3000004 taken in block 3, the walk gives 3000003.
    if (bajo > 1) {
        sql = {"SELECT IDCLIBONO_ FROM CLIBONO WHERE IDCLIBONO_ >= :MINIMOBONO ORDER BY IDCLIBONO_ ASC;"};
        params = {{"MINIMOBONO", db::Value(static_cast<std::int64_t>(bajo))}};
    }
    framework::SetSql(q, sql, params);
    q.open();
    const std::optional<int> libre = framework::PrimerLibreHasta(q, static_cast<int>(tope), static_cast<int>(bajo));
    q.close();
    return libre;
}

int TBono::InsertarCliBono(db::Statement &s, int cliente, const framework::NumeroLibreDesde &libre) {
    // The column is pasted into the statement: only the two document columns pass.
    const std::string columna = LowerCase(DocField);
    // A voucher just read by ConsultarCliBono does not pass, since its DocField then holds
    // DOCVENTA ("TICKET", without the underscore). The column must be set again before issuing
    // from it.
    if (columna != "ticket_" && columna != "factura_")
        throw std::invalid_argument(Format("No se puede emitir el bono de cliente %d: la columna de documento '%s' no "
                                           "es válida (ticket_ o factura_)",
                                           IDCLIBONO_, DocField));
    std::string sql =
        "INSERT INTO CLIBONO (idclibono_, cliente_, bono_, nombre, fecha, fechacaducidad, serie_, docfield_, "
        "delegacion, observaciones) VALUES (:idclibono_, :cliente_, :bono_, :nombre, :fecha, :fechacaducidad, "
        ":serie_, :ndoc_, :delegacion, :observaciones)";
    // The word docfield_ occurs once in the text, in the column list; the value goes through
    // :ndoc_. With DocField "ticket_" the list reads serie_, ticket_, delegacion.
    sql.replace(sql.find("docfield_"), std::string("docfield_").size(), DocField);
    // The voucher and its components, all or nothing: another terminal that
    // took the number first (committed, or still in its transaction) or a
    // component refused leaves none of its rows.
    return framework::GuardarEntero(s, "el " + RegistroCliBono(IDCLIBONO_), [&] {
        // Everything is captured by reference and the parameters are built on each call, so a
        // repeat after InsertarNumerado has moved IDCLIBONO_ on binds the new number.
        const auto emitir = [&] {
            return framework::Ejecutar(
                s, {sql},
                {{"idclibono_", IDCLIBONO_},
                 {"cliente_", cliente},
                 {"bono_", CODIGO},
                 {"nombre", NOMBRE},
                 {"fecha", ConDia(FECHA) ? db::Value(FECHA.date()) : db::Value(db::DateTime::now())},
                 {"fechacaducidad", ConDia(FECHACADUCIDAD) ? db::Value(FECHACADUCIDAD.date()) : db::Value()},
                 {"serie_", SERIE_},
                 {"ndoc_", NDOC},
                 {"delegacion", DELEGACION},
                 {"observaciones", OBSERVACIONES}});
        };
        if (libre)
            framework::InsertarNumerado(s, "CLIBONO", IDCLIBONO_, libre, emitir);
        else
            emitir();
        // The components must follow the voucher row: InsertarNumerado may have changed
        // IDCLIBONO_, and these rows have to carry the number finally used.
        for (const auto &componente : *Componentes)
            framework::Ejecutar(
                s, {"INSERT INTO ARTCLIBONO (idclibono_, articulo_, uds) VALUES (:idclibono_, :articulo_, :uds)"},
                {{"idclibono_", std::to_string(IDCLIBONO_)},
                 {"articulo_", componente->ARTICULO_},
                 {"uds", componente->FACTOR}});
        return GetNumComponentes();
    });
}

void TBono::RecordarEmision(framework::TRecuerdo &r) {
    // A field that a document's save starts setting on the voucher must be added to this list, or
    // a refused save would leave it changed.
    r.Copia(IDCLIBONO_, DocField, FECHACADUCIDAD, SERIE_, NDOC, DELEGACION, OBSERVACIONES);
}

std::string TBono::RegistroCliBono(int numero) const {
    std::string registro = "bono de cliente número " + std::to_string(numero);
    // An empty name is left out along with its quotes, giving just "bono de cliente número 5".
    // Callers put the article in front ("el ", "del ").
    if (!NOMBRE.empty()) registro += " «" + NOMBRE + "»";
    return registro;
}

int TBono::ConsultarCliBono(db::Query &q, int numero) {
    const int id = numero == 0 ? IDCLIBONO_ : numero;
    // The CASE and the COALESCE both look at TICKET_ before FACTURA_, so the kind and the number
    // come from the same column even if both are filled. Keep the two in the same order.
    return ConsultarConComponentes(
        q,
        {"SELECT B.IDCLIBONO_, B.BONO_ AS BBONO_, B.NOMBRE AS BNOMBRE, B.FECHACADUCIDAD, B.CONSUMIDO, B.FECHA, CASE WHEN "
         "B.TICKET_ IS NOT NULL THEN 'TICKET' WHEN B.FACTURA_ IS NOT NULL THEN 'FACTURA' ELSE '' END AS DOCVENTA, "
         "B.SERIE_, COALESCE(B.TICKET_,B.FACTURA_) AS NUMDOC, B.DELEGACION, B.OBSERVACIONES, AB.ARTICULO_ AS "
         "ABARTICULO_, AB.UDS AS ABUDS, AB.UDS_CONSUMIDAS AS ABUDS_CONSUMIDAS, " +
             ColumnasArticulo(),
         "FROM CLIBONO B LEFT OUTER JOIN ARTCLIBONO AB ON B.IDCLIBONO_=AB.IDCLIBONO_ LEFT OUTER JOIN ARTICULO A ON "
         "A.ARTICULO_=AB.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
         "WHERE B.IDCLIBONO_ = :bono_"},
        {{"bono_", id}}, "ABARTICULO_", "ABUDS", [this](TArticulo &componente, const db::Query &fila) {
            // SetDatos does not read IDCLIBONO_, so the number is picked up here from the row.
            IDCLIBONO_ = fila.field("IDCLIBONO_").asInteger();
            componente.UdsConsumidas = fila.field("ABUDS_CONSUMIDAS").asFloat();
        });
}

int TBono::EliminarCliBono(db::Statement &s, int numero) {
    const int bono = numero == 0 ? IDCLIBONO_ : numero;
    // The engine takes its component and consumption rows with it: a refusal
    // of any of them is the voucher's, said in Spanish.
    const int rows = framework::EliminarEntero(s, "el " + RegistroCliBono(bono), [&] {
        return framework::Ejecutar(s, {"DELETE FROM CLIBONO WHERE IDCLIBONO_ = :bono_"}, {{"bono_", bono}});
    });
    // An exception from the deletion skips this reset, so after a refusal the object still holds
    // the voucher.
    Init();
    return rows;
}

void TBono::InsertarConsumo(db::Statement &s, const std::string &vendedor, int numero) {
    const int bono = numero == 0 ? IDCLIBONO_ : numero;
    const std::string id = std::to_string(bono);
    framework::GuardarEntero(s, "el consumo del " + RegistroCliBono(bono), [&] {
        // UdsConsumidas is written as it stands, which after ConsultarCliBono is the figure read
        // from ARTCLIBONO unless the caller has replaced it. A component with 0 units gets its row
        // too.
        for (const auto &componente : *Componentes)
            framework::Ejecutar(
                s,
                {"INSERT INTO CONSUMO_ARTCLIBONO (IDCLIBONO_, VENDEDOR_, ARTICULO_, UDS) VALUES (:IDCLIBONO_, "
                 ":VENDEDOR_, :ARTICULO_, :UDS)"},
                {{"IDCLIBONO_", id},
                 {"VENDEDOR_", vendedor},
                 {"ARTICULO_", componente->ARTICULO_},
                 {"UDS", componente->UdsConsumidas}});
        return 0;
    });
}

// Besides what Assign copies, this adds the validity alone; the customer voucher's number, dates
// and document are not copied here.
TBono &TBono::operator=(const TBono &otro) {
    if (this != &otro) {
        Assign(otro);
        DIASCADUCIDAD = otro.DIASCADUCIDAD;
    }
    return *this;
}
