// Writing a sale line into the line table its document names: the line's
// row, its breakdown's property rows, its menu's dish rows, its extras'
// rows and the customer vouchers a voucher line issues.
//
// The five tables share most columns but each lists its own, in its own
// order: a row is built as named values, and each table's column list picks
// (in its order) the ones it has.
#include "tickets/LineaVenta.h"

#include "catalogue/Bono.h"
#include "catalogue/Combinado.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/MenuTPV.h"
#include "catalogue/Oferta.h"
#include "catalogue/Propiedad.h"
#include "catalogue/SubFamilia.h"
#include "documents/DocumentoVenta.h"
#include "framework/Magnitud.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "parties/Proveedor.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

enum class Tabla { Venta, Factura, Temp, Aparcado, Reservado };

// The column lists of one table: line row, dish row, extra row.
struct Columnas {
    const char *linea;
    const char *plato;
    const char *extra;
};

// Dish and extra rows of LINEAVENTA and LINEAFACTURA differ in their first
// column only.
#define PLATO_VENTA                                                                                               \
    "CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "         \
    "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, PRECIOCOSTE, IVA, HORA, RECARGO, " \
    "ENOFERTA, CUANTIADTO, COMISION, NUM_LIN, LORDART, POSCOMENSAL, INCEXTRA, FACTORV, UDS_COMANDA, NUM_LIN_ART, "   \
    "OFERTA_, TFIDE_PUNTOS_CANJEADOS"
#define EXTRA_VENTA                                                                                               \
    "CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "         \
    "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, PRECIOCOSTE, IVA, HORA, RECARGO, " \
    "ENOFERTA, CUANTIADTO, COMISION, NUM_LIN, LORDART, NUM_LIN_REF, ESEXTRA, FACTORV, INCEXTRA, UDS_COMANDA, "      \
    "NUM_LIN_ART, GRUPOEXTRA_, OFERTA_"

