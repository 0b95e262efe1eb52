// Every treasury record read by a fresh object and saved again, unchanged,
// leaves every row of every table as it was, and a second fresh object does
// the same. The save is a caller's: an insert when the object reads as new,
// else an update. The rows are as the suite's other terminals and older
// programs leave them: NULL in every column that may hold it, flags in lower
// case or with other values than ours, codes that name no row, numbers at
// the columns' extremes, times with their seconds, a cash movement already
// sent to the head office and booked, a split row whose payment method was
// deleted since; due dates of every kind. The records whose tables are
// listed are tried again as each other program leaves their rows.
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"
#include "treasury/Banco.h"
#include "treasury/Caja.h"
#include "treasury/ConceptoCartera.h"
#include "treasury/ConceptoMovimientoCaja.h"
#include "treasury/ConjuntoImportesFP.h"
#include "treasury/ConjuntoMovimientosCaja.h"
#include "treasury/FormaPago.h"
#include "treasury/MovimientoCaja.h"
#include "treasury/MovimientoCartera.h"
#include "treasury/Turno.h"
#include "treasury/VencimientoCobro.h"
#include "treasury/VencimientoPago.h"
#include "treasury/VencimientoTPV.h"
#include "treasury/VtoAnticipoCobro.h"
#include "treasury/VtoAnticipoPago.h"
#include "treasury/tests/CarteraPrueba.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {


// What the cases' objects hang from: the shift of register 2 (series 7,
// warehouse A1) whose movements are read, and the due dates of the
// portfolio movements.
struct Duenos {
    Duenos() {
        turno.SetTurno(3);
        turno.SetFechaApertura(db::DateTime::fromParts(2026, 5, 2, 8, 30, 15));
        turno.Caja->SetCodigo(2);
        turno.Caja->Serie.SetSerie(7);
        turno.Caja->Almacen.SetCodigo("A1");
        vtoTPV.VENCIMIENTO_ = 50;
        vtoPago.VENCIMIENTO_ = 60;
        banco.SetKeyValues({2100, 1});
    }
    TTurno turno;
    prueba::VtoDeTipo vtoTPV{'T'};
    prueba::VtoDeTipo vtoPago{'P'};
    TBanco banco;  // the branch of the accounts read on their own
};

using testsupport::Dejadas;
using enum testsupport::Dejadas;
using testsupport::Tabla;
using Nuevo = std::function<std::unique_ptr<TObjetoGestion>(Duenos &)>;

struct Caso {
    const char *nombre;
    Nuevo nuevo;  // holding only its key
    std::vector<Tabla> tablas = {};  // for the ways other programs leave them (none: not tried yet)
};

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

