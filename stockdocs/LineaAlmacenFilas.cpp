// The stock line's own row and its satellites: the property values of its
// breakdown, the breakdown itself when new, the intrastat row and the
// public-sector e-invoice extension.
#include "stockdocs/LineaAlmacen.h"

#include "catalogue/Almacen.h"
#include "catalogue/Desglose.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/Oferta.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Tasa.h"
#include "framework/Magnitud.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"

#include <cmath>
#include <exception>
#include <functional>
#include <stdexcept>

namespace {

// A date whose whole-day part is 0 is no date; a date is written without its time.
bool HayFecha(db::DateTime fecha) { return std::trunc(fecha.days()) != 0; }
// The test truncates, so a bare time such as 0.75 counts as no date and binds null, while a
// negative day does count: -3.5 truncates to -3 and is bound.
db::Value FechaONula(db::DateTime fecha) { return HayFecha(fecha) ? db::Value(fecha.date()) : db::Value(); }
// The invoicing period counts from day 1.
bool HayPeriodo(db::DateTime fecha) { return std::trunc(fecha.days()) >= 1; }
// Stricter than FechaONula on negative days: -3.5 binds null here, and so does 0.75, while 1.25 is
// bound as its date part.
db::Value PeriodoONulo(db::DateTime fecha) { return HayPeriodo(fecha) ? db::Value(fecha.date()) : db::Value(); }

// The text list as the suite's other terminals store it: every line ended by CR LF.
db::Value TextoConSaltos(const std::vector<std::string> &lineas) {
    // The ending follows the last line too: {"a", "b"} gives "a\r\nb\r\n". A list holding one
    // empty line gives "\r\n", so it does not reach VacioONulo as empty text the way a list with
    // no lines does.
    std::string texto;
    for (const std::string &l : lineas) texto += l + "\r\n";
    return framework::VacioONulo(texto);
}

// The document of the line's side, or a clear error without one.
const TDocumento &DocumentoDe(const TLineaAlmacen &l) {
    // Throwing here stops a write before a key is built from nothing. Methods for which a missing
    // document is normal, such as Consultar and RecordarEscritos, test GetDocumento() themselves
    // and return before they get this far.
    const TDocumento *doc = l.GetDocumento();
    if (!doc) throw std::logic_error("La línea no pertenece a ningún documento");
    return *doc;
}

// The four-part key shared by the line's row and its satellite tables. The line number comes from
// NUM_LIN_ART but is bound as NUM_LIN. The document's Serie is dereferenced, so it must be set.
// Throws, through DocumentoDe, when the line has no document.
SqlParams ClaveDe(const TLineaAlmacen &l) {
    const TDocumento &doc = DocumentoDe(l);
    return {{"TIPO_", doc.GetTipo()},
            {"SERIE_", doc.Serie->SERIE_},
            {"NUMERO_", doc.GetNumero()},
            {"NUM_LIN", l.NUM_LIN_ART}};
}

}  // namespace

// ---- The line's row ---------------------------------------------------------

