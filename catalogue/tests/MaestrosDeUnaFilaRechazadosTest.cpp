// The catalogue's masters of one row (brand, fee, sale type, family,
// warehouse) refused by the engine: another terminal holds the row, or a new
// record meets a code already taken. Each refusal leaves nothing of the save
// and reaches the user in Spanish, naming the record, whether the master
// throws it or, as the generic delete does, shows it and returns.
#include "catalogue/Almacen.h"
#include "catalogue/Familia.h"
#include "catalogue/Marca.h"
#include "catalogue/Tasa.h"
#include "catalogue/TipoVenta.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Objeto = std::unique_ptr<TObjetoGestion>;

// One master's row of data for the cases. The three cases of a master share the same entry and
// only read it, so anything that differs by action is chosen in the test body.
struct Maestro {
    const char *nombre;
    std::function<Objeto()> crear;                  // an empty object of the master
    // Held as a db::Value because the keys differ in type: the fee's is the number 3, the others
    // are texts, and '02' must keep its zero. It has to name the same row as the WHERE of
    // `retenida`.
    db::Value codigo;                               // the fixture's record
    const char *retenida;                           // another terminal's uncommitted UPDATE of its row
    std::function<void(TObjetoGestion &)> cambiar;  // what the user types
    const char *leido;                              // how a message names the record as stored
    const char *cambiado;                           // and as the user changed it
};

// Each call makes a new object, so no case sees what another one read or typed.
template <class T>
std::function<Objeto()> Crear() {
    return [] { return Objeto(std::make_unique<T>()); };
}

// Wraps a change to a concrete master so that all fit one signature. T must be written out, since
// a lambda doesn't let it be deduced. The cast to a reference throws std::bad_cast if an entry
// pairs `crear` and `cambiar` of different masters.
template <class T>
std::function<void(TObjetoGestion &)> Cambiar(void (*cambio)(T &)) {
    return [cambio](TObjetoGestion &o) { cambio(dynamic_cast<T &>(o)); };
}

const std::vector<Maestro> &Maestros() {
    // The texts in «» repeat what SetUpTestSuite inserts (for the brand DESCRIPCION, 'Cervezas',
    // not MARCA, 'Rubia') or what the entry's `cambiar` types, so they must change together.
    // Except for the sale type, the held UPDATE touches another column than the user does: sharing
    // the row is enough for the refusal.
    static const std::vector<Maestro> maestros = {
        {"Brand", Crear<TMarca>(), db::Value(std::string("M1")), "UPDATE MARCA SET MARCA = 'Otra' WHERE MARCA_ = 'M1'",
         Cambiar<TMarca>([](TMarca &m) { m.DESCRIPCION = "Cervezas de barril"; }), "Marca M1 «Cervezas»",
         "Marca M1 «Cervezas de barril»"},
        {"Fee", Crear<TTasa>(), db::Value(3), "UPDATE TASAS SET IMPORTE_TASA = 2 WHERE TASA_ = 3",
         Cambiar<TTasa>([](TTasa &t) { t.NOMBRE_TASA = "Ecotasa nueva"; }), "Tasa 3 «Ecotasa»",
         "Tasa 3 «Ecotasa nueva»"},
        {"SaleType", Crear<TTipoVenta>(), db::Value(std::string("LLEVAR")),
         "UPDATE TIPOVENTA SET DESCTIPOVENTA = 'Otra' WHERE TIPOVENTA_ = 'LLEVAR'",
         Cambiar<TTipoVenta>([](TTipoVenta &t) { t.DESCTIPOVENTA = "Para recoger"; }), "Tipo venta LLEVAR «Para llevar»",
         "Tipo venta LLEVAR «Para recoger»"},
        {"Family", Crear<TFamilia>(), db::Value(std::string("BEB")),
         "UPDATE FAMILIA SET CTACON = '70000001' WHERE FAMILIA_ = 'BEB'",
         Cambiar<TFamilia>([](TFamilia &f) { f.SetNombre("Bebidas frías"); }), "Familia BEB «Bebidas»",
         "Familia BEB «Bebidas frías»"},
        {"Warehouse", Crear<TAlmacen>(), db::Value(std::string("02")),
         "UPDATE ALMACEN SET TELEFONO1 = '900000000' WHERE ALMACEN_ = '02'",
         Cambiar<TAlmacen>([](TAlmacen &a) { a.SetNombre("Bodega norte"); }), "Álmacén 02 «Bodega»",
         "Álmacén 02 «Bodega norte»"},
    };
    return maestros;
}

