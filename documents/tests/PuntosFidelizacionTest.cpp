// Loyalty points of a document: which documents earn, the minimum sale, the
// whole-sale and per-article modes, the line amounts of each kind and the
// lines that never count.
#include "catalogue/Marca.h"
#include "catalogue/SubFamilia.h"
#include "documents/tests/DocumentosPrueba.h"
#include "testsupport/MasterDbTest.h"
#include "parties/TarjetaFidelizacion.h"

#include <memory>
#include <string>
#include <vector>

namespace {

enum class Clase { Ticket, FacturaTPV, Albaran, Pedido, FacturaVenta, FacturaCompra, ParteSalida };

// Cases fill this by position: {"A", 20.66, 4.34, 5.00} is article A with 20.66 net, 4.34 of tax
// and 5.00 of surcharge, 30.00 in all.
struct Linea {
    std::string articulo;
    double importe = 0, iva = 0, recargo = 0, ivaTasas = 0, recargoTasas = 0;
    std::string subfamilia = "", marca = "";
};

struct Tipo {
    bool todos;
    int puntos;
    double importe;
    double minimo = 0;
};

// One row of the table in Cases. The last three fields have defaults, so a row spells them out
// only when the starting points or the dates matter.
struct Caso {
    const char *nombre;
    Clase clase;
    Tipo tipo;
    double total;
    std::vector<Linea> lineas;
    bool netos;
    // The final balance, with inicial included: 20.00 at 1 per 10.00 on top of 7 points gives 9.
    int esperado;
    int inicial = 0;
    // Both default dates fall inside the June window of rule 'T', so a row must move one of them
    // to take that rule out of force.
    db::DateTime fecha = db::DateTime::fromParts(2024, 6, 15, 12);     // the document's date
    db::DateTime apertura = db::DateTime::fromParts(2024, 6, 15, 8);   // its shift's opening
};

// A function, not a constant: a date-time needs the date helpers initialised.
db::DateTime Julio() { return db::DateTime::fromParts(2024, 7, 1, 12); }

// Rules of card type 1, by the article, brand or subfamily they cover.
const char *const kReglas[] = {
    "'R5', NULL, NULL, NULL, NULL, 5, 1.00",   // 5 points per 1.00
    "'R0', NULL, NULL, NULL, NULL, 0, 1.00",   // no points of its own: the type's rate
    "'RI0', NULL, NULL, NULL, NULL, 3, 0",     // no amount of its own: the type's rate
    "'^FIDE', NULL, NULL, NULL, NULL, 1, 1.00",
    "'^fide', NULL, NULL, NULL, NULL, 1, 1.00",
    "NULL, NULL, 'M1', NULL, NULL, 2, 1.00",
    "NULL, 'S1', NULL, NULL, NULL, 4, 1.00",
    "'T', NULL, NULL, '2024-06-01 00:00:00', '2024-06-30 23:59:59', 2, 1.00",
};

class PuntosFidelizacionTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        // The base prepares the database that Exec writes to, so it goes first.
        MasterDbTest::SetUp();
        // Each rule is pasted in as SQL text, so it must supply the seven values after the type in
        // exactly the column order of the INSERT.
        for (const char *r : kReglas)
            Exec(std::string("INSERT INTO FIDE_DETALLE_TIPO_TARJETA (FIDE_TT_TIPO_, FIDE_TT_ARTICULO_, "
                             "FIDE_TT_SUBFAMILIA_, FIDE_TT_MARCA_, FIDE_TT_INICIO, FIDE_TT_FIN, FIDE_TT_PTOS_ACUM, "
                             "FIDE_TT_IMP_ACUM) VALUES (1, ") +
                 r + ")");
    }

    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a class added to Clase but not here.
    static std::unique_ptr<TDocumento> Crear(Clase clase) {
        switch (clase) {
        case Clase::Ticket: return std::make_unique<prueba::Ticket>();
        case Clase::FacturaTPV: return std::make_unique<prueba::FacturaTPV>();
        case Clase::Albaran: return std::make_unique<prueba::Albaran>();
        case Clase::Pedido: return std::make_unique<prueba::Pedido>();
        case Clase::FacturaVenta: return std::make_unique<prueba::FacturaVenta>();
        case Clase::FacturaCompra: return std::make_unique<prueba::FacturaCompra>();
        case Clase::ParteSalida: return std::make_unique<prueba::ParteSalida>();
        }
        return nullptr;
    }
    // Works for both warehouse and sale lines because it touches only members that the two share;
    // the fee taxes are left to the caller.
    template <class L>
    static std::unique_ptr<L> Nueva(const Linea &l) {
        auto n = std::make_unique<L>();
        n->Articulo.SetCodigo(l.articulo);
        n->Articulo.SubFamilia->SUBFAMILIA_ = l.subfamilia;
        n->Articulo.Marca->SetCodigo(l.marca);
        n->IMPORTETOTAL = l.importe;
        n->CUANTIAIVA = l.iva;
        n->RECARGO = l.recargo;
        return n;
    }
    static std::unique_ptr<TDocumento> Documento(const Caso &c) {
        std::unique_ptr<TDocumento> d = Crear(c.clase);
        d->SetTotal(c.total);
        d->SetFecha(c.fecha);
        d->SetPuntosFidelizacion(c.inicial);
        // The real type of the document decides how lines are attached. One that matches neither
        // cast gets none, and the lines of its case are dropped without notice, as are ivaTasas
        // and recargoTasas for sale documents.
        if (auto *salida = dynamic_cast<TSalidaAlmacen *>(d.get())) {
            for (const auto &l : c.lineas) {
                auto n = Nueva<TLineaAlmacen>(l);
                n->IMPIVA_TASAS = l.ivaTasas;
                n->IMPRECARGO_TASAS = l.recargoTasas;
                salida->Lineas.push_back(std::move(n));
            }
        } else if (auto *venta = dynamic_cast<TDocumentoVenta *>(d.get())) {
            venta->Lineas = std::make_unique<TListaLineasVenta>();
            for (const auto &l : c.lineas) venta->Lineas->push_back(Nueva<TLineaVenta>(l));
            // Only sale documents receive the shift opening, so for a delivery note the apertura
            // of its case has no effect.
            venta->Turno.SetFechaApertura(c.apertura);
        }
        return d;
    }
    static void Tarjeta(TTarjetaFidelizacion &t, const Tipo &tipo) {
        // Must equal the type that SetUp gives the rules, or the per-article cases would find
        // none.
        t.TFIDE_TIPO_->FIDE_TT_TIPO_ = 1;
        t.TFIDE_TIPO_->FIDE_TT_TODOS_ART = tipo.todos;
        t.TFIDE_TIPO_->FIDE_TT_PUNTOS_ACUM = tipo.puntos;
        t.TFIDE_TIPO_->FIDE_TT_IMPORTE_ACUM = tipo.importe;
        t.TFIDE_TIPO_->FIDE_TT_IMP_MIN_VENTA = tipo.minimo;
    }
};

