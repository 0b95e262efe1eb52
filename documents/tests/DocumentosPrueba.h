/*
 * Wraps the production document classes in templates whose overrides touch no database, so tests
 * can create and drive them as plain objects. Documento stubs the common storage operations, Venta
 * and Compra add the line operations of each side, and the aliases bind them to concrete classes.
 * AlbaranGuardado goes the other way: it replaces the stubs with real SQL on SALIDAALMACEN and
 * counts its calls. Its inserts and updates share one path, which binds the key values, then the
 * signature, then executes and clears the new and modified flags.
 */
#pragma once
// Documents for the root's tests: each document class with the operations
// its own subsystem supplies reduced to nothing, and a delivery note stored
// in a few columns of SALIDAALMACEN.
#include "documents/DocumentoCompra.h"
#include "documents/DocumentoVenta.h"
#include "documents/FicherosDocumento.h"
#include "framework/NumeracionSerie.h"
#include "framework/Serie.h"
#include "invoices/FacturaDirectaEntrada.h"
#include "invoices/FacturaDirectaSalida.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "invoices/FacturaSalidaAlmacen.h"
#include "invoices/FacturaSalidaRectificativa.h"
#include "invoices/FacturaTPV.h"
#include "stockdocs/AlbaranVenta.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"

#include <memory>
#include <string>

namespace prueba {

template <class Base>
class Documento : public Base {
public:
    int Eliminar(db::Statement &) override { return 0; }
    int Actualizar(db::Statement &) override { return 0; }
    int Insertar(db::Statement &) override { return 0; }
    int Consultar(db::Query &) override { return 0; }
    void Init() override {}
    void Reservado13() override {}
    // NombreClase belongs to a base that depends on the template parameter, so without this-> the
    // compiler would not look for it there.
    std::string GetDescripcion() const override { return this->NombreClase; }
};

// Every method here is marked override, so Base must declare it virtual. Compra has no Existe,
// which is why the two templates are separate.
template <class Base>
class Venta : public Documento<Base> {
public:
    void SetDatos(const db::Query &) override {}
    // Reports the document as not stored, whatever the query holds.
    bool Existe(db::Query &) override { return false; }
    int ConsultarLineas(db::Query &) override { return 0; }
    int EliminarLineas(db::Statement &) override { return 0; }
};

template <class Base>
class Compra : public Documento<Base> {
public:
    void SetDatos(const db::Query &) override {}
    int ConsultarLineas(db::Query &) override { return 0; }
    int EliminarLineas(db::Statement &) override { return 0; }
};

using Ticket = Venta<TTicket>;
using FacturaTPV = Venta<TFacturaTPV>;
using FacturaVenta = Venta<TFacturaSalidaAlmacen>;
using Rectificativa = Venta<TFacturaSalidaRectificativa>;
using FacturaCompra = Compra<TFacturaEntradaAlmacen>;
using Albaran = Documento<TAlbaranVenta>;
using ParteSalida = Documento<TSalidaAlmacen>;

// A customer order: a delivery note's descendant. Its type is set through
// the root: the delivery note's own setter keeps 10.
class Pedido : public Albaran {
public:
    // Runs after the base constructors, so 9 replaces the type they left.
    Pedido() { this->TDocumento::SetTipo(9); }
};

class DirectaSalida : public Documento<TFacturaDirectaSalida> {
public:
    // Virtual calls made through Factura land on the empty overrides above.
    DirectaSalida() { Factura = std::make_unique<FacturaVenta>(); }
};

class DirectaEntrada : public Documento<TFacturaDirectaEntrada> {
public:
    DirectaEntrada() { Factura = std::make_unique<FacturaCompra>(); }
};

// A delivery note kept in SALIDAALMACEN's key, date, total and signature;
// new notes without a number are numbered from the series; its total is the
// sum of its lines' amounts.
class AlbaranGuardado : public Albaran {
public:
    AlbaranGuardado() {
        Ficheros = std::make_unique<TConjuntoFicherosDocumento>(this, "FICHERO_SALIDAALMACEN");
    }

