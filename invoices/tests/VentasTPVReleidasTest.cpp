// Point-of-sale sales read by a fresh object and saved again unchanged, against
// the engine: a closed ticket, a parked ticket sent to the kitchen, a reserved
// ticket and a point-of-sale invoice, each stored as ordinary use leaves it
// (lines with a menu, extras, a breakdown, a kit and a bar code, the reserved
// ticket's also on offer; payments; a receivable collected or remitted; dates
// with their times; rows another terminal wrote with NULL codes, a property
// value row of another article, kitchen rows the cooks moved on), read after
// the catalogue and the customer's taxes changed since the sale. Every row of
// every table must stay as it was.
#include "catalogue/Combinado.h"
#include "catalogue/Iva.h"
#include "catalogue/OfertaDto.h"
#include "catalogue/Zeltora.h"
#include "framework/Magnitud.h"
#include "invoices/FacturaTPV.h"
#include "parties/Cliente.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/Instantanea.h"
#include "tickets/tests/LineasPrueba.h"
#include "tickets/tests/TicketAbiertoPrueba.h"
#include "treasury/Caja.h"
#include "treasury/VencimientoTPV.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using testsupport::Diferencias;
using testsupport::TomarInstantanea;

const db::DateTime kApertura = db::DateTime::fromParts(2026, 4, 30, 8, 0, 0);
const db::DateTime kCierre = db::DateTime::fromParts(2026, 4, 30, 21, 15, 30);

class VentasTPVReleidasTest : public TicketAbiertoTest {
protected:
    void SetUp() override {
        TicketAbiertoTest::SetUp();
        prueba::CatalogoLineas([this](const std::string &sql) { Exec(sql); });
        Exec("INSERT INTO IVA (IVA_, IVA, REC) VALUES (1, 21, 5.2)");
        Exec("INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('F1', 'Comidas')");
        Exec("INSERT INTO SUBFAMILIA (SUBFAMILIA_, FAMILIA_, NOMBRE) VALUES ('S1', 'F1', 'Platos')");
        Exec("INSERT INTO MAGNITUD (MAGNITUD_, DESCRIPCION) VALUES ('UD', 'Unidad')");
        Exec("UPDATE ARTICULO SET IVA_ = 1, FAMILIA_ = 'F1', SUBFAMILIA_ = 'S1', MAGNITUD_ = 'UD' "
             "WHERE ARTICULO_ IN ('A', 'CAM', 'CB', 'P1', 'P2', 'X1', 'X2')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2, NIF, DEBE, HABER, SALDO) "
             "VALUES (15, 'Ana', 'Ruiz', 'Gil', '12345678Z', 100, 40, 60)");
        Exec("INSERT INTO VENDEDOR (VENDEDOR_, NOMBRE) VALUES ('V01', 'Luis')");
        for (const char *fp : {"(1, 'Efectivo', '5700')", "(2, 'Tarjeta', '5720')"})
            Exec(std::string("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES ") + fp);
        prueba::Rapel([this](const std::string &sql) { Exec(sql); }, 1, 15, "ARTICULO_", "A", 0.5, "2026-01-01",
                      "2026-12-31");
    }

    // The header every kind shares: shift 9 of register `caja` opened at
    // 8:00, seller V01, table M07 of 4, customer 15 as stored, closed at
    // 21:15:30.
    void Cabecera(TDocumentoVenta &d, int numero, int caja) {
        d.SetNumero(numero);
        d.Turno.Caja->SetCodigo(caja);
        d.Turno.Caja->Almacen.SetCodigo("A01");
        d.Turno.SetTurno(9);
        d.Turno.SetFechaApertura(kApertura);
        d.Vendedor.SetVendedor("V01");
        d.Vendedor.SetNombre("Luis");
        d.Localizador.SetCodigo("M07");
        d.Localizador.SetTipo("MESA");
        d.Localizador.SetNComensales(4);
        d.SetFechaCierre(kCierre);
        d.Cliente.SetCodigo(15);
        ASSERT_EQ(d.Cliente.Consultar(*q_), 1);
        d.SetObservaciones("Sin gluten");
        d.SetIdTerminal("TPV-1");
    }

