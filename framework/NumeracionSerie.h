#pragma once
// Numbering of new documents from the counters of their series, shared by
// every document class that inserts a document without a number.
//
// A series counter holds the next number to give. A document inserted with
// number 0 takes the first number that no stored document of its type and
// series holds, searching upward from the counter (a cash movement from 1);
// the counter then becomes that number + 1 and the document takes the
// counter - 1.
//
// Two terminals numbering in one series at the same moment would both see
// the same number free: the numbering first takes the series' row, waiting
// for another terminal that holds it to end its save (as a counter does,
// framework::EjecutarContador), and only then looks for the free number,
// which then counts the other terminal's document. Neither is refused for
// the other's number.
#include "db/Query.h"

#include <optional>

class TSerie;

// The table whose stored numbers a kind of document is numbered against.
enum class TLibroDocumentos {
    SalidaAlmacen,   // SALIDAALMACEN: sales quotes, customer orders, sales delivery notes, stock sheets
    EntradaAlmacen,  // ENTRADAALMACEN: purchase quotes, purchase orders, purchase delivery notes
    FacturaVenta,    // FACTURA: sales invoices
    FacturaCompra,   // FACTURACOMPRA: purchase invoices
    MovimientoCaja,  // MOVIMIENTOCAJA: a register's cash movements, numbered from 1 whatever the counter,
                     // a number several registers' rows hold passed once for each (framework::Repetidos::PorFila)
};

namespace framework {

// Where the search starts for a document of the type (TIPO_) in that table:
// the series' next-number counter of the kind (for delivery notes and
// invoices the larger of the counter and the kind's first number); 1 for a
// type without a counter and for cash movements. Invoices ignore the type.
int InicioNumeracion(const TSerie &serie, TLibroDocumentos libro, int tipo);

// The first number at or above the start that the stored documents of the
// type and series leave free (framework::PrimerLibreHasta); none when every
// number up to the kind's ceiling is taken (a cash movement's is INT_MAX - 1,
// so that the counter after it can be stored). Leaves the query closed;
// errors reach the caller.
std::optional<int> NumeroLibre(db::Query &q, const TSerie &serie, TLibroDocumentos libro, int tipo);
// The same, a std::runtime_error naming the series when none is free.
int PrimerNumeroLibre(db::Query &q, const TSerie &serie, TLibroDocumentos libro, int tipo);

// Numbers a document being inserted without a number. A kind with a counter
// update first takes the series' row (waiting, for at most
// framework::kEsperaContador, for another terminal's save that holds it),
// then finds the first free number n, stores the counter as n + 1 through
// the series (the series object follows only when its row was written) and
// gives the counter - 1. Kinds without a counter update (the stock sheets,
// other types) take n and move no counter. The query searches, the
// statement writes; errors reach the caller. Without the series' row the
// counter cannot move: the numbering throws std::runtime_error naming the
// series, writing nothing, except for a cash movement, which takes n (its
// number never came from the counter).
int NumerarDocumento(db::Query &q, db::Statement &s, TSerie &serie, TLibroDocumentos libro, int tipo);

}  // namespace framework
