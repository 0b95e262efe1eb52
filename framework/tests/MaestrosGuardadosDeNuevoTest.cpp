// Every master of the framework that saves a stored record, read by a fresh
// object and saved again unchanged, leaves every row of every table as it
// was, and a second fresh object does the same. The save is a caller's: an
// insert when the object reads as new, else an update. The rows are as the
// suite's other terminals and older programs leave them: NULL in every column
// that may hold it, flags in lower case, codes in lower case, a province
// name without its code, values at the columns' extremes, a logo this
// program cannot read.
#include "framework/ConexionBD.h"
#include "framework/Departamento.h"
#include "framework/Magnitud.h"
#include "framework/Perfil.h"
#include "framework/Ruta.h"
#include "framework/Serie.h"
#include "framework/Usuario.h"
#include "testsupport/GuardadoDeNuevo.h"
#include "testsupport/Filas.h"
#include "testsupport/MasterDbTest.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

using testsupport::Con;
using testsupport::Dejadas;
using enum testsupport::Dejadas;

struct Caso {
    const char *nombre;
    const char *tabla;      // its head row's table
    const char *condicion;  // and that row
    std::function<std::unique_ptr<TObjetoGestion>()> nuevo;  // holding only its key
};

std::vector<testsupport::Tabla> Fila(const Caso &c) { return {{c.tabla, c.condicion}}; }

void PrintTo(const Caso &c, std::ostream *os) { *os << c.nombre; }

class MaestrosGuardadosDeNuevoTest : public MasterDbTest<> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO RUTA (RUTA_) VALUES ('R1')");
        Nulos("RUTA", "RUTA_ = 'R1'");
        Exec("INSERT INTO RUTA VALUES ('ZZZZZ', '" + std::string(100, 'z') + "')");
        Exec("INSERT INTO MAGNITUD (MAGNITUD_) VALUES ('KG')");
        Nulos("MAGNITUD", "MAGNITUD_ = 'KG'");
        Exec("INSERT INTO MAGNITUD VALUES ('ud', 'Unidad', 's', 'S', 'C62')");
        Exec("INSERT INTO DEPARTAMENTO (DEPARTAMENTO_) VALUES ('D1')");
        Nulos("DEPARTAMENTO", "DEPARTAMENTO_ = 'D1'");
        Exec("INSERT INTO DEPARTAMENTO VALUES ('COC', 'Cocina', '" + std::string(1000, 'o') + "')");
        Exec("INSERT INTO PERFIL (PERFIL_) VALUES ('COCINA')");
        Nulos("PERFIL", "PERFIL_ = 'COCINA'");
        Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('COCINA', 'MONITOR', NULL)");
        Exec("INSERT INTO USR (LOGIN) VALUES ('admin')");
        Nulos("USR", "LOGIN = 'admin'");
        // A series written with its key alone.
        Exec("INSERT INTO SERIE (SERIE_) VALUES (3)");
        Nulos("SERIE", "SERIE_ = 3");
        // One an older program filled: a province named without its code,
        // flags in lower case, an active value of 5, the counters' extremes,
        // a municipality of code 0 with a name.
        Exec("INSERT INTO SERIE (SERIE_, DESCRIPCION, NIF, PROVINCIA, PROVINCIA_, PAIS_, ACTIVO, RECTIFICATIVA, "
             "RETENCIONES, SIGUIENTEFACTURA, SIGALBARANVENTA, INIOFERTACLI, INIOFERTACOM, SIGMOVIMIENTOCAJA, "
             "CRITERIOCAJA, MUNICIPIO_, MUNICIPIO, CONRECARGO) VALUES (7, 'Tienda', 'B12345678', 'Cádiz', NULL, "
             "NULL, 5, 's', 'S', 2147483647, 0, -1, 40, 12, '', 0, 'Sin código', 'n')");
    }

    void Nulos(const std::string &tabla, const std::string &condicion) {
        testsupport::DejarComoOtros(*tr_, tabla, condicion, testsupport::Dejadas::Nulos);
    }
};

class MaestroGuardadoDeNuevo : public MaestrosGuardadosDeNuevoTest, public ::testing::WithParamInterface<Caso> {};

TEST_P(MaestroGuardadoDeNuevo, AFreshObjectReadsItAndSavesItUnchanged) {
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, testsupport::Maestro(GetParam().nuevo)));
}

// The same record as each other program leaves it, each way that changes
// something of its row.
class MaestroDejadoPorOtros : public MaestrosGuardadosDeNuevoTest,
                              public ::testing::WithParamInterface<std::tuple<Caso, Dejadas>> {};

TEST_P(MaestroDejadoPorOtros, AFreshObjectReadsItAndSavesItUnchanged) {
    const auto &[caso, como] = GetParam();
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, Fila(caso), como));
    EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, testsupport::Maestro(caso.nuevo)));
}

// A counter moved on by a document another terminal numbered after the
// read stays where it went when the series is saved; what the user changed
// is stored.
TEST_F(MaestrosGuardadosDeNuevoTest, ASeriesSavedKeepsTheNumberingOtherTerminalsMovedOn) {
    TSerie serie;
    serie.SetSerie(7);
    ASSERT_EQ(serie.Consultar(*q_), 1);
    Exec("UPDATE SERIE SET SIGALBARANVENTA = 301, SIGUIENTETICKET = 55 WHERE SERIE_ = 7");
    serie.DESCRIPCION = "Tienda centro";
    serie.SIGUIENTEFACTURA = 60;
    ASSERT_EQ(serie.Actualizar(*s_), 1);
    EXPECT_EQ(testsupport::Filas(*tr_, "SELECT DESCRIPCION, SIGALBARANVENTA, SIGUIENTETICKET, SIGUIENTEFACTURA, "
                                       "PROVINCIA, ACTIVO FROM SERIE WHERE SERIE_ = 7"),
              (std::vector<std::string>{"Tienda centro|301|55|60|Cádiz|5"}));
}