namespace {

// The code the line holds for a code column, as it writes it.
db::Value CodigoActual(const TLineaAlmacen &l, const std::string &columna) {
    // Each reference of the article is optional, and a missing one binds null rather than an empty
    // code. The article's own code is returned as it stands, and a column not listed below gives
    // null.
    const TArticulo &a = l.Articulo;
    if (columna == "ARTICULO_") return a.ARTICULO_;
    if (columna == "MAGNITUD_") return a.Magnitud ? db::Value(a.Magnitud->MAGNITUD_) : db::Value();
    if (columna == "IVA_") {
        // A negative code is no VAT type (-1 after construction): none is named.
        const TIva *iva = l.EsCompra() ? a.IvaCompra.get() : a.Iva;
        // Code 0 is a real code and is written; a missing type or a negative code gives null. The
        // side decides which type was looked at: the article's purchase VAT for a purchase line,
        // its sales VAT otherwise.
        return iva && iva->IVA_ >= 0 ? db::Value(iva->IVA_) : db::Value();
    }
    if (columna == "SUBFAMILIA_") return a.SubFamilia ? db::Value(a.SubFamilia->SUBFAMILIA_) : db::Value();
    if (columna == "FAMILIA_") return a.Familia ? db::Value(a.Familia->FAMILIA_) : db::Value();
    if (columna == "PROVEEDOR_") return a.Proveedor ? db::Value(a.Proveedor->PROVEEDOR_) : db::Value();
    return db::Value();
}

// The values of the line's row by parameter name; the sales-only ones on a
// sales line. SERVIDO is the member as it stands (the update derives it first).
SqlParams ValoresFila(TLineaAlmacen &l, double factor) {
    // Takes the line by non-const reference because CalcularComision below may change it. Two
    // calls in a row can also differ in HORA, which is the moment of the call, so a caller that
    // compares rows has to treat that value apart.
    const bool venta = !l.EsCompra();
    const TArticulo &a = l.Articulo;
    // The key leads the list because the same parameters serve both statements: the INSERT binds
    // it among its values and the UPDATE in its WHERE.
    SqlParams p = ClaveDe(l);
    // Some column and member names cross: column RECARGO takes PORRECARGO, while member RECARGO
    // goes to IMPORTERECARGO; IMPORTEDTO takes CUANTIADTO and IMPORTEIVA takes CUANTIAIVA.
    // PRECIOCOSTE comes from the article, not from the line. Almacen and Imagen are dereferenced
    // without a test, so both must be set, whereas Tasa may be missing.
    p.insert(p.end(),
             {{"ARTICULO_", CodigoActual(l, "ARTICULO_")},
              {"MAGNITUD_", CodigoActual(l, "MAGNITUD_")},
              {"IVA_", CodigoActual(l, "IVA_")},
              {"SUBFAMILIA_", CodigoActual(l, "SUBFAMILIA_")},
              {"FAMILIA_", CodigoActual(l, "FAMILIA_")},
              {"PROVEEDOR_", CodigoActual(l, "PROVEEDOR_")},
              {"ALMACEN_", l.Almacen->ALMACEN_},
              {"COMENTARIO", l.COMENTARIO},
              {"CONCEPTO", l.CONCEPTO},
              {"CANTIDAD", l.CANTIDAD},
              {"CANT_SERVIDA", l.CANT_SERVIDA},
              {"CANT_PEDIDA", l.CANT_PEDIDA},
              {"PRECIO", l.PRECIO},
              {"DTO", l.DTO},
              {"IMPDTO", l.IMPDTO},
              {"IMPORTEDTO", l.CUANTIADTO},
              {"DTO2", l.DTO2},
              {"IMPDTO2", l.IMPDTO2},
              {"DTO3", l.DTO3},
              {"IMPDTO3", l.IMPDTO3},
              {"DTO4", l.DTO4},
              {"IMPDTO4", l.IMPDTO4},
              {"PRECIOCOSTE", a.PRECIOCOSTE},
              {"BASE", l.BASE},
              {"IVA", l.IVA},
              {"IMPORTEIVA", l.CUANTIAIVA},
              {"RECARGO", l.PORRECARGO},
              {"IMPORTERECARGO", l.RECARGO},
              {"IMPORTETOTAL", l.IMPORTETOTAL},
              {"HORA", db::DateTime::now()},
              {"SERVIDO", l.SERVIDO},
              {"PEDIDO", l.PEDIDO},
              {"COMPRADO", l.COMPRADO},
              {"PORRETENCION", l.PORRETENCION},
              {"IMPRETENCION", l.IMPRETENCION},
              {"IMPORTETASAS", l.IMPORTETASAS},
              {"CODBARRAS", framework::VacioONulo(l.CODBARRAS)},
              {"CAJAS", l.CAJAS},
              {"IVA_TASAS", l.IVA_TASAS},
              {"IMPIVA_TASAS", l.IMPIVA_TASAS},
              {"RECARGO_TASAS", l.RECARGO_TASAS},
              {"IMPRECARGO_TASAS", l.IMPRECARGO_TASAS},
              {"tasa_", l.Tasa ? db::Value(l.Tasa->TASA_) : db::Value()},
              {"descripcion_tasa", l.descripcion_tasa},
              {"porcentaje_tasa", l.porcentaje_tasa},
              {"importe_tasa", l.importe_tasa},
              {"RETO_TIPOPER", l.RETO_TIPOPER},
              {"FACTOR", factor},
              {"BULTOSLIN", l.BULTOSLIN},
              {"LSIMG", l.Imagen->Empty() ? db::Value() : db::Value(l.Imagen->Data)},
              {"TEXTO_AMP", TextoConSaltos(l.TextoAmpliacion)}});
    // The purchase statements name none of these parameters, so they are added for a sale alone.
    // vendedor_ is bound when es_mano_obra is set; on other lines it goes out as null even if the
    // member holds a code.
    if (venta) {
        p.insert(p.end(), {{"PORCOMI", l.PORCOMISION},
                           {"IMPCOMI", l.CalcularComision()},
                           {"es_mano_obra", l.es_mano_obra ? db::Value("S") : db::Value()},
                           {"vendedor_", l.es_mano_obra ? framework::VacioONulo(l.vendedor_) : db::Value()},
                           {"oferta_", l.Oferta ? db::Value(l.Oferta->OFERTA_) : db::Value()},
                           {"TFIDE_PUNTOS_CANJEADOS", l.TFIDE_PUNTOS_CANJEADOS},
                           {"TARIFA", l.TARIFA}});
    }
    return p;
}

// The customer's or supplier's intrastat data and the article's goods code.
struct DatosIntrastat {
    // False by default, so a line for which Intrastat finds no customer or supplier gets no
    // intrastat row.
    bool Comunitario = false;
    std::string Condiciones;
    int Naturaleza = 0, Transporte = 0, Puerto = 0, Reg = 0;
};

// Looks at the sales document first, then at the purchase document if that has a supplier. With
// neither, the defaults come back, and their false Comunitario is what keeps both writers from
// inserting. The braces fill the struct by position, so the order of its fields matters.
DatosIntrastat Intrastat(const TLineaAlmacen &l) {
    DatosIntrastat d;
    if (l.DocumentoVenta) {
        const TCliente &c = l.DocumentoVenta->Cliente;
        d = {MarcaSi(c.CEE), c.INTST_CONDICIONES_, c.INTST_NATURALEZA_, c.INTST_TRANSPORTE_, c.INTST_PUERTO_,
             c.INTST_REG_};
    } else if (l.DocumentoCompra && l.DocumentoCompra->Proveedor) {
        const TProveedor &p = *l.DocumentoCompra->Proveedor;
        d = {MarcaSi(p.CEE), p.INTST_CONDICIONES_, p.INTST_NATURALEZA_, p.INTST_TRANSPORTE_, p.INTST_PUERTO_,
             p.INTST_REG_};
    }
    return d;
}

// Writes the row unconditionally: the callers have already checked that the partner is marked CEE
// and that the goods code is above 0. The statement text is theirs as well, but it must use the
// parameter names bound here. ES is "E" for a purchase and "S" for a sale, and tells the two sides
// apart in the one table.
int InsertarIntrastat(db::Statement &s, const TLineaAlmacen &l, const DatosIntrastat &d,
                      const std::vector<std::string> &sql) {
    SqlParams p = ClaveDe(l);
    p.insert(p.end(), {{"ES", l.EsCompra() ? "E" : "S"},
                       {"CONDICIONES_", d.Condiciones},
                       {"NATURALEZA_", d.Naturaleza},
                       {"TRANSPORTE_", d.Transporte},
                       {"PUERTO_", d.Puerto},
                       {"REG_", d.Reg},
                       {"CN8_", l.Articulo.INTST_CN8}});
    return framework::Ejecutar(s, sql, p);
}

// The property value rows of the line as its writes bind them (key
// included): one per value of the selected breakdown, in list order; without
// one, those it read that made no breakdown, as they were stored, while it
// has the article it read them with.
std::vector<SqlParams> FilasValores(const TLineaAlmacen &l) {
    std::vector<SqlParams> filas;
    // Puts the line's present key in front of each set of values, so rows kept from a read go out
    // under the document and number the line has now.
    const auto fila = [&](const SqlParams &valores) {
        SqlParams p = ClaveDe(l);
        p.insert(p.end(), valores.begin(), valores.end());
        filas.push_back(std::move(p));
    };
    if (const TDesglose *d = l.Articulo.Desgloses->GetSeleccionado()) {
        // The breakdown's code is written only when it has no variable values; otherwise its rows
        // carry 0 and are told apart by their property and value.
        const int desglose = d->SinValoresVariables() ? d->DESGLOSE_ : 0;
        for (int i = 0; i < d->GetNumValores(); ++i) {
            const TValorPropiedad &v = *d->GetValor(i);
            fila({{"PROPIEDAD_", v.Propiedad ? v.Propiedad->PROPIEDAD_ : std::string()},
                  {"DESGLOSE_", desglose},
                  {"ARTICULO_", l.Articulo.ARTICULO_},
                  {"VALOR_", v.VALOR},
                  {"VALOR_LIN", v.DESCRIPCION}});
        }
    } else if (l.ValoresSinDesglose.articulo == l.Articulo.ARTICULO_) {
        // The loop copies each kept row because it adds the article's code to it; the line's own
        // list must stay as read, or a second call would add the code again. If the article has
        // changed since the read, the test above fails and the line has no property rows.
        for (SqlParams p : l.ValoresSinDesglose.filas) {
            p.emplace_back("ARTICULO_", l.Articulo.ARTICULO_);
            fila(p);
        }
    }
    return filas;
}

// The line's property value rows (FilasValores), each as the line read or
// last wrote it where it did not change. In an update a row of the same
// property that another article left under the line's number gives way
// first: the key holds one row per property. The rows as written.
std::vector<SqlParams> EscribirValores(db::Statement &s, const TLineaAlmacen &l,
                                       const std::vector<SqlParams> &filas, bool reemplazar) {
    const std::string tabla = l.EsCompra() ? "VAL_PROP_LIN_ENT" : "VAL_PROP_LIN_SAL";
    // Works on a copy so that `filas` stays what the line bound while `escritas` becomes what the
    // table will hold. The callers need both lists, matched by position, to remember the write.
    std::vector<SqlParams> escritas = filas;
    l.Memoria.Valores.Devolver(escritas);
    for (const SqlParams &p : escritas) {
        // The caller's own delete in an update is limited to two articles. This one leaves the
        // article out of its condition, so a row left by a third article for the same property is
        // removed before the insert that would share its key.
        if (reemplazar) {
            SqlParams clave = ClaveDe(l);
            for (const auto &[nombre, valor] : p)
                if (nombre == "PROPIEDAD_") clave.emplace_back(nombre, valor);
            framework::Ejecutar(s,
                                {"DELETE FROM " + tabla + " ",
                                 "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN=:NUM_LIN AND "
                                 "PROPIEDAD_=:PROPIEDAD_"},
                                clave);
        }
        framework::Ejecutar(
            s,
            {"INSERT INTO " + tabla + " (",
             " TIPO_, SERIE_, NUMERO_, NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_, VALOR_LIN)",
             " VALUES(:TIPO_,:SERIE_,:NUMERO_,:NUM_LIN,:PROPIEDAD_,:DESGLOSE_,:ARTICULO_,:VALOR_,:VALOR_LIN)"},
            p);
    }
    return escritas;
}

// The box factor's parameter is its side's column.
framework::ColumnasDeParametros ColumnasFila(const TLineaAlmacen &l) {
    // ValoresFila binds the factor as FACTOR on both sides, but the table read back has FACTORC or
    // FACTORV. Without this mapping the value read could not be matched by name with the value
    // written.
    return {{"FACTOR", l.EsCompra() ? "FACTORC" : "FACTORV"}};
}

// The rows just written become what the line remembers: what it bound
// (`escritos`) and what the rows now hold (`guardados`), by parameter.
void RecordarEscritura(framework::TFilaLeida &fila, const SqlParams &escritos, const SqlParams &guardados) {
    // Leer takes the stored values first and the bound ones second, the reverse of this function's
    // own order. Both are the same type, so the compiler would not notice a swap.
    fila.Leer(guardados, escritos, {});
}

}  // namespace

