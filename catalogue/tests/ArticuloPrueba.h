/*
 * Gives a test an article whose contents are easy to recognise after a store, a read or a copy,
 * and classes that show when an owner deletes what it holds. Llenar works in place on an article
 * the caller owns: plain values first, then the parts it points to, then the lists, which take
 * over objects built here. Neighbouring fields get different values, so two that are swapped show
 * up in a comparison. It appends to the lists without emptying them, so a second call on the same
 * article adds second items.
 */
#pragma once
// Helpers of the catalogue's tests: an article with every field away from its
// default, and objects that count their own deletions.
#include "catalogue/Alergeno.h"
#include "catalogue/Almacen.h"
#include "catalogue/Articulo.h"
#include "catalogue/CodigoBarras.h"
#include "catalogue/Desglose.h"
#include "catalogue/ExtraArticulo.h"
#include "catalogue/Familia.h"
#include "catalogue/Impresora.h"
#include "catalogue/Iva.h"
#include "catalogue/Marca.h"
#include "catalogue/Oferta.h"
#include "catalogue/Propiedad.h"
#include "catalogue/RefProveedor.h"
#include "catalogue/SubFamilia.h"
#include "catalogue/Tasa.h"
#include "catalogue/Zeltora.h"
#include "framework/Magnitud.h"
#include "parties/Proveedor.h"

#include <memory>

