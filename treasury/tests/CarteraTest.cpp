// Portfolios: one fixture of every kind of due date (sales invoices, one
// rectifying and one rectified, customer advances of an order and of a
// quote, point-of-sale receivables of a ticket and of an invoice, purchase
// invoices, supplier advances of a delivery note, one with a customer-side
// movement and one without its document), loaded for a customer, a
// supplier and with no owner: the order of the list, the kinds of objects
// built and what they carry, the only-open filters, the rows skipped but
// counted, and that every object built goes with the portfolio's rows.
#include "treasury/Cartera.h"

#include "framework/Serie.h"
#include "invoices/FacturaEntradaAlmacen.h"
#include "invoices/FacturaSalidaRectificativa.h"
#include "invoices/FacturaTPV.h"
#include "parties/Cliente.h"
#include "parties/Proveedor.h"
#include "stockdocs/EntradaAlmacen.h"
#include "stockdocs/SalidaAlmacen.h"
#include "testsupport/Marcas.h"
#include "testsupport/MasterDbTest.h"
#include "tickets/Ticket.h"
#include "treasury/Caja.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/VencimientoCobro.h"
#include "treasury/VencimientoPago.h"
#include "treasury/VencimientoTPV.h"
#include "treasury/VtoAnticipoCobro.h"
#include "treasury/VtoAnticipoPago.h"
#include "treasury/tests/CarteraPrueba.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const db::DateTime kFactura = db::DateTime::fromParts(2026, 2, 1, 10, 0);
const db::DateTime kRectificativa = db::DateTime::fromParts(2026, 2, 9, 11, 0);
const db::DateTime kPedido = db::DateTime::fromParts(2026, 1, 20, 9, 0);
const db::DateTime kTicket = db::DateTime::fromParts(2026, 3, 1, 8, 0);
const db::DateTime kFacturaTPV = db::DateTime::fromParts(2026, 3, 2, 8, 0);

class CarteraTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        for (const char *sql : {
                 "INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (1, 'C', 'Factura', 'D')",
                 "INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (2, 'C', 'Cobro', 'H')",
                 "INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA) VALUES (2, 'P', 'Pago', 'D')",
                 "INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (43, 'Ana')",
                 "INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (44, 'Luis')",
                 "INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('PR1', 'Harinas Sur')",
                 "INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('PR2', 'Aceites')",
                 "INSERT INTO SERIE (SERIE_, RECTIFICATIVA) VALUES (1, 'N')",
                 "INSERT INTO SERIE (SERIE_, RECTIFICATIVA) VALUES (2, 'S')",
                 // Invoice 1/100, rectified by 2/5; a point-of-sale invoice 1/101.
                 "INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, FECHA_APERTURA) VALUES (1, 100, 43, '2026-02-01 10:00')",
                 "INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, FECHA_APERTURA, SERIEFRA_RECTIFICADA_, "
                 "NUMFRA_RECTIFICADA_) VALUES (2, 5, 43, '2026-02-09 11:00', 1, 100)",
                 "INSERT INTO FACTURA (SERIE_, FACTURA_, CLIENTE_, FECHA_APERTURA, CAJA_) VALUES (1, 101, 43, "
                 "'2026-03-02 08:00', 2)",
                 "INSERT INTO TICKET (SERIE_, TICKET_, CAJA_, FECHA_APERTURA) VALUES (1, 900, 2, '2026-03-01 08:00')",
                 "INSERT INTO SALIDAALMACEN (TIPO_, SERIE_, NUMEROSALIDA_, FECHA) VALUES (9, 1, 7, '2026-01-20 09:00')",
                 "INSERT INTO ENTRADAALMACEN (TIPO_, SERIE_, NUMEROENTRADA_, FECHA) VALUES (10, 3, 8, '2026-01-15')",
                 "INSERT INTO FACTURACOMPRA (SERIEFAC_, FACTURA_, FECHA) VALUES (3, 77, '2026-01-10')",
             })
            Exec(sql);
        // Sales invoice due dates: 10 and 13 of invoice 1/100 (13 collected,
        // its third instalment), 11 of the rectifying 2/5 (collected), 12 of
        // another customer without invoice.
        Vto(10, 'C', 100, "TIPOPAGO, REMESADO, DEVUELTO, CONTABILIZADO", "'TRF', 'S', 'S', 'S'");
        Exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO, REMESA_) "
             "VALUES (10, 43, 1, 100, 1, 'N', 6)");
        Mov(10, 1, 'C', 1, 100, 0);
        Mov(10, 2, 'C', 2, 0, 40);
        Vto(11, 'C', 30);
        Exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO) "
             "VALUES (11, 43, 2, 5, 1, 'S')");
        Mov(11, 1, 'C', 1, 30, 0);
        Vto(12, 'C', 15);
        Exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, NUMERO, COBRADO) VALUES (12, 44, 1, 'N')");
        Mov(12, 1, 'C', 1, 15, 0);
        Vto(13, 'C', 25);
        Exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO) "
             "VALUES (13, 43, 1, 100, 3, 'S')");
        Mov(13, 1, 'C', 1, 25, 0);
        // Customer advances: 20 of order 9/1/7 (its third movement used
        // up), 21 of a quote (type 8), 22 of the other customer.
        for (const char *fila : {"20, 43, 1, 7, 9, 1", "21, 43, 1, 3, 8, 1", "22, 44, 1, 7, 9, 1"}) {
            const std::string f = fila;
            Vto(std::stoi(f.substr(0, 2)), 'A', 50);
            Exec("INSERT INTO VTOANTICOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, NUMEROSALIDA_, TIPO_, NUMERO) VALUES (" + f +
                 ")");
        }
        Mov(20, 1, 'C', 1, 50, 0);
        Mov(20, 2, 'C', 2, 0, 50, 10);
        Mov(20, 3, 'C', 2, 0, 20, 20);
        Mov(21, 2, 'C', 2, 0, 5);
        Mov(22, 2, 'C', 2, 0, 7);
        // Point-of-sale receivables of ticket 1/900 and invoice 1/101 of register 2.
        Vto(30, 'T', 12);
        Exec("INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, SERIE_, CAJA_, TICKET_, NUMERO, COBRADO) "
             "VALUES (30, 43, 1, 2, 900, 1, 'N')");
        Mov(30, 1, 'C', 1, 12, 0);
        Vto(31, 'T', 8);
        Exec("INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, SERIE_, CAJA_, FACTURA_, NUMERO, COBRADO) "
             "VALUES (31, 43, 1, 2, 101, 2, 'S')");
        Mov(31, 1, 'C', 1, 8, 0);
        // A purchase invoice's due date, and supplier advances: 50 of
        // delivery note 10/3/8 with a customer-side movement among its
        // own, 51 without its document row, 52 of the other supplier.
        Vto(40, 'P', 60, "TIPOPAGO", "'REC'");
        Exec("INSERT INTO VENCIMIENTOPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, FACTURA_, NUMERO, PAGADO) "
             "VALUES (40, 'PR1', 3, 77, 2, 'N')");
        Mov(40, 1, 'P', 0, 0, 60);
        Mov(40, 2, 'P', 2, 60, 0);
        for (const char *fila : {"50, 'PR1', 3, 8, 10, 1", "51, 'PR1', 3, 9, 10, 1", "52, 'PR2', 3, 8, 10, 1"}) {
            const std::string f = fila;
            Vto(std::stoi(f.substr(0, 2)), 'B', 70);
            Exec("INSERT INTO VTOANTIPAGO (VENCIMIENTO_, PROVEEDOR_, SERIE_, NUMEROENTRADA_, TIPO_, NUMERO) VALUES (" +
                 f + ")");
        }
        Mov(50, 2, 'P', 2, 70, 0, 0, "2026-01-16");
        Mov(50, 3, 'C', 2, 0, 5, 0, "2026-01-17");
        Mov(51, 2, 'P', 2, 70, 0);
        Mov(52, 2, 'P', 2, 70, 0);
    }
    void Vto(int id, char tipo, double importe, const std::string &cols = "", const std::string &vals = "") {
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, IMPORTE" + (cols.empty() ? "" : ", " + cols) +
             ") VALUES (" + std::to_string(id) + ", '" + std::string(1, tipo) + "', " + std::to_string(importe) +
             (vals.empty() ? "" : ", " + vals) + ")");
    }
    void Mov(int vto, int numero, char tipo, int concepto, double debe, double haber, double usado = 0,
             const std::string &fecha = "2026-02-01") {
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, CONCEPTO_, DEBE, HABER, USADO, FECHA) "
             "VALUES (" + std::to_string(vto) + ", " + std::to_string(numero) + ", '" + std::string(1, tipo) + "', " +
             (concepto ? std::to_string(concepto) : "NULL") + ", " + std::to_string(debe) + ", " +
             std::to_string(haber) + ", " + std::to_string(usado) + ", '" + fecha + "')");
    }
    // "due date/movement" of each row, in list order.
    static std::vector<std::string> Filas(const TCartera &c) {
        std::vector<std::string> r;
        for (const auto &m : c.Movimientos)
            r.push_back(std::to_string(m->Vencimiento ? m->Vencimiento->VENCIMIENTO_ : -1) + "/" +
                        std::to_string(m->NUMERO));
        return r;
    }
    using V = std::vector<std::string>;
};

