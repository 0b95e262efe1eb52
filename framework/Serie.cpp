/*
 * Maps an invoicing series to its SERIE row through tables that pair column names with members.
 * The tables drive the reset, the parameters and the copy, while kColumnas alone decides which
 * columns the insert and the update name. SetDatos loads a row and hands it to fila_, which
 * Actualizar later asks which counters are unchanged, so that those are left out of the statement.
 * The full insert and update report a failure in a message and return 0; the single counter
 * updates let the exception through.
 */
#include "framework/Serie.h"

#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/StrUtils.h"

#include <exception>
#include <set>
#include <string>
#include <vector>

namespace {

// Ties a column name to a TSerie member through a pointer to member, so that one loop can serve
// all the text fields. A text added to the table is then cleared by Init, bound by Parametros and
// copied by Assign; it still needs its place in kColumnas to be stored and a read in SetDatos to
// be loaded.
struct CampoTexto {
    const char *columna;
    std::string TSerie::*campo;
};
// The same pairing for whole numbers. Actualizar also walks this table to find the counters it
// must leave alone, so a number listed here is written by an update only if it differs from what
// was read.
struct CampoEntero {
    const char *columna;
    int TSerie::*campo;
};
// The same pairing for booleans stored as text: MarcaSi turns the column into a bool on reading
// and framework::SN turns it back on writing. ACTIVO is not one of them, because its column holds
// a number.
struct CampoFlag {
    const char *columna;
    bool TSerie::*campo;
};

// Every text field but the province text, which the row takes from the province object.
const CampoTexto kTextos[] = {
    {"PREFIJO", &TSerie::PREFIJO},
    {"SUFIJO", &TSerie::SUFIJO},
    {"DESCRIPCION", &TSerie::DESCRIPCION},
    {"NIF", &TSerie::NIF},
    {"NOMBRE_FISCAL", &TSerie::NOMBRE_FISCAL},
    {"NOMBRE_COMERCIAL", &TSerie::NOMBRE_COMERCIAL},
    {"DIRECCION", &TSerie::DIRECCION},
    {"POBLACION", &TSerie::POBLACION},
    {"CPOSTAL", &TSerie::CPOSTAL},
    {"TELEFONO1", &TSerie::TELEFONO1},
    {"TELEFONO2", &TSerie::TELEFONO2},
    {"FAX", &TSerie::FAX},
    {"EMAIL", &TSerie::EMAIL},
    {"WWW", &TSerie::WWW},
    {"CTACON_VENTAS", &TSerie::CTACON_VENTAS},
    {"CTACON_IVA_REP", &TSerie::CTACON_IVA_REP},
    {"CTACON_RETENCIONES", &TSerie::CTACON_RETENCIONES},
    {"CTACON_COMPRAS", &TSerie::CTACON_COMPRAS},
    {"CTACON_IVA_SOP", &TSerie::CTACON_IVA_SOP},
    {"CTACON_RETEN_COMPRAS", &TSerie::CTACON_RETEN_COMPRAS},
    {"REG_MERCANTIL", &TSerie::REG_MERCANTIL},
    {"EAN13", &TSerie::EAN13},
    {"IDDISPOSITIVO", &TSerie::IDDISPOSITIVO},
    {"TEXTORGPD", &TSerie::TEXTORGPD},
    {"ROPO", &TSerie::ROPO},
    {"FmtAlbaranVenta", &TSerie::FmtAlbaranVenta},
    {"FmtAlbaranCompra", &TSerie::FmtAlbaranCompra},
    {"FmtFacturaVenta", &TSerie::FmtFacturaVenta},
    {"FmtFacturaCompra", &TSerie::FmtFacturaCompra},
    {"FmtParteInventario", &TSerie::FmtParteInventario},
    {"FmtParteSalida", &TSerie::FmtParteSalida},
    {"FmtParteEntrada", &TSerie::FmtParteEntrada},
    {"FmtPedidoProveedor", &TSerie::FmtPedidoProveedor},
    {"FmtPedidoCliente", &TSerie::FmtPedidoCliente},
    {"FmtPresupuestoVenta", &TSerie::FmtPresupuestoVenta},
    {"FmtPropuestaCompra", &TSerie::FmtPropuestaCompra},
    {"FmtParteTransferencia", &TSerie::FmtParteTransferencia},
    {"FmtFormulaFabricacion", &TSerie::FmtFormulaFabricacion},
    {"FmtParteFabricacion", &TSerie::FmtParteFabricacion},
    {"FmtOrdenReparacion", &TSerie::FmtOrdenReparacion},
    {"FmtUdsClienteArticulo", &TSerie::FmtUdsClienteArticulo},
    {"PrinterFmtAlbaranVenta", &TSerie::PrinterFmtAlbaranVenta},
    {"PrinterFmtAlbaranCompra", &TSerie::PrinterFmtAlbaranCompra},
    {"PrinterFmtFacturaVenta", &TSerie::PrinterFmtFacturaVenta},
    {"PrinterFmtFacturaCompra", &TSerie::PrinterFmtFacturaCompra},
    {"PrinterFmtParteInventario", &TSerie::PrinterFmtParteInventario},
    {"PrinterFmtParteSalida", &TSerie::PrinterFmtParteSalida},
    {"PrinterFmtParteEntrada", &TSerie::PrinterFmtParteEntrada},
    {"PrinterFmtPedidoProveedor", &TSerie::PrinterFmtPedidoProveedor},
    {"PrinterFmtParteTransferencia", &TSerie::PrinterFmtParteTransferencia},
    {"PrinterFmtFormulaFabricacion", &TSerie::PrinterFmtFormulaFabricacion},
    {"PrinterFmtParteFabricacion", &TSerie::PrinterFmtParteFabricacion},
    {"PrinterFmtPedidoCliente", &TSerie::PrinterFmtPedidoCliente},
    {"PrinterFmtPresupuestoVenta", &TSerie::PrinterFmtPresupuestoVenta},
    {"PrinterFmtPropuestaCompra", &TSerie::PrinterFmtPropuestaCompra},
    {"PrinterFmtOrdenReparacion", &TSerie::PrinterFmtOrdenReparacion},
    {"PrinterFmtUdsClienteArticulo", &TSerie::PrinterFmtUdsClienteArticulo},
    {"FmtRecibo", &TSerie::FmtRecibo},
    {"PrinterFmtRecibo", &TSerie::PrinterFmtRecibo},
    {"FmtPagare", &TSerie::FmtPagare},
    {"PrinterFmtPagare", &TSerie::PrinterFmtPagare},
    {"FmtReservaHotel", &TSerie::FmtReservaHotel},
    {"PrinterFmtReservaHotel", &TSerie::PrinterFmtReservaHotel},
    {"FmtCartaBienvenida", &TSerie::FmtCartaBienvenida},
    {"PrinterFmtCartaBienvenida", &TSerie::PrinterFmtCartaBienvenida},
    {"FmtJustificanteDeposito", &TSerie::FmtJustificanteDeposito},
    {"PrinterFmtJustificanteDeposito", &TSerie::PrinterFmtJustificanteDeposito},
};

// Every counter and first number (all start at 1). SIGMOVIMIENTOCAJA is not
// in the row's statements: only its own counter update writes it.
const CampoEntero kContadores[] = {
    {"SIGUIENTETICKET", &TSerie::SIGUIENTETICKET},
    {"SIGUIENTEFACTURA", &TSerie::SIGUIENTEFACTURA},
    {"SIGFACTURACOMPRA", &TSerie::SIGFACTURACOMPRA},
    {"SIGALBARANVENTA", &TSerie::SIGALBARANVENTA},
    {"SIGALBARANCOMPRA", &TSerie::SIGALBARANCOMPRA},
    {"SIGPEDIDOVENTA", &TSerie::SIGPEDIDOVENTA},
    {"SIGPEDIDOCOMPRA", &TSerie::SIGPEDIDOCOMPRA},
    {"SIGPRESUPUESTOVENTA", &TSerie::SIGPRESUPUESTOVENTA},
    {"SIGPRESUPUESTOCOMPRA", &TSerie::SIGPRESUPUESTOCOMPRA},
    {"SIGPARTEENTRADA", &TSerie::SIGPARTEENTRADA},
    {"SIGPARTESALIDA", &TSerie::SIGPARTESALIDA},
    {"SIGPARTETRANSFERENCIA", &TSerie::SIGPARTETRANSFERENCIA},
    {"SIGPARTEINVENTARIO", &TSerie::SIGPARTEINVENTARIO},
    {"SIGPARTEFABRICACION", &TSerie::SIGPARTEFABRICACION},
    {"INIFACTURAVENTA", &TSerie::INIFACTURAVENTA},
    {"INIFACTURACOMPRA", &TSerie::INIFACTURACOMPRA},
    {"INIALBARANVENTA", &TSerie::INIALBARANVENTA},
    {"INIALBARANCOMPRA", &TSerie::INIALBARANCOMPRA},
    {"SIGMOVIMIENTOCAJA", &TSerie::SIGMOVIMIENTOCAJA},
    {"SIGNUMCOMANDA", &TSerie::SIGNUMCOMANDA},
    {"SIGORDENREPARACION", &TSerie::SIGORDENREPARACION},
    {"INIPEDIDOCLI", &TSerie::INIPEDIDOCLI},
    {"INIPEDIDOCOM", &TSerie::INIPEDIDOCOM},
    {"INIOFERTACOM", &TSerie::INIOFERTACOM},
    {"INIOFERTACLI", &TSerie::INIOFERTACLI},
    {"SIGRESERVAHOTEL", &TSerie::SIGRESERVAHOTEL},
    {"INIRESERVAHOTEL", &TSerie::INIRESERVAHOTEL},
};

// The S/N flags.
const CampoFlag kFlags[] = {
    {"RECTIFICATIVA", &TSerie::RECTIFICATIVA}, {"RETENCIONES", &TSerie::RETENCIONES},
    {"TASAS", &TSerie::TASAS},                 {"IMPESPECIALES", &TSerie::IMPESPECIALES},
    {"DAZUDAZED", &TSerie::DAZUDAZED},         {"RetSobreTotal", &TSerie::RetSobreTotal},
    {"CONRECARGO", &TSerie::CONRECARGO},
};

// The columns of the row's insert and update, in their order.
const char *const kColumnas[] = {
    "SERIE_", "PREFIJO", "SUFIJO", "DESCRIPCION", "NIF", "NOMBRE_FISCAL", "NOMBRE_COMERCIAL", "ACTIVO", "DIRECCION",
    "POBLACION", "PROVINCIA", "CPOSTAL", "TELEFONO1", "TELEFONO2", "FAX", "EMAIL", "WWW", "CTACON_VENTAS",
    "CTACON_IVA_REP", "CTACON_RETENCIONES", "CTACON_COMPRAS", "CTACON_IVA_SOP", "CTACON_RETEN_COMPRAS",
    "SIGUIENTETICKET", "SIGUIENTEFACTURA", "SIGFACTURACOMPRA", "SIGALBARANVENTA", "SIGALBARANCOMPRA",
    "SIGPEDIDOVENTA", "SIGPEDIDOCOMPRA", "SIGPRESUPUESTOVENTA", "SIGPRESUPUESTOCOMPRA", "SIGPARTEENTRADA",
    "SIGPARTESALIDA", "SIGPARTETRANSFERENCIA", "SIGPARTEINVENTARIO", "SIGPARTEFABRICACION", "INIFACTURAVENTA",
    "INIFACTURACOMPRA", "INIALBARANVENTA", "INIALBARANCOMPRA", "INIPEDIDOCLI", "INIPEDIDOCOM", "INIOFERTACLI",
    "INIOFERTACOM", "REG_MERCANTIL", "SIGORDENREPARACION", "SIGNUMCOMANDA", "FmtAlbaranVenta", "FmtAlbaranCompra",
    "FmtFacturaVenta", "FmtFacturaCompra", "FmtParteInventario", "FmtParteSalida", "FmtParteEntrada",
    "FmtPedidoProveedor", "FmtPedidoCliente", "FmtPresupuestoVenta", "FmtPropuestaCompra", "FmtParteTransferencia",
    "FmtFormulaFabricacion", "FmtParteFabricacion", "FmtOrdenReparacion", "FmtUdsClienteArticulo",
    "PrinterFmtAlbaranVenta", "PrinterFmtAlbaranCompra", "PrinterFmtFacturaVenta", "PrinterFmtFacturaCompra",
    "PrinterFmtParteInventario", "PrinterFmtParteSalida", "PrinterFmtParteEntrada", "PrinterFmtPedidoProveedor",
    "PrinterFmtPedidoCliente", "PrinterFmtPresupuestoVenta", "PrinterFmtPropuestaCompra",
    "PrinterFmtParteTransferencia", "PrinterFmtFormulaFabricacion", "PrinterFmtParteFabricacion",
    "PrinterFmtOrdenReparacion", "PrinterFmtUdsClienteArticulo", "RECTIFICATIVA", "RETENCIONES", "TASAS",
    "IMPESPECIALES", "EAN13", "CRITERIOCAJA", "PrinterFmtRecibo", "PrinterFmtPagare", "FmtRecibo", "FmtPagare",
    "Provincia_", "Pais_", "MUNICIPIO_", "MUNICIPIO", "DAZUDAZED", "IDDISPOSITIVO", "RetSobreTotal", "TEXTORGPD",
    "ROPO", "CONRECARGO", "SIGRESERVAHOTEL", "INIRESERVAHOTEL", "FmtReservaHotel", "FmtCartaBienvenida",
    "PrinterFmtReservaHotel", "PrinterFmtCartaBienvenida", "FmtJustificanteDeposito",
    "PrinterFmtJustificanteDeposito",
};

// "a, b, c" over the columns, a few to a line, but those `omitir` names.
std::vector<std::string> Lista(const std::string &first, const std::string &last, std::string (*item)(const char *),
                               bool saltarClave, const std::set<std::string> &omitir = {}) {
    // `first` and `last` are the fixed text around the list and get lines of their own; `item`
    // gives the text for one column, such as "NIF", ":NIF" or "NIF = :NIF".
    std::vector<std::string> lines{first};
    std::string line;
    int enLinea = 0;
    bool primero = true;
    for (const char *c : kColumnas) {
        // The update leaves the key out of its SET list, since SERIE_ only picks the row in the
        // WHERE clause.
        if (saltarClave && std::string(c) == "SERIE_") continue;
        // The comparison is exact, so a name in `omitir` must be spelled as in kColumnas, capitals
        // included.
        if (omitir.count(c)) continue;
        // The comma goes before an item, even when that item opens a new line. In the insert the
        // first line ends with NOMBRE_FISCAL and the second starts with ", NOMBRE_COMERCIAL", so a
        // line break never loses or doubles a separator, and skipped columns leave none behind.
        if (!primero) line += ", ";
        primero = false;
        line += item(c);
        if (++enLinea == 6) {
            lines.push_back(line);
            line.clear();
            enLinea = 0;
        }
    }
    // The last columns seldom fill a line of six; without this step they would be missing from the
    // statement.
    if (!line.empty()) lines.push_back(line);
    lines.push_back(last);
    return lines;
}

std::vector<std::string> InsertSql() {
    // Both lists run over kColumnas with nothing left out, so the nth marker in VALUES always
    // belongs to the nth column. Changing the order of kColumnas is therefore harmless, but a
    // column added there needs a parameter of the same name from Parametros.
    std::vector<std::string> sql = Lista("INSERT INTO SERIE (", ")", [](const char *c) { return std::string(c); }, false);
    std::vector<std::string> values =
        Lista("VALUES (", ")", [](const char *c) { return std::string(":") + c; }, false);
    sql.insert(sql.end(), values.begin(), values.end());
    return sql;
}

std::vector<std::string> UpdateSql(const std::set<std::string> &omitir) {
    // The SET list cannot end up empty: `omitir` is filled from the counters alone, and the text
    // columns always remain.
    return Lista("UPDATE SERIE SET", "WHERE SERIE_ = :SERIE_",
                 [](const char *c) { return std::string(c) + " = :" + c; }, true, omitir);
}

}  // namespace