const Columnas &ColumnasDe(Tabla t) {
    static const Columnas venta{
        "TICKET_, CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, BASE, PRECIOCOSTE, IVA, "
        "CUANTIAIVA, HORA, RECARGO, ENOFERTA, CUANTIADTO, COMISION, NUM_LIN, PORCOMISION, CODBARRAS, CAJAS, LORDART, "
        "POSCOMENSAL, FACTORV, LIN_ANULADA, NUM_LIN_ANULADA, COMBINADO_, UDS_COMANDA, NUM_LIN_ART, ID_TERMINAL_LIN, "
        "OFERTA_, TFIDE_PUNTOS_CANJEADOS, CITA_, ARTCARGAUTO, ESTADO_ART, CODTARIFA, RAPEL_GENERADO, RAPEL_CODIGO",
        "TICKET_, " PLATO_VENTA, "TICKET_, " EXTRA_VENTA};
    static const Columnas factura{
        "FACTURA_, CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, "
        "COMENTARIO, PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, BASE, PRECIOCOSTE, "
        "IVA, CUANTIAIVA, HORA, RECARGO, ENOFERTA, CUANTIADTO, COMISION, NUM_LIN, PORCOMISION, CODBARRAS, CAJAS, "
        "SERIE_TICKET, NUM_TICKET, LORDART, POSCOMENSAL, FACTORV, LIN_ANULADA, NUM_LIN_ANULADA, COMBINADO_, "
        "UDS_COMANDA, NUM_LIN_ART, ID_TERMINAL_LIN, OFERTA_, TFIDE_PUNTOS_CANJEADOS, CITA_, ARTCARGAUTO, ESTADO_ART, "
        "CODTARIFA, RAPEL_GENERADO, RAPEL_CODIGO",
        "FACTURA_, " PLATO_VENTA, "FACTURA_, " EXTRA_VENTA};
    static const Columnas temp{
        "TICKET_, CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, BASE, PRECIOCOSTE, IVA, "
        "CUANTIAIVA, HORA, RECARGO, ENOFERTA, CUANTIADTO, COMISION, COMANDAIMPRESA, NUM_LIN, CODBARRAS, CAJAS, "
        "LORDART, POSCOMENSAL, ORDENVIADO, LIN_ANULADA, NUM_LIN_ANULADA, COMBINADO_, PORCOMISION, UDS_COMANDA, "
        "FACTORV, NUM_LIN_ART, ID_TERMINAL_LIN, OFERTA_, ARTCARGAUTO, ESTADO_ART, CODTARIFA",
        "TICKET_, CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "COMENTARIO_MENU, PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, PRECIOCOSTE, "
        "IVA, HORA, RECARGO, ENOFERTA, CUANTIADTO, COMISION, COMANDAIMPRESA, NUM_LIN, CAJAS, LORDART, POSCOMENSAL, "
        "ORDENVIADO, CODBARRAS, UDS_COMANDA, INCEXTRA, FACTORV, NUM_LIN_ART, OFERTA_",
        "TICKET_, CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, PRECIOCOSTE, IVA, HORA, RECARGO, "
        "ENOFERTA, CUANTIADTO, COMISION, COMANDAIMPRESA, NUM_LIN, CAJAS, LORDART, ORDENVIADO, NUM_LIN_REF, ESEXTRA, "
        "CODBARRAS, UDS_COMANDA, INCEXTRA, FACTORV, NUM_LIN_ART, GRUPOEXTRA_, OFERTA_"};
    static const Columnas aparcado{
        "TICKET_, CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, PRECIO_TAR, BASE, PRECIOCOSTE, "
        "IVA, CUANTIAIVA, HORA, RECARGO, ENOFERTA, CUANTIADTO, COMISION, COMANDAIMPRESA, NUM_LIN, CODBARRAS, CAJAS, "
        "LORDART, POSCOMENSAL, ORDENVIADO, FACTORV, LIN_ANULADA, NUM_LIN_ANULADA, COMBINADO_, PORCOMISION, "
        "UDS_COMANDA, NUM_LIN_ART, ID_TERMINAL_LIN, OFERTA_, ARTCARGAUTO, ESTADO_ART, CODTARIFA, ACTCOM",
        "TICKET_, CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, BASE, PRECIOCOSTE, IVA, "
        "CUANTIAIVA, HORA, RECARGO, ENOFERTA, CUANTIADTO, COMISION, COMANDAIMPRESA, NUM_LIN, LORDART, POSCOMENSAL, "
        "ORDENVIADO, INCEXTRA, FACTORV, UDS_COMANDA, NUM_LIN_ART, OFERTA_, ACTCOM, NUM_LIN_COMANDA",
        "TICKET_, CAJA_, SERIE_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, BASE, PRECIOCOSTE, IVA, "
        "CUANTIAIVA, HORA, RECARGO, ENOFERTA, CUANTIADTO, COMISION, COMANDAIMPRESA, NUM_LIN, LORDART, ORDENVIADO, "
        "NUM_LIN_REF, ESEXTRA, FACTORV, INCEXTRA, UDS_COMANDA, NUM_LIN_ART, GRUPOEXTRA_, OFERTA_, NUM_LIN_COMANDA"};
    static const Columnas reservado{
        "TICKET_, CAJA_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, BASE, PRECIOCOSTE, IVA, "
        "CUANTIAIVA, HORA, RECARGO, ENOFERTA, CUANTIADTO, COMISION, NUM_LIN, CODBARRAS, CAJAS, LORDART, FACTORV, "
        "LIN_ANULADA, NUM_LIN_ANULADA, COMBINADO_, PORCOMISION, NUM_LIN_ART, ID_TERMINAL_LIN, OFERTA_, ARTCARGAUTO, "
        "CODTARIFA",
        "TICKET_, CAJA_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, PRECIOCOSTE, IVA, HORA, RECARGO, "
        "ENOFERTA, CUANTIADTO, COMISION, NUM_LIN, LORDART, INCEXTRA, FACTORV, NUM_LIN_ART, OFERTA_",
        "TICKET_, CAJA_, VENDEDOR_, ARTICULO_, MAGNITUD_, IVA_, SUBFAMILIA_, FAMILIA_, PROVEEDOR_, COMENTARIO, "
        "PARTEDEMENU, GRUPO, CODIGOMENU, CONCEPTO, DTO, CANTIDAD, INVITACION, PRECIO, PRECIOCOSTE, IVA, HORA, RECARGO, "
        "ENOFERTA, CUANTIADTO, COMISION, NUM_LIN, LORDART, NUM_LIN_REF, ESEXTRA, FACTORV, INCEXTRA, NUM_LIN_ART, "
        "GRUPOEXTRA_, OFERTA_"};
    switch (t) {
    case Tabla::Venta: return venta;
    case Tabla::Factura: return factura;
    case Tabla::Temp: return temp;
    case Tabla::Aparcado: return aparcado;
    case Tabla::Reservado: return reservado;
    }
    return venta;
}

#undef PLATO_VENTA
#undef EXTRA_VENTA

// The table name enters the statement text: only the five line tables pass.
Tabla TablaDe(const std::string &nombre) {
    static const std::pair<const char *, Tabla> tablas[] = {{"LINEAVENTA", Tabla::Venta},
                                                            {"LINEAFACTURA", Tabla::Factura},
                                                            {"LINEAVENTA_TEMP", Tabla::Temp},
                                                            {"LINEAVENTA_APARCADO", Tabla::Aparcado},
                                                            {"LINEAVENTA_RESERVADO", Tabla::Reservado}};
    for (const auto &[n, t] : tablas)
        if (nombre == n) return t;
    throw std::invalid_argument("Tabla de líneas de venta desconocida: " + nombre);
}