TEST_F(PuntosFidelizacionTest, Cases) {
    // Partial amounts are dropped: 50.00 earns 5 points and 20.66 earns 2.
    const Tipo todos10{true, 1, 10.00};
    // Here the rules in kReglas decide. A line of 3.40 has three full units, so R5 earns 3 x 5 =
    // 15, R0 falls back to the type's rate for 3, and X, which no rule covers, earns 0. With both
    // S1 and M1 on a line of 3.00 the subfamily wins: 3 x 4 = 12, not 3 x 2 = 6.
    const Tipo porArticulo{false, 1, 1.00};
    // The document total only decides whether the minimum is met; points come from the lines. A
    // total of 9.996 rounds to 10.00 and passes, and the line of 20 then earns 2, while 9.994
    // rounds to 9.99 and earns 0. Splitting matters too: two lines of 4.00 at 1 per 5.00 make 8.00
    // and 1 point as a whole sale, but 0 each on their own. In the floating-point cases a quotient
    // just under 3 is cut to 2, so 0.30 / 0.10 differs between 32 and 64 bits.
    const Caso casos[] = {
        // Who earns.
        {"factura de compra", Clase::FacturaCompra, todos10, 50, {}, false, 5, 5},
        {"factura sobre albaranes", Clase::FacturaVenta, todos10, 50, {{"A", 50}}, false, 5, 5},
        {"parte de salida", Clase::ParteSalida, todos10, 50, {{"A", 50}}, false, 5, 5},
        {"pedido (derivado del albarán)", Clase::Pedido, todos10, 50, {{"A", 50}}, false, 5},
        {"factura TPV", Clase::FacturaTPV, todos10, 50, {{"A", 50}}, false, 5},

        // Minimum sale, on the document total rounded to cents.
        {"total 9.996, mínimo 10", Clase::Ticket, {true, 1, 10, 10}, 9.996, {{"A", 20}}, false, 2},
        {"total 9.994, mínimo 10", Clase::Ticket, {true, 1, 10, 10}, 9.994, {{"A", 20}}, false, 0},
        {"el mínimo cuenta las líneas ^FIDE", Clase::Ticket, {true, 1, 1, 10}, 12,
         {{"^FIDE", 5}, {"A", 7}}, false, 7},

        // Line amounts: taxes in unless a ticket asks for net amounts.
        {"ticket con impuestos", Clase::Ticket, todos10, 30, {{"A", 20.66, 4.34, 5.00}}, false, 3},
        {"ticket neto", Clase::Ticket, todos10, 30, {{"A", 20.66, 4.34, 5.00}}, true, 2},
        {"factura TPV neta", Clase::FacturaTPV, todos10, 30, {{"A", 20.66, 4.34, 5.00}}, true, 2},
        {"albarán con tasas, neto o no", Clase::Albaran, {true, 1, 1}, 14,
         {{"A", 10, 2.1, 0.5, 0.4, 1.0}}, true, 14},

        // Lines that never count.
        {"^FIDE, todos los artículos", Clase::Ticket, todos10, 20, {{"^FIDE", 10}, {"A", 10}}, false, 1},
        {"^fide en minúsculas cuenta", Clase::Ticket, todos10, 20, {{"^fide", 10}, {"A", 10}}, false, 2},
        {"^FIDE, por artículo", Clase::Ticket, porArticulo, 3, {{"^FIDE", 3}}, false, 0},
        {"^fide, por artículo", Clase::Ticket, porArticulo, 3, {{"^fide", 3}}, false, 3},

        // Per article: the rule's rate, the type's rate, nothing.
        {"regla 5 por 1.00", Clase::Ticket, porArticulo, 3.40, {{"R5", 3.40}}, false, 15},
        {"regla sin puntos: la del tipo", Clase::Ticket, porArticulo, 3.40, {{"R0", 3.40}}, false, 3},
        {"regla sin importe: la del tipo", Clase::Ticket, porArticulo, 3.40, {{"RI0", 3.40}}, false, 3},
        {"sin regla", Clase::Ticket, porArticulo, 3.40, {{"X", 3.40}}, false, 0},
        {"regla de la marca", Clase::Albaran, porArticulo, 3, {{"X", 3, 0, 0, 0, 0, "", "M1"}}, false, 6},
        {"regla de la subfamilia", Clase::FacturaTPV, porArticulo, 3, {{"X", 3, 0, 0, 0, 0, "S1", "M1"}}, false, 12},

        // Each line on its own in the per-article mode.
        {"dos de 4.00 a 1 por 5.00, todos", Clase::Ticket, {true, 1, 5}, 8, {{"A", 4}, {"A", 4}}, false, 1},
        {"dos de 4.00 a 1 por 5.00, por artículo", Clase::Ticket, {false, 1, 5}, 8, {{"R0", 4}, {"R0", 4}}, false,
         0},

        // The movement only grows.
        {"se suma al movimiento", Clase::Ticket, todos10, 20, {{"A", 20}}, false, 9, 7},

        // Rule windows: the shift's opening for tickets, the date for delivery notes.
        {"ticket, turno abierto en junio", Clase::Ticket, porArticulo, 2, {{"T", 2}}, false, 4},
        {"ticket, turno abierto en julio", Clase::Ticket, porArticulo, 2, {{"T", 2}}, false, 0, 0,
         db::DateTime::fromParts(2024, 6, 15, 12), Julio()},
        {"albarán de junio", Clase::Albaran, porArticulo, 2, {{"T", 2}}, false, 4, 0,
         db::DateTime::fromParts(2024, 6, 15, 12), Julio()},
        {"albarán de julio", Clase::Albaran, porArticulo, 2, {{"T", 2}}, false, 0, 0, Julio(),
         db::DateTime::fromParts(2024, 6, 15, 8)},

        // Tickets divide the whole sale on 32-bit floating values, the others on 64-bit ones.
        {"ticket 0.30 a 1 por 0.10", Clase::Ticket, {true, 1, 0.10}, 0.30, {{"A", 0.30}}, false, 3},
        {"factura TPV 0.30 a 1 por 0.10", Clase::FacturaTPV, {true, 1, 0.10}, 0.30, {{"A", 0.30}}, false, 2},
        {"ticket 0.90 a 1 por 0.30", Clase::Ticket, {true, 1, 0.30}, 0.90, {{"A", 0.90}}, false, 2},
        {"albarán 0.90 a 1 por 0.30", Clase::Albaran, {true, 1, 0.30}, 0.90, {{"A", 0.90}}, false, 3},

        // A type without an amount per point earns nothing.
        {"tipo sin importe, todos", Clase::Ticket, {true, 1, 0}, 20, {{"A", 20}}, false, 0},
        {"tipo sin importe, albarán", Clase::Albaran, {true, 1, 0}, 20, {{"A", 20}}, false, 0},
        {"tipo sin importe, regla sin puntos", Clase::Ticket, {false, 1, 0}, 20, {{"R0", 20}}, false, 0},
        {"tipo sin importe, regla propia", Clase::Ticket, {false, 1, 0}, 20, {{"R5", 2}}, false, 10},
    };
    for (const auto &c : casos) {
        // Points accumulate on the document, so each case needs a new one.
        std::unique_ptr<TDocumento> d = Documento(c);
        TTarjetaFidelizacion tarjeta;
        Tarjeta(tarjeta, c.tipo);
        // The return value is 0 whether or not points are earned; the result is read from the
        // document.
        EXPECT_EQ(d->CalcularPuntos(*q_, tarjeta, c.netos), 0) << c.nombre;
        EXPECT_EQ(d->PuntosFidelizacion, c.esperado) << c.nombre;
        // All cases share q_, so it has to come back closed each time.
        EXPECT_FALSE(q_->active()) << c.nombre;
    }
}