namespace prueba {

// Counts its own deletions.
template <class T>
class Contado : public T {
public:
    explicit Contado(int &borrados) : borrados_(borrados) {}
    // The override compiles only if T has a virtual destructor, which is also what lets a delete
    // through a T pointer reach this count.
    ~Contado() override { ++borrados_; }

private:
    // Held by reference so that the total outlives the object; the caller's counter must outlive
    // every Contado bound to it.
    int &borrados_;
};

// Its three overrides do nothing, so Llenar can own an offer that touches no query and no sales
// document.
class OfertaPrueba : public TOferta {
public:
    void Init() override {}
    void SetDatos(const db::Query &) override {}
    void Aplicar(TDocumentoVenta &) override {}
};

// Every field of the article away from its default; the lists hold one item each.
inline void Llenar(TArticulo &a) {
    a.SetCodigo("A1");
    a.SetNombre("Entrecot");
    a.ARTALIAS = "Entrecot de ternera";
    a.SetTarifa1(10);
    a.SetTarifa2(11);
    a.SetTarifa3(12);
    // Each S price is its plain one times 1.21: 10 gives 12.1, 11 gives 13.31 and 12 gives 14.52.
    a.TARIFA1S = 12.1;
    a.TARIFA2S = 13.31;
    a.TARIFA3S = 14.52;
    a.MARGENFIJO = true;
    // The four margin triples run from 1 to 12, so a wrong triple or a wrong place inside one
    // shows in the number.
    a.MARGENT = {1, 2, 3};
    a.MARGENTS = {4, 5, 6};
    a.MARGENCOMT = {7, 8, 9};
    a.MARGENCOMTS = {10, 11, 12};
    a.SetPtp(9);
    a.SetPrecioCoste(4.5);
    a.SetPuntoVerde(0.02);
    a.SetFactor(2);
    a.SetFactorCompra(6);
    a.TEXTO = "texto";
    a.CTACONVEN = "700";
    a.CTACONCOM = "600";
    a.REFPROVEEDOR = "REF-9";
    a.SetComentario("sin sal");
    a.IMAGEN = "/img/entrecot.png";
    a.GRUPO_ = "CARNES";
    a.POSICION = 3;
    a.POSICIONGAMV = 4;
    a.POSICIONCOMBI = 5;
    a.SetColorBoton(0x123456);
    a.Fuente.Name = "Verdana";
    a.Fuente.Size = 14;
    a.Fuente.Include(fsItalic);
    a.SetFechaAlta(db::DateTime::fromParts(2023, 2, 3, 10, 11, 12));
    a.FECHABAJA = db::DateTime::fromParts(2025, 1, 31);
    a.SetPorTasa(5);
    a.SetImpTasa(0.5);
    a.SetCtaConTasaVen("705");
    a.SetCtaConTasaCom("605");
    a.SetTextoAmpliado("texto ampliado");
    a.SetPeso(0.3);
    a.SetFianza(1);
    a.SetPortes(2);
    a.SetArtAsociado("A2");
    a.SetTimeUpdate(db::DateTime::fromParts(2024, 6, 7, 8, 9, 10));
    a.SetSincronizado(true);
    a.SetIntstCn8(1234);
    a.SetDtoCompra(3);
    a.SetCosteBruto(4);
    a.DTO_MATERIALREP = 5;
    a.SetLitros(0.75);
    a.SetPorDtoMaximo(20);
    a.INCPRECIO = 1.5;
    a.SetOrdArt(2);
    a.SetOrdEnviado(true);
    a.SetComandaImpresa(true);
    a.SetActCom(true);
    a.SetIncExtras(3.5);
    a.SetExtrasAuto(false);
    a.TIEMPOPREPARACION = 12;
    a.SetPosComensal(4);
    a.CantidadComponente = 2;
    a.SetNumLinComanda(7);
    a.SetAfectaStock(false);
    a.CANJEABLE = true;
    a.PUNTOS_CANJE = 100;
    a.FORMULASTOCK = "p1*2";
    a.SetPerfil("CAMAREROS");
    a.SetArtWeb(true);
    a.SetArtGastoHotel(true);
    a.SetFacturable('N');
    a.REGISTRO_MAPA = "mapa";
    a.IMPPARALELA = true;
    a.DENOMCOMUN = true;
    a.MIN_CANT_VENTA_WEB = 2;
    a.MAX_CANT_VENTA_WEB = 9;
    a.SetDisponibilidad(true);
    a.CANTDISPONIBLE = 8;
    a.ReglaCodigo = 1;
    a.ReglaCodigo2 = 2;

    if (a.SubFamilia) {
        a.SubFamilia->SetCodigo("CAR");
        a.SubFamilia->SetNombre("Carnes");
    }
    if (a.Familia) {
        a.Familia->SetCodigo("COM");
        a.Familia->SetNombre("Comidas");
    }
    // The subfamily has a family pointer of its own; it gets the same code as the article's family
    // so that the two agree.
    if (a.SubFamilia && a.SubFamilia->Familia) a.SubFamilia->Familia->SetCodigo("COM");
    if (a.Iva) a.Iva->SetCodigo(2);
    if (a.Magnitud) a.Magnitud->SetCodigo("UN");
    if (a.Proveedor) a.Proveedor->SetCodigo("P01");
    // Unlike the parts above, IvaCompra and Marca are used without a null check, as are
    // Propiedades and Desgloses below, so the article must already have them.
    a.IvaCompra->SetCodigo(3);
    a.Marca->SetCodigo("MB");
    a.Tasa = std::make_unique<TTasa>();
    a.Tasa->SetCodigo(4);
    auto propiedad = std::make_unique<TPropiedad>();
    propiedad->SetCodigo("TALLA");
    a.Propiedades->Add(std::move(propiedad));

    auto almacen = std::make_unique<TAlmacen>();
    almacen->SetCodigo("A01");
    almacen->SetStock(5);
    // A plain pointer back to the owner: it holds only while the article stays at this address.
    almacen->Articulo = &a;
    a.Almacenes.push_back(std::move(almacen));
    auto desglose = std::make_unique<TDesglose>();
    desglose->SetCodigo(1);
    desglose->SetFactor(3);
    a.Desgloses->Add(std::move(desglose));
    // The bar code and the supplier reference are left blank; a test that needs them as stored
    // rows replaces them.
    a.CodigosBarras.push_back(std::make_unique<TCodigoBarras>());
    a.RefsProveedor.push_back(std::make_unique<TRefProveedor>());
    a.Ofertas.push_back(std::make_unique<OfertaPrueba>());
    auto extra = std::make_unique<TExtraArticulo>();
    extra->Comentario = std::make_unique<TComentario>();
    extra->Comentario->Texto = "Poco hecho";
    a.Extras.push_back(std::move(extra));
    auto grupo = std::make_unique<TGrupoExtraArticulo>();
    grupo->GRUPOEXTRA_ = "SALSAS";
    a.GruposExtra.push_back(std::move(grupo));
    auto impresora = std::make_unique<TImpresora>();
    impresora->Codigo = "COCINA";
    a.Impresoras.push_back(std::move(impresora));
    auto monitor = std::make_unique<TZeltora>();
    monitor->Codigo = "MON1";
    a.Monitores.push_back(std::move(monitor));
    auto alergeno = std::make_unique<TAlergeno>();
    alergeno->Codigo = "GLUTEN";
    a.Alergenos.push_back(std::move(alergeno));
}

}  // namespace prueba