class TesoreriaLibros : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        FormasDePago();
        Bancos();
        Cajas();
        Conceptos();
        MovimientosDeCaja();
        Vencimientos();
    }

    void Nulos(const std::string &tabla, const std::string &condicion) {
        testsupport::DejarComoOtros(*tr_, tabla, condicion, testsupport::Dejadas::Nulos);
    }

    void FormasDePago() {
        // A point-of-sale method that still stores the due dates it had, its
        // one-letter settings in lower case, a collection account whose
        // branch is NULL and a payment account of zeros, a ledger account of
        // blanks.
        Exec("INSERT INTO FORMAPAGO VALUES (1, 'Tarjeta', 3, 'TJ', 'i', 'f', 's', 30, 60, 90, 0, 0, 0, 40, 30, 30, 0, "
             "0, 0, 0, 0, 0, 2100, NULL, 9223372036854775807, 1, '   ')");
        // A method a terminal wrote with its code alone.
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_) VALUES (2)");
        Nulos("FORMAPAGO", "FORMAPAGO_ = 2");
        // The columns' extremes, a point-of-sale flag of another value.
        Exec("INSERT INTO FORMAPAGO VALUES (32767, 'Extremos', 6, 'RE', 'I', 'F', 'N', 32767, -32768, 1, 2, 3, 4, 100, "
             "0, 0, 0, 0, 0, -2147483648, 2147483647, -9223372036854775808, 1, 1, 1, 2, '57000000 ')");
    }

    void Bancos() {
        // A branch written with its key alone, and its accounts so.
        Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL) VALUES (2100, 1)");
        Nulos("BANCO", "ENTIDAD = 2100 AND SUCURSAL = 1");
        Exec("INSERT INTO CUENTABANCARIA (ENTIDAD, SUCURSAL, CUENTA_) VALUES (2100, 1, 1234567890)");
        Nulos("CUENTABANCARIA", "CUENTA_ = 1234567890");
        Exec("INSERT INTO CUENTABANCARIA VALUES (2100, 1, 9223372036854775807, 99, '57200001', 's', "
             "'ES7621000001119223372036')");
        // A branch in a country and province this database does not list,
        // as another program stores them, with the country's name.
        Exec("INSERT INTO BANCO VALUES (2100, 2, 'Banco Uno', 'Oficina Centro', 'Calle Mayor 1', 'Madrid', 'Madrid', "
             "'910000000', '910000001', 'b@uno.es', 'Ana', 'Directora', '600000001', 'ana@uno.es', 'Luis', 'Cajero', "
             "'600000002', 'luis@uno.es', -2147483648, '001', '002', '57200002', 'BUNOESMMXXX', 2147483647, "
             "'Francia', 250, 75)");
        Exec("INSERT INTO CUENTABANCARIA VALUES (2100, 2, 1, 0, '', 'S', '')");
        // The branch's key at the extremes.
        Exec("INSERT INTO BANCO (ENTIDAD, SUCURSAL, NOMBREENTIDAD, PAIS_) VALUES (2147483647, -2147483648, 'Extremo', "
             "0)");
    }

    void Cajas() {
        Exec("INSERT INTO CAJA (CAJA_) VALUES (1)");
        Nulos("CAJA", "CAJA_ = 1");
        Exec("INSERT INTO CAJA VALUES (2, 'A1', 7, 'Barra', '57000002', -1, 'T', 'TB', 'TR', 'RT', 'RC', 'RCT', 'V', "
             "'F', 'C', 'RI', 'CI', '1', '2', '3', '4', '5', '6', '7', 5)");
        Exec("INSERT INTO CAJA (CAJA_, NOMBRE, ACTIVO, SERIE_) VALUES (2147483647, 'Apagada', -3, 0)");
    }

    void Conceptos() {
        Exec("INSERT INTO CONCEPTOCARTERA (CONCEPTO_, TIPO_) VALUES (5, 'C')");
        Nulos("CONCEPTOCARTERA", "CONCEPTO_ = 5 AND TIPO_ = 'C'");
        Exec("INSERT INTO CONCEPTOCARTERA VALUES (5, 'P', 'Pago', 'd', '40000000')");
        Exec("INSERT INTO CONCEPTOCARTERA VALUES (9999, 'C', 'Cobro', '', '')");
        Exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA VALUES (4, 2, 'Retirada', '57000004')");
        Exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA (CONCEPTO_) VALUES (5)");
        Nulos("CONCEPTOMOVIMIENTOCAJA", "CONCEPTO_ = 5");
        Exec("INSERT INTO CONCEPTOMOVIMIENTOCAJA VALUES (2147483647, -1, 'Extremo', '')");
    }

    void MovimientosDeCaja() {
        Exec("INSERT INTO FORMAPAGO (FORMAPAGO_, DESCRIPCION, CTACONTABLE) VALUES (8, 'Bizum', '57200008')");
        Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NIF) VALUES (43, 'Ana Ruiz', '12345678Z')");
        const std::string clave = "INSERT INTO MOVIMIENTOCAJA (CAJA_, TURNO_, ALMACEN_, SERIE_, FECHA_APERTURA_, ";
        // Movement 12: a collection already sent and booked, paid by three
        // methods, one of them deleted since, with the portfolio movement it
        // recorded on a point-of-sale due date.
        Exec(clave + "MOVIMIENTO_, FECHAHORA, CONCEPTO_, DESCRIPCION, REFERENCIA, IMPORTE, CONTADO, TARJETA, OTRASFP, "
                     "SINCRONIZADO, CTACONTABLE, CONTABILIZADO, CLIENTE_, TPVPC_CECABANK, TPVPC_REDSYS, CANT001C, "
                     "CANT500E) VALUES (2, 3, 'A1', 7, '2026-05-02 08:30:15', 12, '2026-05-02 12:15:30.1234', 4, "
                     "'Cobro de cuenta', 'R-9', 80, 50, 10, 20, 'S', '57000009', 'S', 43, 'C1', 'R1', 7, 1)");
        Exec("INSERT INTO MOVIMIENTOCAJA_FP VALUES (7, 12, '0', 8, 'Bizum de entonces', '57200099', 15)");
        Exec("INSERT INTO MOVIMIENTOCAJA_FP VALUES (7, 12, '1', 8, NULL, NULL, NULL)");
        Exec("INSERT INTO MOVIMIENTOCAJA_FP VALUES (7, 12, '2', 9, 'Cheque', NULL, 5)");
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO, FECHA, IMPORTE) VALUES (50, 'T', '2026-05-01', 100)");
        Exec("INSERT INTO VENCIMIENTOTPV (VENCIMIENTO_, CLIENTE_, SERIE_, CAJA_, TICKET_, NUMERO) VALUES (50, 43, 7, 2, "
             "30, 1)");
        Exec("INSERT INTO MOVIMIENTOCARTERA (FECHA, TIPO_, VENCIMIENTO_, NUMERO, CONCEPTO, DEBE, HABER, CONTABILIZADO, "
             "SUBTIPO, USADO) VALUES ('2026-05-01', 'C', 50, 1, 'Ticket 30', 100, 0, 'N', 'T', 0)");
        Exec("INSERT INTO MOVIMIENTOCARTERA (FECHA, TIPO_, CONCEPTO_, VENCIMIENTO_, NUMERO, CONCEPTO, DEBE, HABER, "
             "CONTABILIZADO, SUBTIPO, USADO, VENDEDOR_, SERIE_MOV_, MOVIMIENTOCAJA_) VALUES ('2026-05-02', 'C', 5, 50, "
             "2, 'Cobro', 0, 80, 'S', 'T', 0, 'V1', 7, 12)");
        // Movement 13: written with its key alone (no concept, no amounts).
        Exec(clave + "MOVIMIENTO_) VALUES (2, 3, 'A1', 7, '2026-05-02 08:30:15', 13)");
        Nulos("MOVIMIENTOCAJA", "SERIE_ = 7 AND MOVIMIENTO_ = 13");
        // Movement 14: a concept whose row is all NULL, counts at the extremes.
        Exec(clave + "MOVIMIENTO_, FECHAHORA, CONCEPTO_, IMPORTE, SINCRONIZADO, CANT001C, CANT500E) VALUES (2, 3, 'A1', "
                     "7, '2026-05-02 08:30:15', 14, '2026-05-02 23:59:59', 5, -0.01, 'N', 2147483647, -2147483648)");
        // A supplier due date's movements: one written with its key alone.
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_, TIPO) VALUES (60, 'P')");
        Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO) VALUES (60, 1)");
        Nulos("MOVIMIENTOCARTERA", "VENCIMIENTO_ = 60 AND NUMERO = 1");
        Exec("UPDATE MOVIMIENTOCARTERA SET TIPO_ = 'P' WHERE VENCIMIENTO_ = 60");
        Exec("INSERT INTO MOVIMIENTOCARTERA (FECHA, TIPO_, CONCEPTO_, VENCIMIENTO_, NUMERO, CONCEPTO, DEBE, HABER, "
             "CONTABILIZADO, CONTRAPARTIDA, SUBTIPO, USADO, VTO_REF, NUM_REF, VENDEDOR_, REMESA_) VALUES "
             "('2026-05-03', 'P', 5, 60, 2, 'Pago', 30.005, 0, 's', '40000000', 'F', 1.5, 50, 2, 'V2', 0)");
    }

    void Vencimientos() {
        // A sales invoice's due date booked and remitted, with its seller and
        // reference, of a customer that no longer exists; a purchase one
        // written with its key alone; a customer and a supplier advance taken
        // on a document, each with a seller.
        Exec("INSERT INTO VENCIMIENTO VALUES (80, 'C', '2026-05-10', 'Vto. Factura 3/120', 121.5, 'S', 'S', 'RE', "
             "'S', 'Ref. 80', 'N', 'V1', 'CID-80')");
        Exec("INSERT INTO VENCIMIENTOCOBRO (VENCIMIENTO_, CLIENTE_, SERIE_, FACTURA_, NUMERO, COBRADO) VALUES (80, 99, "
             "3, 120, 2, 'N')");
        Exec("INSERT INTO VENCIMIENTO (VENCIMIENTO_) VALUES (81)");
        Nulos("VENCIMIENTO", "VENCIMIENTO_ = 81");
        Exec("INSERT INTO VENCIMIENTOPAGO (VENCIMIENTO_, PROVEEDOR_) VALUES (81, 'P1')");
        Exec("INSERT INTO VENCIMIENTO VALUES (82, 'A', '2026-05-11', 'Anticipo Pedido 0003/0000007', 50, 'N', 'N', "
             "'EF', 'N', '', 'N', 'V2', NULL)");
        Exec("INSERT INTO VTOANTICOBRO VALUES (82, 43, 3, 7, 9, 1)");
        Exec("INSERT INTO VENCIMIENTO VALUES (83, 'B', '2026-05-12', 'Anticipo Albarán 0003/0000008', 60, 'N', 'N', "
             "'TR', 'S', 'Ref. 83', 'S', 'V3', NULL)");
        Exec("INSERT INTO PROVEEDOR (PROVEEDOR_, NOMBRE) VALUES ('P1', 'Harinas')");
        Exec("INSERT INTO VTOANTIPAGO VALUES (83, 'P1', 3, 8, 10, 1)");
        // The point-of-sale due date 50 (of the cash movements) was returned and booked.
        Exec("UPDATE VENCIMIENTO SET ESTADO = 'S', TIPOPAGO = 'TJ', CONTABILIZADO = 'S', REFERENCIA = 'Ref. 50', "
             "DEVUELTO = 'S', VENDEDOR_ = 'V1' WHERE VENCIMIENTO_ = 50");
    }

    // A fresh object reads the record and saves it: stored and unchanged, it updates its row.
    testsupport::LeerYGuardar Pasada(const Nuevo &nuevo) {
        return [this, nuevo](db::Query &q, db::Statement &s) {
            std::unique_ptr<TObjetoGestion> o = nuevo(duenos_);
            ASSERT_GT(o->Consultar(q), 0);
            ASSERT_FALSE(o->Nuevo) << "a record read is stored: saving it updates its row";
            EXPECT_FALSE(o->Modificado);
            EXPECT_EQ(o->Actualizar(s), 1);
        };
    }

    // A caller's save: an object that reads as new is inserted.
    int Guardar(TObjetoGestion &o) { return o.Nuevo ? o.Insertar(*s_) : o.Actualizar(*s_); }

    Duenos duenos_;
};