    // The lines a sale of every kind carries: two of A at 3.50 with a comment
    // and the time of the sale, a menu MEN with a dish and its extra in each
    // course and an extra of its own, a CAM with its stored breakdown and the
    // combined article CB.
    void Lineas(TDocumentoVenta &d) {
        TLineaVenta &a = prueba::Linea(*d.Lineas, d, "A", 2);
        Articulo(a.Articulo);
        a.SetPrecio(3.5);
        a.SetComentario("Poco hecho");
        a.SetHora(db::DateTime::fromParts(2026, 4, 30, 20, 7, 41));
        a.Vendedor.SetVendedor("V01");
        a.SetIdTerminalLin("TPV-1");
        a.SetCodTarifa("T1");
        a.SetCodBarras("8400000000017");

        TLineaVenta &m = prueba::Linea(*d.Lineas, d, "MEN", 1);
        m.SetPrecio(12);
        m.SetHora(db::DateTime::fromParts(2026, 4, 30, 20, 9, 3));
        TMenuTPV &menu = prueba::Menu(m);
        TArticulo &p1 = prueba::Plato(prueba::Grupo(menu, "PRIMEROS"), "P1", {"X1"});
        TArticulo &p2 = prueba::Plato(prueba::Grupo(menu, "SEGUNDOS"), "P2");
        for (TArticulo *p : {&p1, &p2}) {
            p->SetFactor(1);
            p->Familia->SetCodigo("F1");
            p->SubFamilia->SetCodigo("S1");
            p->Magnitud->SetCodigo("UD");
        }
        p2.CantidadComponente = 2;
        p1.SetOrdArt(1);
        p2.SetOrdArt(2);
        prueba::ExtraDe(m.Articulo, "X2");

        TLineaVenta &cam = prueba::Linea(*d.Lineas, d, "CAM", 1);
        Articulo(cam.Articulo);
        cam.SetPrecio(20);
        prueba::Desglose(cam, 4, "M", "R");
        cam.Articulo.Desgloses->GetSeleccionado()->SetFactor(2.5);

        TLineaVenta &cb = prueba::Linea(*d.Lineas, d, "CB", 1);
        Articulo(cb.Articulo);
        cb.SetPrecio(6);
        cb.Kit = std::make_unique<TCombinado>();
        cb.Kit->SetCodigo("CB");
        cb.EsKit = true;
    }
    // The article's catalogue codes, as the catalogue holds them.
    static void Articulo(TArticulo &a) {
        a.Iva->SetCodigo(1);
        a.Iva->SetIva(21);
        a.Iva->SetRecargo(5.2);
        a.Familia->SetCodigo("F1");
        a.SubFamilia->SetCodigo("S1");
        a.Magnitud->SetCodigo("UD");
        a.SetFactor(1);
    }

