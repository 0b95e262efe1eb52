#pragma once
// What the tests of parked, reserved and closed tickets (and of point-of-sale
// invoices) share: plain lines of a ticket, and the rows a statement reads.
#include "testsupport/MasterDbTest.h"
#include "tickets/LineaVenta.h"
#include "tickets/Ticket.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TicketAbiertoTest : public MasterDbTest<> {
protected:
    // A plain line of `articulo` at the end of the ticket's list.
    TLineaVenta &Linea(TTicket &t, const std::string &articulo, double cantidad = 1) {
        t.Lineas->push_back(std::make_unique<TLineaVenta>());
        TLineaVenta &l = *t.Lineas->back();
        l.Documento = &t;
        l.Articulo.SetCodigo(articulo);
        l.Articulo.SetNombre("Artículo " + articulo);
        l.SetConcepto("Concepto " + articulo);
        l.SetCantidad(cantidad);
        l.SetPrecio(2.5);
        return l;
    }
    int Contar(const std::string &tabla, const std::string &donde = "") {
        return Scalar("SELECT COUNT(*) FROM " + tabla + (donde.empty() ? "" : " WHERE " + donde)).toInt();
    }
    // The first column of every row, NULL as "NULL".
    std::vector<std::string> Columna(const std::string &sql) {
        std::vector<std::string> v;
        db::Query q(*tr_);
        q.sql().add(sql);
        q.open();
        for (q.first(); !q.eof(); q.next()) v.push_back(q.field(0).isNull() ? "NULL" : q.field(0).asString());
        return v;
    }
    // The first row, column by column (NULL as "NULL"); empty without a row.
    std::map<std::string, std::string> FilaDe(const std::string &sql) {
        std::map<std::string, std::string> m;
        db::Query q(*tr_);
        q.sql().add(sql);
        q.open();
        if (!q.isEmpty())
            for (const std::string &nombre : q.fieldNames())
                m[nombre] = q.field(nombre).isNull() ? "NULL" : q.field(nombre).asString();
        q.close();
        return m;
    }
};