std::vector<std::string> Separar(const char *lista) {
    std::vector<std::string> columnas;
    std::string actual;
    for (const char *c = lista; *c; ++c) {
        if (*c == ',') {
            columnas.push_back(actual);
            actual.clear();
        } else if (*c != ' ') {
            actual += *c;
        }
    }
    columnas.push_back(actual);
    return columnas;
}

// A row as named values; the document key is bound as :NDOC. A column with
// no value is written NULL (the line row's GRUPO, for one).
using Fila = std::map<std::string, db::Value>;

// Sets the statement's text and parameters; a statement whose text is
// already this one keeps its prepared form.
void Preparar(db::Statement &s, const std::vector<std::string> &lineas, const SqlParams &params) {
    if (s.sql().lines() != lineas) {
        framework::SetSql(s, lineas, params);
        return;
    }
    s.close();
    for (const auto &[name, value] : params) s.param(name).setValue(value);
}

// INSERT INTO <tabla> with the listed columns of the row, in three lines of
// columns and three of values, as the parameter names follow them. A row
// written again (`leida`, the row it was read from) keeps what it held in
// the columns of the table its kind does not list (those of the table's
// other kinds of rows: an extra's group on a line's row).
void Escribir(db::Statement &s, const std::string &tabla, Tabla t, const char *lista, const Fila &leidos,
              const TLineaVenta::FilaDeParte *leida) {
    std::vector<std::string> columnas = Separar(lista);
    Fila fila = leidos;
    if (leida) {
        const Columnas &todas = ColumnasDe(t);
        for (const char *otra : {todas.linea, todas.plato, todas.extra})
            for (const std::string &c : Separar(otra))
                if (std::find(columnas.begin(), columnas.end(), c) == columnas.end()) {
                    columnas.push_back(c);
                    fila[c] = leida->fila.Almacenado(c);
                }
    }
    std::string cols[3], vals[3];
    SqlParams params;
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        const std::string &c = columnas[i];
        const std::size_t tercio = i * 3 / columnas.size();
        const std::string sep = i + 1 == columnas.size() ? "" : ", ";
        cols[tercio] += c + sep;
        const bool clave = c == "TICKET_" || c == "FACTURA_";
        const std::string param = clave ? "NDOC" : c;
        vals[tercio] += ":" + param + sep;
        const auto it = fila.find(clave ? "NDOC" : c);
        params.emplace_back(param, it == fila.end() ? db::Value() : it->second);
    }
    Preparar(s,
             {"INSERT INTO " + tabla + " (" + cols[0], cols[1], cols[2] + ")", "VALUES (" + vals[0], vals[1],
              vals[2] + ")"},
             params);
    s.execute();
}

// Codes of an article's unit, subfamily, family and supplier (empty parts: empty codes).
void CodigosArticulo(Fila &f, const TArticulo &a) {
    f["ARTICULO_"] = a.ARTICULO_;
    f["MAGNITUD_"] = a.Magnitud ? a.Magnitud->MAGNITUD_ : std::string();
    f["SUBFAMILIA_"] = a.SubFamilia ? a.SubFamilia->SUBFAMILIA_ : std::string();
    f["FAMILIA_"] = a.Familia ? a.Familia->FAMILIA_ : std::string();
    f["PROVEEDOR_"] = a.Proveedor ? a.Proveedor->PROVEEDOR_ : std::string();
    f["PRECIOCOSTE"] = a.PRECIOCOSTE;
}

// A rehearsal of a line's writing right after its read (RecordarEscritos):
// each row it would write is given to the memory of its part and nothing is
// run, nor changed in the line.
thread_local bool ensayo = false;

SqlParams ComoParametros(const Fila &f) {
    SqlParams p;
    p.reserve(f.size());
    for (const auto &[columna, valor] : f) p.emplace_back(columna, valor);
    return p;
}

// The row's part (`parte`) and its values before its number: in a rehearsal,
// what the write binds right after the read is recorded (the row's numbers
// are the writing's own); in a write of the rows read, every value still as
// the read made it takes back what the row held.
void FilaComoSeLeyo(TLineaVenta &l, const void *parte, Fila &f, bool mismas) {
    if (!mismas) return;
    const auto it = l.FilasLeidas.find(parte);
    if (it == l.FilasLeidas.end()) return;
    framework::TFilaLeida &fila = it->second.fila;
    SqlParams valores = ComoParametros(f);
    if (ensayo) {
        valores.erase(std::remove_if(valores.begin(), valores.end(),
                                     [](const auto &p) { return p.first == "NUM_LIN" || p.first == "NUM_LIN_REF"; }),
                      valores.end());
        fila.Escritos(valores, {});
        return;
    }
    fila.Devolver(valores);
    for (auto &[columna, valor] : valores) f[columna] = valor;
}

