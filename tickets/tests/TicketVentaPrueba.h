#pragma once
// What the tests of a ticket's offers, totals and stock share: a ticket whose
// shift opened on 10 March 2026 at 12:00, lines of articles with their brand,
// subfamily and VAT, and offers stored in force through March.
#include "catalogue/Iva.h"
#include "catalogue/Marca.h"
#include "catalogue/Oferta.h"
#include "catalogue/SubFamilia.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"

#include <memory>
#include <string>
#include <vector>

class TicketVentaTest : public MasterDbTest<> {
protected:
    static db::DateTime Dia(int mes, int dia, int h = 0, int m = 0) {
        return db::DateTime::fromParts(2026, mes, dia, h, m, 0);
    }

    void SetUp() override {
        MasterDbTest::SetUp();
        t_.Turno.SetFechaApertura(Dia(3, 10, 8, 0));
        t_.Turno.HoraApertura = db::DateTime(Dia(1, 1, 12, 0).timeOfDay());
    }

    // A line of `articulo` (brand M1, subfamily S1 unless given) at the end
    // of the ticket, VAT 21 % with a 5.2 % surcharge.
    TLineaVenta &Linea(const std::string &articulo, double cantidad, double precio, const std::string &marca = "M1",
                       const std::string &subfamilia = "S1") {
        t_.Lineas->push_back(std::make_unique<TLineaVenta>());
        TLineaVenta &l = *t_.Lineas->back();
        l.Documento = &t_;
        l.Articulo.SetCodigo(articulo);
        l.Articulo.Marca->MARCA_ = marca;
        l.Articulo.GetSubFamilia().SUBFAMILIA_ = subfamilia;
        l.Articulo.GetIva().SetIva(21);
        l.Articulo.GetIva().REC = 5.2;
        l.SetCantidad(cantidad);
        l.SetPrecio(precio);
        l.SetHora(Dia(3, 10, 13, 0));
        return l;
    }
    TLineaVenta &L(std::size_t i) { return *(*t_.Lineas)[i]; }

    // An offer of the kind in force all March, its scope filled by the
    // caller, stored by Guardar.
    template <class T>
    T &Oferta(int codigo) {
        auto o = std::make_unique<T>();
        o->SetCodigo(codigo);
        o->FECHAINI = Dia(3, 1);
        o->HORAINI = db::DateTime();
        o->FECHAFIN = Dia(3, 31);
        o->HORAFIN = db::DateTime(Dia(1, 1, 23, 59).timeOfDay());
        o->ACUMULA_POR_ART = false;
        T &r = *o;
        ofertas_.push_back(std::move(o));
        return r;
    }
    void Guardar() {
        for (auto &o : ofertas_) o->Insertar(*s_);
    }

    TTicket t_;
    std::vector<std::unique_ptr<TOferta>> ofertas_;
};