    // A collection of `importe` recorded against the receivable `id` of
    // customer 15, as the portfolio records one: movement 2, the collected
    // flag and the customer's HABER.
    void Cobro(int id, double importe) {
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, FECHA, CONCEPTO, DEBE, HABER, SUBTIPO) "
             "VALUES (" + std::to_string(id) + ", 2, 'C', '2026-05-02', 'Cobro', 0, " + std::to_string(importe) +
             ", 'T')");
        Exec("UPDATE VENCIMIENTOTPV SET COBRADO = 'S' WHERE VENCIMIENTO_ = " + std::to_string(id));
        Exec("UPDATE CLIENTE SET HABER = HABER + " + std::to_string(importe) +
             ", SALDO = SALDO - " + std::to_string(importe) + " WHERE CLIENTE_ = 15");
    }

    // Closed ticket `numero` of series 2, register 1: parked first (as 1000 +
    // `numero`) and sent to the kitchen, read back at the till and closed with
    // 5 left on account, its stock then taken with the customer's rebates.
    int Cerrado(int numero) {
        Aparcado(1000 + numero);
        TTicket t;
        t.SetNumero(1000 + numero);
        t.SetSerie(2);
        EXPECT_GT(t.ConsultarAparcado(*q_), 0);
        t.SetNumero(numero);
        EXPECT_EQ(t.Cliente.Consultar(*q_), 1);
        t.SetFechaCierre(kCierre);
        prueba::Pago(t, 1, "Efectivo", "", 30);
        prueba::Pago(t, 2, "Tarjeta", "5729", 10);
        t.CONTADO = 30;
        t.TARJETA = 10;
        t.CUENTA = 5;
        t.CrearVencimiento(5);
        t.Guardar(*s_);
        EXPECT_FALSE(t.GetNuevo());
        t.ActualizarStock(*s_);
        return t.Vencimiento->VENCIMIENTO_;
    }

    // Point-of-sale invoice `numero` of series 1, register 3, with 5 left on
    // account and a line that came from ticket 345.
    int Factura(int numero) {
        TFacturaTPV f;
        Cabecera(f, numero, 3);
        f.SetSerie(1);
        f.HoraImpCuenta = db::DateTime::fromParts(2026, 4, 30, 21, 10, 0);
        f.SetId("ID-" + std::to_string(numero));
        Lineas(f);
        TLineaVenta &a = *(*f.Lineas)[0];
        a.ConTicket = true;
        a.SERIE_TICKET = 2;
        a.NUM_TICKET = 345;
        // Taxed as the till taxes a line it sells, for the customer as it stands.
        for (auto &l : *f.Lineas) l->CalcularImportes();
        prueba::Pago(f, 1, "Efectivo", "", 30);
        f.CONTADO = 30;
        f.CUENTA = 5;
        f.CrearVencimiento(*q_, 5);
        f.Guardar(*s_);
        EXPECT_FALSE(f.GetNuevo());
        return f.Vencimiento->VENCIMIENTO_;
    }

    // Parked ticket `numero` of series 2, register 1, its lines sent to the
    // kitchen monitor COC and marked printed, one dish already being cooked.
    void Aparcado(int numero) {
        Exec("INSERT INTO TICKET_APARCADO (TICKET_, SERIE_, CAJA_, ID, CLIENTE_) VALUES (" + std::to_string(numero) +
             ", 2, 1, 'ID-" + std::to_string(numero) + "', 15)");
        TTicket t;
        Cabecera(t, numero, 1);
        t.SetSerie(2);
        t.SetTicketAparcado(numero);
        t.SetSerieAparcado(2);
        t.SetCajaAparcado(1);
        t.FechaApertura = db::DateTime::fromParts(2026, 4, 30, 20, 5, 7);
        t.HoraEnvOrden = db::DateTime::fromParts(2026, 4, 30, 20, 30, 15);
        t.SetReferencia("Terraza");
        Lineas(t);
        t.CalcularTotales(*q_);
        ASSERT_EQ(t.ActualizarAparcado(*s_), 1);

        Exec("INSERT INTO COMANDA (IDCOMANDA, NUMCOMANDA, LOCALIZADOR, CAJA_APARCADO, SERIE_APARCADO, "
             "TICKET_APARCADO, FECHAHORAENVIO) VALUES (" + std::to_string(numero) + ", 1, 'M07', 1, 2, " +
             std::to_string(numero) + ", '2026-04-30 20:10:00')");
        for (auto &l : *t.Lineas) {
            EnCocina(l->Articulo);
            if (l->Menu)
                for (auto &g : l->Menu->Grupos)
                    for (auto &p : g->Articulos) EnCocina(*p);
            l->GuardarLineaComanda(*s_, "COC", 500);
        }
        // The menu's dishes took their kitchen numbers: the parked lines keep them.
        ASSERT_EQ(t.ActualizarAparcado(*s_), 1);
        t.MarcarComandaImpresa(*s_);
        Exec("UPDATE LINEACOMANDA SET ESTADO_PREP = '1' WHERE IDCOMANDA = " + std::to_string(numero) +
             " AND ARTICULO_ = 'A'");
    }
    // Reserved ticket `numero` at register 1 of series 2, as the point of
    // sale leaves it: its header row inserted, then its lines saved twice by
    // the ticket that holds them, whose line counter stood where its earlier
    // writes had left it (it runs on). Line A was scanned, sold on offer 1 and
    // counted in boxes.
    void Reservado(int numero) {
        TTicket t;
        Cabecera(t, numero, 1);
        t.SetSerie(2);
        t.FechaApertura = db::DateTime::fromParts(2026, 4, 30, 19, 45, 0);
        t.SetReferencia("Cena de empresa");
        t.SetImporteVarsimo(4.5);
        t.SetHabitacionVarsimo("204");
        Lineas(t);
        TLineaVenta &a = *(*t.Lineas)[0];
        a.Oferta = std::make_unique<TOfertaDto>();
        a.Oferta->SetCodigo(1);
        a.SetCuantiaDto(0.7);
        a.SetCajas(2);
        t.CalcularTotales(*q_);
        Exec("INSERT INTO TICKET_RESERVADO (TICKET_, CAJA_, ID_TERMINAL) VALUES (" + std::to_string(numero) +
             ", 1, 'TPV-1')");
        t.NumLinea = 9;
        ASSERT_EQ(t.ActualizarReservado(*s_), 1);
        ASSERT_EQ(t.ActualizarReservado(*s_), 1);
    }

    static void EnCocina(TArticulo &a) {
        auto z = std::make_unique<TZeltora>();
        z->Codigo = "COC";
        a.Monitores.items().push_back(std::move(z));
    }

    // What another terminal leaves in a line table (`columna` names the
    // document in it; the reserved one has no series, nor POSCOMENSAL): NULL
    // codes on a dish row and an extra row, and on the plain line (whose VAT
    // type is kept); a property value row under line A of an article code it
    // no longer sells, and one of the CAM line without an article.
    void OtraTerminal(const std::string &tabla, const std::string &columna, int numero, int serie, int caja) {
        const bool reservado = tabla == "LINEAVENTA_RESERVADO";
        const std::string documento = columna + " = " + std::to_string(numero);
        const std::string valores = documento + " AND SERIE_ = " + std::to_string(serie);
        const std::string clave = reservado ? documento : valores;
        Exec("UPDATE " + tabla + " SET MAGNITUD_ = NULL, SUBFAMILIA_ = NULL, FAMILIA_ = NULL, PROVEEDOR_ = NULL "
             "WHERE " + clave + " AND ARTICULO_ IN ('A', 'P2', 'X1')");
        Exec("UPDATE " + tabla + " SET IVA_ = NULL WHERE " + clave + " AND ARTICULO_ IN ('P2', 'X1')");
        Exec("INSERT INTO VAL_PROP_" + tabla + " (CAJA_, SERIE_, " + columna +
             ", NUM_LIN, PROPIEDAD_, DESGLOSE_, ARTICULO_, VALOR_, VALOR_LIN) SELECT " + std::to_string(caja) + ", " +
             std::to_string(serie) + ", " + std::to_string(numero) +
             ", NUM_LIN, 'TALLA', 0, 'VIEJO', 'XL', 'Muy grande' FROM " + tabla + " WHERE " + clave +
             " AND ARTICULO_ = 'A'");
        Exec("UPDATE VAL_PROP_" + tabla + " SET ARTICULO_ = NULL WHERE " + valores + " AND PROPIEDAD_ = 'COLOR'");
        // Columns an older terminal left NULL, on every kind of row.
        Exec("UPDATE " + tabla + " SET COMENTARIO = NULL, " + (reservado ? "" : "POSCOMENSAL = NULL, ") +
             "INVITACION = NULL, ENOFERTA = NULL WHERE " + clave);
        Exec("UPDATE " + tabla + " SET HORA = NULL, ID_TERMINAL_LIN = NULL, CODTARIFA = NULL, CODIGOMENU = NULL, "
             "PARTEDEMENU = NULL, CAJAS = NULL WHERE " + clave + " AND ARTICULO_ = 'CB'");
    }
    // What an older terminal left NULL in the document's header.
    void CabeceraNula(const std::string &tabla, const std::string &clave) {
        Exec("UPDATE " + tabla + " SET REFERENCIA = NULL, NUMCOMANDA = NULL, TPVPC_CECABANK = NULL, "
             "TPVPC_REDSYS = NULL, ENVIADO_EMAIL = NULL, SINCRONIZADO = NULL WHERE " + clave);
    }

    // The document read by a fresh object and saved again as it was read.
    enum class Clase { Cerrado, Aparcado, Reservado, Factura };
    static testsupport::LeerYGuardar Pasada(Clase clase, int numero, int serie) {
        return [=](db::Query &q, db::Statement &s) {
            if (clase == Clase::Factura) {
                TFacturaTPV f;
                f.SetNumero(numero);
                f.SetSerie(serie);
                ASSERT_EQ(f.Consultar(q), 1);
                f.Guardar(s);
                return;
            }
            TTicket t;
            t.SetNumero(numero);
            t.SetSerie(serie);
            if (clase == Clase::Aparcado) {
                ASSERT_GT(t.ConsultarAparcado(q), 0);
                ASSERT_EQ(t.ActualizarAparcado(s), 1);
                return;
            }
            if (clase == Clase::Reservado) {
                ASSERT_EQ(t.ConsultarReservado(q), 1);
                ASSERT_EQ(t.ActualizarReservado(s), 1);
                return;
            }
            ASSERT_EQ(t.Consultar(q), 1);
            t.Guardar(s);
        };
    }
};

