#pragma once
// A loyalty card type (table FIDE_TIPO_TARJETA, integer key FIDE_TT_TIPO_):
// how sales earn points on the cards of that type, and its redemption terms.
// With FIDE_TT_TODOS_ART the whole sale earns FIDE_TT_PUNTOS_ACUM points for
// every full FIDE_TT_IMPORTE_ACUM; without it each line earns through the
// rule that GetDetalle finds for its article.
//
// The type owns its rules (Detalles, table FIDE_DETALLE_TIPO_TARJETA). They
// are read by Consultar, not by SetDatos, and saving the type rewrites its
// rule rows from the list as a whole. Reads and writes run on the caller's
// query or statement and transaction; nothing commits.
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"
#include "parties/DetalleTjtaFidelizacion.h"

#include <memory>
#include <string>
#include <vector>

class TTipoTarjetaFidelizacion : public TObjetoGestion {
public:
    TTipoTarjetaFidelizacion();
    ~TTipoTarjetaFidelizacion() override;

    // Defaults (FIDE_TT_CANJE_ART false, unlike a new object) and no rules.
    void Init() override;
    // The type's columns that the row holds; a flag is set by "S" only. The
    // rules are left alone. A failed read stops there silently and leaves the
    // flags.
    void SetDatos(const db::Query &ds) override;
    // The type's row, then its rule rows replaced by the list, all or
    // nothing: a failure of either writes nothing of the type, is shown once
    // in the message box (in Spanish, naming the type) and gives 0 with the
    // flags untouched.
    int Insertar(db::Statement &s) override;
    // The row of FIDE_TT_TIPO_ and its rules; with no row nothing changes.
    int Consultar(db::Query &q) override;
    // The type's row only: its rule rows and the rules in memory stay.
    int Eliminar(db::Statement &s) override;
    // The type's row, then its rule rows replaced by the list, all or
    // nothing: a failure of either writes nothing of the type and reaches the
    // caller in Spanish, naming the type, with the flags untouched.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(FIDE_TT_TIPO_); }
    void SetKeyValue(const db::Value &value) override { FIDE_TT_TIPO_ = value.toInt(); }
    std::string GetDescripcion() const override { return FIDE_TT_DESCRIPCION; }

    // Every field, and copies of the other's rules pointing to this type.
    void Assign(const TTipoTarjetaFidelizacion &otro);

    void ClearDetalles();
    // The type's rule rows, in the server's order, replace the rules in
    // memory. The query is left open.
    void CargarDetalles(db::Query &q);
    void EliminarDetalles(db::Statement &s);
    // Each rule's row, in list order; a rule that fails stops it, its
    // failure thrown to the caller.
    void InsertarDetalles(db::Statement &s);

    // The rule of this type for a sale line, read from the table on every
    // call, or none. By priority: a rule of the article, then of the brand,
    // then of the subfamily whose window holds the moment; then, without a
    // window, of the article, the subfamily, the brand. Codes match by
    // equality (an empty code never matches a NULL column). The rule holds
    // its article, subfamily and brand with their names, and no back
    // reference; the rules in memory play no part. The query is left closed;
    // errors reach the caller.
    std::unique_ptr<TDetalleTjtaFidelizacion> GetDetalle(db::Query &q, const std::string &articulo,
                                                         const std::string &subfamilia, const std::string &marca,
                                                         db::DateTime momento);

    int FIDE_TT_TIPO_ = 0;
    std::string FIDE_TT_DESCRIPCION;
    std::string FIDE_TT_CTA_CONTABLE;
    std::string FIDE_TT_OBSERVACIONES;
    int FIDE_TT_PUNTOS_ACUM = 0;         // points for every full FIDE_TT_IMPORTE_ACUM
    double FIDE_TT_IMPORTE_ACUM = 0.0;
    double FIDE_TT_IMP_MIN_VENTA = 0.0;  // a document total below it earns nothing
    bool FIDE_TT_TODOS_ART = true;       // every article earns at the type's ratio
    int FIDE_TT_PUNTOS_META = 0;
    bool FIDE_TT_CANJE_DTO = true;       // points can be redeemed as a discount
    int FIDE_TT_PUNTOS_DTO = 0;          // points of one discount redemption
    double FIDE_TT_IMP_DTO = 0.0;        // the discount they give
    bool FIDE_TT_CANJE_ART = true;       // points can be redeemed for articles (false after Init)
    bool FIDE_TT_SUP_SALDO_CANJE = true; // a redemption may go beyond the balance
    int FIDE_TT_EQUIV_PUNTOS = 0;        // points to money: FIDE_TT_EQUIV_PUNTOS for FIDE_TT_EQUIV_IMPORTE
    double FIDE_TT_EQUIV_IMPORTE = 0.0;
    bool FIDE_TT_TODOS_ART_CANJ = false; // every article can be redeemed
    bool FIDE_TT_APLI_COSTE_ART = true;  // redemptions use the article's cost
    int FIDE_TT_EQUIV_COSTE_PTOS = 0;    // cost equivalence: points for FIDE_TT_EQUIV_COSTE_IMP
    double FIDE_TT_EQUIV_COSTE_IMP = 0.0;
    bool FIDE_TT_SINCRONIZADO = false;
    std::vector<std::unique_ptr<TDetalleTjtaFidelizacion>> Detalles;  // each pointing back to this type

private:
    SqlParams Parametros() const;
    framework::TFilaLeida Fila;  // of the row read, for its update
};