class TesoreriaGuardadaDeNuevoTest : public TesoreriaLibros, public ::testing::WithParamInterface<Caso> {};

TEST_P(TesoreriaGuardadaDeNuevoTest, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(GetParam().nuevo)));
}

// What is changed after the read is stored, and only that: the rest of the
// row stays as it was (the head office's mark goes back to 'N', as the row
// changed), and a split changed after the read is written again whole, its
// row of a deleted method included, each row the user did not change as it
// was stored (its NULLs stay NULL).
TEST_F(TesoreriaGuardadaDeNuevoTest, AChangedCashMovementStoresItsChangeAndKeepsTheRest) {
    const auto fila = [&](int numero) {
        return testsupport::Filas(*tr_, "SELECT DESCRIPCION, SINCRONIZADO, CONTABILIZADO, REFERENCIA, OTRASFP FROM "
                                        "MOVIMIENTOCAJA WHERE SERIE_ = 7 AND MOVIMIENTO_ = " + std::to_string(numero));
    };
    const auto split = [&] {
        return testsupport::Filas(*tr_, "SELECT NUMERO, FORMAPAGO_, COALESCE(DESCFORMAPAGO, 'NULL'), IMPORTE FROM "
                                        "MOVIMIENTOCAJA_FP WHERE SERIE_ = 7 AND MOVIMIENTO_ = 12 ORDER BY NUMERO");
    };
    TMovimientoCaja m;
    m.Conjunto = duenos_.turno.MovimientosCaja.get();
    m.MOVIMIENTO_ = 12;
    ASSERT_EQ(m.Consultar(*q_), 1);
    ASSERT_EQ(m.ImportesFP->GetCount(), 3);
    m.DESCRIPCION = "Cobro de la cuenta 30";
    ASSERT_EQ(Guardar(m), 1);
    EXPECT_EQ(fila(12), (std::vector<std::string>{"Cobro de la cuenta 30|N|S|R-9|20"}));
    EXPECT_EQ(split(), (std::vector<std::string>{"0|8|Bizum de entonces|15", "1|8|NULL|NULL", "2|9|Cheque|5"}));

    m.ImportesFP->GetItem(0)->Importe = 14;
    ASSERT_EQ(Guardar(m), 1);
    EXPECT_EQ(split(), (std::vector<std::string>{"0|8|Bizum de entonces|14", "1|8|NULL|NULL", "2|9|Cheque|5"}));
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCAJA WHERE SERIE_ = 7").toInt(), 3);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM MOVIMIENTOCARTERA WHERE MOVIMIENTOCAJA_ = 12").toInt(), 1);
}