namespace {

// The columns of a line's row other terminals' servings, orders and
// purchases write while a copy of the line is in memory.
framework::TFilaLeida::Tomadas TomadasDe(const TLineaAlmacen &l) {
    // The column list goes together with the names tested in TomarAlmacenado: a column added here
    // also needs a branch there to reach its member.
    return {l.EsCompra() ? "LINEAENTRADA" : "LINEASALIDA",
            {"TIPO_", "SERIE_", "NUMERO_", "NUM_LIN"},
            {"CANT_SERVIDA", "SERVIDO", "CANT_PEDIDA", "PEDIDO", "COMPRADO"}};
}

}  // namespace

// A snapshot of the six serving, order and purchase members, to be put back with SetTomado. The
// values are given by position, so their order must follow the fields of TTomado. CANT_COMPRADA is
// included although TomarAlmacenado does not touch it.
TLineaAlmacen::TTomado TLineaAlmacen::Tomado() const {
    return {CANT_SERVIDA, CANT_PEDIDA, CANT_COMPRADA, SERVIDO, PEDIDO, COMPRADO};
}

// Restores the states as they were saved instead of deriving them from the quantities. This
// matters for an over-served line, whose SERVIDO cannot be worked out again from CANT_SERVIDA and
// CANTIDAD.
void TLineaAlmacen::SetTomado(const TTomado &t) {
    CANT_SERVIDA = t.CANT_SERVIDA;
    CANT_PEDIDA = t.CANT_PEDIDA;
    CANT_COMPRADA = t.CANT_COMPRADA;
    SERVIDO = t.SERVIDO;
    PEDIDO = t.PEDIDO;
    COMPRADO = t.COMPRADO;
}

