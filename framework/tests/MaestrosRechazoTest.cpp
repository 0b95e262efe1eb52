// A master's save that another terminal's unfinished change of one of its
// rows refuses leaves every row as it was in the caller's transaction, the
// rows it had written before included, and says why in Spanish, naming the
// record: thrown to the caller, or shown in the series' own box.
#include "db/Error.h"
#include "framework/Departamento.h"
#include "framework/Magnitud.h"
#include "framework/Perfil.h"
#include "framework/Ruta.h"
#include "framework/Serie.h"
#include "testsupport/Filas.h"
#include "testsupport/Instantanea.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using testsupport::Diferencias;
using testsupport::Instantanea;

struct Rechazo {
    const char *nombre;
    const char *otraTerminal;  // the row another terminal holds, uncommitted
    // Reads, changes and saves; what the save returned.
    std::function<int(db::Query &, db::Statement &)> guardar;
    const char *registro;  // how the message names the record
    bool enCaja;           // shown in a box (and 0 returned) instead of thrown
};

void PrintTo(const Rechazo &r, std::ostream *os) { *os << r.nombre; }

class MaestrosRechazoTest : public ::testing::TestWithParam<Rechazo> {
protected:
    void SetUp() override {
        db_.exec("INSERT INTO RUTA VALUES ('R1', 'Norte')");
        db_.exec("INSERT INTO MAGNITUD VALUES ('KG', 'Kilo', 'N', 'N', NULL)");
        db_.exec("INSERT INTO DEPARTAMENTO VALUES ('COC', 'Cocina', NULL)");
        db_.exec("INSERT INTO PERFIL VALUES ('COCINA', 'Cocina')");
        db_.exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('COCINA', 'MONITOR', 8)");
        db_.exec("INSERT INTO SERIE (SERIE_, DESCRIPCION) VALUES (3, 'Tienda')");
    }
    testsupport::TestDatabase db_;
    testsupport::MessageRecorder messages_;
};

TEST_P(MaestrosRechazoTest, LeavesEveryRowAsItWasAndSaysWhyInSpanish) {
    const Rechazo &c = GetParam();
    testsupport::OtraTerminal otra(db_, c.otraTerminal);
    db::Transaction tr(db_.db());
    db::Query q(tr);
    db::Statement s(tr);
    const Instantanea antes = testsupport::TomarInstantanea(tr);
    std::string texto;
    try {
        EXPECT_EQ(c.guardar(q, s), 0);
        ASSERT_TRUE(c.enCaja) << "the save was not refused";
        ASSERT_EQ(messages_.messages().size(), 1u);
        texto = messages_.last().message;
    } catch (const db::Error &e) {
        EXPECT_FALSE(c.enCaja);
        texto = e.what();
    }
    EXPECT_NE(texto.find(std::string("No se ha guardado ") + c.registro), std::string::npos) << texto;
    EXPECT_NE(texto.find("otro terminal está cambiando ahora estos datos"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("conflict"), std::string::npos) << texto;
    const std::string cambios = Diferencias(antes, testsupport::TomarInstantanea(tr));
    EXPECT_TRUE(cambios.empty()) << cambios;
    tr.rollback();
}

// Reads the record `clave` names, changes it and saves it.
template <class T>
std::function<int(db::Query &, db::Statement &)> LeerCambiarGuardar(std::function<void(T &)> clave,
                                                                   std::function<void(T &)> cambio) {
    return [clave, cambio](db::Query &q, db::Statement &s) {
        T o;
        clave(o);
        if (o.Consultar(q) < 1) return -1;
        cambio(o);
        return o.Actualizar(s);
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
     "Perfil de usuario COCINA", false},
    {"RutaConOtraTerminal", "UPDATE RUTA SET DESCRIPCION_RUTA = 'Sur'",
     LeerCambiarGuardar<TRuta>(Clave<TRuta>("R1"), [](TRuta &r) { r.DESCRIPCION = "Este"; }), "Ruta R1", false},
    {"MagnitudConOtraTerminal", "UPDATE MAGNITUD SET DESCRIPCION = 'Kilos'",
     LeerCambiarGuardar<TMagnitud>(Clave<TMagnitud>("KG"), [](TMagnitud &m) { m.SetPorCajas(true); }),
     "Magnitud KG", false},
    {"DepartamentoConOtraTerminal", "UPDATE DEPARTAMENTO SET DESCRIPCION = 'Sala'",
     LeerCambiarGuardar<TDepartamento>(Clave<TDepartamento>("COC"),
                                       [](TDepartamento &d) { d.SetObservaciones("Turno de noche"); }),
     "Departamento COC", false},
    {"SerieConOtraTerminal", "UPDATE SERIE SET SIGALBARANVENTA = 9",
     LeerCambiarGuardar<TSerie>([](TSerie &serie) { serie.SetSerie(3); },
                                [](TSerie &serie) { serie.DESCRIPCION = "Tienda centro"; }),
     "Serie 3", true},
};

INSTANTIATE_TEST_SUITE_P(Rechazos, MaestrosRechazoTest, ::testing::ValuesIn(kRechazos),
                         [](const auto &info) { return std::string(info.param.nombre); });

}  // namespace