TEST_F(VentasTPVReleidasTest, ADocumentReadAndSavedAgainUnchangedLeavesEveryRowAsItWas) {
    struct Caso {
        const char *nombre;
        Clase clase;
        int numero, serie;
        std::function<void()> preparar;
    };
    const Caso casos[] = {
        {"a closed ticket with its receivable collected and rows of another terminal", Clase::Cerrado, 345, 2,
         [&] {
             Cobro(Cerrado(345), 5);
             OtraTerminal("LINEAVENTA", "TICKET_", 345, 2, 1);
             CabeceraNula("TICKET", "TICKET_ = 345 AND SERIE_ = 2");
             Exec("UPDATE TICKET SET OBSERVACIONES = NULL, HABITACION_VARSIMO = NULL WHERE TICKET_ = 345");
         }},
        {"a closed ticket with its receivable remitted", Clase::Cerrado, 346, 2,
         [&] {
             Exec("UPDATE VENCIMIENTO SET REMESADO = 'S', TIPOPAGO = 'RECIBO' WHERE VENCIMIENTO_ = " +
                  std::to_string(Cerrado(346)));
         }},
        {"a parked ticket sent to the kitchen, with rows of another terminal", Clase::Aparcado, 77, 2,
         [&] {
             Aparcado(77);
             OtraTerminal("LINEAVENTA_APARCADO", "TICKET_", 77, 2, 1);
             Exec("UPDATE TICKET_APARCADO SET REFERENCIA = NULL, NUMCOMANDA = NULL, HABITACION_VARSIMO = NULL, "
                  "SINCRONIZADO = NULL WHERE TICKET_ = 77");
         }},
        // Read at a till of another series: a reserved ticket has none.
        {"a reserved ticket with rows of another terminal", Clase::Reservado, 12, 3,
         [&] {
             Reservado(12);
             OtraTerminal("LINEAVENTA_RESERVADO", "TICKET_", 12, 2, 1);
             Exec("UPDATE TICKET_RESERVADO SET NOMVENDEDOR = NULL, FECHACIERRE = NULL, REFERENCIA = NULL, "
                  "HABITACION_VARSIMO = NULL, VARSIMO = NULL, VALE = NULL, CUENTA = NULL, IMPORTEDTO = NULL "
                  "WHERE TICKET_ = 12");
         }},
        {"a point-of-sale invoice with its receivable collected and rows of another terminal", Clase::Factura, 25, 1,
         [&] {
             Cobro(Factura(25), 5);
             OtraTerminal("LINEAFACTURA", "FACTURA_", 25, 1, 3);
             CabeceraNula("FACTURA", "FACTURA_ = 25 AND SERIE_ = 1");
             Exec("UPDATE FACTURA SET OBSERVACIONES = NULL, EFAC_ENVIADA = NULL WHERE FACTURA_ = 25");
             // The customer's surname is corrected after the sale.
             Exec("UPDATE CLIENTE SET APELLIDO1 = 'Ruíz' WHERE CLIENTE_ = 15");
             Exec("UPDATE FACTURA SET EFACTURADO = 'S', FECHA_RECEP_FACE = '2026-05-03 10:11:12' WHERE FACTURA_ = 25");
         }},
        {"a point-of-sale invoice with its receivable remitted", Clase::Factura, 26, 1,
         [&] {
             Exec("UPDATE VENCIMIENTO SET REMESADO = 'S' WHERE VENCIMIENTO_ = " + std::to_string(Factura(26)));
         }},
        {"a closed ticket of a customer who pays the equivalence surcharge", Clase::Cerrado, 348, 2,
         [&] {
             Exec("UPDATE CLIENTE SET CONRECARGO = 'S' WHERE CLIENTE_ = 15");
             Cerrado(348);
         }},
        {"a point-of-sale invoice of a customer who pays the equivalence surcharge", Clase::Factura, 28, 1,
         [&] { Factura(28); }},
        {"a closed ticket of a customer exempt from VAT", Clase::Cerrado, 349, 2,
         [&] {
             Exec("UPDATE CLIENTE SET EXENTOIVA = 'S', CONRECARGO = 'N' WHERE CLIENTE_ = 15");
             Cerrado(349);
         }},
        {"a point-of-sale invoice of a customer exempt from VAT", Clase::Factura, 29, 1, [&] { Factura(29); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // The catalogue as it stood at the sale.
        Exec("UPDATE DESGLOSE SET FACTOR = 2.5 WHERE ARTICULO_ = 'CAM' AND DESGLOSE_ = 4");
        Exec("UPDATE IVA SET IVA = 21, REC = 5.2 WHERE IVA_ = 1");
        c.preparar();
        // The catalogue moves on after the sale: a breakdown's factor, the VAT
        // rate, and the customer's taxes turn over (exempt from VAT or not,
        // paying the surcharge or not).
        Exec("UPDATE DESGLOSE SET FACTOR = 3 WHERE ARTICULO_ = 'CAM' AND DESGLOSE_ = 4");
        Exec("UPDATE IVA SET IVA = 10, REC = 1.4 WHERE IVA_ = 1");
        const std::string vuelcaImpuestos = "UPDATE CLIENTE SET EXENTOIVA = IIF(EXENTOIVA = 'S', 'N', 'S'), "
                                            "CONRECARGO = IIF(CONRECARGO = 'S', 'N', 'S') WHERE CLIENTE_ = 15";
        Exec(vuelcaImpuestos);
        EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(c.clase, c.numero, c.serie)));
        Exec(vuelcaImpuestos);  // as they stood at the sale, for the next case
    }
}