// Brings into the members what the row now holds in the shared columns, so that the update about
// to run does not write back old figures. It works in the caller's transaction, and an empty
// answer leaves the line and its memory untouched.
void TLineaAlmacen::TomarAlmacenado(db::Transaction &tr) {
    const SqlParams almacenados = Memoria.Fila.Almacenados(tr, TomadasDe(*this), EscrituraFila());
    if (almacenados.empty()) return;
    for (const auto &[columna, valor] : almacenados) {
        if (columna == "CANT_SERVIDA") CANT_SERVIDA = valor.toDouble();
        if (columna == "CANT_PEDIDA") CANT_PEDIDA = valor.toDouble();
        if (columna == "SERVIDO") SERVIDO = valor.toInt();
        if (columna == "PEDIDO") PEDIDO = valor.toInt();
        if (columna == "COMPRADO") COMPRADO = valor.toInt();
    }
    // EscrituraFila is called again, after the members have changed, so that the memory pairs the
    // stored values with what the line would now bind. The list built before the loop still has
    // the old figures.
    Memoria.Fila.Tomar(almacenados, EscrituraFila());
}

// With CANTIDAD 10, a served 0 gives state 0, 4 gives 2, 10 gives 1, and 12 leaves the state
// alone. The zero test comes first, so a line with CANTIDAD 0 and nothing served is 0, not 1. On a
// return of -5 with -2 served, no branch applies and the state stays.
void TLineaAlmacen::DerivarServido() {
    // An over-served line keeps the state it had: other terminals rely on it.
    if (CANT_SERVIDA == 0)
        SERVIDO = 0;
    else if (CANT_SERVIDA < CANTIDAD)
        SERVIDO = 2;
    else if (CANT_SERVIDA == CANTIDAD)
        SERVIDO = 1;
}

// Builds the row as it would be written at this moment. The factor starts at 1.0, which stands if
// FactorCaja does not set it. Not a plain getter: it goes through CalcularComision and takes a new
// HORA each time.
SqlParams TLineaAlmacen::EscrituraFila() {
    double factor = 1.0;
    FactorCaja(factor);
    return ValoresFila(*this, factor);
}

std::vector<SqlParams> TLineaAlmacen::EscrituraValores() const { return FilasValores(*this); }

// An empty list means there is no extension row to write, and GuardarAmpliacionFace relies on
// that. One filled field is enough for a whole row: with num_lin_pedido 3 and nothing else, the
// row has the key, the 3 and null in the other columns.
SqlParams TLineaAlmacen::EscrituraAmpliacion() const {
    if (!DocumentoVenta) return {};  // purchase lines have no extension
    // The dates are tested with the same helpers that bind them below, so a date that would go out
    // as null does not by itself create a row. A field added to the list below needs its test here
    // too.
    const bool hayAlgo = !INFO_ADICIONAL.empty() || !REF_CONTRATO_EMI.empty() || !REF_OPE_EMI.empty() ||
                         !REF_CONTRATO_REC.empty() || !REF_OPE_REC.empty() || !REF_EXPEDIENTE.empty() ||
                         HayFecha(FECHA_CONTRATO_EMI) || HayFecha(FECHA_OPE_EMI) || HayFecha(FECHA_CONTRATO_REC) ||
                         HayFecha(FECHA_OPE_REC) || HayFecha(FECHA_EXPEDIENTE) || num_lin_pedido != 0 ||
                         indicar_sernum_alb || indicar_num_alb || indicar_ref_alb || HayPeriodo(PERIOD_INI) ||
                         HayPeriodo(PERIOD_FIN);
    if (!hayAlgo) return {};
    // An unset mark is stored as null, not as "N".
    const auto marca = [](bool b) { return b ? db::Value("S") : db::Value(); };
    SqlParams p = ClaveDe(*this);
    p.insert(p.end(), {{"REF_CONTRATO_EMI", framework::VacioONulo(REF_CONTRATO_EMI)},
                       {"FECHA_CONTRATO_EMI", FechaONula(FECHA_CONTRATO_EMI)},
                       {"REF_OPE_EMI", framework::VacioONulo(REF_OPE_EMI)},
                       {"FECHA_OPE_EMI", FechaONula(FECHA_OPE_EMI)},
                       {"REF_CONTRATO_REC", framework::VacioONulo(REF_CONTRATO_REC)},
                       {"FECHA_CONTRATO_REC", FechaONula(FECHA_CONTRATO_REC)},
                       {"REF_OPE_REC", framework::VacioONulo(REF_OPE_REC)},
                       {"FECHA_OPE_REC", FechaONula(FECHA_OPE_REC)},
                       {"REF_EXPEDIENTE", framework::VacioONulo(REF_EXPEDIENTE)},
                       {"FECHA_EXPEDIENTE", FechaONula(FECHA_EXPEDIENTE)},
                       {"INFO_ADICIONAL", framework::VacioONulo(INFO_ADICIONAL)},
                       {"num_lin_pedido", num_lin_pedido != 0 ? db::Value(num_lin_pedido) : db::Value()},
                       {"indicar_sernum_alb", marca(indicar_sernum_alb)},
                       {"indicar_num_alb", marca(indicar_num_alb)},
                       {"indicar_ref_alb", marca(indicar_ref_alb)},
                       {"PERIOD_INI", PeriodoONulo(PERIOD_INI)},
                       {"PERIOD_FIN", PeriodoONulo(PERIOD_FIN)}});
    return p;
}