template <class T>
T *Como(const std::unique_ptr<TMovimientoCartera> &m) {
    return dynamic_cast<T *>(m->Vencimiento);
}

TEST_F(CarteraTest, ACustomersPortfolioListsInvoiceDueDatesAdvancesAndPointOfSaleReceivables) {
    TCliente cliente;
    cliente.SetCodigo(43);
    TCartera &cartera = *cliente.CarteraCobros;
    EXPECT_EQ(cartera.LoadVencimientos(*q_, false), 4);
    EXPECT_FALSE(q_->active());
    ASSERT_EQ(Filas(cartera), (V{"10/1", "10/2", "11/1", "13/1", "20/2", "20/3", "21/2", "30/1", "31/1"}));
    for (const auto &m : cartera.Movimientos) {
        EXPECT_NE(dynamic_cast<TMvtoCarteraCobro *>(m.get()), nullptr);
        EXPECT_TRUE(m->Cargado);
    }

    // An invoice due date: the due date's fields, the invoice and the
    // rectifying invoice that corrects it.
    auto *v10 = Como<TVencimientoCobro>(cartera.Movimientos[0]);
    ASSERT_NE(v10, nullptr);
    EXPECT_EQ(v10->Cliente->CLIENTE_, 43);
    EXPECT_EQ(v10->COBRADO, 'N');
    EXPECT_EQ(v10->NUMERO, 1);
    EXPECT_EQ(v10->IMPORTE, 100.0);
    EXPECT_EQ(v10->TIPOPAGO, "TRF");
    EXPECT_TRUE(v10->REMESADO && v10->DEVUELTO && v10->CONTABILIZADO);
    ASSERT_NE(v10->Factura, nullptr);
    EXPECT_EQ(dynamic_cast<TFacturaSalidaRectificativa *>(v10->Factura), nullptr);
    EXPECT_EQ(v10->Factura->GetNumero(), 100);
    EXPECT_EQ(v10->Factura->Serie->SERIE_, 1);
    EXPECT_EQ(v10->Factura->Cliente.CLIENTE_, 43);
    EXPECT_EQ(v10->Factura->GetFecha(), kFactura);
    ASSERT_TRUE(v10->Factura->Rectificativa);
    EXPECT_EQ(v10->Factura->Rectificativa->GetNumero(), 5);
    EXPECT_EQ(v10->Factura->Rectificativa->Serie->SERIE_, 2);
    EXPECT_EQ(v10->Factura->Rectificativa->Cliente.CLIENTE_, 43);
    // Its two movements: the opening debit and a collection, each with its
    // concept and side from the concept row, and the due date's remittance.
    const TMovimientoCartera &m1 = *cartera.Movimientos[0];
    const TMovimientoCartera &m2 = *cartera.Movimientos[1];
    EXPECT_EQ(m1.DEBE, 100.0);
    EXPECT_EQ(m1.Concepto->PARTIDA, 'D');
    EXPECT_EQ(m2.HABER, 40.0);
    EXPECT_EQ(m2.Concepto->CONCEPTO_, 2);
    EXPECT_EQ(m2.Concepto->PARTIDA, 'H');
    EXPECT_EQ(m2.REMESA_, 6);
    EXPECT_NE(m1.Vencimiento, m2.Vencimiento) << "every row its own due date";
    EXPECT_NE(v10->Factura, Como<TVencimientoCobro>(cartera.Movimientos[1])->Factura);

    // The rectifying invoice's due date holds the invoice it rectifies.
    auto *v11 = Como<TVencimientoCobro>(cartera.Movimientos[2]);
    ASSERT_NE(v11, nullptr);
    EXPECT_EQ(v11->COBRADO, 'S');
    auto *rect = dynamic_cast<TFacturaSalidaRectificativa *>(v11->Factura);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->GetNumero(), 5);
    EXPECT_EQ(rect->Serie->SERIE_, 2);
    EXPECT_EQ(rect->GetFecha(), kRectificativa);
    ASSERT_TRUE(rect->Rectificada);
    EXPECT_EQ(rect->Rectificada->GetNumero(), 100);
    EXPECT_EQ(rect->Rectificada->Serie->SERIE_, 1);
    EXPECT_EQ(rect->Rectificada->Cliente.CLIENTE_, 43);
    EXPECT_FALSE(rect->Rectificativa);

    // The due date's instalment is the side table's NUMERO, the movement's its own.
    auto *v13 = Como<TVencimientoCobro>(cartera.Movimientos[3]);
    ASSERT_NE(v13, nullptr);
    EXPECT_EQ(v13->NUMERO, 3);
    EXPECT_EQ(cartera.Movimientos[3]->NUMERO, 1);

    // Advances: an order's builds its goods-out document, a quote's none.
    auto *a20 = Como<TVtoAnticipoCobro>(cartera.Movimientos[4]);
    ASSERT_NE(a20, nullptr);
    EXPECT_EQ(a20->Cliente->CLIENTE_, 43);
    EXPECT_EQ(a20->IMPORTE, 50.0);
    ASSERT_NE(a20->Documento, nullptr);
    EXPECT_EQ(a20->Documento->GetTipo(), 9);
    EXPECT_EQ(a20->Documento->GetNumero(), 7);
    EXPECT_EQ(a20->Documento->Serie->SERIE_, 1);
    EXPECT_EQ(a20->Documento->Cliente.CLIENTE_, 43);
    EXPECT_EQ(a20->Documento->GetFecha(), kPedido);
    EXPECT_EQ(cartera.Movimientos[4]->USADO, 10.0);
    auto *a21 = Como<TVtoAnticipoCobro>(cartera.Movimientos[6]);
    ASSERT_NE(a21, nullptr);
    EXPECT_EQ(a21->Documento, nullptr);

    // Point-of-sale receivables: a ticket and an invoice of register 2.
    auto *t30 = Como<TVencimientoTPV>(cartera.Movimientos[7]);
    ASSERT_NE(t30, nullptr);
    EXPECT_EQ(t30->COBRADO, 'N');
    EXPECT_EQ(t30->Factura, nullptr);
    ASSERT_NE(t30->Ticket, nullptr);
    EXPECT_EQ(t30->Ticket->GetNumero(), 900);
    EXPECT_EQ(t30->Ticket->Turno.Caja->CAJA_, 2);
    EXPECT_EQ(t30->Ticket->Turno.Caja->Serie.SERIE_, 1);
    EXPECT_EQ(t30->Ticket->Cliente.CLIENTE_, 43);
    EXPECT_EQ(t30->Ticket->Turno.FECHA_APERTURA, kTicket);
    auto *t31 = Como<TVencimientoTPV>(cartera.Movimientos[8]);
    ASSERT_NE(t31, nullptr);
    EXPECT_EQ(t31->COBRADO, 'S');
    EXPECT_EQ(t31->NUMERO, 2);
    EXPECT_EQ(t31->Ticket, nullptr);
    ASSERT_NE(t31->Factura, nullptr);
    EXPECT_EQ(t31->Factura->GetNumero(), 101);
    EXPECT_EQ(t31->Factura->Turno.Caja->CAJA_, 2);
    EXPECT_EQ(t31->Factura->Turno.FECHA_APERTURA, kFacturaTPV);
    EXPECT_EQ(cartera.Movimientos[8]->REMESA_, 0);

    // Loading again replaces the list.
    EXPECT_EQ(cartera.LoadVencimientos(*q_, false), 4);
    EXPECT_EQ(cartera.Movimientos.size(), 9u);
}