// The units a dish row (or a dish's extra row) goes with: as read while the
// dish keeps the printed mark it was read with, else `regla`.
db::Value UdsLeidas(const TLineaVenta::FilaDeParte *leida, bool impresa, double regla) {
    if (leida && leida->conUds && leida->impresa == impresa) return leida->udsComanda;
    return regla;
}

// The kitchen-order line number of a parked dish or extra row; none is NULL.
db::Value NumLinComanda(const TArticulo &a) {
    return a.NUM_LIN_COMANDA < 0 ? db::Value() : db::Value(a.NUM_LIN_COMANDA);
}

}  // namespace

// ---- the document's key values ------------------------------------------------

namespace {

struct ClaveDocumento {
    int ndoc = 0;
    int caja = 0;
    int serie = 0;
};

ClaveDocumento ClaveDe(const TDocumentoVenta &doc, Tabla tabla) {
    ClaveDocumento c;
    c.ndoc = doc.GetNumero();
    if (doc.Turno.Caja) {
        c.caja = doc.Turno.Caja->CAJA_;
        c.serie = doc.Turno.Caja->Serie.SERIE_;
    }
    if (const auto *ticket = dynamic_cast<const TTicket *>(&doc)) {
        if (tabla == Tabla::Temp) c.ndoc = ticket->NumeroTemporal;
        if (tabla == Tabla::Aparcado) {
            c.ndoc = ticket->TicketAparcado;
            c.serie = ticket->SerieAparcado;
            c.caja = ticket->CajaAparcado;
        }
    }
    return c;
}

// Whether the rows written are those the line was read from: the same table
// and document (a reserved line's key has no series). Only then does what
// they held when read (FilasLeidas) go back to them; any other rows are new.
bool MismasFilas(const TLineaVenta &l, const std::string &tabla, Tabla t, const ClaveDocumento &clave) {
    return l.TablaLeida == tabla && l.NumeroLeido == clave.ndoc &&
           (t == Tabla::Reservado || l.SerieLeida == clave.serie);
}

Fila FilaComun(const ClaveDocumento &clave, const TLineaVenta &linea) {
    return {{"NDOC", clave.ndoc},
            {"CAJA_", clave.caja},
            {"SERIE_", clave.serie},
            {"VENDEDOR_", linea.Vendedor.VENDEDOR_},
            {"HORA", linea.HORA},
            {"NUM_LIN_ART", linea.NUM_LIN_ART},
            {"OFERTA_", linea.Oferta ? db::Value(linea.Oferta->OFERTA_) : db::Value()}};
}

TDocumentoVenta &DocumentoDe(TLineaVenta &linea) {
    if (!linea.Documento) throw std::logic_error("La línea de venta no pertenece a ningún documento");
    return *linea.Documento;
}

// The property rows under a row written for `articulo`, as the write binds
// them (NUM_LIN aside, the writing's own): one per value of its breakdown,
// none without one.
std::vector<SqlParams> FilasPropiedades(const ClaveDocumento &clave, const TDesglose *desglose,
                                        const TArticulo &articulo) {
    std::vector<SqlParams> filas;
    for (int i = 0; desglose && i < desglose->GetNumValores(); ++i) {
        const TValorPropiedad &valor = *desglose->GetValor(i);
        filas.push_back({{"CAJA_", clave.caja},
                         {"SERIE_", clave.serie},
                         {"TICKET_", clave.ndoc},
                         {"PROPIEDAD_", valor.Propiedad ? valor.Propiedad->PROPIEDAD_ : std::string()},
                         {"DESGLOSE_", desglose->SinValoresVariables() ? desglose->DESGLOSE_ : 0},
                         {"ARTICULO_", articulo.ARTICULO_},
                         {"VALOR_", valor.VALOR},
                         {"VALOR_LIN", valor.DESCRIPCION}});
    }
    return filas;
}

db::Value Propiedad(const SqlParams &fila) {
    for (const auto &[nombre, valor] : fila)
        if (nombre == "PROPIEDAD_") return valor;
    return db::Value();
}

// A property row read as the write would write it kept: the document's key,
// a series the row kept (a reserved line's key has none), what it held.
SqlParams FilaIntacta(const ClaveDocumento &clave, Tabla t, const SqlParams &leida) {
    SqlParams fila = {{"CAJA_", clave.caja}, {"TICKET_", clave.ndoc}};
    db::Value serie = clave.serie;
    for (const auto &[nombre, valor] : leida) {
        if (nombre == "SERIE_") {
            if (t == Tabla::Reservado && !valor.isNull()) serie = valor;
        } else if (nombre != "CAJA_" && nombre != "TICKET_") {
            fila.emplace_back(nombre, valor);
        }
    }
    fila.emplace_back("SERIE_", serie);
    return fila;
}

// The rehearsal's part for the property rows of `leida`: each row read is
// remembered with what the write binds for its property, a row no value of
// the breakdown writes with itself, kept.
void RecordarPropiedades(TLineaVenta::FilaDeParte &leida, const ClaveDocumento &clave, Tabla t,
                         const std::vector<SqlParams> &filas) {
    leida.valores.Olvidar();
    std::vector<bool> tomada(leida.valoresLeidos.size(), false);
    const auto leer = [&](std::size_t i, const SqlParams &escrita) {
        leida.valores.Leer(leida.valoresLeidos[i], escrita, {"PROPIEDAD_"});
        tomada[i] = true;
    };
    for (const SqlParams &escrita : filas)
        for (std::size_t i = 0; i < tomada.size(); ++i)
            if (!tomada[i] && Propiedad(leida.valoresLeidos[i]) == Propiedad(escrita)) {
                leer(i, escrita);
                break;
            }
    for (std::size_t i = 0; i < tomada.size(); ++i)
        if (!tomada[i]) leer(i, FilaIntacta(clave, t, leida.valoresLeidos[i]));
    leida.valoresLeidos.clear();
}

// The property rows under the row just written for `articulo`
// (FilasPropiedades), each giving back what its row read held where the
// line did not change it; then, while the row is of the article it was read
// with, the rows read that no value of the breakdown writes, as they were.
// In a rehearsal, remembered instead (RecordarPropiedades).
void InsertarPropiedades(db::Statement &s, const std::string &tabla, Tabla t, const ClaveDocumento &clave,
                         int numLin, const TDesglose *desglose, const TArticulo &articulo,
                         TLineaVenta::FilaDeParte *leida) {
    std::vector<SqlParams> filas = FilasPropiedades(clave, desglose, articulo);
    if (ensayo) {
        if (leida) RecordarPropiedades(*leida, clave, t, filas);
        return;
    }
    if (leida) {
        const std::vector<SqlParams> intactas = leida->valores.NoTomadas(filas);
        leida->valores.Devolver(filas);
        if (leida->articulo == articulo.ARTICULO_)
            for (const SqlParams &intacta : intactas) filas.push_back(FilaIntacta(clave, t, intacta));
    }
    const std::string columnas = "PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_, VALOR_LIN";
    for (SqlParams &fila : filas) {
        fila.emplace_back("NUM_LIN", numLin);
        Preparar(s,
                 {"INSERT INTO ", "VAL_PROP_" + tabla,
                  std::string(t == Tabla::Factura ? " (CAJA_, SERIE_, FACTURA_, NUM_LIN, " : " (CAJA_, SERIE_, TICKET_, NUM_LIN, ") +
                      columnas,
                  ")", " VALUES(", ":CAJA_,:SERIE_,:TICKET_,:NUM_LIN,:PROPIEDAD_,:DESGLOSE_,:ARTICULO_,:VALOR_,:VALOR_LIN",
                  ")"},
                 fila);
        s.execute();
    }
}

// The memory of `parte`'s rows, when the rows written are those it was read from.
TLineaVenta::FilaDeParte *FilaLeida(TLineaVenta &l, const void *parte, bool mismas) {
    if (!mismas) return nullptr;
    const auto it = l.FilasLeidas.find(parte);
    return it == l.FilasLeidas.end() ? nullptr : &it->second;
}

}  // namespace

