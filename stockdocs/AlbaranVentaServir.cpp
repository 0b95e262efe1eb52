// Serving order lines into a delivery note, moving a stored document to
// another series and number, the cascaded line discounts, the rebates the
// lines earn, and the quotes a document's lines refer to.
#include "stockdocs/AlbaranVenta.h"

#include "catalogue/Almacen.h"
#include "catalogue/Familia.h"
#include "catalogue/Iva.h"
#include "catalogue/SubFamilia.h"
#include "framework/Abort.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "framework/TObjetoGestion.h"
#include "parties/PosibleCliente.h"
#include "parties/Rapel.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "stockdocs/GuardadoDocumento.h"
#include "stockdocs/LecturaDocumento.h"
#include "stockdocs/LineasDocumento.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/RenumeracionDocumento.h"
#include "stockdocs/Presupuesto.h"

#include <exception>
#include <stdexcept>
#include <string>

// The argument is ignored: whatever type is asked for, a delivery note is set to type 10.
void TAlbaranVenta::SetTipo(int) { TDocumento::SetTipo(10); }

// ---- Serving an order line ---------------------------------------------------------

int TAlbaranVenta::ServirLinea(TLineaAlmacen *linea, db::Query &q, double cantidad) {
    // A line with no sales document behind it has no order to serve from, so nothing is touched
    // and 0 comes back.
    if (!linea || !linea->DocumentoVenta) return 0;
    db::Transaction &tr = q.transaction();
    if (!tr.inTransaction()) tr.start();
    // A quick way out on the mark in memory; the stored line is checked again inside the save
    // below, because this copy may be out of date.
    if (linea->SERVIDO == 1) return 0;

    TSalidaAlmacen &origen = *linea->DocumentoVenta;
    // Null when the line comes from a sales document that is not a customer order; the prospect
    // and served-state steps are then skipped.
    TPedidoCliente *pedido = dynamic_cast<TPedidoCliente *>(&origen);
    TPosibleCliente *posible =
        pedido && pedido->PosibleCliente && pedido->PosibleCliente->POSIBLECLIENTE_ != 0 ? pedido->PosibleCliente.get()
                                                                                        : nullptr;
    // Code of the customer already made from the order's prospect, or 0 when there is no prospect
    // or it has no customer yet.
    auto clienteDelPosible = [&]() { return posible && posible->Cliente ? posible->Cliente->CLIENTE_ : 0; };
    // Taken before any work, so the undo step can put the prospect's customer code back. If it was
    // 0 and serving assigned 57, a failed save returns it to 0.
    const int clienteAntes = clienteDelPosible();

    db::Statement orden(tr);
    const std::string registro = NombreDocumento();
    return framework::GuardarEntero(
        orden, registro, stockdocs::MemoriaDeServir(*this, Lineas, {linea}, pedido).Y([&] {
            // A customer made of the prospect went with the rest.
            if (posible && posible->Cliente) posible->Cliente->SetCodigo(clienteAntes);
        }),
        [&] {
            db::Statement trabajo(tr);
            // The order line as stored now, taken before the note is numbered
            // and stored: deleted, or served in full by another terminal since
            // it was read, it would be served into nothing or twice, and the
            // refusal names it rather than the note's number.
            const stockdocs::LineaOrigen almacenada = stockdocs::ExigirLineaOrigen(tr, *linea, registro);
            framework::ExigirOrigen(almacenada.servido != 1, registro,
                                    "otro terminal ya ha servido " + stockdocs::NombreLineaOrigen(*linea) + ".");
            // A note without lines takes its header from the order and is inserted first. A note
            // that already has lines keeps its header, and the order must then agree with it in
            // series and customer.
            if (SinLineas()) {
                TomarCabecera(origen, q);
                SetTarjetaFidelizacion(origen.Cliente.TarjetaFidelizacion
                                           ? origen.Cliente.TarjetaFidelizacion->TFIDE_NUMERO_
                                           : std::string());
                SetPortes(origen.PORTES);
                // TomarCabecera() has just copied the order's own customer. For an order made to a
                // prospect that is replaced, either by the customer the prospect already became or
                // by one created now.
                if (posible) {
                    if (clienteDelPosible() != 0) {
                        Cliente.AssignPosibleCliente(*posible);
                        Cliente.SetCodigo(clienteDelPosible());
                    } else if (!ConvertirPosibleCliente(*posible, q, trabajo)) {
                        // No customer to serve to: the order, its prospect and
                        // its lines stay as they were.
                        throw framework::ESinGuardar();
                    }
                }
                // A header that did not go in (its box already shown) takes no
                // line: booking the quantity on the order would serve it into nothing.
                if (Insertar(trabajo) == 0) throw framework::ESinGuardar();
            } else {
                const bool mismaSerie = Serie->SERIE_ == origen.Serie->SERIE_;
                // The second test lets further lines of a prospect's order into the same note:
                // once the prospect has become customer 57, a note for 57 is accepted even if the
                // order still carries another customer code.
                const bool mismoCliente = Cliente.CLIENTE_ == origen.Cliente.CLIENTE_ ||
                                          (pedido && Cliente.CLIENTE_ == clienteDelPosible());
                if (!mismaSerie || !mismoCliente) throw framework::ESinGuardar();
            }

            SetModificado(true);
            // Queried before the copy is made, so the linked line is built from the order line as
            // this call leaves it.
            linea->ConsultarConPropiedades(q, true);
            TLineaAlmacen &nueva = AnadirLineaEnlazada(*linea);
            nueva.CANTIDAD = cantidad;
            nueva.SetCantServida(cantidad);
            // Must follow the quantity: the copy came with the order line's figures, and its
            // discounts have to be worked out for what is served now.
            CalcularDescuentosLinea(nueva);
            // Served quantities add up over successive notes: with 4 already served and 3 served
            // now, the order line holds 7, while the new note line holds only 3. This comes after
            // the copy so the note line does not start from the raised figure.
            linea->SetCantServida(linea->CANT_SERVIDA + cantidad);
            linea->Actualizar(trabajo);
            // Other terminals read the order as served now, not once it is saved.
            if (pedido) stockdocs::GuardarServidoPedido(trabajo, *pedido, 'S');
            GuardarEnlaces(trabajo);
            return 1;
        });
}

