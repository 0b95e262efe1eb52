#pragma once
// A loyalty card type (table FIDE_TIPO_TARJETA, integer key FIDE_TT_TIPO_):
// how sales earn points on the cards of that type. With FIDE_TT_TODOS_ART
// the whole sale earns FIDE_TT_PUNTOS_ACUM points for every full
// FIDE_TT_IMPORTE_ACUM; without it each line earns through the rule that
// GetDetalle finds for its article.
#include "db/DateTime.h"
#include "framework/TObjetoGestion.h"
#include "parties/DetalleTjtaFidelizacion.h"

#include <memory>
#include <string>

class TTipoTarjetaFidelizacion : public TObjetoGestion {
public:
    TTipoTarjetaFidelizacion();
    ~TTipoTarjetaFidelizacion() override;

    void Init() override;
    // The type's columns that the row holds; FIDE_TT_TODOS_ART is set by "S".
    void SetDatos(const db::Query &ds) override;
    db::Value GetKeyValue() const override { return db::Value(FIDE_TT_TIPO_); }
    void SetKeyValue(const db::Value &value) override { FIDE_TT_TIPO_ = value.toInt(); }

    // The rule of this type for a sale line, read from the table on every
    // call, or none. By priority: a rule of the article, then of the brand,
    // then of the subfamily whose window holds the moment; then, without a
    // window, of the article, the subfamily, the brand. Codes match by
    // equality (an empty code never matches a NULL column). The query is left
    // closed; errors reach the caller.
    std::unique_ptr<TDetalleTjtaFidelizacion> GetDetalle(db::Query &q, const std::string &articulo,
                                                         const std::string &subfamilia, const std::string &marca,
                                                         db::DateTime momento);

    int FIDE_TT_TIPO_ = 0;
    int FIDE_TT_PUNTOS_ACUM = 0;         // points for every full FIDE_TT_IMPORTE_ACUM
    double FIDE_TT_IMPORTE_ACUM = 0.0;
    double FIDE_TT_IMP_MIN_VENTA = 0.0;  // a document total below it earns nothing
    bool FIDE_TT_TODOS_ART = true;       // every article earns at the type's ratio
};
