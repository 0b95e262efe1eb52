/*
 * Sets up a sales delivery note, reads it from SALIDAALMACEN, and handles the references and
 * copies of its lines. The full read runs one joined query, fills the note from that row while a
 * second query fetches the masters, and then reuses the first query for the lines. The short read
 * takes the header columns and leaves seller, customer and warehouse as bare codes. Both share one
 * header routine and one key, so type, series and number must be set before either is called.
 */
#include "stockdocs/AlbaranVenta.h"

#include "catalogue/Almacen.h"
#include "catalogue/Iva.h"
#include "catalogue/TipoVenta.h"
#include "framework/Abort.h"
#include "framework/Serie.h"
#include "framework/TObjetoGestion.h"
#include "parties/Contacto.h"
#include "parties/DireccionEnvio.h"
#include "parties/FormaEnvio.h"
#include "parties/Subcuenta.h"
#include "parties/Vendedor.h"
#include "stockdocs/LecturaDocumento.h"
#include "stockdocs/PedidoCliente.h"
#include "stockdocs/RenumeracionDocumento.h"
#include "treasury/FormaPago.h"

#include <cstdio>
#include <exception>

TAlbaranVenta::TAlbaranVenta() {
    Nombre = "Albarán Venta";
    CodigoCorto = "ALBV";
    SetTipo(10);
    NombreClase = "TAlbaranVenta";
    SetMueveStock(true);
    SetEsDocumentoAlmacen(true);
    DireccionEnvio = std::make_unique<TDireccionEnvio>();
    // The address and, below, the sub-account hold raw pointers into this note, so they stay valid
    // only while the note lives and keeps its place in memory.
    DireccionEnvio->Cliente = &Cliente;
    FormaEnvio = std::make_unique<TFormaEnvio>();
    Subcuenta = std::make_unique<TSubcuenta>();
    Subcuenta->AlbaranVenta = this;
    ContactoCliente = std::make_unique<TContactoCliente>();
    Autorizado = std::make_unique<TContactoCliente>();
    TipoVenta = std::make_unique<TTipoVenta>();
    Repartidor = std::make_unique<TVendedor>();
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
TAlbaranVenta::~TAlbaranVenta() = default;

void TAlbaranVenta::Reservado13() {}
int TAlbaranVenta::ReservadoGuardar(db::Statement &) { return 0; }

std::string TAlbaranVenta::GetDescripcion() const { return TSalidaAlmacen::GetDescripcion(); }

bool TAlbaranVenta::LineasPuntos(bool, std::vector<TLineaPuntos> &lineas, db::DateTime &momento, bool &) const {
    for (const auto &l : Lineas)
        if (l)
            lineas.push_back(LineaPuntos(l->Articulo, l->IMPORTETOTAL + l->CUANTIAIVA + l->IMPIVA_TASAS + l->RECARGO +
                                                          l->IMPRECARGO_TASAS));
    momento = GetFecha();
    return true;
}

// ---- Reading -------------------------------------------------------------------------

using stockdocs::Entero;
using stockdocs::FechaDe;
using stockdocs::Marca;
using stockdocs::MostrarError;
using stockdocs::Real;
using stockdocs::Texto;

namespace {

// The customer's contact of that number, copied into `destino`; left as it
// is when the customer has none.
void CopiarContacto(const TCliente &cliente, int numero, TContactoCliente &destino) {
    // The first contact with the number wins, and empty entries are skipped.
    for (const auto &c : cliente.Contactos)
        if (c && c->NUMEROCONT_ == numero) {
            destino.Assign(*c);
            return;
        }
}

}  // namespace

// A null `aux` marks the header-only read and skips the loyalty columns. Tipo is set first because
// SetDatos later chooses by it whether to load advances and which error title to show.
void TAlbaranVenta::LeerCabecera(const db::Query &ds, db::Query *aux) {
    Tipo = Entero(ds, "TIPO_");
    Numero = Entero(ds, "NUMEROSALIDA_");
    stockdocs::LeerImportesCabecera(*this, ds, aux);
    if (aux) {
        if (ds.hasField("TFIDE_NUMERO_")) TarjetaFidelizacion = Texto(ds, "TFIDE_NUMERO_");
        if (ds.hasField("TFIDE_MOV_PUNTOS")) PuntosFidelizacion = Entero(ds, "TFIDE_MOV_PUNTOS");
    }
    // An invoice linked in memory takes precedence over the row's columns, so its current key and
    // date are used. When the note is not invoiced the three fields are not touched.
    if (Facturado) {
        if (Factura) {
            SERIEFAC_ = Factura->Serie->SERIE_;
            NUMEROFAC_ = Factura->GetNumero();
            FECHAFAC = Factura->GetFecha();
        } else {
            SERIEFAC_ = Entero(ds, "SERIEFAC_");
            NUMEROFAC_ = Entero(ds, "NUMEROFAC_");
            FECHAFAC = FechaDe(ds, "FECHAFAC");
        }
    }
    NOMCLI = Texto(ds, "NOMCLI");
    Cobrado = Marca(ds, "COBRADO");
}

SqlParams TAlbaranVenta::ClaveCabecera() const {
    return {{"NUMEROSALIDA_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}};
}

int TAlbaranVenta::Consultar(db::Query &q) {
    // The joins are outer so that a note without a payment method, sub-account or intrastat row is
    // still found. NUM_LIN=0 picks the intrastat row of the header, not those of its lines.
    framework::SetSql(
        q,
        {"SELECT * FROM SALIDAALMACEN S ", "LEFT OUTER JOIN FORMAPAGO FP ON S.FORMAPAGO_=FP.FORMAPAGO_ ",
         "LEFT OUTER JOIN FORMAENVIO FE ON S.FORMAENVIO_=FE.FORMAENVIO_ ",
         "LEFT OUTER JOIN SUBCUENTA SC ON S.CLIENTE_=SC.CLIENTE_ AND S.SUBCUENTA=SC.NUMERO ",
         "LEFT OUTER JOIN AUTOMOVIL AUT ON SC.CLIENTE_=AUT.CLIENTE_ AND SC.NUMERO = AUT.NUMERO ",
         "LEFT OUTER JOIN INTST_DECLARACION INTST ON INTST.ES='S' AND S.TIPO_=INTST.TIPO_ AND S.SERIE_=INTST.SERIE_ "
         "AND S.NUMEROSALIDA_=INTST.NUMERO_ AND INTST.NUM_LIN=0",
         "WHERE S.NUMEROSALIDA_=:NUMEROSALIDA_ AND S.SERIE_=:SERIE_ AND S.TIPO_=:TIPO_"},
        ClaveCabecera());
    q.open();
    // Kept now because `q` is reused for the lines below, after which its count would no longer be
    // the header's.
    const int filas = q.recordCount();
    if (filas > 0) {
        q.first();
        DireccionEnvio->SetDatos(q);
        FormaEnvio->SetDatos(q);
        TipoVenta->SetDatos(q);
        SetDatos(q);
        // Comes after the calls that read the header row, as it is handed the same query and may
        // replace that row.
        Subcuenta->Consultar(q);
    }
    ConsultarLineas(q);
    q.close();
    // The header memory is taken only when a row was loaded. Without one it is emptied, so that a
    // later update does not compare against the row of an earlier read.
    if (filas > 0)
        RecordarCabecera();
    else
        FilaCabecera.Olvidar();
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

int TAlbaranVenta::SetDatos(const db::Query &ds) {
    // The masters are read on a second query because `ds` must stay on the header row until the
    // end.
    db::Query aux(ds.transaction());
    // Stands outside the try block, so a failure here reaches the caller instead of being shown.
    FilaCabecera.Leer(ds);
    try {
        LeerCabecera(ds, &aux);
        Serie->SetSerie(Entero(ds, "SERIE_"));
        Serie->Consultar(aux);
        Cliente.SetCodigo(Entero(ds, "CLIENTE_"));
        Cliente.Consultar(aux);
        // The contacts are looked up in the customer's own list, so the customer must have been
        // read first.
        CopiarContacto(Cliente, Entero(ds, "NUMEROCONT_"), *ContactoCliente);
        CopiarContacto(Cliente, Entero(ds, "AUTORIZADO_"), *Autorizado);
        // The customer as the note was made out to.
        Cliente.SetNIF(Texto(ds, "NIFcli"));
        Cliente.SetNombre(Texto(ds, "nomcli"));
        Cliente.SetNomComercial(Texto(ds, "nomcomercialcli"));
        Cliente.SetDireccion(Texto(ds, "direccioncli"));
        Cliente.SetCPostal(Texto(ds, "cpostalcli"));
        Cliente.SetPoblacion(Texto(ds, "poblacioncli"));
        Cliente.SetProvincia(Texto(ds, "provinciacli"));
        Cliente.SetEmail(Texto(ds, "email_cli"));
        Almacen->SetCodigo(Texto(ds, "ALMACEN_"));
        Almacen->Consultar(aux);
        Vendedor->SetVendedor(Texto(ds, "VENDEDOR_"));
        Vendedor->Consultar(aux);
        CodigoVendedor = Vendedor->VENDEDOR_;
        FormaPago->SetDatos(ds);
        FormaEnvio->SetDatos(ds);
        // The joined row's DESCRIPCION is the payment method's: the shipping
        // method is read whole by its code.
        if (!FormaEnvio->FORMAENVIO_.empty()) FormaEnvio->Consultar(aux);
        TRANSPORTISTA = Texto(ds, "TRANSPORTISTA");
        CONDUCTOR = Texto(ds, "CONDUCTOR");
        MATRICULA = Texto(ds, "MATRICULA");
        Repartidor->SetVendedor(Texto(ds, "REPARTIDOR"));
        Repartidor->SetNombre(Texto(ds, "NOMREPARTIDOR"));
        OBSERVACIONES = ds.field("OBSERVACIONES").isNull() ? std::string() : Texto(ds, "OBSERVACIONES");
        IMPRETENCION = Real(ds, "IMPRETENCION");
        TOTALTASAS = Real(ds, "TOTALTASAS");
        TOTALIVA_TASAS = Real(ds, "TOTALIVA_TASAS");
        TOTALRECARGO_TASAS = Real(ds, "TOTALRECARGO_TASAS");
        // Other document types share this method, but only a delivery note loads advances here.
        if (Tipo == 10) {
            ANTICIPO = Real(ds, "ANTICIPO");
            ANTICIPOTOTAL = Real(ds, "ANTICIPOTOTAL");
            CargarAnticipos(aux);
        }
        FINALIZADO = Marca(ds, "FINALIZADO");
        IdTerminal = Texto(ds, "ID_TERMINAL");
        // The header's intrastat row and the sub-account, when the row brings them.
        try {
            // An exception in this block is dropped and the reading goes on with the signature.
            // Values set before it stay and the rest are skipped: a failure at PUERTO_ leaves REG_
            // and the sub-account row unread.
            Cliente.SetIntstCondiciones(Texto(ds, "CONDICIONES_"));
            Cliente.SetIntstNaturaleza(Entero(ds, "NATURALEZA_"));
            Cliente.SetIntstTransporte(Entero(ds, "TRANSPORTE_"));
            Cliente.SetIntstPuerto(Entero(ds, "PUERTO_"));
            Cliente.SetIntstReg(Entero(ds, "REG_"));
            Subcuenta->SetDatos(ds);
        } catch (const std::exception &) {
        }
        CargarFirma(ds, "SA_FIRMA", "SA_FECHAFIRMA");
        EnviadoEmail = Marca(ds, "ENVIADO_EMAIL");
        Sincronizado = Marca(ds, "SINCRONIZADO");
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        // The error ends here and the method returns 0 as it does on success, so Consultar goes on
        // to the lines and still returns its header count. Types other than 10 and 9 show nothing.
        if (Tipo == 10)
            MostrarError("SetDatos - Albarán de Venta: \n\n", e);
        else if (Tipo == 9)
            MostrarError("SetDatos - Pedido de Venta: \n\n", e);
    }
    return 0;
}

// Unlike Consultar, this reads neither lines nor advances and does not refresh FilaCabecera, so
// the header memory still belongs to the last full read.
int TAlbaranVenta::ConsultarCabecera(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT * FROM salidaalmacen WHERE numerosalida_ = :NUMEROSALIDA_ AND SERIE_ = :SERIE_ AND "
                       "TIPO_ = :TIPO_"},
                      ClaveCabecera());
    q.open();
    const int filas = q.recordCount();
    if (filas > 0) {
        const db::Query &ds = q;
        LeerCabecera(ds, nullptr);
        EstadoServido = Entero(ds, "SERVIDO");
        EstadoPedido = Entero(ds, "PEDIDO");
        Serie->SetSerie(Entero(ds, "SERIE_"));
        Cliente.SetCodigo(Entero(ds, "CLIENTE_"));
        Almacen->SetCodigo(Texto(ds, "ALMACEN_"));
        Vendedor->SetVendedor(Texto(ds, "VENDEDOR_"));
        CodigoVendedor = Vendedor->VENDEDOR_;
        DireccionEnvio->SetDatos(ds);
        SetObservaciones(ds.field("OBSERVACIONES").isNull() ? std::string() : Texto(ds, "OBSERVACIONES"));
        PORRETENCION = Real(ds, "PORRETENCION");
        IMPRETENCION = Real(ds, "IMPRETENCION");
        TOTALTASAS = Real(ds, "TOTALTASAS");
        TOTALIVA_TASAS = Real(ds, "TOTALIVA_TASAS");
        TOTALRECARGO_TASAS = Real(ds, "TOTALRECARGO_TASAS");
        EnviadoEmail = Marca(ds, "ENVIADO_EMAIL");
    }
    q.close();
    SetNuevo(false);
    SetModificado(false);
    return filas;
}

bool TAlbaranVenta::Existe(db::Query &q) {
    framework::SetSql(q,
                      {"SELECT numerosalida_ FROM salidaalmacen WHERE numerosalida_ = :NUMEROSALIDA_ AND SERIE_ = "
                       ":SERIE_ AND TIPO_ = :TIPO_"},
                      ClaveCabecera());
    q.open();
    const int filas = q.recordCount();
    q.close();
    return filas == 1;
}

// ---- Orders, references and copied lines -------------------------------------------

void TAlbaranVenta::RecorrerReferenciados(db::Statement &s, int tipo, int &filas,
                                          const std::function<void(int serie, int numero)> &agregar) {
    // A statement hands back one row only: the rows are walked on a query of
    // its transaction.
    db::Query q(s.transaction());
    // DISTINCT folds the references of several lines to one document into a single row, so an
    // order is not handed over twice.
    framework::SetSql(q,
                      {"SELECT DISTINCT TIPO_REF, SERIE_REF, NUMERO_REF ", "FROM REFERENCIASSALIDA ",
                       "WHERE NUMERO_=:NUMERO_ AND SERIE_=:SERIE_ AND TIPO_=:TIPO_"},
                      {{"NUMERO_", Numero}, {"SERIE_", Serie->SERIE_}, {"TIPO_", Tipo}});
    q.open();
    // The count covers references of every type and is set before the first callback. Two orders
    // and one quote give 3, although a search for type 9 calls `agregar` twice.
    filas = q.recordCount();
    for (; !q.eof(); q.next())
        if (Entero(q, "TIPO_REF") == tipo) agregar(Entero(q, "SERIE_REF"), Entero(q, "NUMERO_REF"));
    q.close();
    s.close();
}

int TAlbaranVenta::GetDocumentosReferenciados(db::Statement &s, std::vector<std::unique_ptr<TSalidaAlmacen>> &lista) {
    int filas = 0;
    try {
        RecorrerReferenciados(s, 9, filas, [&lista](int serie, int numero) {
            auto pedido = std::make_unique<TPedidoCliente>();
            pedido->SetTipo(9);
            pedido->Serie->SetSerie(serie);
            pedido->SetNumero(numero);
            lista.push_back(std::move(pedido));
        });
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        MostrarError("Update - Albarán de Venta: \n\n", e);
    }
    // After a shown error this is still the row count if the query had got that far, otherwise 0;
    // orders already appended stay in the list.
    return filas;
}

int TAlbaranVenta::ActualizarServido(db::Statement &s, const std::vector<TSalidaAlmacen *> &pedidos) {
    return stockdocs::ActualizarServidoPedidos(s, *this, pedidos, 'S', "Update - Albarán de Venta: \n\n");
}

int TAlbaranVenta::EliminarReferencias(db::Statement &s) {
    // Both directions go: the rows where this document refers to others and those where others
    // refer to it. Each parameter serves both halves of the condition.
    framework::SetSql(s,
                      {"DELETE FROM REFERENCIASSALIDA ", "WHERE (TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND NUMERO_=:NUMERO_) ",
                       "OR (TIPO_REF=:TIPO_ AND SERIE_REF=:SERIE_ AND NUMERO_REF=:NUMERO_)"},
                      {{"TIPO_", Tipo}, {"SERIE_", Serie->SERIE_}, {"NUMERO_", Numero}});
    s.execute();
    // The result is the number of lines deleted; the reference rows are not counted.
    const int lineas = EliminarTodasLineas(s);
    s.close();
    return lineas;
}

TAlbaranVenta &TAlbaranVenta::AgregarLineasDe(const TSalidaAlmacen &otro) {
    AgregarCopiasLineasDe(otro);
    Almacen->Assign(*otro.Almacen);
    IvaPortes->Assign(*otro.IvaPortes);
    // A source that is not a TAlbaranVenta has no contacts or sale type to give, so this note
    // keeps its own.
    if (const auto *nota = dynamic_cast<const TAlbaranVenta *>(&otro)) {
        ContactoCliente->Assign(*nota->ContactoCliente);
        Autorizado->Assign(*nota->Autorizado);
        TipoVenta->Assign(*nota->TipoVenta);
    }
    // The carriage amount is replaced, not added up: after appending from two documents, the
    // second one's amount remains.
    PORTES = otro.PORTES;
    return *this;
}

void TAlbaranVenta::AgregarCopiasLineasDe(const TSalidaAlmacen &otro) {
    // `otro` must be another document, because the loop walks its lines while push_back grows this
    // note's.
    for (const auto &l : otro.Lineas) {
        if (!l) continue;
        auto copia = std::make_unique<TLineaAlmacen>();
        copia->Assign(*l);
        // The copy starts with nothing served or ordered, whatever state the source line had
        // reached.
        copia->SetServido(0);
        copia->SetPedido(0);
        // The owner pointers are set after Assign so that, whatever it left in them, the copy
        // belongs to this note and not to the source document.
        copia->DocumentoVenta = this;
        copia->DocumentoAlmacen = this;
        copia->DocumentoCompra = nullptr;
        copia->Documento = nullptr;
        copia->NUM_LIN = -1;  // a new line here: it holds no row of this note
        Lineas.push_back(std::move(copia));
    }
}