// First step of remembering a read, before RecordarValor and RecordarEscritos: it replaces the
// whole memory, so property rows gathered earlier would be lost. The article must already be
// loaded, since its code is kept for the delete in Actualizar. On a sales line the extension is
// read from this same query.
void TLineaAlmacen::RecordarLectura(const db::Query &q) {
    Memoria = TMemoria();
    Memoria.Fila.Leer(q);
    if (DocumentoVenta) Memoria.Ampliacion.Leer(q);
    Memoria.ArticuloValores = Articulo.ARTICULO_;
}

// Called for each row of the read that may carry a property value; a null PROPIEDAD_ means this
// one has none. Rows are only gathered here, because what the line would write for them is not
// known until RecordarEscritos.
void TLineaAlmacen::RecordarValor(const db::Query &q) {
    if (q.field("PROPIEDAD_").isNull()) return;
    const auto f = [&q](const char *nombre) { return q.field(nombre).value(); };
    // The names are those the insert binds, so the rows can later be compared by parameter. The
    // value row's article comes in as ARTICULO_VALOR and is kept as ARTICULO_.
    Memoria.valoresLeidos.push_back({{"TIPO_", f("TIPO_")},
                                     {"SERIE_", f("SERIE_")},
                                     {"NUMERO_", f("NUMERO_")},
                                     {"NUM_LIN", f("NUM_LIN")},
                                     {"PROPIEDAD_", f("PROPIEDAD_")},
                                     {"DESGLOSE_", f("DESGLOSE_")},
                                     {"ARTICULO_", f("ARTICULO_VALOR")},
                                     {"VALOR_", f("VALOR_")},
                                     {"VALOR_LIN", f("VALOR_LIN")}});
}

// Closes a read: it records beside the stored values what the line would bind for them unchanged.
// A later write compares against that, and can give back the stored form of whatever did not
// change. It must therefore run once the line is fully loaded and before anyone edits it.
void TLineaAlmacen::RecordarEscritos() {
    if (!GetDocumento()) return;  // no key: nothing stored to write again
    // The commission as read stays the line's; the write computes its own.
    const double comision = COMISION;
    Memoria.Fila.Escritos(EscrituraFila(), {}, ColumnasFila(*this));
    COMISION = comision;
    Memoria.Ampliacion.Escritos(EscrituraAmpliacion(), {});
    // Each property row written again takes back the row read of its property.
    Memoria.Valores.Olvidar();
    const auto propiedad = [](const SqlParams &fila) {
        for (const auto &[nombre, valor] : fila)
            if (nombre == "PROPIEDAD_") return valor;
        return db::Value();
    };
    // Rows are matched by property because the breakdown's order need not be the order read. The
    // first read row of a property wins, and a row to be written that has no read counterpart is
    // not remembered.
    for (const SqlParams &escrita : EscrituraValores())
        for (const SqlParams &leida : Memoria.valoresLeidos)
            if (propiedad(leida) == propiedad(escrita)) {
                Memoria.Valores.Leer(leida, escrita, {"PROPIEDAD_"});
                break;
            }
    // The gathered rows serve only for this pairing; from here on Memoria.Valores holds what the
    // writes need.
    Memoria.valoresLeidos.clear();
}

namespace {

// Runs a write of the line's rows, its document needed.
template <class F>
int EscribirLinea(const TLineaAlmacen &l, F &&escribir) {
    // Called for its exception alone: without a document the write stops before any statement is
    // run or any member is changed.
    DocumentoDe(l);
    return escribir();
}

}  // namespace

