#pragma once
// One points rule of a loyalty card type (table FIDE_DETALLE_TIPO_TARJETA):
// FIDE_TT_PTOS_ACUM points for every full FIDE_TT_IMP_ACUM of a sale line
// whose article, subfamily or brand the rule names, always or only within
// its window (both bounds set, both ends included; 0 is no bound).
//
// The rule owns the article, subfamily and brand it names (each bare: a code
// and a name, no parts of its own); its type is a back reference. Rule rows
// have no key: a type rewrites its rules as a whole, so the root's slots for
// reading, deleting and updating one rule do nothing.
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>

class TArticulo;
class TMarca;
class TSubFamilia;
class TTipoTarjetaFidelizacion;

class TDetalleTjtaFidelizacion : public TObjetoGestion {
public:
    TDetalleTjtaFidelizacion();
    ~TDetalleTjtaFidelizacion() override;

    void Init() override {}
    // A row of the rules joined with NOMBRE_ART, NOMBRE_SUBF and NOMBRE_MARCA:
    // an article, subfamily or brand for each code that is not NULL, then
    // points, amount and window. Every column is required; a failed read
    // stops there silently (what was read stays).
    void SetDatos(const db::Query &ds) override;
    // The rule's row under its type's code. A failure is shown in the message
    // box and gives 0; a stored rule gives 1.
    int Insertar(db::Statement &s) override;
    // The same row, its failure thrown to the caller (the type's save).
    int InsertarFila(db::Statement &s);
    // SetDatos from a row of its type's rules, remembering the row so that
    // the rule written back keeps what was not changed.
    void LeerFila(const db::Query &ds);
    int Consultar(db::Query &) override { return 0; }
    int Eliminar(db::Statement &) override { return 0; }
    int Actualizar(db::Statement &) override { return 0; }
    db::Value GetKeyValue() const override { return {}; }
    void SetKeyValue(const db::Value &) override {}
    std::string GetDescripcion() const override { return {}; }

    // Copies of the other's article, subfamily and brand (none where it has
    // none), its window, points and amount; the back reference stays.
    void Assign(const TDetalleTjtaFidelizacion &otro);

    void SetPtosAcum(int value) { FIDE_TT_PTOS_ACUM = value; }
    void SetImpAcum(double value) { FIDE_TT_IMP_ACUM = value; }
    void SetInicio(db::DateTime value) { FIDE_TT_INICIO = value; }
    void SetFin(db::DateTime value) { FIDE_TT_FIN = value; }

    int FIDE_TT_PTOS_ACUM = 0;
    double FIDE_TT_IMP_ACUM = 0.0;
    db::DateTime FIDE_TT_INICIO;  // 0: no start
    db::DateTime FIDE_TT_FIN;     // 0: no end
    TTipoTarjetaFidelizacion *TipoTarjeta = nullptr;  // not owned; gives FIDE_TT_TIPO_ when stored
    std::unique_ptr<TArticulo> FIDE_TT_ARTICULO_;     // or none
    std::unique_ptr<TSubFamilia> FIDE_TT_SUBFAMILIA_;  // or none
    std::unique_ptr<TMarca> FIDE_TT_MARCA_;            // or none

private:
    SqlParams Parametros() const;  // every column but the type's code
    framework::TFilaLeida Fila;
};

namespace parties {
// A window bound or a consolidation date as the loyalty writes bind it: NULL
// when it has no date (its whole-day part is 0), else a date-time with its
// time of day, the binding the points-rule lookup gives its compared moment.
db::Value FechaFidelizacion(db::DateTime value);
}  // namespace parties