int TLineaVenta::Insertar(db::Statement &s, const std::string &tabla) {
    const Tabla t = TablaDe(tabla);
    TDocumentoVenta &doc = DocumentoDe(*this);
    const ClaveDocumento clave = ClaveDe(doc, t);
    TDesglose *desglose = Articulo.Desgloses->GetSeleccionado();

    const bool mismas = MismasFilas(*this, tabla, t, clave);
    FilaDeParte *leida = FilaLeida(*this, &Articulo, mismas);
    Fila f = FilaComun(clave, *this);
    CodigosArticulo(f, Articulo);
    f["IVA_"] = Articulo.Iva ? Articulo.Iva->IVA_ : 0;
    f["COMENTARIO"] = COMENTARIO;
    f["PARTEDEMENU"] = framework::SN(PARTEDEMENU);
    f["CODIGOMENU"] = Menu ? Articulo.ARTICULO_ : std::string("0");
    f["CONCEPTO"] = CONCEPTO;
    f["DTO"] = DTO;
    f["CANTIDAD"] = CANTIDAD;
    f["INVITACION"] = framework::SN(INVITACION);
    f["PRECIO"] = PRECIO;
    f["PRECIO_TAR"] = PRECIO_TAR;
    f["BASE"] = BASE;
    f["IVA"] = IVA;
    f["CUANTIAIVA"] = CUANTIAIVA;
    f["RECARGO"] = RECARGO;
    f["ENOFERTA"] = framework::SN(ENOFERTA);
    f["CUANTIADTO"] = CUANTIADTO;
    f["COMISION"] = CalcularComision();
    f["PORCOMISION"] = PORCOMISION;
    f["COMANDAIMPRESA"] = framework::SN(COMANDAIMPRESA);
    f["CODBARRAS"] = t == Tabla::Temp ? db::Value(Articulo.ARTICULO_)
                                      : (CODBARRAS.empty() ? db::Value() : db::Value(CODBARRAS));
    f["CAJAS"] = CAJAS;
    f["LORDART"] = static_cast<int>(Articulo.ORDART);
    f["POSCOMENSAL"] = Articulo.POSCOMENSAL;
    f["ORDENVIADO"] = ORDENVIADO;
    f["FACTORV"] = desglose ? desglose->FACTOR : Articulo.FACTOR;
    f["LIN_ANULADA"] = LIN_ANULADA;
    f["NUM_LIN_ANULADA"] = LineaAnulada ? db::Value(LineaAnulada->NUM_LIN_ART) : db::Value();
    const auto *combinado = dynamic_cast<const TCombinado *>(Kit.get());
    f["COMBINADO_"] = combinado ? db::Value(combinado->CODIGO) : db::Value();
    f["UDS_COMANDA"] = UDS_COMANDA;
    f["ID_TERMINAL_LIN"] = framework::TextoONulo(ID_TERMINAL_LIN);
    f["TFIDE_PUNTOS_CANJEADOS"] = TFIDE_PUNTOS_CANJEADOS;
    f["CITA_"] = CITA_ < 1 ? db::Value() : db::Value(CITA_);
    f["ARTCARGAUTO"] = ARTCARGAUTO;
    f["ESTADO_ART"] = ESTADO_ART;
    f["CODTARIFA"] = framework::TextoONulo(CODTARIFA);
    f["SERIE_TICKET"] = ConTicket ? db::Value(SERIE_TICKET) : db::Value();
    f["NUM_TICKET"] = ConTicket ? db::Value(NUM_TICKET) : db::Value();
    f["ACTCOM"] = ACTCOM;
    // The rebate the stock pass recorded on the line: without an agreement
    // no code, unless its row read held a code 0 (a rebate undone).
    const bool codigoLeido = leida && !leida->fila.Almacenado("RAPEL_CODIGO").isNull();
    f["RAPEL_GENERADO"] = RAPEL_GENERADO;
    f["RAPEL_CODIGO"] = RAPEL_CODIGO != 0 || codigoLeido ? db::Value(RAPEL_CODIGO) : db::Value();
    FilaComoSeLeyo(*this, &Articulo, f, mismas);
    NUM_LIN = doc.NumLinea++;
    f["NUM_LIN"] = NUM_LIN;
    if (ensayo) {
        InsertarPropiedades(s, tabla, t, clave, NUM_LIN, desglose, Articulo, leida);
        if (Menu) InsertarMenu(s, tabla);
        if (!Articulo.Extras.empty()) InsertarExtras(s, tabla, Articulo, NUM_LIN, std::string());
        return 0;
    }

    Escribir(s, tabla, t, ColumnasDe(t).linea, f, leida);
    const int filas = s.rowsAffected();

    if (desglose && desglose->Nuevo) desglose->Insertar(s);
    InsertarPropiedades(s, tabla, t, clave, NUM_LIN, desglose, Articulo, leida);
    if (Menu) InsertarMenu(s, tabla);
    if (!Articulo.Extras.empty()) InsertarExtras(s, tabla, Articulo, NUM_LIN, std::string());

    if (doc.GetNuevo() && CANTIDAD > 0 && (t == Tabla::Venta || t == Tabla::Factura) &&
        dynamic_cast<const TBono *>(Kit.get()))
        for (int unidad = 0; unidad < CANTIDAD; ++unidad) InsertarBonoCliente(s);
    s.close();
    return filas;
}