const Caso kCasos[] = {
    {"RutaSoloClave", "RUTA", "RUTA_ = 'R1'", Con<TRuta>("R1")},
    {"RutaExtremos", "RUTA", "RUTA_ = 'ZZZZZ'", Con<TRuta>("ZZZZZ")},
    {"MagnitudSoloClave", "MAGNITUD", "MAGNITUD_ = 'KG'", Con<TMagnitud>("KG")},
    {"MagnitudEnMinusculas", "MAGNITUD", "MAGNITUD_ = 'ud'", Con<TMagnitud>("ud")},
    {"DepartamentoSoloClave", "DEPARTAMENTO", "DEPARTAMENTO_ = 'D1'", Con<TDepartamento>("D1")},
    {"DepartamentoExtremos", "DEPARTAMENTO", "DEPARTAMENTO_ = 'COC'", Con<TDepartamento>("COC")},
    {"PerfilSoloClave", "PERFIL", "PERFIL_ = 'COCINA'", Con<TPerfil>("COCINA")},
    {"SerieSoloClave", "SERIE", "SERIE_ = 3", Con<TSerie>(3)},
    {"SerieDeOtroPrograma", "SERIE", "SERIE_ = 7", Con<TSerie>(7)},
    {"Administrador", "USR", "LOGIN = 'admin'",
     [] { return std::unique_ptr<TObjetoGestion>(std::make_unique<TUsuario>()); }},
};

// The ways other programs leave a record's row that change something of it;
// a record not listed holds nothing any way changes (NULL in every column
// but its key: its plain round trip is its case).
const std::map<std::string, std::vector<Dejadas>> kDejadas = {
    {"RutaExtremos", {Nulos}},
    {"MagnitudEnMinusculas", {Nulos, Minusculas, Blancos, Extremos}},
    {"DepartamentoExtremos", {Nulos, Blancos, Extremos}},
    {"SerieSoloClave", {CodigosSinFila}},
    {"SerieDeOtroPrograma", {Nulos, Minusculas, Blancos, CodigosSinFila, Extremos}},
};

std::vector<Dejadas> DejadasDe(const Caso &c) {
    const auto dejadas = kDejadas.find(c.nombre);
    return dejadas == kDejadas.end() ? std::vector<Dejadas>{} : dejadas->second;
}

// The ways a record leaves out change nothing of its row.
TEST_P(MaestroGuardadoDeNuevo, TheWaysItLeavesOutChangeNothingOfItsRow) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(*tr_, Fila(GetParam()), DejadasDe(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Maestros, MaestroGuardadoDeNuevo, ::testing::ValuesIn(kCasos), testsupport::NombreDeCaso());
INSTANTIATE_TEST_SUITE_P(Maestros, MaestroDejadoPorOtros,
                         ::testing::ValuesIn(testsupport::ConSusDejadas(kCasos, DejadasDe)),
                         testsupport::NombreDeCaso());

// The suite's list of connections, as another program leaves its rows: a
// path in the form that program writes, a logo this one cannot read; each
// way that changes something of the full row.
const std::vector<Dejadas> kDejadasConexion = {Nulos, Blancos, Extremos};

class ConexionesGuardadasDeNuevoTest : public MasterDbTest<testsupport::Schema::Suite> {
protected:
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO CONEXIONBD (ID) VALUES (2)");
        testsupport::DejarComoOtros(*tr_, "CONEXIONBD", "ID = 2", Dejadas::Nulos);
        Exec("INSERT INTO CONEXIONBD VALUES (3, 'Restaurante', '192.168.1.10', 3050, "
             "'\"C:\\\\Datos\\\\RESTAURANTE.FDB\"', 0, X'00010203', 7)");
    }
    const std::vector<testsupport::Tabla> completa_ = {{"CONEXIONBD", "ID = 3"}};
};

class ConexionDejadaPorOtros : public ConexionesGuardadasDeNuevoTest, public ::testing::WithParamInterface<Dejadas> {};

TEST_P(ConexionDejadaPorOtros, AFreshObjectReadsItAndSavesItUnchanged) {
    ASSERT_TRUE(testsupport::DejarComoOtros(*tr_, completa_, GetParam()));
    for (const int id : {2, 3}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(testsupport::GuardadoDeNuevo(*tr_, testsupport::Maestro(Con<TConexionBD>([id](TConexionBD &c) {
            c.ID = id;
        }))));
    }
}

INSTANTIATE_TEST_SUITE_P(Conexiones, ConexionDejadaPorOtros, ::testing::ValuesIn(kDejadasConexion),
                         [](const auto &info) { return testsupport::Nombre(info.param); });

// The ways the connections leave out change nothing of the full row.
TEST_F(ConexionesGuardadasDeNuevoTest, TheWaysLeftOutChangeNothingOfTheRow) {
    EXPECT_TRUE(testsupport::LasDemasNoCambian(*tr_, completa_, kDejadasConexion));
}

}  // namespace
