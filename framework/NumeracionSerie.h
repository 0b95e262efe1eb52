#pragma once
// Numbering of new documents from the counters of their series, shared by
// every document class that inserts a document without a number.
//
// A series counter holds the next number to give. A document inserted with
// number 0 takes the first number that no stored document of its type and
// series holds, searching upward from the counter; the counter then becomes
// that number + 1 and the document takes the counter - 1. When the series row
// does not exist the counter cannot move: the numbering refuses.
#include "db/Query.h"

class TSerie;

// The table whose stored numbers a kind of document is numbered against.
enum class TLibroDocumentos {
    SalidaAlmacen,   // SALIDAALMACEN: sales quotes, customer orders, sales delivery notes, stock sheets
    EntradaAlmacen,  // ENTRADAALMACEN: purchase quotes, purchase orders, purchase delivery notes
    FacturaVenta,    // FACTURA: sales invoices
    FacturaCompra,   // FACTURACOMPRA: purchase invoices
};

namespace framework {

// Where the search starts for a document of the type (TIPO_) in that table:
// the series' next-number counter of the kind (for delivery notes and
// invoices the larger of the counter and the kind's first number); 1 for a
// type without a counter. Invoices ignore the type.
int InicioNumeracion(const TSerie &serie, TLibroDocumentos libro, int tipo);

// The first number at or above the start that the stored documents of the
// type and series leave free. Leaves the query closed; errors reach the caller.
int PrimerNumeroLibre(db::Query &q, const TSerie &serie, TLibroDocumentos libro, int tipo);

// Numbers a document being inserted without a number: the first free number
// n, then the kind's counter stored as n + 1 through the series (the series
// object follows only when its row was written), and the result is the
// counter - 1. Kinds without a counter update (the stock sheets, other
// types) take n and move no counter. The query searches, the statement
// writes the counter; errors reach the caller, and a counter update that
// finds no series row throws std::runtime_error naming the series (nothing
// is written then).
int NumerarDocumento(db::Query &q, db::Statement &s, TSerie &serie, TLibroDocumentos libro, int tipo);

}  // namespace framework