int TLineaVenta::InsertarMenu(db::Statement &s, const std::string &tabla) {
    const Tabla t = TablaDe(tabla);
    TDocumentoVenta &doc = DocumentoDe(*this);
    const ClaveDocumento clave = ClaveDe(doc, t);
    const bool mismas = MismasFilas(*this, tabla, t, clave);
    int cajas = 0;
    for (int r = 0; r < Menu->GetNumGrupos(); ++r) {
        TGrupo &grupo = *Menu->GetGrupo(r);
        for (int j = 0; j < grupo.GetNumArticulos(); ++j) {
            TArticulo &plato = *grupo.GetArticulo(j);
            // A dish never numbered for the kitchen takes its number when
            // written, not when read.
            if (t == Tabla::Aparcado && plato.NUM_LIN_COMANDA < 0 && !ensayo)
                plato.SetNumLinComanda(grupo.GetNumLinComandaLibre(r, NUM_LIN_ART));
            FilaDeParte *leida = FilaLeida(*this, &plato, mismas);
            Fila f = FilaComun(clave, *this);
            CodigosArticulo(f, plato);
            f["IVA_"] = 0;
            f["COMENTARIO"] = plato.Comentario;
            f["COMENTARIO_MENU"] = COMENTARIO;
            f["PARTEDEMENU"] = "S";
            f["GRUPO"] = grupo.NOMBRE;
            f["CODIGOMENU"] = Articulo.ARTICULO_;
            f["CONCEPTO"] = plato.NOMBRE;
            for (const char *cero : {"DTO", "PRECIO", "IVA", "RECARGO", "CUANTIADTO", "COMISION", "BASE", "CUANTIAIVA"})
                f[cero] = 0.0;
            f["CANTIDAD"] = CANTIDAD < 0 ? -plato.CantidadComponente : plato.CantidadComponente;
            f["ENOFERTA"] = "0";
            f["LORDART"] = static_cast<int>(plato.ORDART);
            f["POSCOMENSAL"] = plato.POSCOMENSAL;
            f["INCEXTRA"] = plato.INCPRECIO;
            f["FACTORV"] = plato.FACTOR;
            f["UDS_COMANDA"] = UdsLeidas(leida, plato.ComandaImpresa, plato.ComandaImpresa ? UDS_COMANDA : 0.0);
            f["TFIDE_PUNTOS_CANJEADOS"] = TFIDE_PUNTOS_CANJEADOS;
            f["CODBARRAS"] = plato.ARTICULO_;
            f["CAJAS"] = cajas++;
            f["COMANDAIMPRESA"] = framework::SN(plato.ComandaImpresa);
            f["ORDENVIADO"] = plato.ORDENVIADO;
            f["ACTCOM"] = plato.ACTCOM;
            f["NUM_LIN_COMANDA"] = NumLinComanda(plato);
            FilaComoSeLeyo(*this, &plato, f, mismas);
            const int numLin = doc.NumLinea++;
            f["NUM_LIN"] = numLin;
            if (!ensayo) Escribir(s, tabla, t, ColumnasDe(t).plato, f, leida);
            InsertarPropiedades(s, tabla, t, clave, numLin, plato.Desgloses->GetSeleccionado(), plato, leida);
            if (!plato.Extras.empty()) InsertarExtras(s, tabla, plato, numLin, grupo.NOMBRE);
        }
    }
    return ensayo ? 0 : s.rowsAffected();
}