bool TAlbaranVenta::SinLineas() const { return stockdocs::SinLineas(Lineas); }

// Copies the order's header into this note, which becomes a new document dated now rather than on
// the order's date. The number is asked for last, once the series it belongs to has been set and
// read.
void TAlbaranVenta::TomarCabecera(const TSalidaAlmacen &origen, db::Query &q) {
    SetNuevo(true);
    SetModificado(true);
    Serie->SetSerie(origen.Serie->SERIE_);
    Serie->Consultar(q);
    SetFecha(db::DateTime::now());
    Vendedor->Assign(*origen.Vendedor);
    Cliente.Assign(origen.Cliente);
    SetNomCli(origen.Cliente.NOMBRE);
    Almacen->Assign(*origen.Almacen);
    IvaPortes->Assign(*origen.IvaPortes);
    SetPorDto(origen.PORDTO);
    GetPrimerNumeroLibre(q);
}

TLineaAlmacen &TAlbaranVenta::AnadirLineaEnlazada(TLineaAlmacen &origen) {
    return stockdocs::AnadirLineaEnlazada(Lineas, origen, *this);
}

void TAlbaranVenta::GuardarEnlaces(db::Statement &s) { stockdocs::GuardarEnlaces(s, Lineas); }

// Creates a customer from the prospect, stores its code on the prospect and makes it the note's
// customer. Once that code is stored, a later line of the same order finds it through
// clienteDelPosible() and no second customer is made. It returns false if the insert affects no
// row, and ServirLinea() then abandons the save.
bool TAlbaranVenta::ConvertirPosibleCliente(TPosibleCliente &posible, db::Query &q, db::Statement &s) {
    TCliente nuevo;
    nuevo.Init();
    nuevo.AssignPosibleCliente(posible);
    // An exhausted range is an error, not a false return, so the reason travels with the
    // exception.
    const std::optional<int> codigo = nuevo.GetPrimerCodigoLibreRango(q, 1, 999999);
    if (!codigo) throw std::runtime_error("No queda ningún código de cliente libre entre 1 y 999999");
    nuevo.SetCodigo(*codigo);
    // Checked before the prospect is touched, so a customer that was not inserted leaves no code
    // on it.
    if (nuevo.Insertar(s) == 0) return false;
    if (!posible.Cliente) posible.Cliente = std::make_unique<TCliente>();
    posible.Cliente->SetCodigo(*codigo);
    posible.Actualizar(s);
    Cliente.Assign(nuevo);
    ShowCustomMessage("El posible cliente " + nuevo.NOMBRE + "\nha sido traspasado a la tabla clientes \ncon código '" +
                          std::to_string(*codigo) + "'",
                      framework::applicationTitle(), mb::IconInformation);
    return true;
}

// ---- Renumbering ---------------------------------------------------------------------

int TAlbaranVenta::ActualizarNumeracion(db::Statement &s, int serieAnterior, int numeroAnterior) {
    try {
        // The document already carries its new series and number; the old pair is passed along to
        // find the rows stored under it.
        const int filas = stockdocs::GuardarEntero(
            s, *this, [&] { return stockdocs::RenumerarDocumento(s, *this, 'S', serieAnterior, numeroAnterior); });
        // Reached only when the renumbering did not throw, so a failed one leaves both marks as
        // they were.
        Nuevo = false;
        Modificado = false;
        return filas;
    } catch (const EAbort &) {
        // Passed on without a message, unlike the other errors, which are shown here and turned
        // into a 0 result.
        throw;
    } catch (const std::exception &e) {
        stockdocs::MostrarError("UpdateNumeración - Albarán de Venta: \n\n", e);
        return 0;
    }
}

