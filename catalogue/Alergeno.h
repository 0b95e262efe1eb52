#pragma once
// An allergen (table ALERGENO): a name and a picture. Articles list the
// allergens they contain (link table ARTALER). Allergens are maintained
// outside this program: it reads, copies and deletes them; Insertar and
// Actualizar write nothing and answer 0 rows.
#include "catalogue/DispositivoSalida.h"

#include <string>

class TAlergeno : public TDispositivoSalida {
public:
    TAlergeno();
    ~TAlergeno() override;

    // Leaves the allergen as it is.
    void Init() override {}
    // CODALER_, DESCALER and PATHIMG; the flags stay as they were.
    void SetDatos(const db::Query &ds) override;
    // Answers not found.
    bool Buscar(db::Query &q, bool porNombre) override;

    // Code, name and picture; the routed articles stay.
    TAlergeno &Assign(const TAlergeno &otro);

    std::string PATHIMG;  // the allergen's picture
};