int TLineaVenta::InsertarExtras(db::Statement &s, const std::string &tabla, const TArticulo &padre, int numLinPadre,
                                const std::string &grupo) {
    const Tabla t = TablaDe(tabla);
    TDocumentoVenta &doc = DocumentoDe(*this);
    const ClaveDocumento clave = ClaveDe(doc, t);
    const bool esPlato = Menu && &padre != &Articulo;
    const bool mismas = MismasFilas(*this, tabla, t, clave);
    int filas = 0;
    int cajas = 0;
    for (const auto &extra : padre.Extras) {
        const FilaDeParte *leida = FilaLeida(*this, extra.get(), mismas);
        Fila f = FilaComun(clave, *this);
        if (extra->Articulo) CodigosArticulo(f, *extra->Articulo);
        if (t == Tabla::Temp) {
            f["SUBFAMILIA_"] = padre.SubFamilia ? padre.SubFamilia->SUBFAMILIA_ : std::string();
            f["FAMILIA_"] = padre.Familia ? padre.Familia->FAMILIA_ : std::string();
        }
        f["IVA_"] = 0;
        f["PARTEDEMENU"] = "N";
        f["GRUPO"] = grupo;
        f["CODIGOMENU"] = Menu ? Articulo.ARTICULO_ : std::string();
        f["CONCEPTO"] = extra->GetTexto();
        for (const char *cero : {"DTO", "PRECIO", "IVA", "RECARGO", "CUANTIADTO", "COMISION", "BASE", "CUANTIAIVA"})
            f[cero] = 0.0;
        f["CANTIDAD"] = CANTIDAD;
        f["ENOFERTA"] = "0";
        f["LORDART"] = static_cast<int>(padre.ORDART);
        f["NUM_LIN_REF"] = numLinPadre;
        f["ESEXTRA"] = 1;
        f["FACTORV"] = extra->FACTOREXTRA;
        f["INCEXTRA"] = extra->INCEXTRA;
        f["GRUPOEXTRA_"] = extra->GRUPOEXTRA_;
        const bool impresa = esPlato ? padre.ComandaImpresa : COMANDAIMPRESA;
        f["UDS_COMANDA"] = esPlato ? UdsLeidas(leida, padre.ComandaImpresa, padre.ComandaImpresa ? UDS_COMANDA : 0.0)
                                   : db::Value(UDS_COMANDA);
        f["COMANDAIMPRESA"] = framework::SN(impresa);
        f["ORDENVIADO"] = padre.ORDENVIADO;
        f["CODBARRAS"] = padre.ARTICULO_;
        f["CAJAS"] = cajas++;
        f["NUM_LIN_COMANDA"] = NumLinComanda(padre);
        FilaComoSeLeyo(*this, extra.get(), f, mismas);
        f["NUM_LIN"] = doc.NumLinea++;
        if (ensayo) continue;
        Escribir(s, tabla, t, ColumnasDe(t).extra, f, leida);
        filas = s.rowsAffected();
    }
    return filas;
}

