// A master's save or delete that another terminal's unfinished change of one
// of its rows refuses leaves every row as it was in the caller's transaction, the
// rows it had written before included, and nothing once the caller commits;
// it says why in Spanish, naming the record: thrown to the caller, or shown
// in the series' own box.
#include "framework/Departamento.h"
#include "framework/Magnitud.h"
#include "framework/Perfil.h"
#include "framework/Ruta.h"
#include "framework/Serie.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using testsupport::Aviso;

struct Rechazo {
    const char *nombre;
    const char *otraTerminal;  // the row another terminal holds, uncommitted
    testsupport::LeerYGuardar guardar;  // reads, changes and saves
    const char *registro;  // how the message names the record
    Aviso aviso;           // thrown, or shown in the series' own box (and 0 returned)
    testsupport::Accion accion = testsupport::Accion::Actualizar;  // a delete is said as one
};

void PrintTo(const Rechazo &r, std::ostream *os) { *os << r.nombre; }

// The masters committed once for the suite: another terminal sees them, and
// a refused save leaves them as they were for the next case.
class MaestrosRechazoTest : public ::testing::TestWithParam<Rechazo> {
protected:
    static void SetUpTestSuite() {
        db_ = std::make_unique<testsupport::TestDatabase>();
        db_->exec("INSERT INTO RUTA VALUES ('R1', 'Norte')");
        db_->exec("INSERT INTO MAGNITUD VALUES ('KG', 'Kilo', 'N', 'N', NULL)");
        db_->exec("INSERT INTO DEPARTAMENTO VALUES ('COC', 'Cocina', NULL)");
        db_->exec("INSERT INTO PERFIL VALUES ('COCINA', 'Cocina')");
        db_->exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('COCINA', 'MONITOR', 8)");
        db_->exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Tienda')");
    }
    static void TearDownTestSuite() { db_.reset(); }
    static inline std::unique_ptr<testsupport::TestDatabase> db_;
};

TEST_P(MaestrosRechazoTest, LeavesEveryRowAsItWasAndSaysWhyInSpanish) {
    const Rechazo &c = GetParam();
    EXPECT_TRUE(testsupport::RechazoSinRastro(
        *db_, {c.otraTerminal, c.guardar, c.registro, "otro terminal está cambiando ahora estos datos", c.aviso,
               c.accion}));
}

// Reads the record `clave` names, changes it and saves it.
// A refusal shown in a box returns 0.
template <class T>
testsupport::LeerYGuardar LeerCambiarGuardar(std::function<void(T &)> clave, std::function<void(T &)> cambio) {
    return [clave, cambio](db::Query &q, db::Statement &s) {
        T o;
        clave(o);
        ASSERT_GT(o.Consultar(q), 0);
        cambio(o);
        EXPECT_EQ(o.Actualizar(s), 0);
    };
}

// Reads the record `clave` names and deletes it.
template <class T>
testsupport::LeerYGuardar LeerEliminar(std::function<void(T &)> clave) {
    return [clave](db::Query &q, db::Statement &s) {
        T o;
        clave(o);
        ASSERT_GT(o.Consultar(q), 0);
        EXPECT_EQ(o.Eliminar(s), 0);
    };
}

template <class T>
std::function<void(T &)> Clave(const char *codigo) {
    return [codigo](T &o) { o.SetKeyValue(db::Value(codigo)); };
}

const Rechazo kRechazos[] = {
    // The profile's row goes first; its permission row is the one held.
    {"PerfilCuyoPermisoTieneOtraTerminal", "UPDATE PERF_PERM SET VALOR = 15 WHERE PERFIL_ = 'COCINA'",
     LeerCambiarGuardar<TPerfil>(Clave<TPerfil>("COCINA"),
                                 [](TPerfil &p) {
                                     p.NOMBRE = "Cocina caliente";
                                     auto permiso = std::make_unique<TPermiso>();
                                     permiso->PERMISO_ = "MONITOR";
                                     permiso->VALOR = 10;
                                     p.Permisos->Add(std::move(permiso));
                                 }),
     "Perfil de usuario COCINA «Cocina caliente»", Aviso::Lanzado},
    {"RutaConOtraTerminal", "UPDATE RUTA SET DESCRIPCION_RUTA = 'Sur'",
     LeerCambiarGuardar<TRuta>(Clave<TRuta>("R1"), [](TRuta &r) { r.DESCRIPCION = "Este"; }), "Ruta R1 «Este»",
     Aviso::Lanzado},
    {"MagnitudConOtraTerminal", "UPDATE MAGNITUD SET DESCRIPCION = 'Kilos'",
     LeerCambiarGuardar<TMagnitud>(Clave<TMagnitud>("KG"), [](TMagnitud &m) { m.SetPorCajas(true); }),
     "Magnitud KG «Kilo»", Aviso::Lanzado},
    {"DepartamentoConOtraTerminal", "UPDATE DEPARTAMENTO SET DESCRIPCION = 'Sala'",
     LeerCambiarGuardar<TDepartamento>(Clave<TDepartamento>("COC"),
                                       [](TDepartamento &d) { d.SetObservaciones("Turno de noche"); }),
     "Departamento COC «Cocina»", Aviso::Lanzado},
    {"SerieConOtraTerminal", "UPDATE SERIE SET SIGALBARANVENTA = 9",
     LeerCambiarGuardar<TSerie>([](TSerie &serie) { serie.SetSerie(3); },
                                [](TSerie &serie) { serie.DESCRIPCION = "Tienda centro"; }),
     "Serie 3 «Tienda centro»", Aviso::EnCaja},
    // The deletes of a master's one row.
    {"RutaEliminadaConOtraTerminal", "UPDATE RUTA SET DESCRIPCION_RUTA = 'Sur'", LeerEliminar<TRuta>(Clave<TRuta>("R1")),
     "Ruta R1 «Norte»", Aviso::Lanzado, testsupport::Accion::Eliminar},
    {"DepartamentoEliminadoConOtraTerminal", "UPDATE DEPARTAMENTO SET DESCRIPCION = 'Sala'",
     LeerEliminar<TDepartamento>(Clave<TDepartamento>("COC")), "Departamento COC «Cocina»", Aviso::Lanzado,
     testsupport::Accion::Eliminar},
    // Its permission rows go with the profile's row, by the engine's cascade.
    {"PerfilEliminadoCuyoPermisoTieneOtraTerminal", "UPDATE PERF_PERM SET VALOR = 15 WHERE PERFIL_ = 'COCINA'",
     LeerEliminar<TPerfil>(Clave<TPerfil>("COCINA")), "Perfil de usuario COCINA «Cocina»", Aviso::Lanzado,
     testsupport::Accion::Eliminar},
};

INSTANTIATE_TEST_SUITE_P(Rechazos, MaestrosRechazoTest, ::testing::ValuesIn(kRechazos), testsupport::NombreDeCaso());

}  // namespace
