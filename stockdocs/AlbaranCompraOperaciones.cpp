// A goods-in document moved to another series and number, a line's discount
// cascade, and the purchase orders and quotes its lines refer to.
#include "stockdocs/AlbaranCompra.h"

#include "framework/Abort.h"
#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LecturaDocumento.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/PropuestaCompra.h"
#include "stockdocs/RenumeracionDocumento.h"

#include <memory>

// Renumbers a purchase delivery note and finds the documents behind its lines. For the renumbering
// the document must already hold its new series and number, as the old key comes in the arguments.
// Both lookups go through one reader of REFERENCIASENTRADA and differ only in the type they ask
// for, 9 or 8, and in the title of the error. Renumbering and lookups show an ordinary exception
// and return 0, while EAbort goes on to the caller.
int TAlbaranCompra::ActualizarNumeracion(db::Statement &s, int serieAnterior, int numeroAnterior) {
    try {
        const int filas = stockdocs::GuardarEntero(
            s, *this, [&] { return stockdocs::RenumerarDocumento(s, *this, 'E', serieAnterior, numeroAnterior); });
        // The flags are cleared only once the renumbering has returned; an exception leaves them
        // as they were.
        Nuevo = false;
        Modificado = false;
        return filas;
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        stockdocs::MostrarError("UpdateNumeración - Albarán de Compra: \n\n", e);
        return 0;
    }
}

void TAlbaranCompra::CalcularDescuentosLinea(TLineaAlmacen &linea) { stockdocs::CalcularDescuentosLinea(linea); }

int TAlbaranCompra::GetDocumentosReferenciados(db::Statement &s, std::vector<std::unique_ptr<TEntradaAlmacen>> &lista) {
    try {
        return DocumentosReferenciados(s, lista, 9);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        stockdocs::MostrarError("Update - Albarán de Compra: \n\n", e);
        return 0;
    }
}

int TAlbaranCompra::GetPropuestasReferenciadas(db::Statement &s, std::vector<std::unique_ptr<TEntradaAlmacen>> &lista) {
    try {
        return DocumentosReferenciados(s, lista, 8);
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        stockdocs::MostrarError("Propuestas - Cargar: \n\n", e);
        return 0;
    }
}

int TAlbaranCompra::DocumentosReferenciados(db::Statement &s, std::vector<std::unique_ptr<TEntradaAlmacen>> &lista,
                                            int tipo) {
    db::Query q(s.transaction());
    framework::SetSql(q,
                      {"SELECT DISTINCT TIPO_REF, SERIE_REF, NUMERO_REF ", "FROM REFERENCIASENTRADA ",
                       "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_"},
                      {{"NUMERO_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
    q.open();
    int filas = 0;
    for (; !q.eof(); q.next()) {
        // Counts each distinct reference before the type filter, so the result can exceed what is
        // appended: two orders and one quote give 3 for either lookup, with two entries or one
        // added.
        ++filas;
        if (q.field("TIPO_REF").asInteger() != tipo) continue;
        std::unique_ptr<TEntradaAlmacen> doc;
        if (tipo == 9)
            doc = std::make_unique<TPedidoCompra>();
        else
            doc = std::make_unique<TPropuestaCompra>();
        // The new document gets only type, series and number here; whoever needs its lines or
        // amounts has to read it.
        doc->SetTipo(tipo);
        doc->Serie->SetSerie(q.field("SERIE_REF").asInteger());
        doc->SetNumero(q.field("NUMERO_REF").asInteger());
        lista.push_back(std::move(doc));
    }
    q.close();
    return filas;
}

int TAlbaranCompra::ActualizarServido(db::Statement &s, const std::vector<TEntradaAlmacen *> &documentos) {
    return stockdocs::ActualizarServidoPedidos(s, *this, documentos, 'E', "Update - Albarán de Compra: \n\n");
}
