#pragma once
// What the goods-out and the goods-in documents do alike with their stock
// lines: the state summaries, the bulk insert, the save of a stored
// document's lines and the delete of all of them. The side letter picks the
// tables: 'S' LINEASALIDA (goods out), 'E' LINEAENTRADA (goods in), with the
// intrastat rows and the line references of that side.
#include "db/Query.h"
#include "framework/Recuerdo.h"
#include "stockdocs/LineaAlmacen.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAlmacen;
class TDocumento;

namespace stockdocs {

using ListaLineas = std::vector<std::unique_ptr<TLineaAlmacen>>;

// 0 when no line has the state (also without lines), 1 when every line has
// it (1), 2 otherwise. Empty entries are skipped.
int EstadoLineas(const ListaLineas &lineas, int TLineaAlmacen::*estado);
// The same over the lines' states themselves.
int EstadoDeEstados(const std::vector<int> &estados);

// Every line numbered from 0 in list order, given a copy of the warehouse
// and inserted; each then holds its row. The number of lines.
int InsertarLineas(db::Statement &s, ListaLineas &lineas, const TAlmacen &almacen);

// The save of a stored document's lines (see TSalidaAlmacen::EliminarLineasBorradas):
// no NOT IN list, so any number of lines; the rows of removed lines go with
// their intrastat rows and references, the remaining rows move to their
// line's new number, then each line is updated in place or inserted. The
// number of lines.
int GuardarLineas(db::Statement &s, const TDocumento &doc, ListaLineas &lineas, const TAlmacen &almacen, char lado);

// The document's intrastat rows of the side, then all its line rows; the
// line rows deleted.
int EliminarLineas(db::Statement &s, const TDocumento &doc, char lado);

// What an order of the side still has to serve, taxes included: its total
// when nothing is served, 0 when all is; when part is, each stored line's
// IMPORTETOTAL + IMPORTEIVA + IMPORTERECARGO in the share of its quantity
// not yet served (a line of quantity 0 has no share). The query ends closed.
double ImportePendiente(db::Query &q, const TDocumento &doc, char lado);

// Taking lines over from another document (orders from quotes, delivery
// notes from orders, either side).
//
// No line, or only empty entries.
bool SinLineas(const ListaLineas &lineas);
// Appends a copy of `origen` (TLineaAlmacen::Assign) as a line of `doc`,
// whose side (goods out or goods in) it takes: numbered by its position, no
// row yet (NUM_LIN -1), and linked both ways to `origen`.
TLineaAlmacen &AnadirLineaEnlazada(ListaLineas &lineas, TLineaAlmacen &origen, TDocumento &doc);
// Every line with a linked line stores the two references, its own to the
// linked line first, then the linked line's to it (in the table of each
// one's side); the links are cleared at both ends, so no source line keeps a
// pointer into the document.
void GuardarEnlaces(db::Statement &s, ListaLineas &lineas);

// A line taken over (an order line served, a quote line ordered, a sales
// line bought) as its row stands now, locked for this transaction so that no
// other terminal takes it before this one is done: its served state and
// quantity. When the row is gone, another terminal deleted the line or its
// document since it was read, and the taking is refused whole naming
// `registro`, the record being saved (framework::ExigirOrigen).
struct LineaOrigen {
    int servido = 0;
    double cantServida = 0;
    int pedido = 0;
    double cantPedida = 0;
    double cantidad = 0;
    int comprado = 0;
};
LineaOrigen ExigirLineaOrigen(db::Transaction &tr, const TLineaAlmacen &origen, const std::string &registro);
// How a refusal names a line taken over: "la línea 2 del pedido de venta 3/40"
// (its position from 1).
std::string NombreLineaOrigen(const TLineaAlmacen &origen);

// An order taking quote lines (`lineas`, of the quote whose lines are
// `presupuesto`, each as read and not changed since): each is taken as its
// row stands now
// (ExigirLineaOrigen). When another terminal has ordered since the read what
// was still to order of any of them (its row marked ordered, or its whole
// quantity ordered where the line read had less), the order would take
// nothing or take it twice: it is refused whole naming `registro`, the
// order, and the quote when nothing of it is left to order ("otro terminal
// ya ha pasado a pedido el presupuesto de venta 3/7."), else the first line
// taken ("… la línea 2 del presupuesto de venta 3/7."). Otherwise, each
// line's row as stored, in the order of `lineas`: an order of part of a line
// adds to what is stored, not to what was read.
std::vector<LineaOrigen> ExigirSinPedir(db::Transaction &tr, const ListaLineas &presupuesto,
                                        const std::vector<TLineaAlmacen *> &lineas, const std::string &registro);

// What one serving of lines into a document changes in memory: the
// document's flags, number and lines, the served lines (`servidas`: their
// served, ordered and bought quantities and states, what they remember of
// their rows, their link) and the
// order served (`pedido`, as TDocumento::RecordarServido tells; none when an
// order takes lines of a quote or of a sales order). The serving runs in
// framework::GuardarEntero with it (and whatever else it changes), and ends
// with framework::ESinGuardar where it takes nothing: every row it wrote (the
// note's header, a party made of the prospect, the served lines, the order's
// state, the references) is then undone, and the memory put back.
framework::TRecuerdo MemoriaDeServir(TDocumento &nota, ListaLineas &lineasNota,
                                     const std::vector<TLineaAlmacen *> &servidas, TDocumento *pedido);

}  // namespace stockdocs
