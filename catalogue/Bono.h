#pragma once
// A prepaid voucher (table BONO, components in ARTBONO): a pack sold in
// advance, valid for some days. Selling one issues a customer voucher
// (CLIBONO, its components in ARTCLIBONO) under a number of its own, with the
// issuing document; each use records the units consumed
// (CONSUMO_ARTCLIBONO). The same object serves both roles: after Consultar
// it is the catalogue voucher, after ConsultarCliBono the customer voucher it
// read, and InsertarCliBono issues from whatever it holds (each component's
// FACTOR as its units).
#include "catalogue/Pack.h"
#include "db/DateTime.h"
#include "framework/InsercionNumerada.h"

#include <optional>
#include <string>

class TBono : public TPack {
public:
    TBono();
    ~TBono() override;

    // Every voucher field but the observations and the branch, then the pack's reset.
    void Init() override;
    // Code (bbono_, else bono_), name (bnombre, else nombre), validity
    // (bdiascaducidad, else diascaducidad) and, each when present, the
    // customer voucher's FECHACADUCIDAD, FECHA, CONSUMIDO, DOCVENTA, SERIE_,
    // NUMDOC, DELEGACION and OBSERVACIONES.
    void SetDatos(const db::Query &ds) override;
    // bono_, nombre and DIASCADUCIDAD into the voucher's fields only; the flags stay.
    void SetDatosCabecera(const db::Query &ds) override;
    // The own article and its stock rows, then the header and the
    // components (FACTOR from ABFACTOR). Returns the rows of the joined read.
    int Consultar(db::Query &q) override;
    // As the pack's, with BONO (validity included) and ARTBONO.
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    // The BONO row only (its ARTBONO rows go with it in the database); the
    // components are freed and the own article's row stays.
    int Eliminar(db::Statement &s) override;
    // Name and validity, and the components' code, factor and stock flag,
    // ordered by article; no availability flag, so nothing is decremented.
    void CargarComponentes(db::Query &q) override;

    // The first customer voucher number, from the bottom of the range up,
    // that no CLIBONO row holds; stored as IDCLIBONO_ and returned. With a
    // branch other than -1 and 0 the range is the block's million (block ×
    // 1 000 000 + 1 … + 999 999), else 1 … 2 147 483 647, and never past
    // what IDCLIBONO_ stores: with every number of the range taken, or a
    // block beyond the column, none is free and std::runtime_error says so
    // (IDCLIBONO_ unchanged). Two terminals may pick the same number: an
    // issue given IdCliBonoLibreDesde moves on to the next one.
    virtual int GetPrimerIdCliBonoLibre(db::Statement &s, int bloque, int delegacion);
    // The same walk from `desde` on (from the bottom of the range when below
    // it): the first free number, or none. IDCLIBONO_ stays as it is.
    std::optional<int> IdCliBonoLibreDesde(db::Statement &s, int bloque, int delegacion, long long desde);
    // Reads customer voucher `numero` (0: IDCLIBONO_): dates, consumed flag,
    // the issuing document's kind (DOCVENTA: "TICKET", "FACTURA" or "") and
    // number, series, branch, observations, and its components with the
    // units issued (FACTOR) and consumed (UdsConsumidas). The own article
    // and its stock rows are read first. Returns the rows of the joined read.
    virtual int ConsultarCliBono(db::Query &q, int numero);
    // Deletes customer voucher `numero` (0: IDCLIBONO_), its component and
    // consumption rows going with it, then resets the voucher. Returns the rows affected.
    virtual int EliminarCliBono(db::Statement &s, int numero);
    // One consumption row per component, with its UdsConsumidas as the units,
    // for customer voucher `numero` (0: IDCLIBONO_) and the seller; all or
    // nothing, a refusal thrown as InsertarCliBono's.
    virtual void InsertarConsumo(db::Statement &s, const std::string &vendedor, int numero);
    // Issues customer voucher IDCLIBONO_ to the customer: the CLIBONO row with
    // the document number in the column DocField names ("ticket_" or
    // "factura_", any letter case; anything else throws std::invalid_argument
    // before writing), no expiry when FECHACADUCIDAD is unset, now when FECHA
    // is unset; then one ARTCLIBONO row per component with its FACTOR as
    // units. All or nothing inside the caller's transaction: a refusal (a
    // number another terminal took, a component refused) leaves none of its
    // rows and throws a db::Error naming the voucher in Spanish ("No se ha
    // guardado el bono de cliente número 5 «Diez cafés»: …"), the engine's
    // codes kept. A number taken first-free comes with `libre` (the first
    // free one from a given number on): another terminal issuing the same
    // number at that moment makes this issue take the next free one
    // (framework::InsertarNumerado) rather than be refused. Returns the
    // number of components.
    virtual int InsertarCliBono(db::Statement &s, int cliente, const framework::NumeroLibreDesde &libre = {});
    // What a document's save sets on the voucher to issue it (its number,
    // document, expiry, branch, remark), for that save to put back when it
    // is refused.
    void RecordarEmision(framework::TRecuerdo &r);

    // The pack's copy of the other voucher, then its validity in days.
    TBono &operator=(const TBono &otro);

    void SetDiasCaducidad(int value) { DIASCADUCIDAD = value; }
    void SetIdCliBono(int value) { IDCLIBONO_ = value; }
    void SetFechaCaducidad(db::DateTime value) { FECHACADUCIDAD = value; }
    void SetDocField(const std::string &value) { DocField = value; }
    void SetSerie(int value) { SERIE_ = value; }
    void SetNDoc(int value) { NDOC = value; }
    void SetObservaciones(const std::string &value) { OBSERVACIONES = value; }
    void SetDelegacion(int value) { DELEGACION = value; }

    int DIASCADUCIDAD = 0;        // validity in days
    int IDCLIBONO_ = 0;           // customer voucher number
    db::DateTime FECHACADUCIDAD;  // day 0: none
    db::DateTime FECHA;           // issue date; day 0: none
    bool CONSUMIDO = false;       // read only
    std::string DocField;         // on issue the CLIBONO column of the document; on read DOCVENTA
    int SERIE_ = 0;
    int NDOC = 0;                 // the issuing document's number
    std::string OBSERVACIONES;
    int DELEGACION = 0;           // branch

protected:
    void PresetPack() override;

private:
    // How a refusal names customer voucher `numero`: "bono de cliente número 5 «Diez cafés»".
    std::string RegistroCliBono(int numero) const;
};