int TLineaAlmacen::InsertarAlmacen(db::Statement &s) {
    return EscribirLinea(*this, [&] {
        const bool venta = !EsCompra();
        // The column list and the VALUES list are built in parallel and must keep the same order.
        // The sales-only columns go in at the same point of each, after IMPDTO4, so a column added
        // to one side needs its parameter at the matching place.
        std::vector<std::string> sql{
            venta ? "INSERT INTO LINEASALIDA (" : "INSERT INTO LINEAENTRADA (",
            "NUMERO_, SERIE_, TIPO_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, ",
            "FAMILIA_, PROVEEDOR_, ALMACEN_, COMENTARIO, ",
            "CONCEPTO, CANTIDAD, CANT_SERVIDA, CANT_PEDIDA, PRECIO, DTO, IMPDTO, IMPORTEDTO, ",
            "DTO2, IMPDTO2, DTO3, IMPDTO3, DTO4, IMPDTO4, "};
        if (venta) sql.push_back("PORCOMI, IMPCOMI, es_mano_obra, vendedor_, oferta_, TFIDE_PUNTOS_CANJEADOS, ");
        sql.insert(sql.end(), {"PRECIOCOSTE, BASE, IVA, IMPORTEIVA, RECARGO, ",
                               "IMPORTERECARGO, IMPORTETOTAL, HORA, SERVIDO, PEDIDO, NUM_LIN, ",
                               "COMPRADO, PORRETENCION, IMPRETENCION, IMPORTETASAS, ", "CODBARRAS, CAJAS, ",
                               "IVA_TASAS, IMPIVA_TASAS, RECARGO_TASAS, IMPRECARGO_TASAS",
                               ",tasa_, descripcion_tasa, porcentaje_tasa, importe_tasa, RETO_TIPOPER",
                               venta ? ",FACTORV" : ",FACTORC",
                               venta ? ",BULTOSLIN,LSIMG,TARIFA" : ",BULTOSLIN,LSIMG", ",TEXTO_AMP) VALUES(",
                               ":NUMERO_, :SERIE_, :TIPO_, :ARTICULO_, :MAGNITUD_, :IVA_, :SUBFAMILIA_, ",
                               ":FAMILIA_, :PROVEEDOR_, :ALMACEN_, :COMENTARIO, ",
                               ":CONCEPTO, :CANTIDAD, :CANT_SERVIDA, :CANT_PEDIDA, :PRECIO, :DTO, :IMPDTO, :IMPORTEDTO, ",
                               ":DTO2, :IMPDTO2, :DTO3, :IMPDTO3, :DTO4, :IMPDTO4, "});
        if (venta)
            sql.push_back(":PORCOMI, :IMPCOMI, :es_mano_obra, :vendedor_, :oferta_, :TFIDE_PUNTOS_CANJEADOS, ");
        sql.insert(sql.end(), {":PRECIOCOSTE, :BASE, :IVA, :IMPORTEIVA, :RECARGO, ",
                               ":IMPORTERECARGO, :IMPORTETOTAL, :HORA, :SERVIDO, :PEDIDO, :NUM_LIN, ",
                               ":COMPRADO, :PORRETENCION, :IMPRETENCION, :IMPORTETASAS, ", ":CODBARRAS, :CAJAS, ",
                               ":IVA_TASAS, :IMPIVA_TASAS, :RECARGO_TASAS, :IMPRECARGO_TASAS",
                               ",:tasa_, :descripcion_tasa, :porcentaje_tasa, :importe_tasa, :RETO_TIPOPER",
                               venta ? ",:FACTOR,:BULTOSLIN,:LSIMG,:TARIFA" : ",:FACTOR,:BULTOSLIN,:LSIMG",
                               ",:TEXTO_AMP)"});
        // Stored as the next update would store it.
        DerivarServido();
        // Two versions are kept from here on: `escritos` is what the line holds, and `valores` is
        // what the row receives once the unchanged values are given back. Both are needed at the
        // end to remember the write.
        const SqlParams escritos = EscrituraFila();
        // A line read whose row another terminal took away is written back
        // as it was read, where it did not change.
        SqlParams valores = escritos;
        Memoria.Fila.Devolver(valores, {"HORA"});
        const int filas = framework::Ejecutar(s, sql, valores);

        if (TDesglose *d = Articulo.Desgloses->GetSeleccionado()) {
            // A breakdown taken over from a line of another document is stored already.
            if (LineaEnlazada) d->SetNuevo(false);
            // Nuevo is the line's view; the table decides. If another line has already stored the
            // same article and breakdown, the insert is skipped.
            if (d->Nuevo) {
                framework::SetSql(s, {"SELECT articulo_,desglose_ FROM DESGLOSE WHERE articulo_=:articulo_ and "
                                      "desglose_=:desglose_"},
                                  {{"articulo_", Articulo.ARTICULO_}, {"desglose_", d->DESGLOSE_}});
                s.execute();
                const bool existe = !s.field("ARTICULO_").isNull();
                // The same statement object runs the insert that follows, so the lookup is closed
                // first.
                s.close();
                if (!existe) d->Insertar(s);
            }
        }
        const std::vector<SqlParams> valoresPropiedad = EscrituraValores();
        // The breakdown is inserted before the property values that refer to its code. With false,
        // no earlier rows are deleted, unlike in the update.
        const std::vector<SqlParams> propiedades = EscribirValores(s, *this, valoresPropiedad, false);
        if (TDesglose *d = Articulo.Desgloses->GetSeleccionado(); d && Articulo.Modificado) d->ActualizarTarifas(s);

        const std::vector<std::string> insertIntrastat{
            "INSERT INTO INTST_DECLARACION ",
            " ( ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CONDICIONES_, NATURALEZA_, TRANSPORTE_, PUERTO_, REG_, CN8_ )",
            " VALUES", " (:ES,:TIPO_,:SERIE_,:NUMERO_,:NUM_LIN,:CONDICIONES_,:NATURALEZA_,:TRANSPORTE_,:PUERTO_,:REG_,:CN8_ )"};
        const DatosIntrastat intrastat = Intrastat(*this);
        // A sale just inserts its row. A purchase whose supplier is marked CEE first deletes the
        // row under its key, even if the goods code is 0 and nothing replaces it; with any other
        // supplier the table is left alone.
        if (venta) {
            if (intrastat.Comunitario && Articulo.INTST_CN8 > 0) InsertarIntrastat(s, *this, intrastat, insertIntrastat);
        } else if (intrastat.Comunitario) {
            framework::Ejecutar(s,
                                {"DELETE FROM INTST_DECLARACION WHERE ES='E' AND TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND "
                                 "NUMERO_=:NUMERO_ AND NUM_LIN=:NUM_LIN"},
                                ClaveDe(*this));
            if (Articulo.INTST_CN8 > 0) InsertarIntrastat(s, *this, intrastat, insertIntrastat);
        }

        if (venta) GuardarAmpliacionFace(s);
        // Done after all the statements, so an exception in any of them skips this and the memory
        // does not take rows as written that were not. The extension is remembered separately,
        // inside GuardarAmpliacionFace.
        RecordarEscritura(Memoria.Fila, escritos, valores);
        Memoria.Valores.Olvidar();
        // Position i is the same row in both lists: first as stored, then as the line bound it.
        for (std::size_t i = 0; i < propiedades.size(); ++i)
            Memoria.Valores.Leer(propiedades[i], valoresPropiedad[i], {"PROPIEDAD_"});
        Memoria.ArticuloValores = Articulo.ARTICULO_;
        return filas;
    });
}

