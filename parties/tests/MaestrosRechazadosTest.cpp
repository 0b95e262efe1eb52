// A save of a master that writes several rows and is refused on a later one
// (another terminal holding that row, a key already taken, a value the
// column does not hold) leaves every row as it was in the caller's own
// transaction, and says why in Spanish, naming the record: thrown to the
// caller, or shown, as each object's save does.
#include "parties/Automovil.h"
#include "parties/CentrosAdministrativos.h"
#include "parties/Cita.h"
#include "parties/Cliente.h"
#include "parties/EstadoCita.h"
#include "parties/FormaEnvio.h"
#include "parties/GrupoCliente.h"
#include "parties/PosibleCliente.h"
#include "parties/PosibleProveedor.h"
#include "parties/Proveedor.h"
#include "parties/Rapel.h"
#include "parties/TablaComision.h"
#include "parties/TarifaVenta.h"
#include "parties/TarjetaFidelizacion.h"
#include "parties/TipoTarjetaFidelizacion.h"
#include "parties/Vendedor.h"
#include "parties/tests/MaestrosDeOtraTerminal.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "treasury/CuentaBancaria.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using Objeto = std::unique_ptr<TObjetoGestion>;

enum class Accion { Actualizar, Insertar, Eliminar };

struct Rechazo {
    const char *nombre;
    std::function<Objeto()> leer;  // a fresh object read from its row (or a new one, for an insert)
    std::function<void(TObjetoGestion &)> cambiar;  // what the user changes before saving
    const char *otraTerminal;  // what another terminal writes and holds uncommitted; "" for nothing
    const char *registro;      // how the message names the record
    const char *motivo;        // why, in Spanish
    bool mostrado;             // the save shows its refusal and returns 0, rather than throwing it
    Accion accion = Accion::Actualizar;
    // What else of the object the save changes before it is refused (the
    // numbers it gives new rows), as text; none when nothing.
    std::function<std::string(TObjetoGestion &)> mas = {};
    // A write of its own the record offers (its balance, a sent mark, its
    // lines alone) instead of the save `accion` names; none: that save.
    std::function<int(TObjetoGestion &, db::Statement &)> escribir = {};
};

// The object as the user had it: its flags, its key and `mas`. A refused
// save must leave it so, to be saved again.
std::string Memoria(TObjetoGestion &o, const std::function<std::string(TObjetoGestion &)> &mas) {
    std::string m = std::string(o.Nuevo ? "nuevo" : "guardado") + (o.Modificado ? " modificado" : "") +
                    (o.Cargado ? " cargado" : "") + " clave=" + o.GetKeyValue().toString();
    return mas ? m + " " + mas(o) : m;
}

void PrintTo(const Rechazo &r, std::ostream *os) { *os << r.nombre; }

template <class T, class Clave>
std::function<Objeto()> Leido(Clave clave) {
    return [clave] {
        auto objeto = std::make_unique<T>();
        objeto->SetKeyValue(db::Value(clave));
        return Objeto(std::move(objeto));
    };
}

template <class T>
T &Como(TObjetoGestion &o) {
    return dynamic_cast<T &>(o);
}

const char *const kRetenido = "otro terminal está cambiando ahora estos datos";
const char *const kClaveTomada = "otro terminal acaba de guardar un registro con la misma clave";
const char *const kRechazado = "la base de datos lo ha rechazado";

class MaestrosRechazadosTest : public MaestrosDeOtraTerminalGuardadosTest,
                               public ::testing::WithParamInterface<Rechazo> {};

TEST_P(MaestrosRechazadosTest, LeavesEveryRowAsItWasAndSaysWhyInSpanish) {
    const Rechazo &r = GetParam();
    testsupport::Rechazo rechazo;
    rechazo.retenida = r.otraTerminal;
    rechazo.registro = r.registro;
    rechazo.motivo = r.motivo;
    if (r.accion == Accion::Eliminar) rechazo.accion = testsupport::Accion::Eliminar;
    rechazo.guardar = [&r](db::Query &q, db::Statement &s) {
        Objeto objeto = r.leer();
        if (r.accion != Accion::Insertar) {
            ASSERT_GT(objeto->Consultar(q), 0);
        }
        r.cambiar(*objeto);
        const std::string antes = Memoria(*objeto, r.mas);
        int filas = -1;
        try {
            if (r.escribir)
                filas = r.escribir(*objeto, s);
            else
                switch (r.accion) {
                case Accion::Insertar: filas = objeto->Insertar(s); break;
                case Accion::Actualizar: filas = objeto->Actualizar(s); break;
                case Accion::Eliminar: filas = objeto->Eliminar(s); break;
                }
        } catch (const std::exception &) {
            EXPECT_EQ(Memoria(*objeto, r.mas), antes) << "the refused save left the object changed";
            throw;
        }
        // Reached only by a save that shows its refusal.
        EXPECT_TRUE(r.mostrado) << "the save was not refused, or was shown instead of thrown";
        EXPECT_EQ(filas, 0);
        EXPECT_EQ(Memoria(*objeto, r.mas), antes) << "the refused save left the object changed";
    };
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, rechazo));
}