// A branch's save deletes the accounts it read and the user removed, and
// none that another terminal stored after the read.
TEST_F(TesoreriaGuardadaDeNuevoTest, ABranchDeletesOnlyTheAccountsItReadAndNoLongerLists) {
    TBanco b;
    b.SetKeyValues({2100, 1});
    ASSERT_EQ(b.Consultar(*q_), 1);
    ASSERT_EQ(b.GetNumCuentas(), 2);
    Exec("INSERT INTO CUENTABANCARIA VALUES (2100, 1, 555, 5, '57200005', 'N', 'ES55')");
    b.Cuentas.erase(b.Cuentas.begin());  // account 1234567890
    b.GetCuenta(0)->IBAN = "ES00";
    b.GetCuenta(0)->SetModificado(true);
    ASSERT_EQ(Guardar(b), 1);
    EXPECT_EQ(testsupport::Filas(*tr_, "SELECT CUENTA_, COALESCE(DC, -1), IBAN FROM CUENTABANCARIA WHERE ENTIDAD = "
                                       "2100 AND SUCURSAL = 1 ORDER BY CUENTA_"),
              (std::vector<std::string>{"555|5|ES55", "9223372036854775807|99|ES00"}));
}

// A record that hangs from none of the owners.
template <class T>
Nuevo Suelto(std::function<void(T &)> clave) {
    return [nuevo = testsupport::Con<T>(std::move(clave))](Duenos &) { return nuevo(); };
}