int TLineaAlmacen::Actualizar(db::Statement &s) {
    return EscribirLinea(*this, [&] {
        const bool venta = !EsCompra();
        // The key columns appear in the WHERE and not among the values set, so an update cannot
        // move a line to another document or number.
        std::vector<std::string> sql{
            venta ? "UPDATE LINEASALIDA SET " : "UPDATE LINEAENTRADA SET ",
            "ARTICULO_=:ARTICULO_, MAGNITUD_=:MAGNITUD_, IVA_=:IVA_, ",
            "SUBFAMILIA_=:SUBFAMILIA_, FAMILIA_=:FAMILIA_, PROVEEDOR_=:PROVEEDOR_, ",
            "ALMACEN_=:ALMACEN_, COMENTARIO=:COMENTARIO, CONCEPTO=:CONCEPTO, ",
            "CANTIDAD=:CANTIDAD, CANT_SERVIDA=:CANT_SERVIDA, CANT_PEDIDA=:CANT_PEDIDA, ",
            "PRECIO=:PRECIO, DTO=:DTO, IMPDTO=:IMPDTO, IMPORTEDTO=:IMPORTEDTO, ",
            "DTO2=:DTO2,IMPDTO2=:IMPDTO2,DTO3=:DTO3,IMPDTO3=:IMPDTO3,DTO4=:DTO4,IMPDTO4=:IMPDTO4, ",
            venta ? "PORCOMI=:PORCOMI, IMPCOMI=:IMPCOMI, es_mano_obra=:es_mano_obra, vendedor_=:vendedor_, "
                    "FACTORV=:FACTOR, OFERTA_=:OFERTA_, TFIDE_PUNTOS_CANJEADOS=:TFIDE_PUNTOS_CANJEADOS, "
                  : "FACTORC=:FACTOR,",
            "PRECIOCOSTE=:PRECIOCOSTE, BASE=:BASE, IVA=:IVA, IMPORTEIVA=:IMPORTEIVA, ",
            "RECARGO=:RECARGO, IMPORTERECARGO=:IMPORTERECARGO, ",
            "IMPORTETOTAL=:IMPORTETOTAL, HORA=:HORA, SERVIDO=:SERVIDO, ",
            "PEDIDO=:PEDIDO, ",
            "COMPRADO=:COMPRADO, PORRETENCION=:PORRETENCION, IMPRETENCION=:IMPRETENCION, IMPORTETASAS=:IMPORTETASAS, ",
            "CODBARRAS=:CODBARRAS, CAJAS=:CAJAS, ",
            "IVA_TASAS=:IVA_TASAS, IMPIVA_TASAS=:IMPIVA_TASAS, RECARGO_TASAS=:RECARGO_TASAS, "
            "IMPRECARGO_TASAS=:IMPRECARGO_TASAS",
            ",tasa_=:tasa_, descripcion_tasa=:descripcion_tasa, porcentaje_tasa=:porcentaje_tasa, "
            "importe_tasa=:importe_tasa, BULTOSLIN=:BULTOSLIN, LSIMG=:LSIMG, TEXTO_AMP=:TEXTO_AMP"};
        if (venta) sql.push_back(",TARIFA=:TARIFA");
        sql.insert(sql.end(), {",RETO_TIPOPER=:RETO_TIPOPER", "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ ",
                               "AND NUM_LIN=:NUM_LIN"});

        // The order matters: first the stored quantities are taken, then the state is derived from
        // them, then the row is built. If CANTIDAD is 5 and a CANT_SERVIDA of 5 comes back from
        // the table, SERVIDO becomes 1 and both are bound; derived earlier, it would reflect the
        // old quantity.
        TomarAlmacenado(s.transaction());
        DerivarServido();
        const SqlParams escritos = EscrituraFila();
        // What the line did not change goes back as the row held it; HORA,
        // the time of the last write that changed the row, stays while
        // nothing else changed.
        SqlParams valores = escritos;
        Memoria.Fila.Devolver(valores, {"HORA"});
        // This count is what the method returns. It is not tested, so the satellites are rewritten
        // even when no row matched.
        const int filas = framework::Ejecutar(s, sql, valores);

        // The line's own property rows: those of the article it was read
        // (or last written) with and of the one it holds now.
        SqlParams propias = ClaveDe(*this);
        // If the article went from A to B, this deletes the rows of both. ArticuloValores must
        // still hold the old code here, which is why it is set at the end. A line with no row in
        // memory uses its present article for both parameters.
        propias.emplace_back("LEIDO", Memoria.Fila.Leida() ? Memoria.ArticuloValores : Articulo.ARTICULO_);
        propias.emplace_back("ACTUAL", Articulo.ARTICULO_);
        framework::Ejecutar(s,
                            {venta ? "DELETE FROM VAL_PROP_LIN_SAL " : "DELETE FROM VAL_PROP_LIN_ENT ",
                             "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND ",
                             "NUM_LIN=:NUM_LIN AND (ARTICULO_=:LEIDO OR ARTICULO_=:ACTUAL)"},
                            propias);
        const std::vector<SqlParams> valoresPropiedad = EscrituraValores();
        // The values are rebuilt from the present breakdown and inserted again after the delete,
        // so a property no longer in it simply does not come back.
        const std::vector<SqlParams> propiedades = EscribirValores(s, *this, valoresPropiedad, true);

        SqlParams clave = ClaveDe(*this);
        clave.emplace_back("ES", venta ? "S" : "E");
        // Here the delete is unconditional on both sides, so a line whose partner is no longer
        // marked CEE, or whose goods code went to 0, loses its intrastat row.
        framework::Ejecutar(
            s,
            {"DELETE FROM INTST_DECLARACION ",
             "WHERE ES=:ES AND TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN=:NUM_LIN"},
            clave);
        const DatosIntrastat intrastat = Intrastat(*this);
        if (intrastat.Comunitario && Articulo.INTST_CN8 > 0)
            InsertarIntrastat(s, *this, intrastat,
                              {"INSERT INTO INTST_DECLARACION ",
                               venta ? " ( ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CONDICIONES_, NATURALEZA_, TRANSPORTE_, PUERTO_, "
                                     : " ( ES, TIPO_, SERIE_, NUMERO_, NUM_LIN, CONDICIONES_, NATURALEZA_, TRANSPORTE_, PUERTO_,",
                               venta ? "REG_, CN8_ )" : " REG_, CN8_ )", " VALUES",
                               " (:ES,:TIPO_,:SERIE_,:NUMERO_,:NUM_LIN,:CONDICIONES_,:NATURALEZA_,:TRANSPORTE_,:PUERTO_,",
                               ":REG_,:CN8_ )"});

        // Runs before the memory of the row is renewed, but compares against its own memory,
        // Ampliacion, so the two do not affect each other.
        if (venta) GuardarAmpliacionFace(s);
        RecordarEscritura(Memoria.Fila, escritos, valores);
        Memoria.Valores.Olvidar();
        for (std::size_t i = 0; i < propiedades.size(); ++i)
            Memoria.Valores.Leer(propiedades[i], valoresPropiedad[i], {"PROPIEDAD_"});
        Memoria.ArticuloValores = Articulo.ARTICULO_;
        return filas;
    });
}