void Nada(TObjetoGestion &) {}

// A state of appointments read from its row (its key is not set by SetKeyValue).
std::function<Objeto()> EstadoCita(int estado) {
    return [estado] {
        auto e = std::make_unique<TEstadoCita>();
        e->SetCodigo(estado);
        return Objeto(std::move(e));
    };
}

// A new record of `T` under a code another terminal already stored.
template <class T, class Clave>
std::function<Objeto()> NuevoCon(Clave clave) {
    return [clave] {
        auto objeto = std::make_unique<T>();
        objeto->Init();
        objeto->SetKeyValue(db::Value(clave));
        return Objeto(std::move(objeto));
    };
}

const Rechazo kRechazos[] = {
    {"ClienteConUnContactoRetenido", Leido<TCliente>(3),
     [](TObjetoGestion &o) {
         auto &c = Como<TCliente>(o);
         c.SetNombre("Bar Pepe Nuevo");
         c.Contactos[0]->CONTACTO_NOMBRE = "Otro nombre";
     },
     "UPDATE CONTACTOCLI SET CONTACTO_FAX = '1' WHERE CLIENTE_ = 3 AND NUMEROCONT_ = 3",
     "Cliente 3 «Bar Pepe Nuevo»", kRetenido, false},
    {"ClienteConUnaDireccionDeEnvioRetenida", Leido<TCliente>(3),
     [](TObjetoGestion &o) { Como<TCliente>(o).SetNombre("Bar Pepe Nuevo"); },
     "UPDATE DIRECCIONENVIO SET ENVIO_FAX = ENVIO_FAX WHERE CLIENTE_ = 3 AND NUMERO = 4",
     "Cliente 3 «Bar Pepe Nuevo»", kRetenido, false},
    // The account's IBAN is written after the head, the addresses and the
    // contacts.
    {"ClienteConSuCuentaBancariaRetenida", Leido<TCliente>(3),
     [](TObjetoGestion &o) {
         auto &c = Como<TCliente>(o);
         c.SetNombre("Bar Pepe Nuevo");
         c.CuentaBancaria->IBAN = "ES7921001234461234567890";
         c.CuentaBancaria->SetModificado(true);
     },
     "UPDATE CUENTABANCARIA SET CTACONTABLE = CTACONTABLE WHERE CUENTA_ = 1234567890", "Cliente 3 «Bar Pepe Nuevo»",
     kRetenido, false},
    {"ClienteConSuFicheroRetenido", Leido<TCliente>(3),
     [](TObjetoGestion &o) { Como<TCliente>(o).SetNombre("Bar Pepe Nuevo"); },
     "UPDATE FICHERO_CLIENTE SET PATH = PATH WHERE CLIENTE_ = 3", "Cliente 3 «Bar Pepe Nuevo»", kRetenido, false},
    // The plate is another vehicle's.
    {"ClienteConUnaMatriculaTomada", Leido<TCliente>(3),
     [](TObjetoGestion &o) {
         auto &c = Como<TCliente>(o);
         c.SetNombre("Bar Pepe Nuevo");
         c.AutomovilesModificados = true;
         c.Automoviles.push_back(std::make_unique<TAutomovil>());
         c.Automoviles.back()->MATRICULA_ = "9999ZZZ";
     },
     "", "Cliente 3 «Bar Pepe Nuevo»", kClaveTomada, false},
    {"ClienteNuevoConUnaNotaQueNoCabe",
     [] {
         auto c = std::make_unique<TCliente>();
         c->Init();
         c->SetCodigo(9);
         c->SetNombre("Nuevo");
         return Objeto(std::move(c));
     },
     [](TObjetoGestion &o) {
         auto &c = Como<TCliente>(o);
         c.Seguimientos.push_back(std::make_unique<TObservacionSeguimiento>());
         c.Seguimientos.back()->OBSERVACIONES = std::string(5000, 'x');
     },
     "", "Cliente 9 «Nuevo»", kRechazado, true, Accion::Insertar},
    {"ProveedorConUnContactoRetenido", Leido<TProveedor>(std::string("P1")),
     [](TObjetoGestion &o) { Como<TProveedor>(o).SetNombre("Harinas del Norte"); },
     "UPDATE CONTACTOPROV SET CONTACTO_FAX = '1' WHERE PROVEEDOR_ = 'P1' AND NUMEROCONT_ = 4",
     "Proveedor P1 «Harinas del Norte»", kRetenido, false},
    {"ProveedorConSuCuentaBancariaRetenida", Leido<TProveedor>(std::string("P1")),
     [](TObjetoGestion &o) {
         auto &p = Como<TProveedor>(o);
         p.SetNombre("Harinas del Norte");
         p.CuentaBancaria->IBAN = "ES7921001234461234567890";
         p.CuentaBancaria->SetModificado(true);
     },
     "UPDATE CUENTABANCARIA SET CTACONTABLE = CTACONTABLE WHERE CUENTA_ = 1234567890",
     "Proveedor P1 «Harinas del Norte»", kRetenido, false},
    {"VendedorConSusValoresRetenidos", Leido<TVendedor>(std::string("V1")),
     [](TObjetoGestion &o) { Como<TVendedor>(o).SetNombre("Ana María"); },
     "UPDATE VEND_DEFVAL SET SERIE_ = SERIE_ WHERE VENDEDOR_ = 'V1'", "Vendedor V1 «Ana María»", kRetenido, false},
    {"VendedorConSuFicheroRetenido", Leido<TVendedor>(std::string("V1")),
     [](TObjetoGestion &o) { Como<TVendedor>(o).SetNombre("Ana María"); },
     "UPDATE FICHERO_VENDEDOR SET PATH = PATH WHERE VENDEDOR_ = 'V1'", "Vendedor V1 «Ana María»", kRetenido, false},
    // A line added too: the number the save gave it goes back with the refusal.
    {"TarifaConUnaLineaRetenida", Leido<TTarifaVenta>(2),
     [](TObjetoGestion &o) {
         auto &t = Como<TTarifaVenta>(o);
         t.DESCTARIFA = "Minoristas";
         t.AddLinea().PTV = 3;
     },
     "UPDATE TARIFASVENTA SET PTV = PTV WHERE TARIFA_ = 2 AND NUMLIN_ = 5", "Tarifa venta 2 «Minoristas»", kRetenido,
     false, Accion::Actualizar,
     [](TObjetoGestion &o) {
         std::string lineas;
         for (const auto &l : Como<TTarifaVenta>(o).Lineas)
             lineas += std::to_string(l->NUMLIN_) + (l->Nuevo ? " nueva; " : "; ");
         return lineas;
     }},
    // Its first write is refused: shown, as a table whose lines cannot be
    // deleted always was.
    {"TablaDeComisionesConUnaLineaRetenida", Leido<TTablaComision>(4),
     [](TObjetoGestion &o) { Como<TTablaComision>(o).Lineas[0]->SetComision(7); },
     "UPDATE COMISIONVENDEDOR SET COMISION = COMISION WHERE TABLACOMISION_ = 4 AND NUM_LIN = 1",
     "Tabla de comisiones 4", kRetenido, true},
    {"RapelConUnTramoRetenido", Leido<TRapel>(6), [](TObjetoGestion &o) { Como<TRapel>(o).NOMBRE = "Cerveza 2027"; },
     "UPDATE RAPEL_TRAMO SET CUANTIA = CUANTIA WHERE RAPEL_ = 6 AND TRAMO_ = 2", "RAPEL 6 «Cerveza 2027»", kRetenido,
     false},
    {"CitaConUnaLineaRetenida",
     [] {
         auto c = std::make_unique<TCita>();
         c->cita_ = 10;
         return Objeto(std::move(c));
     },
     [](TObjetoGestion &o) { Como<TCita>(o).contacto = "José"; },
     "UPDATE ARTCITA SET TIEMPO_MM = TIEMPO_MM WHERE CITA_ = 10 AND ORDEN = 1", "Cita 10", kRetenido, false},
    {"CentrosConUnOrganoRetenido",
     [] {
         auto c = std::make_unique<TCentrosAdministrativos>();
         c->OC_CODIGO = "OC1";
         c->OG_CODIGO = "OG1";
         c->UT_CODIGO = "UT1";
         return Objeto(std::move(c));
     },
     [](TObjetoGestion &o) { Como<TCentrosAdministrativos>(o).OC_NOMBRE = "Intervención General"; },
     "UPDATE FACE_ORG_PROPONENTE SET OP_NOMBRE = OP_NOMBRE WHERE OP_CODIGO = 'OP1'", "Centros administrativos",
     kRetenido, false},
    {"TipoDeTarjetaConUnaReglaRetenida", Leido<TTipoTarjetaFidelizacion>(5),
     [](TObjetoGestion &o) { Como<TTipoTarjetaFidelizacion>(o).FIDE_TT_DESCRIPCION = "Platino"; },
     "UPDATE FIDE_DETALLE_TIPO_TARJETA SET FIDE_TT_PTOS_ACUM = 1 WHERE FIDE_TT_TIPO_ = 5 AND FIDE_TT_MARCA_ = 'MK'",
     "Tipo tarjeta fidelización 5 «Platino»", kRetenido, false},
    // A customer group: its one row held, its code taken, its row held while
    // the user deletes it.
    {"GrupoDeClientesRetenido", Leido<TGrupoCliente>(std::string("G1")),
     [](TObjetoGestion &o) { Como<TGrupoCliente>(o).DESC_GRUPO_CLIENTE = "Bares"; },
     "UPDATE GRUPO_CLIENTE SET OBS_GRUPO_CLIENTE = 'x' WHERE GRUPO_CLIENTE_ = 'G1'",
     "Grupo de clientes G1 «Bares»", kRetenido, false},
    {"GrupoDeClientesConSuCodigoTomado",
     [] {
         auto g = std::make_unique<TGrupoCliente>();
         g->Init();
         g->GRUPO_CLIENTE_ = "G1";
         g->DESC_GRUPO_CLIENTE = "Otro";
         return Objeto(std::move(g));
     },
     Nada, "", "Grupo de clientes G1 «Otro»", kClaveTomada, false, Accion::Insertar},
    {"GrupoDeClientesEliminadoMientrasOtroLoCambia", Leido<TGrupoCliente>(std::string("G1")), Nada,
     "UPDATE GRUPO_CLIENTE SET OBS_GRUPO_CLIENTE = 'x' WHERE GRUPO_CLIENTE_ = 'G1'",
     "Grupo de clientes G1 «Hostelería»", kRetenido, false, Accion::Eliminar},
    // Deletes of several rows: the head goes first and a satellite is held,
    // or the satellites go first and the head is held.
    {"ClienteEliminadoConUnContactoRetenido", Leido<TCliente>(3), Nada,
     "UPDATE CONTACTOCLI SET CONTACTO_FAX = '1' WHERE CLIENTE_ = 3 AND NUMEROCONT_ = 5", "Cliente 3 «Bar Pepe»",
     kRetenido, true, Accion::Eliminar},
    {"ProveedorEliminadoConUnContactoRetenido", Leido<TProveedor>(std::string("P1")), Nada,
     "UPDATE CONTACTOPROV SET CONTACTO_FAX = '1' WHERE PROVEEDOR_ = 'P1' AND NUMEROCONT_ = 4",
     "Proveedor P1 «Harinas del Sur»", kRetenido, true, Accion::Eliminar},
    {"RapelEliminadoMientrasOtroLoCambia", Leido<TRapel>(6), Nada,
     "UPDATE RAPEL SET NOMBRE = 'otro' WHERE RAPEL_ = 6", "RAPEL 6 «Cerveza 2026»", kRetenido, false,
     Accion::Eliminar},
    {"VendedorEliminadoMientrasOtroLoCambia", Leido<TVendedor>(std::string("V2")), Nada,
     "UPDATE VENDEDOR SET NOMBRE = 'otro' WHERE VENDEDOR_ = 'V2'", "Vendedor V2", kRetenido, false, Accion::Eliminar},
    {"TarifaEliminadaMientrasOtroLaCambia", Leido<TTarifaVenta>(2), Nada,
     "UPDATE TARIFAVENTA SET DESCTARIFA = 'otra' WHERE TARIFA_ = 2", "Tarifa venta 2 «Mayoristas»", kRetenido, false,
     Accion::Eliminar},
    {"CitaEliminadaMientrasOtroLaCambia",
     [] {
         auto c = std::make_unique<TCita>();
         c->cita_ = 10;
         return Objeto(std::move(c));
     },
     Nada, "UPDATE CITA SET CONTACTO = 'otro' WHERE CITA_ = 10", "Cita 10", kRetenido, false, Accion::Eliminar},
    // Masters of one row: an insert under a code taken, an update or a
    // delete of a row another terminal holds.
    {"EstadoDeCitaConSuCodigoTomado",
     [] {
         auto e = std::make_unique<TEstadoCita>();
         e->Init();
         e->SetCodigo(2);
         e->DESCRIPCION = "Otra";
         return Objeto(std::move(e));
     },
     Nada, "", "Estado Cita 2 «Otra»", kClaveTomada, false, Accion::Insertar},
    {"EstadoDeCitaEliminadoMientrasOtroLoCambia", EstadoCita(3), Nada,
     "UPDATE ESTADOCITA SET NOMBRE = 'otro' WHERE ESTADO_ = 3", "Estado Cita 3", kRetenido, false, Accion::Eliminar},
    {"FormaDeEnvioConSuCodigoTomado", NuevoCon<TFormaEnvio>(std::string("FE1")),
     [](TObjetoGestion &o) { Como<TFormaEnvio>(o).DESCRIPCION = "Otra"; }, "", "Forma Envío FE1 «Otra»", kClaveTomada,
     false, Accion::Insertar},
    {"FormaDeEnvioEliminadaMientrasOtroLaCambia", Leido<TFormaEnvio>(std::string("FE2")), Nada,
     "UPDATE FORMAENVIO SET DESCRIPCION = 'otra' WHERE FORMAENVIO_ = 'FE2'", "Forma Envío FE2", kRetenido, false,
     Accion::Eliminar},
    {"PosibleClienteConSuCodigoTomado", NuevoCon<TPosibleCliente>(8),
     [](TObjetoGestion &o) {
         auto &p = Como<TPosibleCliente>(o);
         p.NOMBRE = "Otro";
         p.SetFechaAlta(db::DateTime());  // the insert dates it today
     },
     "", "Posible Cliente 8 «Otro»", kClaveTomada, false, Accion::Insertar,
     [](TObjetoGestion &o) { return std::to_string(Como<TPosibleCliente>(o).FECHAALTA.days()); }},
    {"PosibleClienteRetenido", Leido<TPosibleCliente>(8),
     [](TObjetoGestion &o) { Como<TPosibleCliente>(o).NOMBRE = "Café Viejo"; },
     "UPDATE POSIBLECLIENTE SET OBSERVACIONES = 'x' WHERE POSIBLECLIENTE_ = 8", "Posible Cliente 8 «Café Viejo»",
     kRetenido, false},
    {"PosibleClienteEliminadoMientrasOtroLoCambia", Leido<TPosibleCliente>(9), Nada,
     "UPDATE POSIBLECLIENTE SET NOMBRE = 'otro' WHERE POSIBLECLIENTE_ = 9", "Posible Cliente 9", kRetenido, false,
     Accion::Eliminar},
    {"PosibleProveedorConSuCodigoTomado", NuevoCon<TPosibleProveedor>(std::string("PP1")),
     [](TObjetoGestion &o) {
         auto &p = Como<TPosibleProveedor>(o);
         p.NOMBRE = "Otro";
         p.SetFechaAlta(db::DateTime());  // the insert dates it today
     },
     "", "Posible Proveedor PP1 «Otro»", kClaveTomada, false, Accion::Insertar,
     [](TObjetoGestion &o) { return std::to_string(Como<TPosibleProveedor>(o).FECHAALTA.days()); }},
    {"PosibleProveedorRetenido", Leido<TPosibleProveedor>(std::string("PP1")),
     [](TObjetoGestion &o) { Como<TPosibleProveedor>(o).NOMBRE = "Aceites del Sur"; },
     "UPDATE POSIBLEPROVEEDOR SET OBSERVACIONES = 'x' WHERE POSIBLEPROVEEDOR_ = 'PP1'",
     "Posible Proveedor PP1 «Aceites del Sur»", kRetenido, false},
    {"PosibleProveedorEliminadoMientrasOtroLoCambia", Leido<TPosibleProveedor>(std::string("PP2")), Nada,
     "UPDATE POSIBLEPROVEEDOR SET NOMBRE = 'otro' WHERE POSIBLEPROVEEDOR_ = 'PP2'", "Posible Proveedor PP2",
     kRetenido, false, Accion::Eliminar},
    // The card's delete empties its columns of the customer's row.
    {"TarjetaEliminadaMientrasOtroCambiaElCliente", Leido<TTarjetaFidelizacion>(std::string("T0003")), Nada,
     "UPDATE CLIENTE SET OBSERVACIONES = 'x' WHERE CLIENTE_ = 3", "Tarjeta fidelización T0003", kRetenido, false,
     Accion::Eliminar},
    {"TipoDeTarjetaEliminadoMientrasOtroLoCambia", Leido<TTipoTarjetaFidelizacion>(6), Nada,
     "UPDATE FIDE_TIPO_TARJETA SET FIDE_TT_DESCRIPCION = 'otro' WHERE FIDE_TT_TIPO_ = 6",
     "Tipo tarjeta fidelización 6", kRetenido, false, Accion::Eliminar},
    // Writes of their own: a sent mark, a balance, a tariff's lines alone.
    {"CitaMarcadaEnviadaMientrasOtroLaCambia",
     [] {
         auto c = std::make_unique<TCita>();
         c->cita_ = 10;
         return Objeto(std::move(c));
     },
     Nada, "UPDATE CITA SET CONTACTO = 'otro' WHERE CITA_ = 10", "Cita 10", kRetenido, false, Accion::Actualizar, {},
     [](TObjetoGestion &o, db::Statement &s) { return Como<TCita>(o).ActualizarEnviada(s, false); }},
    {"SaldoDelClienteRetenido", Leido<TCliente>(3), Nada, "UPDATE CLIENTE SET OBSERVACIONES = 'x' WHERE CLIENTE_ = 3",
     "Cliente 3 «Bar Pepe»", kRetenido, false, Accion::Actualizar, {},
     [](TObjetoGestion &o, db::Statement &s) { return Como<TCliente>(o).ActualizarSaldo(s); }},
    {"DebeYHaberDelClienteRetenidos", Leido<TCliente>(3), Nada,
     "UPDATE CLIENTE SET OBSERVACIONES = 'x' WHERE CLIENTE_ = 3", "Cliente 3 «Bar Pepe»", kRetenido, false,
     Accion::Actualizar, {},
     [](TObjetoGestion &o, db::Statement &s) { return Como<TCliente>(o).ActualizarDebeHaber(s, 300, 120); }},
    {"SaldoDelProveedorRetenido", Leido<TProveedor>(std::string("P1")), Nada,
     "UPDATE PROVEEDOR SET OBSERVACIONES = 'x' WHERE PROVEEDOR_ = 'P1'", "Proveedor P1 «Harinas del Sur»", kRetenido,
     false, Accion::Actualizar, {},
     [](TObjetoGestion &o, db::Statement &s) { return Como<TProveedor>(o).ActualizarSaldo(s); }},
    {"DebeYHaberDelProveedorRetenidos", Leido<TProveedor>(std::string("P1")), Nada,
     "UPDATE PROVEEDOR SET OBSERVACIONES = 'x' WHERE PROVEEDOR_ = 'P1'", "Proveedor P1 «Harinas del Sur»", kRetenido,
     false, Accion::Actualizar, {},
     [](TObjetoGestion &o, db::Statement &s) { return Como<TProveedor>(o).ActualizarDebeHaber(s, 100, 250); }},
    {"LineasDeTarifaEliminadasConUnaRetenida", Leido<TTarifaVenta>(2), Nada,
     "UPDATE TARIFASVENTA SET PTV = PTV WHERE TARIFA_ = 2 AND NUMLIN_ = 5", "Tarifa venta 2 «Mayoristas»", kRetenido,
     false, Accion::Eliminar, {},
     [](TObjetoGestion &o, db::Statement &s) { return Como<TTarifaVenta>(o).EliminarLineas(s); }},
};

INSTANTIATE_TEST_SUITE_P(Rechazos, MaestrosRechazadosTest, ::testing::ValuesIn(kRechazos),
                         [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
