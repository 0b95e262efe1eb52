/*
 * Moves a till between its row in table CAJA and its fields. Columnas names the columns and
 * Parametros supplies their values, and both writes build their SQL from the pair, matched by
 * name. SetDatos fills the fields from a row and hands that row to fila_, through which a later
 * update goes; an insert makes fila_ forget it. A new column needs an entry in Columnas,
 * Parametros, SetDatos and Init alike.
 */
#include "treasury/Caja.h"

#include "treasury/ConjuntoImportesFP.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/Turno.h"

namespace {

// The columns both writes bind after CAJA_, in the insert's order (the three
// lower-case ones as the suite's other programs write them).
const std::vector<std::string> &Columnas() {
    // The order of the first six names, ALMACEN_ to FmtTicket, is fixed: Actualizar writes those
    // by hand and takes the rest from index 6 on. A name put in among them would leave one column
    // out of the update and set another twice.
    static const std::vector<std::string> columnas = {
        "ALMACEN_",         "SERIE_",          "NOMBRE",        "CTACONTABLE",   "NUMINICIERRE",
        "FmtTicket",        "FmtTicketBorrador", "FmtTicketRegalo", "FmtResumenTicket", "FmtResumenCierre",
        "FmtResumenCierreTurno", "FmtVale",    "FmtFactura",    "FmtComanda",    "FmtResumenIVA",
        "FmtCita",          "CCContado_Fac",   "CCTarjeta_Fac", "CCContado_Tic", "CCTarjeta_Tic",
        "cccontado_ing",    "cctarjeta_ing",   "cccontado_ret", "ACTIVO"};
    return columnas;
}

std::string Join(const std::vector<std::string> &parts, const std::string &sep) {
    std::string out;
    // The separator is added only once there is text before it, so "a" and "b" with ", " give "a,
    // b", with none at either end.
    for (const auto &p : parts) out += (out.empty() ? "" : sep) + p;
    return out;
}

// Each name is spelled as in Columnas, since the placeholders are made from those names. CAJA_ is
// the extra one: the insert puts it in front and the update uses it in its WHERE.
SqlParams Parametros(const TCaja &c) {
    return {{"CAJA_", c.CAJA_},
            {"ALMACEN_", c.Almacen.GetCodigo()},
            {"SERIE_", c.Serie.SERIE_},
            {"NOMBRE", c.NOMBRE},
            {"CTACONTABLE", c.CTACONTABLE},
            {"NUMINICIERRE", c.NUMINICIERRE},
            {"FmtTicket", c.FmtTicket},
            {"FmtTicketBorrador", c.FmtTicketBorrador},
            {"FmtTicketRegalo", c.FmtTicketRegalo},
            {"FmtResumenTicket", c.FmtResumenTicket},
            {"FmtResumenCierre", c.FmtResumenCierre},
            {"FmtResumenCierreTurno", c.FmtResumenCierreTurno},
            {"FmtVale", c.FmtVale},
            {"FmtFactura", c.FmtFactura},
            {"FmtComanda", c.FmtComanda},
            {"FmtResumenIVA", c.FmtResumenIVA},
            {"FmtCita", c.FmtCita},
            {"CCContado_Fac", c.CCContado_Fac},
            {"CCTarjeta_Fac", c.CCTarjeta_Fac},
            {"CCContado_Tic", c.CCContado_Tic},
            {"CCTarjeta_Tic", c.CCTarjeta_Tic},
            {"cccontado_ing", c.CCContado_Ing},
            {"cctarjeta_ing", c.CCTarjeta_Ing},
            {"cccontado_ret", c.CCContado_Ret},
            {"ACTIVO", db::Value(static_cast<int>(c.ACTIVO ? 1 : 0))}};
}

}  // namespace

TCaja::TCaja() : MovimientosCaja(std::make_unique<TConjuntoMovimientosCaja>()) {
    NombreObjeto = "Caja";
    TipoObjeto = "CAJA";
    NombreTabla = "CAJA";
    CamposClave = "CAJA_";
    ClaveNumerica = true;
    // Init calls through each of these pointers without a null test, so every place in ImportesFP
    // needs its object from the start.
    for (auto &importes : ImportesFP) importes = std::make_unique<TConjuntoImportesFP>();
}

// The shifts first; the members then go in reverse order of declaration.
TCaja::~TCaja() { ClearTurnos(); }

