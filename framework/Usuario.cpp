/*
 * Signs a user in against USR or VENDEDOR and answers permission questions from that user's
 * profile. Login asks USR first and goes on to VENDEDOR only when USR returns no row; a matched
 * seller is then loaded through SetDatos and LoadDefValues. Consultar and Actualizar work as a
 * pair on the administrator's row, sharing filaAdministrador_ and the parameter list of
 * ParametrosAdministrador. The query behind PermisoMonitor and PermisoCambioMenu is one pointer
 * for the whole process, to be set through SetQueryPermisos before they are asked.
 */
#include "framework/Usuario.h"

#include "framework/SqlEscritura.h"
#include "framework/Log.h"

#include <atomic>

namespace {
// Set and cleared on the window's thread while a call aside may read it.
std::atomic<db::Query *> queryPermisos{nullptr};
}  // namespace

TUsuario::TUsuario() : Perfil(std::make_shared<TPerfil>()), DefValues(std::make_unique<TUsrDefValues>()) {}

TUsuario::~TUsuario() = default;

void TUsuario::Init() {
    SetBitConsultar(8);
    SetBitModificar(4);
    SetBitGuardar(2);
    SetBitBorrar(1);
    Perfil->Init();
    DefValues->Init();
    USRTAGID.clear();
}

void TUsuario::SetDatos(const db::Query &ds) {
    LOGIN = ds.field("LOGIN").asString();
    PASS = ds.field("PASS").asString();
    PIN = ds.field("PIN").asString();
    if (ds.hasField("USRTAGID")) USRTAGID = ds.field("USRTAGID").asString();
    if (ds.hasField("VENDEDOR_")) VENDEDOR_ = ds.field("VENDEDOR_").asString();
    // Reset first, so a row with no PERFIL_ or a NULL one does not keep the profile of the user
    // loaded before.
    Perfil->Init();
    if (ds.hasField("PERFIL_") && !ds.field("PERFIL_").isNull()) Perfil->SetPerfil(ds.field("PERFIL_").asString());
}

int TUsuario::Consultar(db::Query &q) {
    framework::SetSql(q, {"SELECT * FROM USR WHERE UPPER(login) = UPPER('admin')"});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        PASS = q.field("PASS").asString();
        USRTAGID = q.field("USRTAGID").asString();
        // NEWPASS is paired with PASS because the parameter and the column have different names.
        // Actualizar passes the same parameter list to Devolver, so the names must stay in step.
        filaAdministrador_.Leer(q, ParametrosAdministrador(), {}, {{"NEWPASS", "PASS"}});
        SetNuevo(false);
        SetModificado(false);
    }
    q.close();
    return count;
}

SqlParams TUsuario::ParametrosAdministrador() const {
    return {{"NEWPASS", PASS}, {"USRTAGID", USRTAGID.empty() ? db::Value() : db::Value(USRTAGID)}};
}

int TUsuario::Actualizar(db::Statement &s) {
    SqlParams params = ParametrosAdministrador();
    filaAdministrador_.Devolver(params);
    return framework::EjecutarEntero(
        s, "Usuario admin", {"UPDATE USR SET PASS = :NEWPASS, USRTAGID=:USRTAGID WHERE UPPER(LOGIN) = UPPER('admin')"},
        params);
}

TUsuario &TUsuario::Assign(const TUsuario &other) {
    LOGIN = other.LOGIN;
    PASS = other.PASS;
    PIN = other.PIN;
    VENDEDOR_ = other.VENDEDOR_;
    USRTAGID = other.USRTAGID;
    DefValues->SERIE_ = other.DefValues->SERIE_;
    DefValues->ALMACEN_ = other.DefValues->ALMACEN_;
    // Only the pointer is copied: a later Init or SetDatos on either user changes the profile of
    // both. The default values above are copied one by one and stay separate.
    Perfil = other.Perfil;
    return *this;
}

