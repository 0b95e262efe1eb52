#pragma once
// What the orders and quotes of both sides do alike around their delivery
// note's save: they write their own columns with one UPDATE of the header
// row the note's save wrote, and an order checks its advance and decides
// what a failure of its own steps gives.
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

// An order's save. The advance total and the document total, each rounded to
// the cent, refuse an advance above the total ("El anticipo no puede superar
// el total del documento"); then `base` (the delivery note's insert or
// update, which shows its own failures; 0 stops the save) and `propio` (the
// order's own steps), whose result is returned. An insert then clears the
// new and modified flags and fires OnCambio. Any failure gives 0 and, for an
// insert, leaves the flags as they were, so that the next save inserts
// again; only a failure whose message names the advance ("anticipo") is
// shown, alone, in an information box with the application title.
int GuardarPedido(TDocumento &doc, double anticipoTotal, double totalDocumento, bool insercion, const std::function<int()> &base,
                  const std::function<int()> &propio);

}  // namespace stockdocs
