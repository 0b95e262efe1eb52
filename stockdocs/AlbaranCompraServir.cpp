// Taking a purchase order's pending lines over into a purchase delivery
// note: the header an empty note takes, the order's prospect made a
// supplier, the lines split by breakdown quantities, and the references
// between the lines.
#include "stockdocs/AlbaranCompra.h"

#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/Desglose.h"
#include "catalogue/Iva.h"
#include "framework/Abort.h"
#include "framework/Magnitud.h"
#include "framework/GuardadoEntero.h"
#include "framework/MessageHook.h"
#include "framework/Serie.h"
#include "framework/StrUtils.h"
#include "parties/FormaEnvio.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Vendedor.h"
#include "stockdocs/LineasDocumento.h"
#include "stockdocs/PedidoCompra.h"
#include "stockdocs/RenumeracionDocumento.h"
#include "treasury/FormaPago.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

void TAlbaranCompra::TomarCabecera(const TEntradaAlmacen &origen, db::Query &q, bool completa) {
    SetNuevo(true);
    SetModificado(true);
    Serie->SetSerie(origen.Serie->SERIE_);
    Serie->Consultar(q);
    Fecha = db::DateTime::now();
    Vendedor->Assign(*origen.Vendedor);
    Proveedor->Assign(*origen.Proveedor);
    SetNomProveedor(origen.Proveedor->NOMBRE);
    Almacen->Assign(*origen.Almacen);
    PORDTO = origen.PORDTO;
    if (completa) {
        PORTES = origen.PORTES;
        NUMBULTOS = origen.NUMBULTOS;
        FormaPago->Assign(*origen.FormaPago);
        SetPorRecFinanciero(origen.GetPorRecFinanciero());
        IvaPortes->Assign(*origen.IvaPortes);
    }
    GetPrimerNumeroLibre(q);
}

int TAlbaranCompra::ServirDocumento(TEntradaAlmacen *origen, db::Query &q, db::Statement &s) {
    if (!origen || origen->GetEstadoServido() == 1) return 0;
    s.transaction().ensureStarted();
    auto *pedido = dynamic_cast<TPedidoCompra *>(origen);
    std::vector<TLineaAlmacen *> fuentes;
    for (auto &l : origen->Lineas)
        if (l) fuentes.push_back(l.get());
    const std::string proveedorAntes =
        pedido && pedido->PosibleProveedor->Proveedor ? pedido->PosibleProveedor->Proveedor->PROVEEDOR_ : std::string();

    db::Statement orden(s.transaction());
    const std::string registro = NombreDocumento();
    return framework::GuardarEntero(
        orden, registro, stockdocs::MemoriaDeServir(*this, Lineas, fuentes, pedido).Y([&] {
            // A supplier made of the prospect went with the rest.
            if (pedido && pedido->PosibleProveedor->Proveedor)
                pedido->PosibleProveedor->Proveedor->SetCodigo(proveedorAntes);
        }),
        [&] {
            if (stockdocs::SinLineas(Lineas)) {
                TomarCabecera(*origen, q, true);
                if (pedido) {
                    FormaEnvio->Assign(*pedido->FormaEnvio);
                    if (!pedido->PosibleProveedor->POSIBLEPROVEEDOR_.empty()) ProveedorDelPosible(*pedido, q, s);
                }
            } else if (Serie->SERIE_ != origen->Serie->SERIE_ || Proveedor->PROVEEDOR_ != origen->Proveedor->PROVEEDOR_) {
                throw framework::ESinGuardar();
            }

            for (TLineaAlmacen *l : fuentes) {
                if (l->SERVIDO == 1) continue;
                TLineaAlmacen &fuente = *l;
                // What is pending is taken from the line as read: deleted, or
                // served in part or in full by another terminal since, it
                // would be served into nothing or twice.
                const stockdocs::LineaOrigen almacenada = stockdocs::ExigirLineaOrigen(s.transaction(), fuente, registro);
                framework::ExigirOrigen(almacenada.cantServida == fuente.CANT_SERVIDA, registro,
                                        "otro terminal ya ha servido, en parte o del todo, " +
                                            stockdocs::NombreLineaOrigen(fuente) + ".");
                fuente.CargarImagen(q);
                TLineaAlmacen &nueva = stockdocs::AnadirLineaEnlazada(Lineas, fuente, *this);
                // In boxes the pending quantity is counted in boxes and turned back
                // into units for the line: the line always holds what is pending.
                const double pendiente = fuente.CANTIDAD - fuente.CANT_SERVIDA;
                fuente.SetServido(1);
                fuente.SetCantServida(fuente.CANTIDAD);
                nueva.CANTIDAD = pendiente;
                nueva.SetCantServida(pendiente);
                fuente.SumarCantServida(s, nueva.CANT_SERVIDA);
            }
            // Other terminals read the order as received now, not once it is saved.
            if (pedido) stockdocs::GuardarServidoPedido(s, *pedido, 'E');

            if (DividirPorDesgloses()) {
                int posicion = 0;
                for (auto &l : Lineas)
                    if (l) l->SetNumLinArt(posicion++);
            }
            stockdocs::GuardarEnlaces(s, Lineas);
            return 1;
        });
}