Nuevo FormaPago(int codigo) {
    return Suelto<TFormaPago>([codigo](TFormaPago &f) { f.FORMAPAGO_ = static_cast<std::int16_t>(codigo); });
}

Nuevo Banco(int entidad, int sucursal) {
    return Suelto<TBanco>([=](TBanco &b) {
        b.ENTIDAD = entidad;
        b.SUCURSAL = sucursal;
    });
}

Nuevo Caja(int codigo) {
    return Suelto<TCaja>([codigo](TCaja &c) { c.SetCodigo(codigo); });
}

template <class T>
Nuevo ConceptoCartera(int codigo) {
    return Suelto<T>([codigo](T &c) { c.SetConcepto(codigo); });
}

Nuevo ConceptoCaja(int codigo) {
    return Suelto<TConceptoMovimientoCaja>([codigo](TConceptoMovimientoCaja &c) { c.CONCEPTO_ = codigo; });
}

Nuevo MovimientoCaja(int numero) {
    return [numero](Duenos &d) {
        auto m = std::make_unique<TMovimientoCaja>();
        m->Conjunto = d.turno.MovimientosCaja.get();
        m->MOVIMIENTO_ = numero;
        return std::unique_ptr<TObjetoGestion>(std::move(m));
    };
}

template <class T>
Nuevo MovimientoCartera(prueba::VtoDeTipo Duenos::*vto, int numero) {
    return [vto, numero](Duenos &d) {
        auto m = std::make_unique<T>();
        m->SetVencimiento(&(d.*vto));
        m->NUMERO = static_cast<std::uint16_t>(numero);
        return std::unique_ptr<TObjetoGestion>(std::move(m));
    };
}

