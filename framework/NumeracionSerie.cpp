/*
 * Gives a new document its number within a series and moves that series' counter past it.
 * NumerarDocumento picks the counter for the table and type, takes the series' row, has
 * NumeroLibre search the stored numbers from InicioNumeracion upward, then stores the next number
 * through the series object. The row must be taken before the search, or two terminals could find
 * the same number free. Kinds without a counter update skip the row and the counter and just take
 * the free number.
 */
#include "framework/NumeracionSerie.h"

#include "framework/CodigoLibre.h"
#include "framework/Contador.h"
#include "framework/Serie.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The counter of a kind (its column and field) and its update operation;
// none for kinds whose counter has no update of its own.
struct Contador {
    // A null actualizar is the mark of a kind without a counter update; columna and campo name the
    // same counter in the table and in the object.
    const char *columna = nullptr;
    int TSerie::*campo = nullptr;
    int (TSerie::*actualizar)(db::Statement &, int) = nullptr;
};

// SalidaAlmacen and EntradaAlmacen use the same type numbers 8, 9 and 10 for different counters,
// so the table has to be chosen before the type.
Contador ContadorDe(TLibroDocumentos libro, int tipo) {
    switch (libro) {
    case TLibroDocumentos::FacturaVenta:
        return {"SIGUIENTEFACTURA", &TSerie::SIGUIENTEFACTURA, &TSerie::ActualizarSiguienteFactura};
    case TLibroDocumentos::FacturaCompra:
        return {"SIGFACTURACOMPRA", &TSerie::SIGFACTURACOMPRA, &TSerie::ActualizarSigFacturaCompra};
    case TLibroDocumentos::SalidaAlmacen:
        switch (tipo) {
        case 8: return {"SIGPRESUPUESTOVENTA", &TSerie::SIGPRESUPUESTOVENTA, &TSerie::ActualizarSigPresupuestoVenta};
        case 9: return {"SIGPEDIDOVENTA", &TSerie::SIGPEDIDOVENTA, &TSerie::ActualizarSigPedidoVenta};
        case 10: return {"SIGALBARANVENTA", &TSerie::SIGALBARANVENTA, &TSerie::ActualizarSigAlbaranVenta};
        default: return {};
        }
    case TLibroDocumentos::EntradaAlmacen:
        switch (tipo) {
        case 8: return {"SIGPRESUPUESTOCOMPRA", &TSerie::SIGPRESUPUESTOCOMPRA, &TSerie::ActualizarSigPresupuestoCompra};
        case 9: return {"SIGPEDIDOCOMPRA", &TSerie::SIGPEDIDOCOMPRA, &TSerie::ActualizarSigPedidoCompra};
        case 10: return {"SIGALBARANCOMPRA", &TSerie::SIGALBARANCOMPRA, &TSerie::ActualizarSigAlbaranCompra};
        default: return {};
        }
    case TLibroDocumentos::MovimientoCaja:
        return {"SIGMOVIMIENTOCAJA", &TSerie::SIGMOVIMIENTOCAJA, &TSerie::ActualizarSigMovimientoCaja};
    }
    return {};
}

}  // namespace

