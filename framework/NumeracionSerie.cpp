#include "framework/NumeracionSerie.h"

#include "framework/Serie.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The counter of a kind and its update operation; none for kinds whose
// counter has no update of its own.
struct Contador {
    int TSerie::*campo = nullptr;
    int (TSerie::*actualizar)(db::Statement &, int) = nullptr;
};

Contador ContadorDe(TLibroDocumentos libro, int tipo) {
    switch (libro) {
    case TLibroDocumentos::FacturaVenta:
        return {&TSerie::SIGUIENTEFACTURA, &TSerie::ActualizarSiguienteFactura};
    case TLibroDocumentos::FacturaCompra:
        return {&TSerie::SIGFACTURACOMPRA, &TSerie::ActualizarSigFacturaCompra};
    case TLibroDocumentos::SalidaAlmacen:
        switch (tipo) {
        case 8: return {&TSerie::SIGPRESUPUESTOVENTA, &TSerie::ActualizarSigPresupuestoVenta};
        case 9: return {&TSerie::SIGPEDIDOVENTA, &TSerie::ActualizarSigPedidoVenta};
        case 10: return {&TSerie::SIGALBARANVENTA, &TSerie::ActualizarSigAlbaranVenta};
        default: return {};
        }
    case TLibroDocumentos::EntradaAlmacen:
        switch (tipo) {
        case 8: return {&TSerie::SIGPRESUPUESTOCOMPRA, &TSerie::ActualizarSigPresupuestoCompra};
        case 9: return {&TSerie::SIGPEDIDOCOMPRA, &TSerie::ActualizarSigPedidoCompra};
        case 10: return {&TSerie::SIGALBARANCOMPRA, &TSerie::ActualizarSigAlbaranCompra};
        default: return {};
        }
    }
    return {};
}

}  // namespace

namespace framework {

int InicioNumeracion(const TSerie &serie, TLibroDocumentos libro, int tipo) {
    switch (libro) {
    case TLibroDocumentos::FacturaVenta:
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
        case 20: return serie.SIGPARTETRANSFERENCIA;
        case 21: return serie.SIGPARTEINVENTARIO;
        case 22: return serie.SIGPARTEFABRICACION;
        default: return 1;
        }
    }
    }
    return 1;
}

int PrimerNumeroLibre(db::Query &q, const TSerie &serie, TLibroDocumentos libro, int tipo) {
    int inicio = InicioNumeracion(serie, libro, tipo);
    std::vector<std::string> sql;
    SqlParams params;
    std::string campo;
    switch (libro) {
    case TLibroDocumentos::SalidaAlmacen:
        campo = "numerosalida_";
        sql = {"SELECT numerosalida_ FROM salidaalmacen WHERE tipo_=:tipo_ AND serie_=:serie_ AND numerosalida_ >= "
               ":salidaIni ORDER BY numerosalida_ ASC;"};
        params = {{"tipo_", tipo}, {"serie_", serie.SERIE_}, {"salidaIni", inicio}};
        break;
    case TLibroDocumentos::EntradaAlmacen:
        campo = "numeroentrada_";
        sql = {"SELECT numeroentrada_ FROM entradaalmacen WHERE tipo_=:tipo_ and serie_=:serie_ AND numeroentrada_ >= "
               ":entradaIni ORDER BY numeroentrada_ ASC;"};
        params = {{"tipo_", tipo}, {"serie_", serie.SERIE_}, {"entradaIni", inicio}};
        break;
    case TLibroDocumentos::FacturaVenta:
        campo = "FACTURA_";
        sql = {"select FACTURA_ from FACTURA where SERIE_=:SERIE_ AND FACTURA_ >= :NUMEROFACINI order by FACTURA_ ASC;"};
        params = {{"SERIE_", serie.SERIE_}, {"NUMEROFACINI", inicio}};
        break;
    case TLibroDocumentos::FacturaCompra:
        campo = "FACTURA_";
        sql = {"select FACTURA_ from FACTURACOMPRA where SERIEFAC_=:SERIEFAC_ AND FACTURA_ >= :NUMEROFACINI order by "
               "FACTURA_ ASC;"};
        params = {{"SERIEFAC_", serie.SERIE_}, {"NUMEROFACINI", inicio}};
        break;
    }
    framework::SetSql(q, sql, params);
    q.open();
    // The stored numbers come in order from the start: walk the run of
    // consecutive ones; the first gap (or the end) is free.
    int numero = inicio;
    while (numero < INT_MAX && !q.eof() && q.field(campo).asInteger() == numero) {
        ++numero;
        q.next();
    }
    q.close();
    return numero;
}

int NumerarDocumento(db::Query &q, db::Statement &s, TSerie &serie, TLibroDocumentos libro, int tipo) {
    int libre = PrimerNumeroLibre(q, serie, libro, tipo);
    Contador contador = ContadorDe(libro, tipo);
    if (!contador.actualizar) return libre;
    // Without its row the counter cannot move, and the old counter - 1 may be
    // a number already given (or 0): refuse instead of numbering.
    if ((serie.*contador.actualizar)(s, libre + 1) == 0)
        throw std::runtime_error("La serie " + std::to_string(serie.SERIE_) +
                                 " no existe: no se puede numerar el documento");
    return serie.*contador.campo - 1;
}

}  // namespace framework
