#pragma once
// The person signed in: the administrator (table USR, login "admin") or a
// seller (table VENDEDOR). Rights are read from the user's profile at every
// question, never cached.
//
// Passwords and PINs are stored as the suite's other terminals read them, so
// they are compared only by the sign-in statements, through bound parameters.
// The object lets nobody read them back: the login screen asks TienePass and
// TienePin to know whether to prompt.
#include "framework/FilaLeida.h"
#include "framework/Perfil.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <stdexcept>
#include <string>

// Raised by the caller that finds a right missing; caught at the action that needed it.
class EPermisos : public std::runtime_error {
public:
    explicit EPermisos(const std::string &message) : std::runtime_error(message) {}
};

// The seller's default document series and warehouse (VEND_DEFVAL).
struct TUsrDefValues {
    int SERIE_ = 0;        // 0: no default series
    std::string ALMACEN_;  // empty: no default warehouse
    void Init() {
        SERIE_ = 0;
        ALMACEN_.clear();
    }
};

class TUsuario : public TObjetoGestion {
public:
    TUsuario();
    ~TUsuario() override;

    // Weights, profile, default values and tag back to their start;
    // LOGIN, the password, the PIN and VENDEDOR_ stay.
    void Init() override;
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &) override { return 0; }
    // The administrator's row of USR: its password and tag; found, the
    // object is no longer new.
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &) override { return 0; }
    // Writes the administrator's password and tag; what the object still
    // holds as read goes back as the row held it (a NULL password). Refused,
    // it throws a db::Error that says why in Spanish.
    int Actualizar(db::Statement &s) override;
    // Login, secrets, seller code, tag and default values; the profile object
    // becomes shared with the other user. The weights are not copied.
    virtual TUsuario &Assign(const TUsuario &other);

    // Signs in with the tag when one is given, else with LOGIN and the
    // password (or, for sellers with usarPin, the PIN) set on the object.
    // Greater than 0: signed in. A refused attempt leaves the defaults as they were.
    int Login(db::Query &q, bool usarPin, const std::string &tagId);
    // The permission value (0 … 15) of the user for the code; 15 for the
    // administrator's profile "ADM". A read that fails throws its error.
    int Permiso(db::Query &q, const std::string &codigo);
    // Permiso for "MONITOR" and "MEN_CMB_PK" on the query set with
    // SetQueryPermisos (the data module's shared query); 0 without one.
    int PermisoMonitor();
    int PermisoCambioMenu();
    static void SetQueryPermisos(db::Query *q);
    // The default series and warehouse of the seller whose login is LOGIN.
    int LoadDefValues(db::Query &q);

    bool TienePass() const { return !PASS.empty(); }
    bool TienePin() const { return !PIN.empty(); }

    void SetLogin(const std::string &value) { LOGIN = value; }
    void SetPass(const std::string &value) { PASS = value; }
    void SetPin(const std::string &value) { PIN = value; }
    void SetVendedor(const std::string &value) { VENDEDOR_ = value; }
    void SetUsrTagId(const std::string &value) { USRTAGID = value; }
    void SetBitConsultar(int value) { BitConsultar = value; }
    void SetBitModificar(int value) { BitModificar = value; }
    void SetBitGuardar(int value) { BitGuardar = value; }
    void SetBitBorrar(int value) { BitBorrar = value; }

    std::string LOGIN;
    std::string VENDEDOR_;  // empty for the administrator
    int BitConsultar = 8;
    int BitModificar = 4;
    int BitGuardar = 2;
    int BitBorrar = 1;
    std::string USRTAGID;  // the tag reader's identifier; empty: none
    std::shared_ptr<TPerfil> Perfil;
    std::unique_ptr<TUsrDefValues> DefValues;

protected:
    std::string PASS;
    std::string PIN;

private:
    int PermisoCompartido(const std::string &codigo);
    // The administrator's row as Actualizar writes it.
    SqlParams ParametrosAdministrador() const;
    framework::TFilaLeida filaAdministrador_;
};