// The only-open flag filters the invoice due dates alone, joined to the
// owner's condition or standing alone without an owner; the advances are
// filtered only when their own load is asked for it.
TEST_F(CarteraTest, OnlyOpenFiltersTheInvoiceDueDatesAlone) {
    TCliente cliente;
    cliente.SetCodigo(43);
    TCarteraCobros &cartera = *cliente.CarteraCobros;
    EXPECT_EQ(cartera.LoadVencimientos(*q_, true), 2);
    EXPECT_EQ(Filas(cartera), (V{"10/1", "10/2", "20/2", "20/3", "21/2", "30/1", "31/1"}));

    TCarteraCobros todos;
    EXPECT_EQ(todos.LoadVencimientos(*q_, true), 3);
    EXPECT_EQ(Filas(todos), (V{"10/1", "10/2", "12/1", "20/2", "20/3", "21/2", "22/2", "30/1", "31/1"}));
    EXPECT_EQ(Como<TVencimientoCobro>(todos.Movimientos[2])->Cliente->CLIENTE_, 44);

    cartera.ClearMovimientos();
    EXPECT_EQ(cartera.LoadAnticipos(*q_, true), 2);
    EXPECT_EQ(Filas(cartera), (V{"20/2", "21/2"})) << "a used-up advance movement is not open";
}

