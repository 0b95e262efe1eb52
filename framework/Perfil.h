#pragma once
// Profiles and permissions. A profile (PERFIL) gives each permission code
// (PERMISO) a value in PERF_PERM: the sum of the rights it grants, consult 8,
// modify 4, save 2 and delete 1.
#include "framework/ConjuntoBaseClass.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>

class TPerfil;

// One permission, as an item of a profile's list.
class TPermiso : public TObjetoGestion {
public:
    TPermiso() = default;
    ~TPermiso() override;

    void Init() override {}
    // Reads the aliases PERM_PERMISO_, PERM_NOMBRE, PERM_DESCRIPCION,
    // PERM_CATEGORIA, PERM_VALORACTIVO and, when present and not NULL,
    // PERM_VALOR (else VALOR is 15).
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &) override { return 0; }
    int Actualizar(db::Statement &) override { return 0; }

    std::string PERMISO_;
    std::string NOMBRE;
    std::string DESCRIPCION;
    int VALOR = 15;  // this permission's value in the profile of the list
    std::string CATEGORIA;
    int VALORACTIVO = 0;
};

// The permissions of one profile. Nothing loads it from the database: the
// caller fills it and the profile saves what it holds.
class TConjuntoPermisos : public TConjunto<TPermiso> {
public:
    int Cargar(db::Query &) override { return 0; }

    TPerfil *Perfil = nullptr;  // the owner, not owned
};

class TPerfil : public TObjetoGestion {
public:
    TPerfil();
    ~TPerfil() override;

    void Init() override;  // also empties the permission list
    void SetDatos(const db::Query &ds) override;
    // PERFIL row, then the list's values (GuardarPermisos), all of it or
    // nothing: a refused row undoes the rest and throws a db::Error naming
    // the profile in Spanish.
    int Insertar(db::Statement &s) override;
    int Consultar(db::Query &q) override;  // the PERFIL row only
    int Eliminar(db::Statement &s) override;
    // As the insert; a name the profile still holds as read is written as
    // the row held it (a NULL).
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(PERFIL_); }
    void SetKeyValue(const db::Value &value) override { PERFIL_ = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }

    void SetPerfil(const std::string &codigo) { PERFIL_ = codigo; }

    // The profile's value for the code: 15 without a row, 0 for a NULL value.
    // A failed read goes to the diagnostic log and its error to the caller:
    // it is neither a grant nor a refusal.
    int GetValorPermiso(db::Query &q, const std::string &codigo);
    // Writes every permission of the list; a code that PERMISO lacks is added
    // to it first. Returns how many were written.
    int GuardarPermisos(db::Statement &s);

    std::string PERFIL_;
    std::string NOMBRE;
    std::unique_ptr<TConjuntoPermisos> Permisos;

private:
    SqlParams Parametros() const { return {{"PERFIL_", PERFIL_}, {"NOMBRE_", NOMBRE}}; }
    framework::TFilaLeida fila_;
};