void TCaja::Init() {
    CAJA_ = 0;
    NOMBRE.clear();
    CTACONTABLE.clear();
    // The accounts and the formats are cleared through lists of pointers to the members; a new
    // field of either kind has to be added to its list or it keeps the previous till's text.
    for (std::string *cuenta : {&CCContado_Fac, &CCTarjeta_Fac, &CCContado_Tic, &CCTarjeta_Tic, &CCContado_Ing,
                                &CCTarjeta_Ing, &CCContado_Ret})
        cuenta->clear();
    for (std::string *formato : {&FmtTicket, &FmtTicketBorrador, &FmtTicketRegalo, &FmtResumenTicket,
                                 &FmtResumenCierre, &FmtResumenCierreTurno, &FmtVale, &FmtFactura, &FmtComanda,
                                 &FmtResumenIVA, &FmtCita})
        formato->clear();
    TextoCierre.clear();
    // A new till starts active and with 1 as its first closing number, where the other numbers
    // start at 0.
    ACTIVO = true;
    NUMINICIERRE = 1;
    Serie.Init();
    Almacen.Init();
    for (auto &importes : ImportesFP) importes->ClearImportes();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Columns are read without asking whether the query has them, so it must bring every one named
// here.
void TCaja::SetDatos(const db::Query &ds) {
    auto texto = [&](const char *columna) { return ds.field(columna).asString(); };
    CAJA_ = ds.field("CAJA_").asInteger();
    Almacen.SetCodigo(texto("ALMACEN_"));
    Serie.SetSerie(ds.field("SERIE_").asInteger());
    NOMBRE = texto("NOMBRE");
    CTACONTABLE = texto("CTACONTABLE");
    CCContado_Fac = texto("CCContado_Fac");
    CCTarjeta_Fac = texto("CCTarjeta_Fac");
    CCContado_Tic = texto("CCContado_Tic");
    CCTarjeta_Tic = texto("CCTarjeta_Tic");
    CCContado_Ing = texto("CCContado_Ing");
    CCTarjeta_Ing = texto("CCTarjeta_Ing");
    CCContado_Ret = texto("CCContado_Ret");
    NUMINICIERRE = ds.field("NUMINICIERRE").asInteger();
    FmtTicket = texto("FmtTicket");
    FmtTicketBorrador = texto("FmtTicketBorrador");
    FmtTicketRegalo = texto("FmtTicketRegalo");
    FmtResumenTicket = texto("FmtResumenTicket");
    FmtResumenCierre = texto("FmtResumenCierre");
    FmtResumenCierreTurno = texto("FmtResumenCierreTurno");
    FmtVale = texto("FmtVale");
    FmtFactura = texto("FmtFactura");
    FmtComanda = texto("FmtComanda");
    FmtResumenIVA = texto("FmtResumenIVA");
    FmtCita = texto("FmtCita");
    // Only a value above 0 counts as active: 1 gives true, 0 gives false. Parametros writes it
    // back as 1 or 0.
    ACTIVO = ds.field("ACTIVO").asInteger() > 0;
    // Parametros reads the fields just filled, so this call stays after the last of them.
    fila_.Leer(ds, Parametros(*this), {"CAJA_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TCaja::Insertar(db::Statement &s) {
    std::vector<std::string> columnas = {"CAJA_"};
    columnas.insert(columnas.end(), Columnas().begin(), Columnas().end());
    std::vector<std::string> valores;
    // CAJA_ becomes :CAJA_ and so on in the same order, which keeps the two joined lists in step.
    for (const auto &c : columnas) valores.push_back(":" + c);
    const int n = GuardarFilaEntera(
        s, {"INSERT INTO CAJA (" + Join(columnas, ", ") + ")", "VALUES (" + Join(valores, ", ") + ")"},
        Parametros(*this));
    // The till now stands for a row that was written, not read, so an earlier row must not
    // influence its next update. It also stays marked as not loaded, unlike after Actualizar.
    fila_.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return n;
}

int TCaja::Actualizar(db::Statement &s) {
    // The first six assignments as one line, the rest one per line.
    std::vector<std::string> sql = {"UPDATE CAJA SET ALMACEN_ = :ALMACEN_, SERIE_ = :SERIE_, NOMBRE = :NOMBRE, "
                                    "CTACONTABLE = :CTACONTABLE, NUMINICIERRE = :NUMINICIERRE, FmtTicket=:FmtTicket,"};
    const auto &columnas = Columnas();
    // Starts at FmtTicketBorrador, just after the six above. Each line ends in a comma except the
    // last, ACTIVO, as a comma before WHERE would break the statement.
    for (std::size_t i = 6; i < columnas.size(); ++i)
        sql.push_back(columnas[i] + "=:" + columnas[i] + (i + 1 < columnas.size() ? "," : ""));
    sql.push_back("WHERE CAJA_=:CAJA_");
    // Goes through fila_, which has known the row since SetDatos, and passes the record's name
    // along with the statement.
    const int n = fila_.Actualizar(s, NombreRegistro(), sql, Parametros(*this));
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return n;
}

// Init does not call this, so resetting a till leaves its shifts in the list.
void TCaja::ClearTurnos() { Turnos.clear(); }