// The values index the names in NombreCaso, so both must keep the same order.
enum class Accion { Actualizar, Insertar, Eliminar };

struct Caso {
    const Maestro *maestro;
    Accion accion;
};

// Joins master and action, as in BrandUpdateWithItsRowHeld. GoogleTest needs these names unique
// and free of spaces or punctuation.
std::string NombreCaso(const Caso &c) {
    static const char *const acciones[] = {"UpdateWithItsRowHeld", "InsertWithItsCodeTaken", "DeleteWithItsRowHeld"};
    return std::string(c.maestro->nombre) + acciones[static_cast<int>(c.accion)];
}

void PrintTo(const Caso &c, std::ostream *os) { *os << NombreCaso(c); }

std::vector<Caso> Casos() {
    std::vector<Caso> casos;
    // Taken by reference: the case keeps the address, which must be that of the static vector's
    // element and not of a loop copy.
    for (const Maestro &m : Maestros())
        for (Accion a : {Accion::Actualizar, Accion::Insertar, Accion::Eliminar}) casos.push_back({&m, a});
    return casos;
}

// The record each master's cases find, committed: another terminal sees it.
class MaestrosDeUnaFilaRechazadosTest : public MasterDbTest<>, public ::testing::WithParamInterface<Caso> {
protected:
    // Hides the base's function of the same name, so that one has to be called here. It runs once
    // for the suite: all cases share these rows and count on finding them unchanged.
    static void SetUpTestSuite() {
        MasterDbTest::SetUpTestSuite();
        for (const char *sql : {
                 "INSERT INTO MARCA (MARCA_, MARCA, DESCRIPCION) VALUES ('M1', 'Rubia', 'Cervezas')",
                 "INSERT INTO TASAS (TASA_, NOMBRE_TASA, IMPORTE_TASA, TASA_INCLUIDA) VALUES (3, 'Ecotasa', 1, 'N')",
                 "INSERT INTO TIPOVENTA (TIPOVENTA_, DESCTIPOVENTA) VALUES ('LLEVAR', 'Para llevar')",
                 "INSERT INTO FAMILIA (FAMILIA_, NOMBRE) VALUES ('BEB', 'Bebidas')",
                 "INSERT INTO ALMACEN (ALMACEN_, NOMBRE) VALUES ('02', 'Bodega')",
             })
            db_->exec(sql);
    }
};

TEST_P(MaestrosDeUnaFilaRechazadosTest, LeavesNothingAndNamesTheRecordInSpanish) {
    const Maestro &m = *GetParam().maestro;
    const Accion accion = GetParam().accion;
    testsupport::Rechazo rechazo;
    if (accion == Accion::Insertar) {
        rechazo.guardar = [&m](db::Query &, db::Statement &s) {
            Objeto o = m.crear();
            // A new object given the fixture's own code, so the INSERT meets the committed row; no
            // row needs to be held.
            o->Init();
            o->SetKeyValue(m.codigo);
            m.cambiar(*o);
            o->Insertar(s);
        };
        rechazo.registro = m.cambiado;
        rechazo.motivo = "otro terminal acaba de guardar un registro con la misma clave";
    } else {
        rechazo.retenida = m.retenida;
        rechazo.guardar = [&m, accion](db::Query &q, db::Statement &s) {
            Objeto o = m.crear();
            o->SetKeyValue(m.codigo);
            // A failed ASSERT leaves only this lambda, not the test, though the failure is still
            // recorded.
            ASSERT_EQ(o->Consultar(q), 1);
            if (accion == Accion::Eliminar) {
                o->Eliminar(s);
                return;
            }
            m.cambiar(*o);
            o->Actualizar(s);
        };
        // A delete types nothing, so its message shows the stored text, «Cervezas»; an update's
        // shows the typed one, «Cervezas de barril».
        rechazo.registro = accion == Accion::Eliminar ? m.leido : m.cambiado;
        if (accion == Accion::Eliminar) rechazo.accion = testsupport::Accion::Eliminar;
        rechazo.motivo = "otro terminal está cambiando ahora estos datos";
    }
    EXPECT_TRUE(testsupport::RechazoSinRastro(*db_, rechazo));
}

INSTANTIATE_TEST_SUITE_P(Rechazos, MaestrosDeUnaFilaRechazadosTest, ::testing::ValuesIn(Casos()),
                         [](const auto &info) { return NombreCaso(info.param); });

}  // namespace
