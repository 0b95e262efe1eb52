/*
 * Moves the stock of a goods document's lines and guards that move against other terminals.
 * MoverStockDocumento is the whole operation: it notes what may change in memory, locks and checks
 * the stored header row, walks the lines and then runs the caller's last step. The walk changes
 * line objects as well as rows, so MemoriaDeMoverStock must be taken before it starts. The
 * warehouse and breakdown objects do the writing; the code here decides the quantity, its sign and
 * the order.
 */
#include "stockdocs/StockLineas.h"

#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Pack.h"
#include "framework/GuardadoEntero.h"
#include "framework/Serie.h"
#include "framework/SqlEscritura.h"
#include "framework/StrUtils.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/SalidaAlmacen.h"
#include "tickets/StockEntero.h"

#include <memory>
#include <vector>

namespace stockdocs {

namespace {

// Before a fixed breakdown moves: stored, with its stock row of the
// warehouse (created when applying goods in), and its rows loaded.
void PrepararDesglose(db::Statement &s, db::Query &q, TDesglose &desglose, const TAlmacen &almacen) {
    if (!desglose.Existe(q)) desglose.Insertar(s);
    // A breakdown with variable values, or one that already has its row in this warehouse, goes to
    // the other branch and just loads its stock.
    if (desglose.SinValoresVariables() && !desglose.ExisteEnAlmacen(q, almacen)) {
        auto stock = std::make_unique<TStock>();
        stock->Almacen->SetCodigo(almacen.GetCodigo());
        // The stock row points back at the breakdown without owning it, while the breakdown's list
        // owns the row. After the move the local pointer is empty, hence the insert through
        // back().
        stock->Desglose = &desglose;
        desglose.Stocks.push_back(std::move(stock));
        desglose.Stocks.back()->Insertar(s);
    } else {
        desglose.CargarStock(q);
    }
}

}  // namespace

void MoverStockLineas(db::Statement &s, ListaLineas &lineas, const TAlmacen &almacenDocumento,
                      const TMovimientoStock &mov) {
    db::Query q(s.transaction());
    for (auto &l : lineas) {
        if (!l || !l->Articulo.AFECTA_STOCK) continue;
        if (!l->Almacen) l->Almacen = std::make_unique<TAlmacen>();
        TAlmacen &almacen = *l->Almacen;
        if (almacen.GetCodigo().empty())
            almacen.Assign(mov.almacenDeSuDocumento && l->DocumentoVenta ? *l->DocumentoVenta->Almacen
                                                                          : almacenDocumento);
        TArticulo &articulo = l->Articulo;
        // DescontarStock subtracts, so the sign turns the move round: 3 units with signo -1 and a
        // factor of 12 subtract -36, which puts 36 in.
        const double cantidad = l->CANTIDAD * mov.signo;
        // The warehouse works on whichever article it is linked to. The link is borrowed for the
        // walk: it passes to each pack component below and is cleared before the breakdown's own
        // stock moves.
        almacen.Articulo = &articulo;
        almacen.SetSincronizado(false);
        if (mov.crearFilas && !articulo.ExisteEnAlmacen(q, almacen.GetCodigo())) almacen.InsertarArtAlmacen(s);
        TDesglose *desglose = articulo.Desgloses->GetSeleccionado();
        // With a breakdown of variable values neither branch below runs, so the article's units in
        // the warehouse stay put and the quantity goes to the breakdown's own stock alone.
        const double factorDesglose = desglose ? (mov.compra ? desglose->FACTORCOMPRA : desglose->FACTOR) : 0;
        if (!desglose)
            almacen.DescontarStock(s, cantidad * (mov.compra ? articulo.FACTORCOMPRA : articulo.FACTOR));
        else if (desglose->SinValoresVariables())
            almacen.DescontarStock(s, cantidad * factorDesglose);
        // Components move on top of the pack's own article: 2 packs with a component of FACTOR 3
        // take 6 of it out when signo is 1.
        if (auto *pack = dynamic_cast<TPack *>(l->Kit.get()))
            for (int i = 0; i < pack->GetNumComponentes(); ++i) {
                TArticulo *componente = pack->GetComponente(i);
                almacen.Articulo = componente;
                almacen.DescontarStock(s, componente->FACTOR * cantidad);
            }
        almacen.Articulo = nullptr;
        if (desglose) {
            if (mov.crearFilas) PrepararDesglose(s, q, *desglose, almacen);
            desglose->DescontarStock(s, almacen, cantidad * factorDesglose);
        }
    }
}

namespace {

// A line's warehouse as the walk finds it. One without a code takes a
// document's whole (TAlmacen::Assign), so all of it goes back; an article
// list it holds is copied too, or putting it back would empty it.
void RecordarAlmacen(framework::TRecuerdo &r, std::unique_ptr<TAlmacen> &almacen) {
    if (!almacen) {
        // The reference is to the line's own pointer, so the list of lines must stay as it is
        // until the memory is used or dropped.
        r.Y([&almacen] { almacen.reset(); });
        return;
    }
    TAlmacen &a = *almacen;
    r.Copia(a.SINCRONIZADO, a.Articulo);
    if (a.GetCodigo().empty()) {
        // A shared pointer keeps the lambda copyable, which a unique one would not.
        auto antes = std::make_shared<TAlmacen>();
        if (a.Articulos) antes->Articulos.emplace();
        antes->Assign(a);
        r.Y([&a, antes] { a.Assign(*antes); });
    }
}

}  // namespace

framework::TRecuerdo MemoriaDeMoverStock(ListaLineas &lineas) {
    framework::TRecuerdo r;
    for (auto &l : lineas) {
        if (!l) continue;
        RecordarAlmacen(r, l->Almacen);
        if (TDesglose *d = l->Articulo.Desgloses->GetSeleccionado()) {
            r.Copia(d->Nuevo, d->Modificado, d->Cargado, d->Fila);
            // Rows the walk stored for it went with the rollback; rows it
            // reloaded are as stored.
            r.Y([d, n = d->Stocks.size()] {
                // Cuts back to the size noted before the walk: with 2 rows then and 3 now, the
                // last goes. A list that did not grow is left alone.
                if (d->Stocks.size() > n) d->Stocks.resize(n);
            });
        }
    }
    return r;
}

void MoverStockDocumento(TDocumento &doc, db::Statement &s, ListaLineas &lineas, const TAlmacen &almacenDocumento,
                         const TMovimientoStock &mov, bool aplicar, const std::function<void()> &despues) {
    std::vector<TLineaVenta *> ventas;
    for (auto &l : lineas) ventas.push_back(l.get());
    tickets::MoverStockEntero(doc, s, ventas, MemoriaDeMoverStock(lineas), [&] {
        const std::string registro = doc.NombreDocumento();
        const std::optional<db::Value> stock = StockAlmacenado(s.transaction(), doc, mov.compra);
        // The row's existence is checked first because the next check dereferences the optional.
        framework::ExigirOrigen(stock.has_value(), registro, "otro terminal ha eliminado " + registro + ".");
        framework::ExigirOrigen(MarcaSi(stock->toString()) != aplicar, registro,
                                std::string("otro terminal ya ha ") + (aplicar ? "aplicado" : "deshecho") +
                                    " el stock " + DelDocumento(doc) + ".");
        MoverStockLineas(s, lineas, almacenDocumento, mov);
        despues();
    });
}

std::optional<db::Value> StockAlmacenado(db::Transaction &tr, const TDocumento &doc, bool compra) {
    db::Query q(tr);
    framework::SetSql(q,
                      {compra ? "SELECT STOCK FROM ENTRADAALMACEN WHERE NUMEROENTRADA_=:NUMERO"
                              : "SELECT STOCK FROM SALIDAALMACEN WHERE NUMEROSALIDA_=:NUMERO",
                       "AND SERIE_=:SERIE_ AND TIPO_=:TIPO_ WITH LOCK"},
                      {{"NUMERO", doc.GetNumero()}, {"SERIE_", doc.Serie->SERIE_}, {"TIPO_", doc.GetTipo()}});
    q.open();
    std::optional<db::Value> stock;
    // A row whose STOCK is NULL still gives an engaged optional, so it is told apart from a
    // missing row. Closing the query keeps the lock, which lasts until the transaction ends.
    if (!q.eof()) stock = q.field("STOCK").value();
    q.close();
    return stock;
}

}  // namespace stockdocs