// An account read and saved on its own, as a customer's or supplier's.
Nuevo CuentaBancaria(std::int64_t numero) {
    return [numero](Duenos &d) {
        auto c = std::make_unique<TCuentaBancaria>();
        c->SetBanco(&d.banco);
        c->SetCuenta(numero);
        return std::unique_ptr<TObjetoGestion>(std::move(c));
    };
}

template <class T>
Nuevo Vencimiento(int id) {
    return Suelto<T>([id](T &v) { v.SetCodigo(id); });
}

const Caso kCasos[] = {
    {"FormaDePagoDeTPVConVencimientos", FormaPago(1)},
    {"FormaDePagoSoloClave", FormaPago(2)},
    {"FormaDePagoExtremos", FormaPago(32767)},
    {"BancoYCuentasSoloClave", Banco(2100, 1)},
    {"BancoDeOtroPais", Banco(2100, 2)},
    {"BancoClaveExtrema", Banco(2147483647, -2147483648)},
    {"CuentaBancariaSoloClave", CuentaBancaria(1234567890)},
    {"CuentaBancariaPropiaEnMinuscula", CuentaBancaria(9223372036854775807)},
    {"CajaSoloClave", Caja(1)},
    {"CajaCompleta", Caja(2)},
    {"CajaInactiva", Caja(2147483647)},
    {"ConceptoCarteraClienteSoloClave", ConceptoCartera<TConceptoCarteraCliente>(5)},
    {"ConceptoCarteraProveedor", ConceptoCartera<TConceptoCarteraProveedor>(5)},
    {"ConceptoCarteraSinPartida", ConceptoCartera<TConceptoCarteraCliente>(9999)},
    {"ConceptoMovimientoCaja", ConceptoCaja(4)},
    {"ConceptoMovimientoCajaSoloClave", ConceptoCaja(5)},
    {"ConceptoMovimientoCajaExtremo", ConceptoCaja(2147483647)},
    {"MovimientoCajaConSplitYCartera", MovimientoCaja(12)},
    {"MovimientoCajaSoloClave", MovimientoCaja(13)},
    {"MovimientoCajaExtremos", MovimientoCaja(14)},
    {"MovimientoCarteraPrimero", MovimientoCartera<TMvtoCarteraCobro>(&Duenos::vtoTPV, 1)},
    {"MovimientoCarteraDeCaja", MovimientoCartera<TMvtoCarteraCobro>(&Duenos::vtoTPV, 2)},
    {"MovimientoCarteraSoloClave", MovimientoCartera<TMvtoCarteraPago>(&Duenos::vtoPago, 1)},
    {"MovimientoCarteraReferencia", MovimientoCartera<TMvtoCarteraPago>(&Duenos::vtoPago, 2)},
    {"VencimientoCobroContabilizado", Vencimiento<TVencimientoCobro>(80),
     {{"VENCIMIENTO", "VENCIMIENTO_ = 80"}, {"VENCIMIENTOCOBRO", "VENCIMIENTO_ = 80"}}},
    {"VencimientoPagoSoloClave", Vencimiento<TVencimientoPago>(81),
     {{"VENCIMIENTO", "VENCIMIENTO_ = 81"}, {"VENCIMIENTOPAGO", "VENCIMIENTO_ = 81"}}},
    {"VencimientoTPVDevuelto", Vencimiento<TVencimientoTPV>(50),
     {{"VENCIMIENTO", "VENCIMIENTO_ = 50"}, {"VENCIMIENTOTPV", "VENCIMIENTO_ = 50"}}},
    {"AnticipoCobro", Vencimiento<TVtoAnticipoCobro>(82),
     {{"VENCIMIENTO", "VENCIMIENTO_ = 82"}, {"VTOANTICOBRO", "VENCIMIENTO_ = 82"}}},
    {"AnticipoPago", Vencimiento<TVtoAnticipoPago>(83),
     // An advance whose supplier is not stored is not read.
     {{"VENCIMIENTO", "VENCIMIENTO_ = 83"}, {"VTOANTIPAGO", "VENCIMIENTO_ = 83", {"PROVEEDOR_"}}}},
};