// Tells whether the line's row is stored: 1 or 0, whatever the number of records. Nothing is
// loaded into the line, and the query is closed again before returning.
int TLineaAlmacen::Consultar(db::Query &q) {
    if (!GetDocumento()) return 0;  // no key: nothing stored
    framework::SetSql(q,
                      {EsCompra() ? "SELECT * FROM LINEAENTRADA WHERE " : "SELECT * FROM LINEASALIDA WHERE ",
                       "TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ ", "AND NUM_LIN=:NUM_LIN"},
                      ClaveDe(*this));
    q.open();
    const int n = q.recordCount();
    q.close();
    return n > 0 ? 1 : 0;
}

// ---- E-invoice line extension -----------------------------------------------

int TLineaAlmacen::GuardarAmpliacionFace(db::Statement &s) {
    if (!DocumentoVenta) return 0;  // purchase lines have no extension
    // Deletes before looking at what there is to write, so an extension whose fields have all been
    // emptied disappears, and the insert below never meets an earlier row of the same key.
    framework::Ejecutar(s,
                        {"DELETE FROM FACE_AMP_LIN_FAC WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND "
                         "NUM_LIN=:NUM_LIN"},
                        ClaveDe(*this));
    const SqlParams escritos = EscrituraAmpliacion();
    if (escritos.empty()) return 0;
    // The copy receives the stored form of the unchanged values; `escritos` stays as the line
    // bound it, for RecordarEscritura below.
    SqlParams p = escritos;
    Memoria.Ampliacion.Devolver(p);
    const int filas = framework::Ejecutar(
        s,
        {"INSERT INTO FACE_AMP_LIN_FAC (TIPO_, SERIE_, NUMERO_, NUM_LIN, ",
         "REF_CONTRATO_EMI, FECHA_CONTRATO_EMI, REF_OPE_EMI, FECHA_OPE_EMI, ",
         "REF_CONTRATO_REC, FECHA_CONTRATO_REC, REF_OPE_REC, FECHA_OPE_REC, ",
         "REF_EXPEDIENTE, FECHA_EXPEDIENTE, INFO_ADICIONAL, num_lin_pedido, indicar_sernum_alb, indicar_num_alb, "
         "indicar_ref_alb, PERIOD_INI, PERIOD_FIN)",
         "VALUES (:TIPO_, :SERIE_, :NUMERO_, :NUM_LIN, ",
         ":REF_CONTRATO_EMI, :FECHA_CONTRATO_EMI, :REF_OPE_EMI, :FECHA_OPE_EMI, ",
         ":REF_CONTRATO_REC, :FECHA_CONTRATO_REC, :REF_OPE_REC, :FECHA_OPE_REC, ",
         ":REF_EXPEDIENTE, :FECHA_EXPEDIENTE, :INFO_ADICIONAL, :num_lin_pedido, :indicar_sernum_alb, :indicar_num_alb, "
         ":indicar_ref_alb, :PERIOD_INI, :PERIOD_FIN)"},
        p);
    RecordarEscritura(Memoria.Ampliacion, escritos, p);
    return filas;
}
