/*
 * Saves, renumbers, deletes and links the lines of a stock document, and checks source lines
 * before another document is made from them. A side letter, E for purchases or S for sales, picks
 * the tables. Saving works with two numbers: NUM_LIN, the row a line already has, and NUM_LIN_ART,
 * the position it is written at; rows are moved until both agree. AnadirLineaEnlazada pairs lines
 * in memory, and GuardarEnlaces stores the pairs once both lines have their final numbers.
 * MemoriaDeServir must be called before a serving changes anything, since it records the state to
 * return to.
 */
#include "stockdocs/LineasDocumento.h"

#include "catalogue/Almacen.h"
#include "db/Transaction.h"
#include "documents/Documento.h"
#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "stockdocs/EntradaAlmacen.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/SalidaAlmacen.h"

#include <set>
#include <stdexcept>
#include <string>

namespace stockdocs {

// The state to sum up is chosen by a member pointer, so one function serves any int state of a
// line. Empty entries of the list do not count.
int EstadoLineas(const ListaLineas &lineas, int TLineaAlmacen::*estado) {
    std::vector<int> estados;
    for (const auto &l : lineas)
        if (l) estados.push_back((*l).*estado);
    return EstadoDeEstados(estados);
}

// Gives 0 when no state is set, 1 when all are 1, and 2 for anything between. So {0, 0} gives 0,
// {1, 1} gives 1, and both {1, 0} and {2} give 2.
int EstadoDeEstados(const std::vector<int> &estados) {
    bool alguno = false, todos = true;
    for (const int e : estados) {
        if (e != 0) alguno = true;
        if (e != 1) todos = false;
    }
    if (!alguno) return 0;
    return todos ? 1 : 2;
}

// For a document whose lines have no rows yet. Numbers run from 0 without gaps, because empty
// entries are skipped before the count goes up, and the count is also the result.
int InsertarLineas(db::Statement &s, ListaLineas &lineas, const TAlmacen &almacen) {
    int i = 0;
    for (auto &l : lineas) {
        if (!l) continue;
        l->SetNumLinArt(i);
        l->Almacen->Assign(almacen);
        l->InsertarAlmacen(s);
        // Set only after the insert, so a line whose insert throws does not claim a row it never
        // got.
        l->NUM_LIN = i;
        ++i;
    }
    return i;
}

namespace {

const char *TablaLineas(char lado) { return lado == 'E' ? "LINEAENTRADA" : "LINEASALIDA"; }
const char *TablaReferencias(char lado) { return lado == 'E' ? "REFERENCIASENTRADA" : "REFERENCIASSALIDA"; }

// One statement text run many times with the document's key and a line
// number or two: prepared once on the transaction.
class Orden {
public:
    // The document's key is bound once here; each run then binds just the line numbers.
    Orden(db::Transaction &tr, const std::string &sql, const TDocumento &doc) : s_(tr) {
        s_.sql().add(sql);
        s_.param("TIPO_").setInteger(doc.GetTipo());
        s_.param("SERIE_").setInteger(doc.Serie->SERIE_);
        s_.param("NUMERO_").setInteger(doc.GetNumero());
    }
    void Ejecutar(int de) {
        s_.param("DE").setInteger(de);
        s_.execute();
    }
    // Only the moving texts contain :A, so deletions go through the version with one number.
    void Ejecutar(int de, int a) {
        s_.param("A").setInteger(a);
        Ejecutar(de);
    }

private:
    db::Statement s_;
};

const char *const kClave = "TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_";

// The statements that move (SET … = :A … = :DE) or delete (… = :DE) the rows of
// one stored line of the side: the line (its property values and e-invoice
// extension follow it through their keys), its intrastat row, the references
// it holds and those naming it from sales and purchase lines.
std::vector<std::string> TextosLinea(char lado, bool mover) {
    const std::string k = kClave, es(1, lado);
    const std::string r = "ES_REF='" + es + "' AND TIPO_REF=:TIPO_ AND SERIE_REF=:SERIE_ AND NUMERO_REF=:NUMERO_";
    // With side S and mover set, the first text is UPDATE LINEASALIDA SET NUM_LIN=:A WHERE, then
    // the key, then AND NUM_LIN=:DE. Without mover, the same condition follows DELETE FROM
    // LINEASALIDA WHERE.
    auto texto = [&](const std::string &tabla, const std::string &donde, const std::string &columna) {
        return (mover ? "UPDATE " + tabla + " SET " + columna + "=:A WHERE " : "DELETE FROM " + tabla + " WHERE ") +
               donde + " AND " + columna + "=:DE";
    };
    // The order matters to GuardarLineas, which runs the second text alone to delete intrastat
    // rows. The last two work on NUM_LIN_REF, so links held by other lines follow this one to its
    // new number.
    return {texto(TablaLineas(lado), k, "NUM_LIN"), texto("INTST_DECLARACION", "ES='" + es + "' AND " + k, "NUM_LIN"),
            texto(TablaReferencias(lado), k, "NUM_LIN"), texto("REFERENCIASSALIDA", r, "NUM_LIN_REF"),
            texto("REFERENCIASENTRADA", r, "NUM_LIN_REF")};
}

// The statement must take the three parts of the document's key and select the number as its first
// column. The query is closed on return, so the caller can use it again.
std::set<int> NumerosGuardados(db::Query &q, const std::string &sql, const TDocumento &doc) {
    framework::SetSql(q, {sql}, {{"TIPO_", doc.GetTipo()}, {"SERIE_", doc.Serie->SERIE_}, {"NUMERO_", doc.GetNumero()}});
    q.open();
    std::set<int> numeros;
    for (; !q.eof(); q.next()) numeros.insert(q.field(0).asInteger());
    q.close();
    return numeros;
}

}  // namespace

// Works in three steps: delete rows no line holds, move the remaining ones, write every line. Say
// rows 0, 1 and 2 are stored and the lines hold 0, 2, 2 and -1. Row 1 is deleted, row 2 moves to
// 1, and the last two lines are inserted as 2 and 3. Moving rows, rather than deleting and
// inserting them all, keeps what hangs from each line.
int GuardarLineas(db::Statement &s, const TDocumento &doc, ListaLineas &lista, const TAlmacen &almacen, char lado) {
    db::Transaction &tr = s.transaction();
    db::Query aux(tr);
    const std::string es(1, lado);

    // The stored row each line holds; a number claimed twice (a line copied
    // within the document) belongs to the first line, the others are new.
    std::vector<TLineaAlmacen *> lineas;
    std::vector<int> fila;
    std::set<int> reclamadas;
    for (auto &l : lista) {
        if (!l) continue;
        lineas.push_back(l.get());
        const int n = l->NUM_LIN;
        // A negative number means a new line. It fails the first test and so is never added to the
        // claimed ones.
        fila.push_back(n >= 0 && reclamadas.insert(n).second ? n : -1);
    }

    // The stored lines no line holds go with their rows; so do intrastat
    // rows of numbers no line holds.
    const std::set<int> guardadas =
        NumerosGuardados(aux, std::string("SELECT NUM_LIN FROM ") + TablaLineas(lado) + " WHERE " + kClave, doc);
    // Both sets are read before anything is deleted, so the loops below work on the state as it
    // was stored.
    const std::set<int> intrastat = NumerosGuardados(
        aux, "SELECT NUM_LIN FROM INTST_DECLARACION WHERE ES='" + es + "' AND " + kClave, doc);
    {
        std::vector<std::unique_ptr<Orden>> borrar;
        for (const std::string &t : TextosLinea(lado, false)) borrar.push_back(std::make_unique<Orden>(tr, t, doc));
        for (int n : guardadas)
            if (!reclamadas.count(n))
                for (auto &o : borrar) o->Ejecutar(n);
        // Numbers that also had a line row are left out because the loop above has already run all
        // the deletions for them.
        for (int n : intrastat)
            if (!reclamadas.count(n) && !guardadas.count(n)) borrar[1]->Ejecutar(n);
    }

    // Each remaining row to its line's new number. When every move goes the
    // same way, in that order no target is still taken; otherwise each row
    // goes through a number of its own below 0 first.
    std::vector<int> mueven;
    // A row above its target moves down and rules out suben; one below it rules out bajan. Both
    // stay true only when nothing moves.
    bool bajan = true, suben = true;
    for (int i = 0; i < static_cast<int>(fila.size()); ++i) {
        if (fila[i] < 0 || fila[i] == i) continue;
        mueven.push_back(i);
        (fila[i] > i ? suben : bajan) = false;
    }
    if (!mueven.empty()) {
        std::vector<std::unique_ptr<Orden>> mover;
        for (const std::string &t : TextosLinea(lado, true)) mover.push_back(std::make_unique<Orden>(tr, t, doc));
        // Runs all the moving texts for one number, so a line's row, its intrastat row and its
        // links change together.
        auto Mover = [&](int de, int a) {
            for (auto &o : mover) o->Ejecutar(de, a);
        };
        if (bajan) {
            for (int i : mueven) Mover(fila[i], i);
        } else if (suben) {
            // Going up, the highest target comes first: with a new line on top and rows 0 and 1
            // below it, 1 goes to 2 before 0 goes to 1.
            for (auto it = mueven.rbegin(); it != mueven.rend(); ++it) Mover(fila[*it], *it);
        } else {
            // For two swapped lines, row 1 goes to -1 and row 0 to -2; then -1 goes to 0 and -2 to
            // 1. The numbers -1 - i are all different and below 0, so they meet neither each other
            // nor a line's number.
            for (int i : mueven) Mover(fila[i], -1 - i);
            for (int i : mueven) Mover(-1 - i, i);
        }
    }

    // Every line written at its number: updated where its row is, else inserted.
    for (int i = 0; i < static_cast<int>(lineas.size()); ++i) {
        TLineaAlmacen &l = *lineas[i];
        // Set before the row is looked for, since ClaveLinea builds the key from this number.
        l.SetNumLinArt(i);
        l.Almacen->Assign(almacen);
        if (l.Consultar(aux) > 0)
            l.Actualizar(s);
        else
            l.InsertarAlmacen(s);
        // The line now holds the row it was written to, so the next save finds it in place and
        // moves nothing unless the order changes.
        l.NUM_LIN = i;
    }
    return static_cast<int>(lineas.size());
}

// Deletes the intrastat rows by a statement of their own and then the lines. Links in the
// reference tables are not deleted by these statements.
int EliminarLineas(db::Statement &s, const TDocumento &doc, char lado) {
    const SqlParams clave = {{"NUMERO_", doc.GetNumero()}, {"SERIE_", doc.Serie->SERIE_}, {"TIPO_", doc.GetTipo()}};
    framework::SetSql(s,
                      {std::string("DELETE FROM INTST_DECLARACION WHERE ES = '") + lado +
                       "' AND NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
                      clave);
    s.execute();
    framework::SetSql(s,
                      {std::string("DELETE FROM ") + TablaLineas(lado) +
                       " WHERE NUMERO_ = :NUMERO_ AND SERIE_ = :SERIE_ AND TIPO_ = :TIPO_"},
                      clave);
    s.execute();
    // Counts the lines alone, as the last statement run was the one on the line table.
    return static_cast<int>(s.rowsAffected());
}

// A document in state 0 is pending in full and one in state 2 is worked out line by line; any
// other state leaves nothing pending. The lines are taken as stored, not as they are in memory.
double ImportePendiente(db::Query &q, const TDocumento &doc, char lado) {
    switch (doc.GetEstadoServido()) {
    case 0: return doc.Total;
    case 2: break;
    default: return 0;
    }
    framework::SetSql(q,
                      {std::string("SELECT L.CANTIDAD, L.CANT_SERVIDA, L.IMPORTETOTAL, L.IMPORTEIVA, L.IMPORTERECARGO "
                                   "FROM ") +
                           TablaLineas(lado) + " L",
                       "WHERE L.TIPO_=:TIPO_ AND L.SERIE_=:SERIE_ AND L.NUMERO_=:NUMERO_"},
                      {{"TIPO_", doc.GetTipo()}, {"SERIE_", doc.Serie->SERIE_}, {"NUMERO_", doc.GetNumero()}});
    q.open();
    double pendiente = 0;
    for (; !q.eof(); q.next()) {
        const double cantidad = q.field("CANTIDAD").asFloat();
        const double falta = cantidad - q.field("CANT_SERVIDA").asFloat();
        // Each line adds its amount with VAT and surcharge in proportion to what is missing: 10
        // units, 4 served, 100 plus 21 of VAT give 121 * 6 / 10 = 72.6. Lines served in full or
        // beyond add nothing instead of lowering the sum, and the test against 0 avoids the
        // division by zero.
        if (falta > 0 && cantidad != 0)
            pendiente += (q.field("IMPORTETOTAL").asFloat() + q.field("IMPORTEIVA").asFloat() +
                          q.field("IMPORTERECARGO").asFloat()) *
                         falta / cantidad;
    }
    q.close();
    return pendiente;
}

// A list that holds only empty entries counts as having no lines.
bool SinLineas(const ListaLineas &lineas) {
    for (const auto &l : lineas)
        if (l) return false;
    return true;
}

// Copies a line into another document and ties the two together. The list owns the new line, while
// the two link pointers own nothing, so both lines must live until GuardarEnlaces has used and
// cleared them.
TLineaAlmacen &AnadirLineaEnlazada(ListaLineas &lineas, TLineaAlmacen &origen, TDocumento &doc) {
    auto nueva = std::make_unique<TLineaAlmacen>();
    nueva->Assign(origen);
    // Assign works from a line of another document, so each document pointer is set again here.
    // The cast decides the side, and the purchase pointer is tried only when the document is not a
    // sales one.
    nueva->DocumentoVenta = dynamic_cast<TSalidaAlmacen *>(&doc);
    nueva->DocumentoCompra = nueva->DocumentoVenta ? nullptr : dynamic_cast<TEntradaAlmacen *>(&doc);
    nueva->DocumentoAlmacen = &doc;
    nueva->Documento = nullptr;
    // Marks the line as new, so that GuardarLineas does not take the source's row number for its
    // own.
    nueva->NUM_LIN = -1;
    nueva->SetNumLinArt(static_cast<int>(lineas.size()));
    nueva->LineaEnlazada = &origen;
    origen.LineaEnlazada = nueva.get();
    lineas.push_back(std::move(nueva));
    return *lineas.back();
}

// Each pair is stored in both directions, so either line can find the other. The keys are built
// from the numbers the lines have now, so call it after both documents' lines are saved.
void GuardarEnlaces(db::Statement &s, ListaLineas &lineas) {
    for (auto &l : lineas) {
        if (!l || !l->LineaEnlazada) continue;
        TLineaAlmacen *otra = l->LineaEnlazada;
        l->InsertarReferencias(s, l.get(), otra);
        l->InsertarReferencias(s, otra, l.get());
        // The other line is released only if it still points here. A source copied into two lines
        // points to the later one, and that link has to remain until its own turn.
        if (otra->LineaEnlazada == l.get()) otra->LineaEnlazada = nullptr;
        l->LineaEnlazada = nullptr;
    }
}

// Reads the source line as stored now and locks its row, so that another transaction cannot change
// it before this one ends. The caller gets the stored quantities, which may differ from those in
// memory.
LineaOrigen ExigirLineaOrigen(db::Transaction &tr, const TLineaAlmacen &origen, const std::string &registro) {
    const TDocumento *doc = origen.GetDocumento();
    if (!doc) throw std::logic_error("La línea de almacén no pertenece a ningún documento");
    db::Query q(tr);
    framework::SetSql(q,
                      {std::string("SELECT SERVIDO, CANT_SERVIDA, PEDIDO, CANT_PEDIDA, CANTIDAD, COMPRADO FROM ") +
                           TablaLineas(origen.EsCompra() ? 'E' : 'S'),
                       "WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_ AND NUM_LIN=:NUM_LIN WITH LOCK"},
                      {{"TIPO_", doc->GetTipo()},
                       {"SERIE_", doc->Serie->SERIE_},
                       {"NUMERO_", doc->GetNumero()},
                       {"NUM_LIN", origen.NUM_LIN_ART}});
    q.open();
    LineaOrigen fila;
    const bool sigue = !q.eof();
    if (sigue)
        fila = {q.field("SERVIDO").asInteger(), q.field("CANT_SERVIDA").asFloat(), q.field("PEDIDO").asInteger(),
                q.field("CANT_PEDIDA").asFloat(), q.field("CANTIDAD").asFloat(), q.field("COMPRADO").asInteger()};
    q.close();
    // Refuses when the row has gone. It comes after the close, so a refusal does not leave the
    // query open.
    framework::ExigirOrigen(sigue, registro, "otro terminal ha eliminado " + NombreLineaOrigen(origen) + ".");
    return fila;
}

// Returns the stored state of each line in the order of lineas, so the two can be walked by the
// same index. Any line already ordered elsewhere refuses the whole operation.
std::vector<LineaOrigen> ExigirSinPedir(db::Transaction &tr, const ListaLineas &presupuesto,
                                        const std::vector<TLineaAlmacen *> &lineas, const std::string &registro) {
    const TLineaAlmacen *primera = nullptr;
    std::set<const TLineaAlmacen *> pedidas;
    std::vector<LineaOrigen> almacenadas;
    for (const TLineaAlmacen *l : lineas) {
        const LineaOrigen almacenada = almacenadas.emplace_back(ExigirLineaOrigen(tr, *l, registro));
        // A line counts as ordered when its stored state says so, or when its ordered quantity has
        // grown since it was read and covers the whole line. With 0 in memory and 5 in all, a
        // stored 5 is refused but a stored 3 is not.
        const bool pedida = almacenada.pedido == 1 ||
                            (almacenada.cantPedida > l->CANT_PEDIDA && almacenada.cantPedida >= almacenada.cantidad);
        if (!pedida) continue;
        if (!primera) primera = l;
        pedidas.insert(l);
    }
    if (!primera) return almacenadas;
    // Nothing of the quote left to order: every line is ordered, in memory
    // or, by another terminal, as stored.
    bool todo = true;
    // A line in the quote that is neither ordered in memory nor found ordered above is enough to
    // name only the first ordered line in the message, not the whole quote.
    for (const auto &l : presupuesto)
        if (l && l->PEDIDO != 1 && !pedidas.count(l.get())) todo = false;
    const TDocumento *doc = primera->GetDocumento();
    framework::ExigirOrigen(false, registro,
                            "otro terminal ya ha pasado a pedido " +
                                (todo && doc ? doc->NombreDocumento() : NombreLineaOrigen(*primera)) + ".");
    return almacenadas;  // not reached: refused above
}

std::string NombreLineaOrigen(const TLineaAlmacen &origen) {
    std::string nombre = "la línea " + std::to_string(origen.NUM_LIN_ART + 1);
    const TDocumento *doc = origen.GetDocumento();
    if (!doc) return nombre;
    return nombre + " " + DelDocumento(*doc);
}

namespace {

// What a serving changes in memory, to put it back when the serving does not go.
struct AntesDeServir {
    // Copies the state at the moment it is built. The document, its list and the served lines are
    // held by reference or pointer, so they must outlive this object.
    AntesDeServir(TDocumento &nota, ListaLineas &lineasNota, const std::vector<TLineaAlmacen *> &servidas)
        : nota(nota), lineasNota(lineasNota), nuevo(nota.GetNuevo()), modificado(nota.GetModificado()),
          numero(nota.GetNumero()), lineas(lineasNota.size()) {
        for (TLineaAlmacen *l : servidas)
            if (l) lineasServidas.push_back({l, l->Tomado(), l->Memoria, l->LineaEnlazada});
    }
    void Restaurar() const {
        nota.SetNuevo(nuevo);
        nota.SetModificado(modificado);
        nota.SetNumero(numero);
        // Lines added by the serving stand at the end of the list, so cutting it back to its old
        // length destroys just those. It relies on nothing having been inserted before them.
        if (lineasNota.size() > lineas) lineasNota.resize(lineas);
        for (const auto &l : lineasServidas) {
            l.linea->SetTomado(l.tomado);
            l.linea->Memoria = l.memoria;
            // The source would otherwise keep pointing to a line that the cut above has destroyed.
            l.linea->LineaEnlazada = l.enlazada;
        }
    }

    struct LineaServida {
        TLineaAlmacen *linea;
        TLineaAlmacen::TTomado tomado;
        TLineaAlmacen::TMemoria memoria;  // what it remembers of its row
        TLineaAlmacen *enlazada;
    };
    TDocumento &nota;
    ListaLineas &lineasNota;
    bool nuevo, modificado;
    int numero;
    std::size_t lineas;
    std::vector<LineaServida> lineasServidas;
};

}  // namespace

// Gathers what is needed to undo a serving in memory; the database is not touched here. The order
// is optional, and when given it adds its own part through RecordarServido.
framework::TRecuerdo MemoriaDeServir(TDocumento &nota, ListaLineas &lineasNota,
                                     const std::vector<TLineaAlmacen *> &servidas, TDocumento *pedido) {
    framework::TRecuerdo r;
    // The copy is made now, when the function object is built, and only the restoring waits.
    // Called after the serving, it would record the changed state.
    r.Y([antes = AntesDeServir(nota, lineasNota, servidas)] { antes.Restaurar(); });
    if (pedido) pedido->RecordarServido(r);
    return r;
}

}  // namespace stockdocs