// The collected mark as the suite's programs store it: the only-open list
// holds the due date exactly when the mark says it is not collected (all
// but an upper-case "S": a lower-case "s" and NULL, never collected, among
// them), as the due date itself reads it.
TEST_F(CarteraTest, OnlyOpenReadsTheCollectedMarkAsTheDueDateDoes) {
    for (const testsupport::MarcaGuardada &m : testsupport::MarcasGuardadas()) {
        SCOPED_TRACE(m.literal);
        Exec(std::string("UPDATE VENCIMIENTOCOBRO SET COBRADO = ") + m.literal + " WHERE VENCIMIENTO_ = 12");
        TCarteraCobros abiertos;
        abiertos.LoadVencimientos(*q_, true);
        const V filas = Filas(abiertos);
        EXPECT_EQ(std::find(filas.begin(), filas.end(), "12/1") != filas.end(), !m.si);
    }
}

TEST_F(CarteraTest, ASuppliersPortfolioSkipsButCountsRowsOfTheOtherSide) {
    TProveedor proveedor;
    proveedor.SetCodigo("PR1");
    TCartera &cartera = *proveedor.CarteraPagos;
    EXPECT_EQ(cartera.LoadVencimientos(*q_, true), 2);
    ASSERT_EQ(Filas(cartera), (V{"40/1", "40/2", "50/2"}));
    for (const auto &m : cartera.Movimientos) EXPECT_NE(dynamic_cast<TMvtoCarteraPago *>(m.get()), nullptr);

    auto *v40 = Como<TVencimientoPago>(cartera.Movimientos[0]);
    ASSERT_NE(v40, nullptr);
    EXPECT_EQ(v40->Proveedor->PROVEEDOR_, "PR1");
    EXPECT_EQ(v40->PAGADO, 'N');
    EXPECT_EQ(v40->NUMERO, 2);
    EXPECT_EQ(v40->TIPOPAGO, "REC");
    ASSERT_NE(v40->Factura, nullptr);
    EXPECT_EQ(v40->Factura->GetNumero(), 77);
    EXPECT_EQ(v40->Factura->Serie->SERIE_, 3);
    EXPECT_EQ(v40->Factura->Proveedor->PROVEEDOR_, "PR1");
    EXPECT_EQ(v40->Factura->GetFecha(), db::DateTime::fromParts(2026, 1, 10));
    EXPECT_EQ(cartera.Movimientos[0]->HABER, 60.0);

    auto *a50 = Como<TVtoAnticipoPago>(cartera.Movimientos[2]);
    ASSERT_NE(a50, nullptr);
    EXPECT_EQ(a50->Proveedor->PROVEEDOR_, "PR1");
    EXPECT_EQ(a50->Proveedor->NOMBRE, "Harinas Sur");
    ASSERT_NE(a50->Documento, nullptr);
    EXPECT_EQ(a50->Documento->GetNumero(), 8);
    EXPECT_EQ(a50->Documento->Serie->SERIE_, 3);
    EXPECT_EQ(a50->Documento->Proveedor->PROVEEDOR_, "PR1");
    EXPECT_EQ(a50->Documento->GetTipo(), TEntradaAlmacen().GetTipo()) << "the type of a new goods-in document";
    EXPECT_EQ(cartera.Movimientos[2]->Concepto->PARTIDA, 'D');

    // Alone, the advances' load counts the customer-side row it skips.
    cartera.ClearMovimientos();
    EXPECT_EQ(cartera.LoadAnticipos(*q_, false), 2);
    EXPECT_EQ(Filas(cartera), (V{"50/2"}));

    // Without an owner: every supplier's, newest movement first.
    TCarteraPagos todos;
    EXPECT_EQ(todos.LoadAnticipos(*q_, false), 3);
    EXPECT_EQ(Filas(todos), (V{"52/2", "50/2"}));
}

