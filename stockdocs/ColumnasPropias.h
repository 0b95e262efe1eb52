#pragma once
// What the orders and quotes of both sides do alike around their delivery
// note's save: they write their own columns with one UPDATE of the header
// row the note's save wrote, and an order checks its advance.
#include "db/DateTime.h"
#include "db/Query.h"
#include "framework/TObjetoGestion.h"

#include <functional>
#include <string>
#include <vector>

class TDocumento;
class TPosibleProveedor;
class TProveedor;

namespace stockdocs {

// A date whose whole-day part (truncated toward zero) is 0 is not set: NULL.
db::Value FechaONula(db::DateTime fecha);

// NOMPROVEEDOR of a purchase order or quote: the prospect's name when the
// prospect's code is not empty, else the supplier's.
std::string NombreProveedor(const TProveedor &proveedor, const TPosibleProveedor &posible);

// A header-only read of the document's own columns: its header row again
// (goods out 'S' from SALIDAALMACEN, goods in 'E' from ENTRADAALMACEN, by
// number, series and type); `leer` takes the columns when there is a row.
// The query ends closed; the rows found.
int LeerPropio(db::Query &q, const TDocumento &doc, char lado, const std::function<void(const db::Query &)> &leer);

// An order's references on its side (lado 'S' goods out, 'E' goods in): in
// its side's reference table, then in the other, every row the order holds
// with ES = lado or is named by with ES_REF = lado. The rows deleted from the
// second table.
int EliminarReferenciasDocumento(db::Statement &s, const TDocumento &doc, char lado);

// An order's advance total and its total, each rounded to the cent: an
// advance above the total refuses the save before anything is written, with
// "El anticipo no puede superar el total del documento" in an information
// box titled with the application's title; false then.
bool AnticipoPedidoAdmitido(double anticipoTotal, double totalDocumento);

}  // namespace stockdocs