    void CalcularTotales(db::Query &q) override {
        ++totales;
        // Keeps only the address, so a test can check which transaction the totals ran in; it must
        // not be used once that transaction is gone.
        transaccionTotales = &q.transaction();
        double total = 0;
        for (const auto &l : Lineas) total += l->IMPORTETOTAL;
        SetTotal(total);
    }
    int Insertar(db::Statement &s) override {
        ++inserciones;
        // Zero means not yet numbered; a number already set is kept. This has to come before
        // SetSql, because Clave() copies Numero into the parameters.
        if (Numero == 0) {
            db::Query q(s.transaction());
            Numero = framework::NumerarDocumento(q, s, *Serie, TLibroDocumentos::SalidaAlmacen, Tipo);
        }
        // Clave() leaves :FIRMA and :FECHAFIRMA unbound; Escribir fills them before executing.
        framework::SetSql(s,
                          {"INSERT INTO SALIDAALMACEN (NUMEROSALIDA_, SERIE_, TIPO_, FECHA, TOTAL, SA_FIRMA, "
                           "SA_FECHAFIRMA)",
                           "VALUES (:NUMERO, :SERIE, :TIPO, :FECHA, :TOTAL, :FIRMA, :FECHAFIRMA)"},
                          Clave());
        return Escribir(s);
    }
    int Actualizar(db::Statement &s) override {
        ++actualizaciones;
        framework::SetSql(s,
                          {"UPDATE SALIDAALMACEN SET FECHA = :FECHA, TOTAL = :TOTAL, SA_FIRMA = :FIRMA, "
                           "SA_FECHAFIRMA = :FECHAFIRMA",
                           "WHERE NUMEROSALIDA_ = :NUMERO AND SERIE_ = :SERIE AND TIPO_ = :TIPO"},
                          Clave());
        return Escribir(s);
    }
    int Consultar(db::Query &q) override {
        framework::SetSql(q, {"SELECT * FROM SALIDAALMACEN WHERE NUMEROSALIDA_ = :N AND SERIE_ = :S AND TIPO_ = :T"},
                          {{"N", Numero}, {"S", Serie->SERIE_}, {"T", Tipo}});
        q.open();
        int count = q.recordCount();
        // When no row matches, the note and its flags stay as they were and 0 is returned. The
        // flags are cleared after the setters, so a loaded note ends up neither new nor modified.
        if (count > 0) {
            SetFecha(q.field("FECHA").asDateTime());
            SetTotal(q.field("TOTAL").asFloat());
            CargarFirma(q, "SA_FIRMA", "SA_FECHAFIRMA");
            SetNuevo(false);
            SetModificado(false);
        }
        q.close();
        return count;
    }

    // The line lives behind its own pointer, so the returned reference survives later additions.
    // Total does not change until CalcularTotales runs.
    TLineaAlmacen &AddLinea(double importe) {
        Lineas.push_back(std::make_unique<TLineaAlmacen>());
        Lineas.back()->IMPORTETOTAL = importe;
        return *Lineas.back();
    }

    // Raised on entry, so a call that throws later is still counted.
    int totales = 0, inserciones = 0, actualizaciones = 0;
    db::Transaction *transaccionTotales = nullptr;

private:
    // Holds the date and total besides the key, so both statements can share it. Serie must be
    // set.
    SqlParams Clave() const {
        return {{"NUMERO", Numero}, {"SERIE", Serie->SERIE_}, {"TIPO", Tipo}, {"FECHA", Fecha}, {"TOTAL", Total}};
    }
    int Escribir(db::Statement &s) {
        GuardarFirma(s, "FIRMA", "FECHAFIRMA");
        s.execute();
        // The row count is read before the statement is closed.
        int rows = static_cast<int>(s.rowsAffected());
        s.close();
        SetNuevo(false);
        SetModificado(false);
        return rows;
    }
};

}  // namespace prueba