TEST_F(CarteraTest, AdvancesLoadedTwiceAreListedTwiceAndAnEmptyCustomerListsNothing) {
    TCliente cliente;
    cliente.SetCodigo(43);
    TCartera &cartera = *cliente.CarteraCobros;
    cartera.LoadAnticipos(*q_, false);
    cartera.LoadAnticipos(*q_, false);
    EXPECT_EQ(Filas(cartera), (V{"20/2", "20/3", "21/2", "20/2", "20/3", "21/2"}));
    EXPECT_NE(cartera.Movimientos[0]->Vencimiento, cartera.Movimientos[3]->Vencimiento);

    TCliente nadie;
    nadie.SetCodigo(99);
    EXPECT_EQ(nadie.CarteraCobros->LoadVencimientos(*q_, false), 0);
    EXPECT_TRUE(nadie.CarteraCobros->Movimientos.empty());
}

// Objects that count their live instances, put into a portfolio's rows the
// way a load does.
struct Vivos {
    static inline int movimientos = 0, vencimientos = 0, documentos = 0;
};
struct MovContado : TMvtoCarteraCobro {
    MovContado() { ++Vivos::movimientos; }
    ~MovContado() override { --Vivos::movimientos; }
};
struct VtoContado : prueba::VtoDeTipo {
    VtoContado() : VtoDeTipo('C') { ++Vivos::vencimientos; }
    ~VtoContado() override { --Vivos::vencimientos; }
};
struct DocContado {
    DocContado() { ++Vivos::documentos; }
    ~DocContado() { --Vivos::documentos; }
};
class CarteraContada : public TCarteraCobros {
public:
    void Fila(bool conDocumento) {
        auto m = std::make_unique<MovContado>();
        auto v = std::make_unique<VtoContado>();
        m->SetVencimiento(v.get());
        AddFila(std::move(m), std::move(v), conDocumento ? std::make_shared<DocContado>() : nullptr);
    }
};

TEST_F(CarteraTest, EveryObjectOfARowGoesWithIt) {
    {
        CarteraContada c;
        c.Fila(true);
        c.Fila(false);
        c.Fila(true);
        EXPECT_EQ(Vivos::movimientos, 3);
        EXPECT_EQ(Vivos::vencimientos, 3);
        EXPECT_EQ(Vivos::documentos, 2);
        c.SetCargado(true);
        c.Init();
        EXPECT_TRUE(c.Movimientos.empty());
        EXPECT_FALSE(c.Nuevo || c.Modificado || c.Cargado);
        EXPECT_EQ(Vivos::movimientos + Vivos::vencimientos + Vivos::documentos, 0);

        c.Fila(true);
        EXPECT_EQ(c.ClearMovimientos(), 1);
        EXPECT_EQ(Vivos::movimientos + Vivos::vencimientos + Vivos::documentos, 0);
        c.Fila(true);
    }
    EXPECT_EQ(Vivos::movimientos + Vivos::vencimientos + Vivos::documentos, 0) << "the destructor frees the rows";

    // A real load, cleared: the list is empty and reports what it held.
    TCliente cliente;
    cliente.SetCodigo(43);
    cliente.CarteraCobros->LoadVencimientos(*q_, false);
    EXPECT_EQ(cliente.CarteraCobros->ClearMovimientos(), 9);
    EXPECT_TRUE(cliente.CarteraCobros->Movimientos.empty());
}

}  // namespace