// ---- Line discounts -------------------------------------------------------------------

void TAlbaranVenta::CalcularDescuentosLinea(TLineaAlmacen &linea) { stockdocs::CalcularDescuentosLinea(linea); }

// ---- Rebates ----------------------------------------------------------------------------

namespace {
db::Value CodigoONulo(const std::string &codigo) { return codigo.empty() ? db::Value() : db::Value(codigo); }
}  // namespace

// Finds the rebate agreement for each line and writes its amount and code on the line. With
// registrar false it follows the same path but writes 0 for both, which is how DeshacerRapeles()
// takes back what ActualizarRapeles() recorded.
void TAlbaranVenta::RecalcularRapeles(db::Statement &s, bool registrar) {
    // All three work in the caller's transaction, so they see what it has written but not yet
    // committed. The agreement has its own query, separate from the search that found it.
    db::Query busqueda(s.transaction());
    db::Query acuerdo(s.transaction());
    db::Statement escritura(s.transaction());
    for (auto &l : Lineas) {
        if (!l) continue;
        TLineaAlmacen &linea = *l;
        // A line naming no warehouse takes the one of its own sales document, or this note's when
        // it has no document.
        if (linea.Almacen->GetCodigo().empty())
            linea.Almacen->Assign(linea.DocumentoVenta ? *linea.DocumentoVenta->Almacen : *Almacen);
        linea.Almacen->Articulo = &linea.Articulo;
        const TArticulo &articulo = linea.Articulo;
        // An empty code matches nothing (NULL never equals).
        framework::SetSql(
            busqueda,
            {"SELECT * FROM RAPEL R", "WHERE (CLIENTE_ = :CLIENTE_) ",
             "AND (ARTICULO_ = :ARTICULO_ OR FAMILIA_ = :FAMILIA_ OR SUBFAMILIA_ = :SUBFAMILIA_) ",
             "AND (FECHAINI <= :FECHA AND :FECHA <= FECHAFIN) ",
             // A closed agreement earns nothing more; one never closed (NULL) reads open, as the agreement does.
             "AND (NOT " + SqlMarcaSi("CERRADO") + ") ",
             "ORDER BY RAPEL_ ASC "},
            {{"CLIENTE_", Cliente.CLIENTE_},
             {"ARTICULO_", CodigoONulo(articulo.ARTICULO_)},
             {"FAMILIA_", CodigoONulo(articulo.Familia ? articulo.Familia->FAMILIA_ : std::string())},
             {"SUBFAMILIA_", CodigoONulo(articulo.SubFamilia ? articulo.SubFamilia->SUBFAMILIA_ : std::string())},
             {"FECHA", Fecha.date()}});
        // Only the first row is used. An agreement may match by item, family or subfamily without
        // any preference among them: if 3 matches by family and 8 by item, 3 wins for its lower
        // code.
        busqueda.open();
        if (busqueda.eof()) {
            busqueda.close();
            continue;
        }
        TRapel rapel;
        rapel.SetCodigo(busqueda.field("RAPEL_").asInteger());
        busqueda.close();
        // Stays 0 when the agreement cannot be read; its code is still recorded on the line.
        double importe = 0;
        if (rapel.Consultar(acuerdo) != 0) {
            // The agreement's generated amount is worked out first, before the line's share is
            // asked of it.
            rapel.CalcularImporteGenerado(acuerdo);
            importe = rapel.GetImporteLinea(linea);
        }
        linea.SetRapelGenerado(registrar ? importe : 0);
        linea.SetRapelCodigo(registrar ? rapel.RAPEL_ : 0);
        linea.ActualizarRapel(escritura);
    }
}

void TAlbaranVenta::ActualizarRapeles(db::Statement &s) { RecalcularRapeles(s, true); }

void TAlbaranVenta::DeshacerRapeles(db::Statement &s) { RecalcularRapeles(s, false); }

// ---- Quotes referred to --------------------------------------------------------------

int TAlbaranVenta::GetPresupuestosReferenciados(db::Statement &s,
                                                std::vector<std::unique_ptr<TPresupuesto>> &lista) {
    // Declared outside the try, so after an error has been shown the caller still gets the value
    // it had reached, and the list keeps the quotes added before the failure.
    int filas = 0;
    try {
        RecorrerReferenciados(s, 8, filas, [&lista](int serie, int numero) {
            // Each quote gets only its key (type 8, series and number); its header and lines are
            // not read here, so a caller needing them must query it.
            auto presupuesto = std::make_unique<TPresupuesto>();
            presupuesto->SetTipo(8);
            presupuesto->Serie->SetSerie(serie);
            presupuesto->SetNumero(numero);
            lista.push_back(std::move(presupuesto));
        });
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        stockdocs::MostrarError("Presupuestos - Cargar: \n\n", e);
    }
    return filas;
}
