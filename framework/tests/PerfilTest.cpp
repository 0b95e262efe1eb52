// Permission values of a profile and their save.
#include "db/Error.h"
#include "framework/Log.h"
#include "framework/Perfil.h"
#include "framework/Usuario.h"
#include "testsupport/MasterDbTest.h"

#include <fstream>
#include <sstream>

namespace {

class PerfilTest : public MasterDbTest<> {
protected:
    // The profile row goes in first because the permission rows refer to it. One right has a value
    // and the other a NULL, to tell a stored NULL from a row that is not there.
    void SetUp() override {
        MasterDbTest::SetUp();
        Exec("INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES ('CAM', 'Camareros')");
        Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('CAM', 'MONITOR', 10)");
        Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('CAM', 'ACTUALIZAR', NULL)");
    }
    // Sets only the code and the value and leaves the name unset. The caller passes the result on
    // to the list, which owns it from then on.
    static std::unique_ptr<TPermiso> Permiso(const std::string &codigo, int valor) {
        auto p = std::make_unique<TPermiso>();
        p->PERMISO_ = codigo;
        p->VALOR = valor;
        return p;
    }
};

TEST_F(PerfilTest, PermissionValues) {
    TUsuario u;
    u.Perfil->SetPerfil("CAM");
    EXPECT_EQ(u.Permiso(*q_, "MONITOR"), 10);
    EXPECT_EQ(u.Permiso(*q_, "ACTUALIZAR"), 0);   // NULL: no rights
    EXPECT_EQ(u.Permiso(*q_, "MEN_CMB_PK"), 15);  // no row: every right
    EXPECT_FALSE(q_->active());

    // The weights: 10 is consult and save.
    const int v = u.Permiso(*q_, "MONITOR");
    // Comparing the masked value with the whole weight, and not with zero, holds for a weight of
    // any width.
    EXPECT_EQ(v & u.BitConsultar, u.BitConsultar);
    EXPECT_NE(v & u.BitModificar, u.BitModificar);
    EXPECT_EQ(v & u.BitGuardar, u.BitGuardar);
    EXPECT_NE(v & u.BitBorrar, u.BitBorrar);

    // Read at every question.
    Exec("UPDATE PERF_PERM SET VALOR = 1 WHERE PERFIL_ = 'CAM' AND PERMISO_ = 'MONITOR'");
    EXPECT_EQ(u.Permiso(*q_, "MONITOR"), 1);

    // This profile has no row in PERF_PERM here and gets 15 for any code asked, even one that is
    // not a known permission.
    u.Perfil->SetPerfil("ADM");
    EXPECT_EQ(u.Permiso(*q_, "MONITOR"), 15);
    EXPECT_EQ(u.Permiso(*q_, "NO_EXISTE_EN_NINGUN_SITIO"), 15);

    u.Perfil->SetPerfil("");  // a seller without profile
    EXPECT_EQ(u.Permiso(*q_, "MONITOR"), 15);
}

TEST_F(PerfilTest, TheSharedQueryAnswersMonitorAndMenuRights) {
    Exec("INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES ('CAM', 'MEN_CMB_PK', 4)");
    TUsuario u;
    u.Perfil->SetPerfil("CAM");
    // The query is static, so it serves every TUsuario and not just this one.
    TUsuario::SetQueryPermisos(q_.get());
    EXPECT_EQ(u.PermisoMonitor(), 10);
    EXPECT_EQ(u.PermisoCambioMenu(), 4);
    // Must be undone before the test ends: q_ dies with the fixture, and the static pointer would
    // be left pointing at it for later tests.
    TUsuario::SetQueryPermisos(nullptr);
    EXPECT_EQ(u.PermisoMonitor(), 0);  // nothing to ask: no right
}

// A right that cannot be read is an error for the caller to report, never a
// silent "no" (nor a silent "yes").
TEST(Perfil, AReadErrorReachesTheCallerAndIsLogged) {
    // Declared first so that the folder outlives the database and the query that are used while
    // the log is written.
    testsupport::TempDir dir;
    framework::setLogFile(dir.file("zeltora.log"));
    testsupport::TestDatabase vacia(testsupport::Schema::Empty);  // no PERF_PERM table
    db::Transaction tr(vacia.db());
    db::Query q(tr);
    TUsuario u;
    u.Perfil->SetPerfil("CAM");
    EXPECT_THROW(u.Permiso(q, "MONITOR"), db::Error);
    EXPECT_FALSE(q.active());
    u.Perfil->SetPerfil("ADM");
    EXPECT_EQ(u.Permiso(q, "MONITOR"), 15) << "the administrator's profile asks nothing";
    framework::setLogFile("");
    std::ifstream log(dir.file("zeltora.log"));
    std::stringstream text;
    text << log.rdbuf();
    // The log has to name both the right and the profile asked about, so that the failed read can
    // be traced.
    EXPECT_NE(text.str().find("MONITOR"), std::string::npos);
    EXPECT_NE(text.str().find("CAM"), std::string::npos);
}

// MONITOR is already in PERMISO and NUEVO is not. Insertar saves the profile and its rights in one
// call, adding the missing code with the code itself as its name; its answer of 1 counts the
// profile row alone.
TEST_F(PerfilTest, SavingAddsAnUnknownCodeToPermiso) {
    TPerfil p;
    p.SetPerfil("COC");
    p.NOMBRE = "Cocina";
    p.Permisos->Add(Permiso("MONITOR", 10));
    p.Permisos->Add(Permiso("NUEVO", 4));
    EXPECT_EQ(p.Insertar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM PERMISO WHERE PERMISO_ = 'NUEVO'").toString(), "NUEVO");
    EXPECT_EQ(Scalar("SELECT VALOR FROM PERF_PERM WHERE PERFIL_ = 'COC' AND PERMISO_ = 'NUEVO'").toInt(), 4);
    EXPECT_EQ(Scalar("SELECT VALOR FROM PERF_PERM WHERE PERFIL_ = 'COC' AND PERMISO_ = 'MONITOR'").toInt(), 10);

    // Saving again updates the values in place; the code is added once.
    p.Permisos->GetItem(1)->VALOR = 12;
    p.Permisos->Add(Permiso("OTRO_NUEVO", 8));
    // The answer counts the rights saved: MONITOR and NUEVO updated, OTRO_NUEVO added. The rows in
    // the table are then 3, not 5, since the two old ones were not inserted again.
    EXPECT_EQ(p.GuardarPermisos(*s_), 3);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERF_PERM WHERE PERFIL_ = 'COC'").toInt(), 3);
    EXPECT_EQ(Scalar("SELECT VALOR FROM PERF_PERM WHERE PERFIL_ = 'COC' AND PERMISO_ = 'NUEVO'").toInt(), 12);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PERMISO WHERE PERMISO_ STARTING WITH 'NUEVO'").toInt(), 1);
}

TEST_F(PerfilTest, OtherSaveErrorsReachTheCaller) {
    TPerfil p;
    p.SetPerfil("NO_GUARDADO");  // no PERFIL row
    // MONITOR is a known code, so adding a missing one to PERMISO cannot help; what fails is the
    // profile that has no row, and that error is not swallowed.
    p.Permisos->Add(Permiso("MONITOR", 8));
    EXPECT_THROW(p.GuardarPermisos(*s_), db::Error);
}

TEST_F(PerfilTest, ProfileRoundTrip) {
    TPerfil p;
    p.SetPerfil("CAM");
    ASSERT_EQ(p.Consultar(*q_), 1);
    EXPECT_EQ(p.GetDescripcion(), "Camareros");
    // SetUp stored two rights for CAM, yet the list is empty: Consultar reads the profile's own
    // row only.
    EXPECT_EQ(p.Permisos->GetCount(), 0);  // the read leaves the list
    EXPECT_TRUE(p.Cargado);

    p.NOMBRE = "Sala";
    EXPECT_EQ(p.Actualizar(*s_), 1);
    EXPECT_EQ(Scalar("SELECT NOMBRE FROM PERFIL WHERE PERFIL_ = 'CAM'").toString(), "Sala");

    // CAM still has its two permission rows here; they neither stop the delete nor count in its
    // answer.
    EXPECT_EQ(p.Eliminar(*s_), 1);
    EXPECT_FALSE(p.Cargado);
    TPerfil otro;
    otro.SetPerfil("CAM");
    EXPECT_EQ(otro.Consultar(*q_), 0);
}

TEST_F(PerfilTest, PermissionRead) {
    TPermiso p;
    p.PERMISO_ = "MONITOR";
    // A value no read would give, so the 15 below has to come from Consultar.
    p.VALOR = 3;
    ASSERT_EQ(p.Consultar(*q_), 1);
    EXPECT_EQ(p.NOMBRE, "Monitor de cocina");
    EXPECT_EQ(p.CATEGORIA, "Cocina");
    EXPECT_EQ(p.VALORACTIVO, 15);
    EXPECT_EQ(p.VALOR, 15);  // no PERM_VALOR column

    q_->sql().clear();
    // Supplies by hand the column names SetDatos reads, with VALORACTIVO at 0 and the value NULL.
    // VALOR still reads 15, so it is not copied from VALORACTIVO. This differs from
    // TUsuario::Permiso, where a NULL means 0.
    q_->sql().add("SELECT 'X' AS PERM_PERMISO_, 'n' AS PERM_NOMBRE, 'd' AS PERM_DESCRIPCION, 'c' AS PERM_CATEGORIA, "
                  "0 AS PERM_VALORACTIVO, CAST(NULL AS INTEGER) AS PERM_VALOR, 6 AS OTRO FROM RDB$DATABASE");
    q_->open();
    p.SetDatos(*q_);
    EXPECT_EQ(p.VALOR, 15);  // NULL
    q_->close();

    TPermiso nuevo;
    nuevo.PERMISO_ = "ALTA";
    nuevo.NOMBRE = "Alta";
    EXPECT_EQ(nuevo.Insertar(*s_), 1);
    // Only the insert writes: deleting and updating a TPermiso answer 0 even though its row was
    // just added.
    EXPECT_EQ(nuevo.Eliminar(*s_), 0);
    EXPECT_EQ(nuevo.Actualizar(*s_), 0);
}

TEST(ConjuntoPermisos, LoadDoesNothingAndClearCounts) {
    TPerfil p;
    EXPECT_EQ(p.Permisos->Perfil, &p);
    EXPECT_EQ(p.Permisos->Clear(), 0);
    for (int i = 0; i < 3; ++i) p.Permisos->Add(std::make_unique<TPermiso>());
    // The database has no tables, so a Cargar that ran a query would throw. It answers 0 and keeps
    // the three items already in the list.
    testsupport::TestDatabase vacia(testsupport::Schema::Empty);
    db::Transaction tr(vacia.db());
    db::Query q(tr);
    EXPECT_EQ(p.Permisos->Cargar(q), 0);
    EXPECT_EQ(p.Permisos->GetCount(), 3);
    EXPECT_THROW(p.Permisos->GetItem(3), std::out_of_range);
    // Init empties the list as well as the profile's own fields, and the same list object stays in
    // use.
    p.Init();
    EXPECT_EQ(p.Permisos->GetCount(), 0);
    EXPECT_TRUE(p.Nuevo);
}

}  // namespace