// A save that is refused, or finds its document gone, leaves every row as it
// was: the delete of an invoice whose receivable was collected or remitted,
// and the save of a ticket, an invoice, a parked or a reserved ticket that
// another terminal deleted after this object read it.
TEST_F(VentasTPVReleidasTest, ARefusedSaveLeavesEveryRowAsItWas) {
    std::unique_ptr<TTicket> ticket;
    std::unique_ptr<TFacturaTPV> factura;
    const auto leerFactura = [&](int numero) {
        factura = std::make_unique<TFacturaTPV>();
        factura->SetNumero(numero);
        factura->SetSerie(1);
        ASSERT_EQ(factura->Consultar(*q_), 1);
    };
    const auto leerTicket = [&](int numero, bool aparcado) {
        ticket = std::make_unique<TTicket>();
        ticket->SetNumero(numero);
        ticket->SetSerie(2);
        if (aparcado)
            ASSERT_GT(ticket->ConsultarAparcado(*q_), 0);
        else
            ASSERT_EQ(ticket->Consultar(*q_), 1);
    };
    struct Caso {
        const char *nombre;
        std::function<void()> preparar, guardar;
    };
    const Caso casos[] = {
        {"the delete of an invoice whose receivable was collected",
         [&] {
             Cobro(Factura(25), 5);
             leerFactura(25);
         },
         [&] { EXPECT_EQ(factura->Eliminar(*s_), 0); }},
        {"the delete of an invoice whose receivable was remitted",
         [&] {
             Exec("UPDATE VENCIMIENTO SET REMESADO = 'S' WHERE VENCIMIENTO_ = " + std::to_string(Factura(26)));
             leerFactura(26);
         },
         [&] { EXPECT_EQ(factura->Eliminar(*s_), 0); }},
        {"the save of an invoice another terminal deleted",
         [&] {
             Factura(27);
             leerFactura(27);
             TFacturaTPV otra;
             otra.SetNumero(27);
             otra.SetSerie(1);
             ASSERT_EQ(otra.Consultar(*q_), 1);
             ASSERT_EQ(otra.Eliminar(*s_), 1);
             Exec("DELETE FROM FACTURA_FP WHERE FACTURA_ = 27");
         },
         [&] { factura->Guardar(*s_); }},
        {"the save of a ticket another terminal deleted",
         [&] {
             Cerrado(347);
             leerTicket(347, false);
             TTicket otro;
             otro.SetNumero(347);
             otro.SetSerie(2);
             ASSERT_EQ(otro.Consultar(*q_), 1);
             ASSERT_EQ(otro.Eliminar(*s_), 1);
             otro.EliminarFormasPago(*s_);
         },
         [&] { ticket->Guardar(*s_); }},
        {"the rewrite of a parked ticket another terminal deleted",
         [&] {
             Aparcado(78);
             leerTicket(78, true);
             TTicket otro;
             otro.SetNumero(78);
             otro.SetSerie(2);
             otro.EliminarAparcado(*s_, false);
         },
         [&] { EXPECT_EQ(ticket->ActualizarAparcado(*s_), 0); }},
        {"the rewrite of a reserved ticket another terminal deleted",
         [&] {
             Reservado(13);
             ticket = std::make_unique<TTicket>();
             ticket->SetNumero(13);
             ASSERT_EQ(ticket->ConsultarReservado(*q_), 1);
             TTicket otro;
             otro.SetNumero(13);
             ASSERT_EQ(otro.EliminarReservado(*s_), 1);
         },
         [&] { EXPECT_EQ(ticket->ActualizarReservado(*s_), 0); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        c.preparar();
        const testsupport::Instantanea antes = TomarInstantanea(*tr_);
        messages_.clear();
        c.guardar();
        EXPECT_EQ("", Diferencias(antes, TomarInstantanea(*tr_)));
    }
}

}  // namespace