void TLineaVenta::RecordarEscritos(db::Transaction &tr) {
    if (TablaLeida.empty() || !Documento) return;
    // The writing's counters come back whatever the rehearsal did with them.
    struct Contadores {
        TLineaVenta &l;
        int numLinea, numLin;
        ~Contadores() {
            ensayo = false;
            l.Documento->NumLinea = numLinea;
            l.NUM_LIN = numLin;
        }
    } contadores{*this, Documento->NumLinea, NUM_LIN};
    db::Statement s(tr);
    ensayo = true;
    Insertar(s, TablaLeida);
}

int TLineaVenta::InsertarBonoCliente(db::Statement &s) {
    auto *bono = dynamic_cast<TBono *>(Kit.get());
    if (!bono) throw std::logic_error("La línea no lleva un bono");
    TDocumentoVenta &doc = DocumentoDe(*this);
    const int serie = doc.Turno.Caja ? doc.Turno.Caja->Serie.SERIE_ : 0;
    const std::string numero = std::to_string(serie) + "/" + std::to_string(doc.GetNumero());

    std::string campo, observaciones;
    int bloque = 0, delegacion = -1;
    if (doc.NombreClase == "TTicket" || doc.NombreClase == "TFacturaTPV") {
        const bool ticket = doc.NombreClase == "TTicket";
        campo = ticket ? "ticket_" : "factura_";
        observaciones = (ticket ? "Ticket " : "Factura ") + numero;
        bloque = doc.GetInicioIdCliBono();
        delegacion = doc.GetDelegacion();
    }
    const int id = bono->GetPrimerIdCliBonoLibre(s, bloque, delegacion);
    bono->SetIdCliBono(id);
    bono->SetDocField(campo);
    bono->SetFechaCaducidad(bono->DIASCADUCIDAD > 0 ? db::DateTime::today().addDays(bono->DIASCADUCIDAD)
                                                    : db::DateTime());
    bono->SetSerie(serie);
    bono->SetNDoc(doc.GetNumero());
    bono->SetDelegacion(delegacion);
    bono->SetObservaciones(observaciones);
    // The number is first-free: another register issuing it at this moment
    // makes this one take the next.
    return bono->InsertarCliBono(s, doc.Cliente.CLIENTE_, [&](int desde) {
        return bono->IdCliBonoLibreDesde(s, bloque, delegacion, desde);
    });
}

int TLineaVenta::ActualizarRapel(db::Statement &s) {
    // A ticket's own line is addressed by its own row; any other line by the
    // ticket it was made from, at its position there.
    const bool propia = Documento && Documento->NombreClase == "TTicket" && !ConTicket;
    SqlParams params = {{"RAPEL_GENERADO", RAPEL_GENERADO}, {"RAPEL_CODIGO", RAPEL_CODIGO}};
    if (propia) {
        params.emplace_back("TICKET_", Documento->GetNumero());
        params.emplace_back("SERIE_", Documento->Turno.Caja ? Documento->Turno.Caja->Serie.SERIE_ : 0);
        params.emplace_back("NUM_LIN", NUM_LIN);
    } else {
        params.emplace_back("TICKET_", NUM_TICKET);
        params.emplace_back("SERIE_", SERIE_TICKET);
        params.emplace_back("NUM_LIN", NUM_LIN_ART);
    }
    framework::SetSql(s,
                      {"UPDATE LINEAVENTA SET RAPEL_GENERADO=:RAPEL_GENERADO, RAPEL_CODIGO=:RAPEL_CODIGO WHERE "
                       "TICKET_=:TICKET_ AND SERIE_=:SERIE_ AND NUM_LIN=:NUM_LIN"},
                      params);
    s.execute();
    const int filas = s.rowsAffected();
    s.close();
    return filas;
}