// The municipality is held by pointer and must exist before the body runs, because Init,
// Parametros and Assign dereference it without a test.
TSerie::TSerie() : Municipio(std::make_unique<TMunicipio>()) {
    NombreObjeto = "Serie";
    TipoObjeto = "SERIE";
    NombreTabla = "SERIE";
    CamposClave = "SERIE_";
    ClaveNumerica = true;
    // A virtual call made in a constructor runs this class's version, so a class derived from
    // TSerie would not get its own Init called here.
    Init();
}

TSerie::~TSerie() = default;

// Brings every field in the tables back to its starting value, then those the tables do not hold.
// SetDatos leaves a field untouched when its column is missing, so these values are what such a
// field shows after a read into a fresh object.
void TSerie::Init() {
    SERIE_ = 0;
    for (const auto &t : kTextos) (this->*t.campo).clear();
    PROVINCIA.clear();
    for (const auto &c : kContadores) this->*c.campo = 1;
    for (const auto &f : kFlags) this->*f.campo = false;
    // These two start at something other than false or empty, so they are set by hand: a new
    // series is active, and CRITERIOCAJA holds the character 'N'.
    ACTIVO = true;
    CRITERIOCAJA = 'N';
    Provincia.Init();
    Pais.Init();
    Municipio->Init();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

// Reads the columns in three ways: directly, only if present, or inside a group that stops at the
// first failure. An exception from a direct read outside the groups leaves the method before the
// flags are set, with the fields above it already changed.
void TSerie::SetDatos(const db::Query &ds) {
    auto texto = [&](const char *c, std::string &campo) { campo = ds.field(c).asString(); };
    auto entero = [&](const char *c, int &campo) { campo = ds.field(c).asInteger(); };
    auto flag = [&](const char *c, bool &campo) { campo = MarcaSi(ds.field(c).asString()); };
    // A missing column leaves the field with the value it had, which is not necessarily the empty
    // text if the object was used before.
    auto textoSiHay = [&](const char *c, std::string &campo) {
        if (ds.hasField(c)) texto(c, campo);
    };

    entero("SERIE_", SERIE_);
    textoSiHay("PREFIJO", PREFIJO);
    textoSiHay("SUFIJO", SUFIJO);
    // ACTIVO is a number here, and any value above 0 counts as active; Parametros writes it back
    // as 1 or 0.
    if (ds.hasField("ACTIVO")) ACTIVO = ds.field("ACTIVO").asInteger() > 0;

    flag("RECTIFICATIVA", RECTIFICATIVA);
    texto("DESCRIPCION", DESCRIPCION);
    texto("NIF", NIF);
    texto("NOMBRE_FISCAL", NOMBRE_FISCAL);
    texto("NOMBRE_COMERCIAL", NOMBRE_COMERCIAL);
    texto("DIRECCION", DIRECCION);
    texto("POBLACION", POBLACION);
    texto("PROVINCIA", PROVINCIA);
    // The row's PROVINCIA is written from the province object: load it there
    // too, so that a series read and saved again keeps its province name.
    Provincia.SetNombre(PROVINCIA);
    texto("CPOSTAL", CPOSTAL);
    texto("TELEFONO1", TELEFONO1);
    texto("TELEFONO2", TELEFONO2);
    texto("FAX", FAX);
    texto("EMAIL", EMAIL);
    texto("WWW", WWW);
    texto("CTACON_VENTAS", CTACON_VENTAS);
    texto("CTACON_IVA_REP", CTACON_IVA_REP);
    texto("CTACON_RETENCIONES", CTACON_RETENCIONES);
    entero("SIGUIENTETICKET", SIGUIENTETICKET);
    entero("SIGUIENTEFACTURA", SIGUIENTEFACTURA);

    // Columns that older tables lack: the group ends at the first one missing.
    try {
        // The order of these reads matters. If SIGPEDIDOVENTA is missing, the fields above it
        // already have the row's values, while those from there to the end of the block keep what
        // they held before, which is 1 for a counter after Init. A column read directly should
        // therefore go after those that tables are more likely to have.
        texto("CTACON_COMPRAS", CTACON_COMPRAS);
        texto("CTACON_IVA_SOP", CTACON_IVA_SOP);
        texto("CTACON_RETEN_COMPRAS", CTACON_RETEN_COMPRAS);
        entero("SIGFACTURACOMPRA", SIGFACTURACOMPRA);
        entero("SIGALBARANVENTA", SIGALBARANVENTA);
        entero("SIGALBARANCOMPRA", SIGALBARANCOMPRA);
        entero("SIGPEDIDOVENTA", SIGPEDIDOVENTA);
        entero("SIGPEDIDOCOMPRA", SIGPEDIDOCOMPRA);
        entero("SIGPRESUPUESTOVENTA", SIGPRESUPUESTOVENTA);
        entero("SIGPRESUPUESTOCOMPRA", SIGPRESUPUESTOCOMPRA);
        entero("SIGPARTEENTRADA", SIGPARTEENTRADA);
        entero("SIGPARTESALIDA", SIGPARTESALIDA);
        entero("SIGPARTETRANSFERENCIA", SIGPARTETRANSFERENCIA);
        entero("SIGPARTEINVENTARIO", SIGPARTEINVENTARIO);
        entero("SIGPARTEFABRICACION", SIGPARTEFABRICACION);
        entero("SIGORDENREPARACION", SIGORDENREPARACION);
        entero("SIGNUMCOMANDA", SIGNUMCOMANDA);
        entero("INIFACTURAVENTA", INIFACTURAVENTA);
        entero("INIFACTURACOMPRA", INIFACTURACOMPRA);
        entero("INIALBARANVENTA", INIALBARANVENTA);
        entero("INIALBARANCOMPRA", INIALBARANCOMPRA);
        entero("INIPEDIDOCLI", INIPEDIDOCLI);
        entero("INIPEDIDOCOM", INIPEDIDOCOM);
        texto("REG_MERCANTIL", REG_MERCANTIL);
        entero("SIGMOVIMIENTOCAJA", SIGMOVIMIENTOCAJA);
        flag("RETENCIONES", RETENCIONES);
        flag("RetSobreTotal", RetSobreTotal);
        flag("TASAS", TASAS);
        flag("IMPESPECIALES", IMPESPECIALES);
        texto("EAN13", EAN13);
        // The row's codes are spread over several objects: the province takes its own, and the
        // country's goes both to the province's country and to Pais. Parametros writes the country
        // from Pais, so dropping that second copy would lose the country on the next save.
        Provincia.SetCodigo(ds.field("PROVINCIA_").asInteger());
        texto("PROVINCIA", PROVINCIA);
        Provincia.Pais->PAIS_ = ds.field("PAIS_").asInteger();
        Pais.SetCodigo(Provincia.Pais->PAIS_);
        // These two are tested first because a missing municipality column would otherwise end the
        // group and leave the reads below undone.
        if (ds.hasField("MUNICIPIO_")) Municipio->SetCodigo(ds.field("MUNICIPIO_").asInteger());
        if (ds.hasField("MUNICIPIO")) Municipio->SetNombre(ds.field("MUNICIPIO").asString());
        flag("DAZUDAZED", DAZUDAZED);
        texto("IDDISPOSITIVO", IDDISPOSITIVO);
        entero("SIGRESERVAHOTEL", SIGRESERVAHOTEL);
        entero("INIRESERVAHOTEL", INIRESERVAHOTEL);
    } catch (const std::exception &) {
    }

    // The first quote numbers are written with the row: read them back too.
    if (ds.hasField("INIOFERTACLI")) entero("INIOFERTACLI", INIOFERTACLI);
    if (ds.hasField("INIOFERTACOM")) entero("INIOFERTACOM", INIOFERTACOM);

    try {
        // Each name is looked up in kTextos to find its member, and the read follows the order of
        // this list, not that of the table. The spelling must match kTextos exactly: a name with
        // no match there is passed over without an error. The first missing column ends the whole
        // block.
        for (const char *c : {"FmtAlbaranVenta", "FmtAlbaranCompra", "FmtFacturaVenta", "FmtFacturaCompra",
                              "FmtParteInventario", "FmtParteSalida", "FmtParteEntrada", "FmtPedidoProveedor",
                              "FmtPedidoCliente", "FmtPresupuestoVenta", "FmtPropuestaCompra",
                              "FmtParteTransferencia", "FmtFormulaFabricacion", "FmtParteFabricacion",
                              "FmtOrdenReparacion", "FmtUdsClienteArticulo", "PrinterFmtAlbaranVenta",
                              "PrinterFmtAlbaranCompra", "PrinterFmtFacturaVenta", "PrinterFmtFacturaCompra",
                              "PrinterFmtParteInventario", "PrinterFmtParteSalida", "PrinterFmtParteEntrada",
                              "PrinterFmtPedidoProveedor", "PrinterFmtParteTransferencia",
                              "PrinterFmtFormulaFabricacion", "PrinterFmtParteFabricacion",
                              "PrinterFmtPedidoCliente", "PrinterFmtPresupuestoVenta", "PrinterFmtPropuestaCompra",
                              "PrinterFmtOrdenReparacion", "PrinterFmtUdsClienteArticulo", "FmtRecibo", "FmtPagare",
                              "PrinterFmtRecibo", "PrinterFmtPagare"}) {
            for (const auto &t : kTextos)
                if (std::string(t.columna) == c) texto(c, this->*t.campo);
        }
        // Although tested one by one, these still sit inside the block, so a format column missing
        // from the list above leaves them unread as well.
        textoSiHay("FmtReservaHotel", FmtReservaHotel);
        textoSiHay("FmtCartaBienvenida", FmtCartaBienvenida);
        textoSiHay("PrinterFmtReservaHotel", PrinterFmtReservaHotel);
        textoSiHay("PrinterFmtCartaBienvenida", PrinterFmtCartaBienvenida);
        textoSiHay("FmtJustificanteDeposito", FmtJustificanteDeposito);
        textoSiHay("PrinterFmtJustificanteDeposito", PrinterFmtJustificanteDeposito);
    } catch (const std::exception &) {
    }

    textoSiHay("TEXTORGPD", TEXTORGPD);
    textoSiHay("ROPO", ROPO);
    if (ds.hasField("CONRECARGO")) flag("CONRECARGO", CONRECARGO);

    // Only the first character is kept, and an empty column gives the character 0 because there is
    // no first character to take. This read is outside the groups, so the query must supply the
    // column.
    std::string criterio = ds.field("CRITERIOCAJA").asString();
    CRITERIOCAJA = criterio.empty() ? '\0' : criterio[0];

    // Parametros() is built from the fields as they now stand, so this must stay after the last
    // assignment. A field loaded later would look changed to Actualizar although nobody had
    // touched it.
    fila_.Leer(ds, Parametros(), {"SERIE_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

// Builds the named values that the insert, the update and fila_ all share. kColumnas spells two
// markers Provincia_ and Pais_ while the names here are PROVINCIA_ and PAIS_, so binding them
// depends on names being matched without regard to case.
SqlParams TSerie::Parametros() const {
    SqlParams p;
    p.emplace_back("SERIE_", SERIE_);
    for (const auto &t : kTextos) p.emplace_back(t.columna, this->*t.campo);
    // The cash movement counter has no marker in kColumnas, so a value for it would have nothing
    // to bind to.
    for (const auto &c : kContadores)
        if (std::string(c.columna) != "SIGMOVIMIENTOCAJA") p.emplace_back(c.columna, this->*c.campo);
    for (const auto &f : kFlags) p.emplace_back(f.columna, framework::SN(this->*f.campo));
    p.emplace_back("ACTIVO", ACTIVO ? 1 : 0);
    // The name comes from the province object, so a change made only to the PROVINCIA field is not
    // saved.
    p.emplace_back("PROVINCIA", Provincia.PROVINCIA);
    // A character 0 (an empty column read back) is written as the empty text.
    p.emplace_back("CRITERIOCAJA", CRITERIOCAJA == '\0' ? std::string() : std::string(1, CRITERIOCAJA));
    // Code 0 means that no province is set and is stored as NULL: 28 is bound as 28, 0 as a null
    // value. The country below follows the same rule.
    p.emplace_back("PROVINCIA_", Provincia.PROVINCIA_ == 0 ? db::Value() : db::Value(Provincia.PROVINCIA_));
    p.emplace_back("PAIS_", Pais.PAIS_ == 0 ? db::Value() : db::Value(Pais.PAIS_));
    // The municipality's code and name stand or fall together. With a code of 0 or less both are
    // stored as NULL, even if a name has been filled in.
    bool conMunicipio = Municipio->MUNICIPIO_ >= 1;
    p.emplace_back("MUNICIPIO_", conMunicipio ? db::Value(Municipio->MUNICIPIO_) : db::Value());
    p.emplace_back("MUNICIPIO", conMunicipio ? db::Value(Municipio->MUNICIPIO) : db::Value());
    return p;
}

// The flags are set before the attempt, so a refused insert leaves the series marked as new and a
// later save can insert it again. After a success it is neither new nor loaded.
int TSerie::Insertar(db::Statement &s) {
    SetNuevo(true);
    SetModificado(false);
    try {
        // Every parameter is bound before the statement runs: a value that
        // cannot be bound stops the insert instead of storing NULLs.
        int rows = framework::Ejecutar(s, InsertSql(), Parametros());
        SetNuevo(false);
        SetModificado(false);
        SetCargado(false);
        return rows;
    } catch (const std::exception &e) {
        // The exception ends here: the user sees the reason, and the caller learns of the failure
        // only from the 0 returned, so it must check the row count before going on with a
        // transaction.
        ShowCustomMessage(std::string("Save - Series de facturación: \n\n") + framework::TextoRechazo(e, NombreRegistro()));
        return 0;
    }
}

// Writes the row without the counters that are unchanged since the read. The values are adjusted
// in a local list, so the object's own fields stay as they are whether the update succeeds or not.
int TSerie::Actualizar(db::Statement &s) {
    SetNuevo(false);
    SetModificado(false);
    try {
        SqlParams params = Parametros();
        fila_.Devolver(params);
        // A counter this series did not change since its read is not its
        // to write: documents numbered meanwhile moved it on.
        std::set<std::string> omitir;
        // Suppose SIGUIENTEFACTURA was read as 120 and other invoices have since moved the row to
        // 125. Writing 120 back would hand out used numbers, so the column is left out and 125
        // stands. If the user changed it to 200, it no longer matches the value read and is
        // written. SIGMOVIMIENTOCAJA is in this table too, but leaving it out changes nothing, as
        // the statement never names it.
        for (const auto &c : kContadores)
            if (fila_.ComoSeLeyo(c.columna, params)) omitir.insert(c.columna);
        // The same set removes the values here and the columns in UpdateSql, so that every value
        // left to bind still has its marker in the statement.
        std::erase_if(params, [&](const auto &p) { return omitir.count(p.first) > 0; });
        int rows = framework::Ejecutar(s, UpdateSql(omitir), params);
        SetCargado(true);
        SetNuevo(false);
        SetModificado(false);
        return rows;
    } catch (const std::exception &e) {
        ShowCustomMessage(std::string("Update - Series de facturación: \n\n") +
                          framework::TextoRechazo(e, NombreRegistro()));
        // As in Insertar, 0 is the caller's only sign of a refusal. Nuevo and Modificado were
        // cleared before the attempt and stay false.
        return 0;
    }
}

// Reads the series through the base class, then its country with the same query object. The count
// is kept in a local first, so the result tells whether the series was found, whatever the
// country's read returns.
int TSerie::Consultar(db::Query &q) {
    int count = TObjetoGestion::Consultar(q);
    if (count > 0) {
        Pais.Consultar(q);
        // This comes after the country's read because Parametros() includes the country's code.
        fila_.Escritos(Parametros(), {"SERIE_"});
    }
    return count;
}

// Copies the data of another series but not its flags or fila_, so the target stays new or loaded
// as it was. The cash movement counter is not copied either.
TSerie &TSerie::Assign(const TSerie &other) {
    if (&other == this) return *this;
    SERIE_ = other.SERIE_;
    for (const auto &t : kTextos) {
        std::string c = t.columna;
        // The two formats named here keep the target's own values, while all other texts are
        // copied.
        if (c != "FmtUdsClienteArticulo" && c != "PrinterFmtUdsClienteArticulo") this->*t.campo = other.*t.campo;
    }
    PROVINCIA = other.PROVINCIA;
    for (const auto &c : kContadores)
        if (std::string(c.columna) != "SIGMOVIMIENTOCAJA") this->*c.campo = other.*c.campo;
    for (const auto &f : kFlags) this->*f.campo = other.*f.campo;
    ACTIVO = other.ACTIVO;
    CRITERIOCAJA = other.CRITERIOCAJA;
    // Provincia.Assign is declared to leave the country out. The row's country is written from
    // Pais, so the next line is what carries it over.
    Provincia.Assign(other.Provincia);
    Pais.Assign(other.Pais);
    // The contents are copied, not the pointer: each series owns its municipality, and a later
    // change to one does not reach the other.
    Municipio->Assign(*other.Municipio);
    return *this;
}

// ---- Counters ----------------------------------------------------------------

int TSerie::ActualizarContador(db::Statement &s, const char *columna, int &contador, int value) {
    // A column name cannot be bound as a parameter, so it becomes part of the SQL text, and the
    // methods below pass it as a literal. For SIGUIENTEFACTURA the text is "UPDATE SERIE SET
    // SIGUIENTEFACTURA = :SIGUIENTEFACTURA WHERE SERIE_ = :SERIE_". Only this column is touched,
    // so unsaved edits to other fields stay in memory.
    std::string c = columna;
    int rows = framework::Ejecutar(s, {"UPDATE SERIE SET " + c + " = :" + c + " WHERE SERIE_ = :SERIE_"},
                                   {{"SERIE_", SERIE_}, {c, value}});
    // The member follows the table: if no row has this key, or the statement throws, it keeps its
    // old number. The value is stored as given, without a check that it is higher than the last.
    if (rows > 0) contador = value;
    return rows;
}

// Here and in the methods below, the column name and the member must belong together. A mismatch
// would compile, yet store the number in one counter and show it in another.
int TSerie::ActualizarSiguienteFactura(db::Statement &s, int value) {
    return ActualizarContador(s, "SIGUIENTEFACTURA", SIGUIENTEFACTURA, value);
}
int TSerie::ActualizarSigFacturaCompra(db::Statement &s, int value) {
    return ActualizarContador(s, "SIGFACTURACOMPRA", SIGFACTURACOMPRA, value);
}
int TSerie::ActualizarSigAlbaranVenta(db::Statement &s, int value) {
    return ActualizarContador(s, "SIGALBARANVENTA", SIGALBARANVENTA, value);
}
int TSerie::ActualizarSigAlbaranCompra(db::Statement &s, int value) {
    return ActualizarContador(s, "SIGALBARANCOMPRA", SIGALBARANCOMPRA, value);
}
int TSerie::ActualizarSigPedidoCompra(db::Statement &s, int value) {
    return ActualizarContador(s, "SIGPEDIDOCOMPRA", SIGPEDIDOCOMPRA, value);
}
// The number is read back by the first group in SetDatos, so a query without that column leaves
// the member as it was.
int TSerie::ActualizarSigMovimientoCaja(db::Statement &s, int value) {
    return ActualizarContador(s, "SIGMOVIMIENTOCAJA", SIGMOVIMIENTOCAJA, value);
}
int TSerie::ActualizarSigPedidoVenta(db::Statement &s, int value) {
    return ActualizarContador(s, "SIGPEDIDOVENTA", SIGPEDIDOVENTA, value);
}
int TSerie::ActualizarSigPresupuestoVenta(db::Statement &s, int value) {
    return ActualizarContador(s, "SIGPRESUPUESTOVENTA", SIGPRESUPUESTOVENTA, value);
}
// If the table lacks this column, the statement's error reaches the caller, whereas SetDatos
// tolerates the absence.
int TSerie::ActualizarSigPresupuestoCompra(db::Statement &s, int value) {
    return ActualizarContador(s, "SIGPRESUPUESTOCOMPRA", SIGPRESUPUESTOCOMPRA, value);
}
