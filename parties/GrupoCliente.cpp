/*
 * Reads, stores, deletes and copies customer groups, each a code, a description and a remark.
 * Parametros gives the same three values to the remembered row, the insert and the update, so
 * their names cannot drift apart. SetDatos fills Fila after a complete read, and Actualizar writes
 * through it. Init and Insertar both forget that row.
 */
#include "parties/GrupoCliente.h"

#include <exception>

TGrupoCliente::TGrupoCliente() {
    NombreTabla = "GRUPO_CLIENTE";
    CamposClave = "GRUPO_CLIENTE_";
    LongitudCodigo = 8;
}

TGrupoCliente::~TGrupoCliente() = default;

// Copies the three texts only: the flags and the remembered row stay those of the target.
TGrupoCliente &TGrupoCliente::Assign(const TGrupoCliente &other) {
    GRUPO_CLIENTE_ = other.GRUPO_CLIENTE_;
    DESC_GRUPO_CLIENTE = other.DESC_GRUPO_CLIENTE;
    OBS_GRUPO_CLIENTE = other.OBS_GRUPO_CLIENTE;
    return *this;
}

void TGrupoCliente::Init() {
    GRUPO_CLIENTE_.clear();
    DESC_GRUPO_CLIENTE.clear();
    OBS_GRUPO_CLIENTE.clear();
    Fila.Olvidar();
    SetNuevo(true);
    SetModificado(false);
    SetCargado(false);
}

void TGrupoCliente::SetDatos(const db::Query &ds) {
    try {
        // A column the data set lacks is skipped and its text stays; only a failure while reading
        // one ends up in the catch.
        for (auto [column, field] : {std::pair{"GRUPO_CLIENTE_", &GRUPO_CLIENTE_},
                                     std::pair{"DESC_GRUPO_CLIENTE", &DESC_GRUPO_CLIENTE},
                                     std::pair{"OBS_GRUPO_CLIENTE", &OBS_GRUPO_CLIENTE}})
            if (ds.hasField(column)) *field = ds.field(column).asString();
    } catch (const std::exception &) {
        return;  // what was read stays; the object is not marked as loaded
    }
    // Reached only after a read without exceptions, so a half-read row is not remembered as the
    // stored one.
    Fila.Leer(ds, Parametros(), {"GRUPO_CLIENTE_"});
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
}

int TGrupoCliente::Insertar(db::Statement &s) {
    const int rows = GuardarFilaEntera(
        s,
        {"INSERT INTO GRUPO_CLIENTE (GRUPO_CLIENTE_, DESC_GRUPO_CLIENTE, OBS_GRUPO_CLIENTE) VALUES "
         "(:GRUPO_CLIENTE_, :DESC_GRUPO_CLIENTE, :OBS_GRUPO_CLIENTE)"},
        Parametros());
    // A row remembered from an earlier read is not the one just inserted, so a later update must
    // not start from it. The object counts as not loaded until it is read again.
    Fila.Olvidar();
    SetCargado(false);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}

int TGrupoCliente::Consultar(db::Query &q) {
    int count = RunRead(q, {"SELECT * FROM GRUPO_CLIENTE WHERE GRUPO_CLIENTE_ = :GRUPO_CLIENTE_"},
                        {{"GRUPO_CLIENTE_", GRUPO_CLIENTE_}});
    // Reduces the record count to found or not found: 1 for any positive count, otherwise 0.
    return count > 0 ? 1 : 0;
}

int TGrupoCliente::Eliminar(db::Statement &s) {
    // Needs only the key in GRUPO_CLIENTE_; the flags below are cleared whatever the row count,
    // unless an exception leaves first.
    const int rows = EliminarFilaEntera(s);
    SetNuevo(false);
    SetModificado(false);
    SetCargado(false);
    return rows;
}

// Code A1 with the description Norte gives "Grupo de clientes A1 «Norte»"; with an empty
// description the quotes are dropped too, leaving "Grupo de clientes A1".
std::string TGrupoCliente::NombreRegistro() const {
    // The group has no display name of its own: a refusal names it so.
    return "Grupo de clientes " + GRUPO_CLIENTE_ + (DESC_GRUPO_CLIENTE.empty() ? "" : " «" + DESC_GRUPO_CLIENTE + "»");
}

SqlParams TGrupoCliente::Parametros() const {
    return {{"GRUPO_CLIENTE_", GRUPO_CLIENTE_},
            {"DESC_GRUPO_CLIENTE", DESC_GRUPO_CLIENTE},
            {"OBS_GRUPO_CLIENTE", OBS_GRUPO_CLIENTE}};
}

int TGrupoCliente::Actualizar(db::Statement &s) {
    // The code is used only to find the row and is not among the columns set, so an update does
    // not rename a group.
    const int rows = Fila.Actualizar(s, NombreRegistro(),
                                     {"UPDATE GRUPO_CLIENTE SET DESC_GRUPO_CLIENTE=:DESC_GRUPO_CLIENTE, "
                                      "OBS_GRUPO_CLIENTE=:OBS_GRUPO_CLIENTE WHERE GRUPO_CLIENTE_=:GRUPO_CLIENTE_"},
                                     Parametros());
    SetCargado(true);
    SetNuevo(false);
    SetModificado(false);
    return rows;
}