namespace framework {

int InicioNumeracion(const TSerie &serie, TLibroDocumentos libro, int tipo) {
    switch (libro) {
    case TLibroDocumentos::FacturaVenta:
        // With the counter at 5 and a first invoice number of 1000 the search starts at 1000; once
        // the counter passes 1000 it takes over.
        return std::max(serie.SIGUIENTEFACTURA, serie.INIFACTURAVENTA);
    case TLibroDocumentos::FacturaCompra:
        return std::max(serie.SIGFACTURACOMPRA, serie.INIFACTURACOMPRA);
    case TLibroDocumentos::SalidaAlmacen:
    case TLibroDocumentos::EntradaAlmacen: {
        bool salida = libro == TLibroDocumentos::SalidaAlmacen;
        switch (tipo) {
        case 8: return salida ? serie.SIGPRESUPUESTOVENTA : serie.SIGPRESUPUESTOCOMPRA;
        case 9: return salida ? serie.SIGPEDIDOVENTA : serie.SIGPEDIDOCOMPRA;
        case 10:
            return salida ? std::max(serie.SIGALBARANVENTA, serie.INIALBARANVENTA)
                          : std::max(serie.SIGALBARANCOMPRA, serie.INIALBARANCOMPRA);
        // These types start from a counter that ContadorDe does not list, so numbering them leaves
        // that counter as it was.
        case 20: return serie.SIGPARTETRANSFERENCIA;
        case 21: return serie.SIGPARTEINVENTARIO;
        case 22: return serie.SIGPARTEFABRICACION;
        default: return 1;
        }
    }
    case TLibroDocumentos::MovimientoCaja: return 1;
    }
    return 1;
}

// Each query lists the taken numbers in ascending order and PrimerLibreHasta looks for the first
// gap: from 100, with 100, 101 and 103 stored, the result is 102.
std::optional<int> NumeroLibre(db::Query &q, const TSerie &serie, TLibroDocumentos libro, int tipo) {
    const int inicio = InicioNumeracion(serie, libro, tipo);
    std::vector<std::string> sql;
    SqlParams params;
    int tope = INT_MAX;
    Repetidos repetidos = Repetidos::UnaVez;
    switch (libro) {
    case TLibroDocumentos::SalidaAlmacen:
        sql = {"SELECT numerosalida_ FROM salidaalmacen WHERE tipo_=:tipo_ AND serie_=:serie_ AND numerosalida_ >= "
               ":salidaIni ORDER BY numerosalida_ ASC;"};
        params = {{"tipo_", tipo}, {"serie_", serie.SERIE_}, {"salidaIni", inicio}};
        break;
    case TLibroDocumentos::EntradaAlmacen:
        sql = {"SELECT numeroentrada_ FROM entradaalmacen WHERE tipo_=:tipo_ and serie_=:serie_ AND numeroentrada_ >= "
               ":entradaIni ORDER BY numeroentrada_ ASC;"};
        params = {{"tipo_", tipo}, {"serie_", serie.SERIE_}, {"entradaIni", inicio}};
        break;
    case TLibroDocumentos::FacturaVenta:
        sql = {"select FACTURA_ from FACTURA where SERIE_=:SERIE_ AND FACTURA_ >= :NUMEROFACINI order by FACTURA_ ASC;"};
        params = {{"SERIE_", serie.SERIE_}, {"NUMEROFACINI", inicio}};
        break;
    case TLibroDocumentos::FacturaCompra:
        sql = {"select FACTURA_ from FACTURACOMPRA where SERIEFAC_=:SERIEFAC_ AND FACTURA_ >= :NUMEROFACINI order by "
               "FACTURA_ ASC;"};
        params = {{"SERIEFAC_", serie.SERIE_}, {"NUMEROFACINI", inicio}};
        break;
    case TLibroDocumentos::MovimientoCaja:
        // No lower bound is needed in the query, as InicioNumeracion gives 1 for cash movements.
        sql = {"SELECT MOVIMIENTO_ FROM MOVIMIENTOCAJA WHERE SERIE_=:SERIE_ ORDER BY MOVIMIENTO_ ASC;"};
        params = {{"SERIE_", serie.SERIE_}};
        // The counter keeps the number after it: INT_MAX - 1 is the last one
        // both columns can store.
        tope = INT_MAX - 1;
        repetidos = Repetidos::PorFila;
        break;
    }
    framework::SetSql(q, sql, params);
    q.open();
    const std::optional<int> numero = PrimerLibreHasta(q, tope, inicio, repetidos);
    q.close();
    return numero;
}

int PrimerNumeroLibre(db::Query &q, const TSerie &serie, TLibroDocumentos libro, int tipo) {
    if (const std::optional<int> n = NumeroLibre(q, serie, libro, tipo)) return *n;
    throw std::runtime_error("No queda ningún número libre en la serie " + std::to_string(serie.SERIE_));
}

int NumerarDocumento(db::Query &q, db::Statement &s, TSerie &serie, TLibroDocumentos libro, int tipo) {
    const Contador contador = ContadorDe(libro, tipo);
    if (!contador.actualizar) return PrimerNumeroLibre(q, serie, libro, tipo);
    // The series' row first: another terminal numbering in the series holds
    // it until its document is stored, and the free number is looked for
    // once that document is seen.
    const std::string columna = contador.columna;
    // Setting the column to itself changes no value, but it takes the row, and the count of rows
    // touched tells whether the series exists.
    const bool conFila =
        EjecutarContador(s, {"UPDATE SERIE SET " + columna + " = " + columna + " WHERE SERIE_ = :SERIE_"},
                         {{"SERIE_", serie.SERIE_}}) > 0;
    // The start still comes from the counter in the serie object, which the update above does not
    // refresh; if another terminal has moved on, the search passes the numbers it stored.
    const int libre = PrimerNumeroLibre(q, serie, libro, tipo);
    if (!conFila) {
        // A cash movement's number is the free one, counter or not.
        if (libro == TLibroDocumentos::MovimientoCaja) return libre;
        // Without its row the counter cannot move, and the old counter - 1
        // may be a number already given (or 0): refuse instead of numbering.
        throw std::runtime_error("La serie " + std::to_string(serie.SERIE_) +
                                 " no existe: no se puede numerar el documento");
    }
    (serie.*contador.actualizar)(s, libre + 1);
    // With the counter at 7 and numbers 7 and 8 stored, libre is 9, the counter becomes 10 and the
    // document gets 9. The number is read back from the object's field, so it depends on the
    // update having set that field.
    return serie.*contador.campo - 1;
}

}  // namespace framework
