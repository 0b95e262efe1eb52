#pragma once
// Reading a sales document's lines back from its line rows, the same way for
// every line table: one query walked row by row, a line's property, dish and
// extra rows following its own row (the order TLineaVenta::Insertar writes).
#include "db/Query.h"

class TDocumentoVenta;

// Which line table a reading walks: each keeps its own columns. A closed
// ticket (LINEAVENTA), a parked ticket (LINEAVENTA_APARCADO, with its kitchen
// marks), a reserved ticket (LINEAVENTA_RESERVADO: no seller's name, voucher
// kit, position or state; breakdowns reloaded before matching), or a
// point-of-sale invoice (LINEAFACTURA: a closed ticket's columns and the
// ticket a line came from; a cancelled line it lacks is no error).
enum class LecturaLineas { Cerrado, Aparcado, Reservado, Factura };

// Opens the query, whose SQL and parameters the caller has set, and appends to
// the document's line list (created when it has none) one line per line row,
// with its offer, menu (courses, dishes and their extras), kit, selected
// breakdown and extras, reading what they name on a second query of the same
// transaction, created only when there are rows. Returns the rows of the line
// query, which is left closed. A line naming a cancelled line not read before
// it throws std::out_of_range, except in an invoice, where it cancels none.
// Errors reach the caller, the lines read so far staying in the list.
int LeerLineasVenta(db::Query &q, TDocumentoVenta &doc, LecturaLineas lectura);