// The ways other programs leave the rows of a record whose tables are
// listed that change something of them.
const std::map<std::string, std::vector<Dejadas>> kDejadas = {
    {"VencimientoCobroContabilizado", {Nulos, Minusculas, Blancos, CodigosSinFila, Extremos}},
    {"VencimientoPagoSoloClave", {Nulos, Minusculas, Blancos, CodigosSinFila}},
    {"VencimientoTPVDevuelto", {Nulos, Minusculas, Blancos, CodigosSinFila, Extremos}},
    {"AnticipoCobro", {Nulos, Minusculas, Blancos, CodigosSinFila, Extremos}},
    {"AnticipoPago", {Nulos, Minusculas, Blancos, CodigosSinFila, Extremos}},
};

std::vector<Dejadas> DejadasDe(const Caso &c) {
    const auto dejadas = kDejadas.find(c.nombre);
    return dejadas == kDejadas.end() ? std::vector<Dejadas>{} : dejadas->second;
}

INSTANTIATE_TEST_SUITE_P(Registros, TesoreriaGuardadaDeNuevoTest, ::testing::ValuesIn(kCasos),
                         testsupport::NombreDeCaso());

// The same records as each other program leaves their rows, each way that
// changes something of them.
class TesoreriaDejadaPorOtros : public TesoreriaLibros,
                                public ::testing::WithParamInterface<std::tuple<Caso, Dejadas>> {};

TEST_P(TesoreriaDejadaPorOtros, AFreshObjectReadsItAndSavesItUnchanged) {
    const auto &[caso, como] = GetParam();
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, caso.tablas, como));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, Pasada(caso.nuevo)));
}

INSTANTIATE_TEST_SUITE_P(Registros, TesoreriaDejadaPorOtros,
                         ::testing::ValuesIn(testsupport::ConSusDejadas(kCasos, DejadasDe)),
                         testsupport::NombreDeCaso());

// The ways a record whose tables are listed leaves out change nothing of its rows.
class TesoreriaDejadaDeLado : public TesoreriaLibros, public ::testing::WithParamInterface<Caso> {};

TEST_P(TesoreriaDejadaDeLado, TheWaysItLeavesOutChangeNothingOfItsRows) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(*tr_, GetParam().tablas, DejadasDe(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Registros, TesoreriaDejadaDeLado, ::testing::ValuesIn(testsupport::ConTablas(kCasos)),
                         testsupport::NombreDeCaso());

}  // namespace