// CalcularPuntos adds to the balance instead of replacing it: 25.00 at 1 per 10.00 gives 2, a
// second call makes 4, and only a reset to 0 brings it back to 2.
TEST_F(PuntosFidelizacionTest, TwiceWithoutResetDoubles) {
    Caso c{"", Clase::Ticket, {true, 1, 10}, 25, {{"A", 25}}, false, 0};
    std::unique_ptr<TDocumento> d = Documento(c);
    TTarjetaFidelizacion tarjeta;
    Tarjeta(tarjeta, c.tipo);
    d->CalcularPuntos(*q_, tarjeta, false);
    d->CalcularPuntos(*q_, tarjeta, false);
    EXPECT_EQ(d->PuntosFidelizacion, 4);
    d->SetPuntosFidelizacion(0);
    d->CalcularPuntos(*q_, tarjeta, false);
    EXPECT_EQ(d->PuntosFidelizacion, 2);
}

TEST_F(PuntosFidelizacionTest, EmptyLineEntriesAreSkipped) {
    prueba::Ticket t;
    t.SetTotal(20);
    t.Lineas = std::make_unique<TListaLineasVenta>();
    // A null entry ahead of the real line shows that the loop goes on past it: the 20.00 that
    // follows still earns 2.
    t.Lineas->push_back(nullptr);
    t.Lineas->push_back(std::make_unique<TLineaVenta>());
    t.Lineas->back()->IMPORTETOTAL = 20;
    TTarjetaFidelizacion tarjeta;
    Tarjeta(tarjeta, {true, 1, 10});
    t.CalcularPuntos(*q_, tarjeta, false);
    EXPECT_EQ(t.PuntosFidelizacion, 2);

    // A ticket without a line list earns nothing.
    prueba::Ticket vacio;
    // A total of 20.00 would be worth 2 points if it counted by itself.
    vacio.SetTotal(20);
    vacio.CalcularPuntos(*q_, tarjeta, false);
    EXPECT_EQ(vacio.PuntosFidelizacion, 0);
}

}  // namespace
