#pragma once
// The three administrative centres to which a public-administration customer
// is invoiced electronically: the accounting office (OC_), the managing body
// (OG_) and the processing unit (UT_). One row of FACE_CENTROS_ADMINISTRATIVOS,
// keyed by the three codes together, with the proposing bodies stored for that
// combination in FACE_ORG_PROPONENTE.
//
// The key spans three columns, so the class brings its own browsing, reads,
// writes and existence check; the root's single-column key operations
// (GetKeyValue, SetKeyValue) do nothing here and GetPrimerCodigoLibre answers
// an empty value. No operation catches an error except Existe, which shows it
// as the root does.
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>
#include <vector>

// A proposing body of a combination of centres: a plain value.
class TOrganoProponente {
public:
    TOrganoProponente() = default;  // empty texts, the default province and country
    TOrganoProponente(const TOrganoProponente &) = delete;
    TOrganoProponente &operator=(const TOrganoProponente &) = delete;

    TOrganoProponente &Assign(const TOrganoProponente &other);  // texts, province and country
    // Takes each column the data set has: op_* into the texts and the codes,
    // "provincia" and "pais" into the names.
    void SetDatos(const db::Query &ds);
    // The columns of its row but the centres' codes, as the insert binds them.
    SqlParams Parametros() const;

    std::string OP_CODIGO;
    std::string OP_NOMBRE;
    std::string OP_DIRECCION;
    std::string OP_CODPOSTAL;
    std::string OP_POBLACION;
    TProvincia OP_PROVINCIA;
    TPais OP_PAIS;
    // The row it was read from: written back, it keeps what was not changed.
    framework::TFilaLeida Fila;
};

class TCentrosAdministrativos : public TObjetoGestion {
public:
    TCentrosAdministrativos();  // not Init: the root's flags, empty texts, no bodies
    ~TCentrosAdministrativos() override;

    // Copies the three centres and makes the bodies separate copies of the
    // other's; flags, settings and browse data set stay.
    TCentrosAdministrativos &Assign(const TCentrosAdministrativos &other);

    // Browsing positions by the three codes, exactly and with case, and takes
    // only the codes of the record reached.
    void GotoKey() override;
    bool Next() override;  // true whenever there is a browse data set
    bool Prior() override;
    bool First() override;  // false on an empty browse data set
    bool Last() override;

    void Init() override;
    // Codes, names, addresses and the province and country codes of the
    // columns present; the province and country names are left to Consultar.
    void SetDatos(const db::Query &ds) override;
    // Whether the row of the three codes exists (taking its codes as stored);
    // an error is shown in the "Error" box and gives false.
    bool Existe(db::Query &q) override;
    // The row of the three codes, the six provinces and countries and the
    // proposing bodies. 0 when there is no row: then nothing but the emptied
    // body list changes.
    int Consultar(db::Query &q) override;
    // The row, then one row per proposing body beside any stored before, all
    // or nothing: a refusal reaches the caller in Spanish, naming the centres.
    int Insertar(db::Statement &s) override;
    // The row; the stored proposing bodies become exactly the list, all or
    // nothing as Insertar.
    int Actualizar(db::Statement &s) override;
    // The row only: its proposing bodies stay stored.
    int Eliminar(db::Statement &s) override;

    void ClearOrganosProponentes() { OrganosProponentes.clear(); }
    int ConsultarOrganosProponentes(db::Query &q);  // replaces the list; the record count
    int InsertarOrganosProponentes(db::Statement &s);  // the rows inserted
    int EliminarOrganosProponentes(db::Statement &s);  // the rows deleted

    std::string OC_CODIGO;
    std::string OC_NOMBRE;
    std::string OC_DIRECCION;
    std::string OC_CODPOSTAL;
    std::string OC_POBLACION;
    TProvincia OC_PROVINCIA;
    TPais OC_PAIS;
    std::string OG_CODIGO;
    std::string OG_NOMBRE;
    std::string OG_DIRECCION;
    std::string OG_CODPOSTAL;
    std::string OG_POBLACION;
    TProvincia OG_PROVINCIA;
    TPais OG_PAIS;
    std::string UT_CODIGO;
    std::string UT_NOMBRE;
    std::string UT_DIRECCION;
    std::string UT_CODPOSTAL;
    std::string UT_POBLACION;
    TProvincia UT_PROVINCIA;
    TPais UT_PAIS;
    std::vector<std::unique_ptr<TOrganoProponente>> OrganosProponentes;  // in the order read or added

private:
    SqlParams ClaveParams() const;  // the three codes, as text
    void TomarClave(const db::Query &ds);  // the three codes of the current record
    framework::TFilaLeida Fila;  // of the row Consultar read, for its update
    bool Mover(void (db::Query::*mover)(), bool paso);
};