void TAlbaranCompra::ProveedorDelPosible(TPedidoCompra &pedido, db::Query &q, db::Statement &s) {
    TPosibleProveedor &posible = *pedido.PosibleProveedor;
    posible.Consultar(q);
    if (!posible.Proveedor->PROVEEDOR_.empty()) {
        posible.Proveedor->Consultar(q);
        Proveedor->Assign(*posible.Proveedor);
        SetNomProveedor(Proveedor->NOMBRE);
        return;
    }

    TProveedor nuevo;
    nuevo.Init();
    nuevo.AssignPosibleProveedor(posible);
    while (Trim(nuevo.PROVEEDOR_).empty() || nuevo.Existe(q)) {
        const std::optional<std::string> codigo =
            InputBox(framework::applicationTitle(),
                     "El código del posible proveedor ya existe en la tabla proveedores. Introduzca un código válido:");
        if (!codigo) {
            pedido.SetModificado(true);
            throw EAbort();
        }
        nuevo.SetCodigo(*codigo);
    }
    nuevo.Insertar(s);
    posible.Proveedor->SetCodigo(nuevo.PROVEEDOR_);
    posible.Actualizar(s);
    Proveedor->Assign(nuevo);
    SetNomProveedor(nuevo.NOMBRE);
    ShowCustomMessage("El posible proveedor " + nuevo.NOMBRE + "\nha sido traspasado a la tabla proveedores \ncon código '" +
                          nuevo.PROVEEDOR_ + "'",
                      framework::applicationTitle(), mb::IconInformation);
}

namespace {

// The line takes the breakdown (selected, with its quantity in units) and,
// when the breakdown's values say something, the article's name with them.
void TomarDesglose(TLineaAlmacen &linea, TDesglose &desglose, double cantidad) {
    desglose.Seleccionado = true;
    linea.CANTIDAD = cantidad;
    linea.SetCantServida(cantidad);
    const std::string valores = desglose.GetTextoValores();
    if (!valores.empty()) linea.SetConcepto(linea.Articulo.NOMBRE + " " + valores);
    linea.SetProcesada(1);
}

}  // namespace

bool TAlbaranCompra::DividirPorDesgloses() {
    bool anadidas = false;
    for (std::size_t i = 0; i < Lineas.size(); ++i) {
        TLineaAlmacen *linea = Lineas[i].get();
        if (!linea || linea->Procesada != 0) continue;
        TArticulo &articulo = linea->Articulo;
        TConjuntoDesgloses &desgloses = *articulo.Desgloses;
        if (desgloses.GetCount() == 0 || !articulo.TienePropiedadesDinamicas()) continue;
        // Breakdown quantities of an article counted in boxes are units: each
        // is counted in boxes once, and the line gets it back in units.
        const bool cajas = articulo.Magnitud && articulo.Magnitud->PORCAJAS && articulo.FACTOR != 0;
        const double factor = cajas ? articulo.FACTOR : 1.0;
        std::size_t detras = i;
        bool primero = true;
        for (int k = 0; k < desgloses.GetCount(); ++k) {
            TDesglose &desglose = *desgloses.GetItem(k);
            if (desglose.Cantidad == 0) continue;
            if (cajas) desglose.Cantidad /= factor;
            const double cantidad = desglose.Cantidad * factor;
            if (primero) {
                // Only the breakdown it takes stays selected on the line.
                desgloses.ClearSeleccion(false);
                TomarDesglose(*linea, desglose, cantidad);
                primero = false;
                continue;
            }
            auto copia = std::make_unique<TLineaAlmacen>();
            copia->Assign(*linea);
            copia->DocumentoAlmacen = this;
            copia->NUM_LIN = -1;
            copia->Articulo.Desgloses->ClearSeleccion(true);
            TDesglose &suyo = *copia->Articulo.Desgloses->GetItem(k);
            suyo.Cantidad = desglose.Cantidad;
            TomarDesglose(*copia, suyo, cantidad);
            copia->LineaEnlazada = linea->LineaEnlazada;
            if (linea->LineaEnlazada) linea->LineaEnlazada->LineaEnlazada = copia.get();
            desglose.Seleccionado = false;
            desglose.Cantidad = 0;
            Lineas.insert(Lineas.begin() + static_cast<std::ptrdiff_t>(++detras), std::move(copia));
            anadidas = true;
        }
    }
    return anadidas;
}
