/*
 * Reads and writes user profiles together with the value each one gives to a permission code.
 * TPerfil owns its permission list, and inserting or updating a profile writes its row first and
 * then the list through GuardarPermisos, both inside one GuardarEntero call so that they stand or
 * fall together. The list is filled by the caller, since Consultar reads just the profile's row.
 * GetValorPermiso answers for one code straight from the database and does not look at the list in
 * memory.
 */
#include "framework/Perfil.h"

#include "db/Error.h"
#include "framework/GuardadoEntero.h"
#include "framework/Log.h"

#include <exception>

// ---- TPermiso --------------------------------------------------------------

TPermiso::~TPermiso() = default;

void TPermiso::SetDatos(const db::Query &ds) {
    PERMISO_ = ds.field("PERM_PERMISO_").asString();
    NOMBRE = ds.field("PERM_NOMBRE").asString();
    DESCRIPCION = ds.field("PERM_DESCRIPCION").asString();
    CATEGORIA = ds.field("PERM_CATEGORIA").asString();
    VALORACTIVO = ds.field("PERM_VALORACTIVO").asInteger();
    // The select in Consultar has no PERM_VALOR column; a permission read from such a row, like
    // one with a NULL value, takes 15, all four rights (8 + 4 + 2 + 1).
    if (ds.hasField("PERM_VALOR") && !ds.field("PERM_VALOR").isNull())
        VALOR = ds.field("PERM_VALOR").asInteger();
    else
        VALOR = 15;
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TPermiso::Consultar(db::Query &q) {
    int count = RunRead(q,
                        {"SELECT PERMISO_ AS PERM_PERMISO_, NOMBRE AS PERM_NOMBRE, DESCRIPCION AS PERM_DESCRIPCION, "
                         "CATEGORIA AS PERM_CATEGORIA, VALORACTIVO AS PERM_VALORACTIVO",
                         "FROM PERMISO", "WHERE PERMISO_ = :PERMISO_"},
                        {{"PERMISO_", PERMISO_}});
    if (count > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

int TPermiso::Insertar(db::Statement &s) {
    int rows = framework::Ejecutar(
        s, {"INSERT INTO PERMISO (PERMISO_, NOMBRE, DESCRIPCION) VALUES (:PERMISO_, :NOMBRE, :DESCRIPCION)"},
        {{"PERMISO_", PERMISO_}, {"NOMBRE", NOMBRE}, {"DESCRIPCION", DESCRIPCION}});
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

// ---- TPerfil ---------------------------------------------------------------

TPerfil::TPerfil() : Permisos(std::make_unique<TConjuntoPermisos>()) {
    Permisos->Perfil = this;
    NombreObjeto = "Perfil de usuario";
    TipoObjeto = "PERUSR";
    NombreTabla = "PERFIL";
    CamposClave = "PERFIL_";
    LongitudCodigo = 8;
}

TPerfil::~TPerfil() = default;

void TPerfil::Init() {
    PERFIL_.clear();
    NOMBRE.clear();
    Permisos->Clear();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TPerfil::SetDatos(const db::Query &ds) {
    PERFIL_ = ds.field("PERFIL_").asString();
    NOMBRE = ds.field("NOMBRE").asString();
    // Keeps the row as read so that Actualizar can give back its NULLs; the pair tells that
    // parameter NOMBRE_ belongs to column NOMBRE.
    fila_.Leer(ds, Parametros(), {"PERFIL_"}, {{"NOMBRE_", "NOMBRE"}});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TPerfil::Consultar(db::Query &q) {
    int count = RunRead(q, {"SELECT PERFIL_, NOMBRE", "FROM PERFIL PF", "WHERE PF.PERFIL_ = :PERFIL_"},
                        {{"PERFIL_", PERFIL_}});
    if (count > 0) {
        SetNuevo(false);
        SetModificado(false);
    }
    return count;
}

int TPerfil::Insertar(db::Statement &s) {
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        const int n = framework::Ejecutar(
            s, {"INSERT INTO PERFIL (PERFIL_, NOMBRE) VALUES (:PERFIL_, :NOMBRE_)"}, Parametros());
        GuardarPermisos(s);
        return n;
    });
    fila_.Olvidar();
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TPerfil::Actualizar(db::Statement &s) {
    SqlParams params = Parametros();
    // Must come before the write: a name still as read goes back as the row held it, so a NULL is
    // not turned into text.
    fila_.Devolver(params);
    const int rows = framework::GuardarEntero(s, NombreRegistro(), Memoria(), [&] {
        // The code stands in the SET list and in the WHERE clause: it cannot change.
        const int n = framework::Ejecutar(
            s, {"UPDATE PERFIL SET PERFIL_=:PERFIL_, NOMBRE=:NOMBRE_", "WHERE PERFIL_=:PERFIL_"}, params);
        GuardarPermisos(s);
        return n;
    });
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TPerfil::Eliminar(db::Statement &s) {
    // Its permission rows go with it (ON DELETE CASCADE): inside the same savepoint.
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// Reads the database and not Permisos, so values changed in the list count once they are saved. A
// result of 12 means consult and modify (8 + 4).
int TPerfil::GetValorPermiso(db::Query &q, const std::string &codigo) {
    int valor = 15;  // no row for the code: every right
    try {
        framework::SetSql(q, {"SELECT VALOR", "FROM PERF_PERM PP", "WHERE PP.PERFIL_=:PERFIL_ AND PP.PERMISO_=:PERMISO_"},
                          {{"PERFIL_", PERFIL_}, {"PERMISO_", codigo}});
        q.open();
        if (q.recordCount() > 0) {
            q.first();
            valor = q.field("VALOR").asInteger();  // NULL: no rights
        }
        q.close();
    } catch (const std::exception &e) {
        // A right that cannot be read is neither granted nor refused: the
        // caller learns that the question could not be answered.
        framework::logError("No se pudo leer el permiso " + codigo + " del perfil " + PERFIL_ + ": " + e.what());
        // Closing after a failed read may fail too; that second error is swallowed so that the
        // throw below passes on the first.
        try {
            q.close();
        } catch (const std::exception &) {
        }
        throw;
    }
    return valor;
}

// Rows are updated or inserted by profile and code, so saving twice leaves one row per code. Codes
// absent from the list keep their rows, and an empty list writes nothing and returns 0.
int TPerfil::GuardarPermisos(db::Statement &s) {
    const std::vector<std::string> sql = {
        "UPDATE OR INSERT INTO PERF_PERM (PERFIL_, PERMISO_, VALOR) VALUES (:PERFIL_, :PERMISO_, :VALOR) "
        "MATCHING (PERFIL_, PERMISO_)"};
    int n = 0;
    for (int i = 0; i < Permisos->GetCount(); ++i) {
        const TPermiso &p = *Permisos->GetItem(i);
        const SqlParams params = {{"PERFIL_", PERFIL_}, {"PERMISO_", p.PERMISO_}, {"VALOR", p.VALOR}};
        try {
            framework::SetSql(s, sql, params);
            s.execute();
            s.close();
        } catch (const db::Error &e) {
            // The error text is what tells a missing code from other failures; an error that does
            // not mention PERF_PERM_PERMISO goes to the caller.
            if (std::string(e.what()).find("PERF_PERM_PERMISO") == std::string::npos) throw;
            // The code is missing from PERMISO: add it, named by its code, and write again.
            s.close();
            {
                // A second statement on the same transaction, so the added code is undone with the
                // rest if the save fails.
                db::Statement alta(s.transaction());
                framework::SetSql(alta, {"INSERT INTO PERMISO (PERMISO_, NOMBRE) VALUES (:PERMISO_, :NOMBRE)"},
                                  {{"PERMISO_", p.PERMISO_}, {"NOMBRE", p.PERMISO_}});
                alta.execute();
                alta.close();
            }
            // This second attempt stands outside the try block, so its failure reaches the caller.
            framework::SetSql(s, sql, params);
            s.execute();
            s.close();
        }
        ++n;
    }
    return n;
}