int TUsuario::Login(db::Query &q, bool usarPin, const std::string &tagId) {
    // An empty stored secret and a NULL one both mean "none": the login
    // screen signs such a user in without asking.
    if (!tagId.empty())
        framework::SetSql(q, {"SELECT * FROM USR WHERE USRTAGID = :USRTAGID"}, {{"USRTAGID", tagId}});
    else
        framework::SetSql(q, {"SELECT * FROM USR WHERE login = :login AND COALESCE(pass, '') = :pass"},
                          {{"login", LOGIN}, {"pass", PASS}});
    q.open();
    if (q.recordCount() > 0) {
        q.first();
        // Only the exact login "admin" is the administrator; any other USR row refuses.
        int count = q.field("LOGIN").asString() == "admin" ? q.recordCount() : 0;
        // The count is taken before closing. This block returns whatever the count, so a match in
        // USR is never looked up in VENDEDOR.
        q.close();
        if (count > 0) {
            Init();
            LOGIN = "admin";
            // Has to follow Init, which resets the profile Permiso checks for "ADM".
            Perfil->SetPerfil("ADM");
        }
        return count;
    }
    q.close();

    if (!tagId.empty())
        framework::SetSql(q, {"SELECT * FROM VENDEDOR WHERE USRTAGID = :USRTAGID"}, {{"USRTAGID", tagId}});
    else if (usarPin)
        framework::SetSql(q, {"SELECT * FROM VENDEDOR WHERE login = :login", "AND COALESCE(pin, '')=:pin"},
                          {{"login", LOGIN}, {"pin", PIN}});
    else
        framework::SetSql(q, {"SELECT * FROM VENDEDOR WHERE login = :login", "AND COALESCE(pass, '') = :pass"},
                          {{"login", LOGIN}, {"pass", PASS}});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        // Also sets LOGIN from the row, which a sign-in by tag needs because LoadDefValues
        // searches by LOGIN.
        SetDatos(q);
    }
    q.close();
    // Only a matched seller's defaults: a refused attempt must not pick up
    // those of whoever owns the typed login.
    if (count > 0) LoadDefValues(q);
    return count;
}

int TUsuario::Permiso(db::Query &q, const std::string &codigo) {
    // 15 is 8 + 4 + 2 + 1, the four weights Init sets; the query is not touched.
    if (Perfil->PERFIL_ == "ADM") return 15;
    return Perfil->GetValorPermiso(q, codigo);
}

void TUsuario::SetQueryPermisos(db::Query *q) { queryPermisos = q; }

int TUsuario::PermisoCompartido(const std::string &codigo) {
    // Loaded once, so the check and the use see the same pointer even if SetQueryPermisos changes
    // it in between.
    db::Query *const q = queryPermisos.load();
    if (!q) {
        framework::logError("Permiso " + codigo + ": no hay consulta de permisos");
        return Perfil->PERFIL_ == "ADM" ? 15 : 0;
    }
    return Permiso(*q, codigo);
}

int TUsuario::PermisoMonitor() { return PermisoCompartido("MONITOR"); }

int TUsuario::PermisoCambioMenu() { return PermisoCompartido("MEN_CMB_PK"); }

int TUsuario::LoadDefValues(db::Query &q) {
    // Cleared before the read, so a seller without a VEND_DEFVAL row ends with series 0 and no
    // warehouse.
    DefValues->Init();
    framework::SetSql(q,
                      {"SELECT DV.SERIE_, DV.ALMACEN_", "FROM VEND_DEFVAL DV JOIN VENDEDOR V ON V.VENDEDOR_=DV.VENDEDOR_",
                       "WHERE V.LOGIN = :LOGIN"},
                      {{"LOGIN", LOGIN}});
    q.open();
    int count = q.recordCount();
    if (count > 0) {
        q.first();
        DefValues->SERIE_ = q.field("SERIE_").asInteger();
        DefValues->ALMACEN_ = q.field("ALMACEN_").asString();
    }
    q.close();
    return count;
}
