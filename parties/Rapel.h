#pragma once
// A rebate agreement (table RAPEL, tiers in RAPEL_TRAMO): one customer earns
// a rebate on what it buys of one article, family or subfamily between two
// dates. Each tier covers a band of the period's total and carries CUANTIA:
// money per unit (TIPO_RAPEL 1), per litre (2), or a percentage of the net
// (3) or gross (4) amount. The agreement keeps the period's total of the
// measure its kind counts (CANTIDAD_VENDIDA) and the rebate earned
// (IMPORTE_GENERADO); CalcularImporteGenerado recomputes both from the
// customer's delivery notes, tickets and invoices and stores them.
//
// The agreement owns its customer, article, family and subfamily objects,
// which its reads create (the article and the subfamily with parts of their
// own), and its tiers. Reads take the caller's query, writes the caller's
// statement, on the caller's transaction; nothing commits. Database errors
// reach the caller, except in the reads of the referenced objects, which
// Consultar ignores.
#include "catalogue/Articulo.h"
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>
#include <vector>

class TCliente;
class TFamilia;
class TSubFamilia;

// One tier of an agreement: the band (UDS_INICIAL, UDS_FINAL] of the measure
// and its CUANTIA. The bounds are whole numbers in the table.
class TRapelTramo : public TObjetoGestion {
public:
    TRapelTramo() = default;

    void Init() override;
    // rapel_, tramo_, uds_inicial, uds_final (whole numbers) and cuantia; a
    // failing column ends the load, keeping what was read before it.
    void SetDatos(const db::Query &ds) override;
    // The row, the bounds with their fraction dropped. The flags stay.
    int Insertar(db::Statement &s) override;
    // The row of RAPEL_ and TRAMO_; new and modified cleared when found.
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;

    void SetRapel(int value) { RAPEL_ = value; }
    void SetTramo(int value) { TRAMO_ = value; }
    void SetUdsInicial(double value) { UDS_INICIAL = value; }
    void SetUdsFinal(double value) { UDS_FINAL = value; }
    void SetCuantia(double value) { CUANTIA = value; }

    int RAPEL_ = 0;
    int TRAMO_ = 0;           // from 1, in list order
    double UDS_INICIAL = 0;   // lower bound, not included
    double UDS_FINAL = 0;     // upper bound, included; 0: none
    double CUANTIA = 0;       // money per unit or litre, or percentage
    // The row it was read from, under its number: written back, it keeps
    // what was not changed.
    framework::TFilaLeida Fila;
    SqlParams Parametros() const;  // every column as Insertar binds it
};

class TRapel : public TObjetoGestion {
    // The subfamily's family, which the subfamily does not own; declared
    // before it, so it outlives it.
    std::unique_ptr<TFamilia> FamiliaSubFamilia;

public:
    TRapel();
    ~TRapel() override;

    // Every field to its default (REFERENCIA_PAGO stays): the period from
    // 1 January 1899 to 1 January 2999, no referenced objects, one all-zero
    // tier numbered 1; new.
    void Init() override;
    // The row's lower-case columns. The customer object is always created
    // (a NULL code reads 0); the article, subfamily and family only for
    // non-NULL codes. Those of an earlier read are released. Loaded.
    void SetDatos(const db::Query &ds) override;
    // The RAPEL row, then the tiers numbered 1..n, all or nothing: a refusal
    // reaches the caller in Spanish, naming the agreement. Returns the RAPEL rows.
    int Insertar(db::Statement &s) override;
    // The row of RAPEL_, then on the same query the customer, article,
    // subfamily and family (a failure there is ignored), then the tiers.
    // Returns the record count; with none nothing changes.
    int Consultar(db::Query &q) override;
    // The tiers, then the row. Returns the RAPEL rows.
    int Eliminar(db::Statement &s) override;
    // The row, then the tiers deleted and written again, all or nothing as
    // Insertar. Returns the RAPEL rows.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(RAPEL_); }
    void SetKeyValue(const db::Value &value) override { RAPEL_ = value.toInt(); }
    std::string GetDescripcion() const override { return NOMBRE; }
    std::string GetDescripcionAux() const override { return {}; }

    void SetCodigo(int value) { RAPEL_ = value; }
    void SetImporteGenerado(double value) { IMPORTE_GENERADO = value; }
    void SetCantidadVendida(double value) { CANTIDAD_VENDIDA = value; }

    // Sums the customer's units, litres, net and gross amounts of the
    // agreement's article (else family, else subfamily, else every article)
    // over its delivery notes that moved stock, its tickets and its invoices
    // of the period, the whole last day included; takes the sum its kind
    // counts as CANTIDAD_VENDIDA, the rebate of the tier it reaches as
    // IMPORTE_GENERADO (a kind outside 1-4 earns 0 and keeps the total), and
    // stores the agreement with Actualizar on the query's transaction. The
    // four further values are the line the caller is saving; they are not
    // used. Every failure reaches the caller: an agreement without a
    // customer object throws std::runtime_error before anything is read;
    // a failed read writes nothing.
    void CalcularImporteGenerado(db::Query &q, double cantidad = 0, double litros = 0, double neto = 0,
                                 double bruto = 0);
    // The share of one stock line (or any sale line) at the tier that
    // CANTIDAD_VENDIDA reaches: its CANTIDAD, BASE and CUANTIAIVA and the
    // LITROS of its article. Reads nothing from the database.
    template <class Linea>
    double GetImporteLinea(const Linea &linea) const {
        return ImporteLinea(linea.CANTIDAD, linea.Articulo.LITROS, linea.BASE, linea.CUANTIAIVA);
    }
    double ImporteLinea(double cantidad, double litrosArticulo, double base, double cuantiaIva) const;
    // CUANTIA of the first tier with UDS_INICIAL < measure and measure <=
    // UDS_FINAL (or UDS_FINAL 0); 0 when none holds it.
    double GetCuantiaTramo(double medida) const;

    void ClearTramos();
    // Replaces the tiers by the stored ones of that code, in TRAMO_ order;
    // with none stored the tiers held stay. Returns the rows read.
    int CargarTramos(db::Query &q, int codigo);
    // Inserts the tiers numbered 1..n in list order under RAPEL_; returns n.
    int GuardarTramos(db::Statement &s);
    // Deletes the stored tiers of RAPEL_; clears the flags. Returns the rows.
    int EliminarTramos(db::Statement &s);

    // Fields, in this order.
    int RAPEL_ = 0;
    std::string NOMBRE;
    std::unique_ptr<TCliente> CLIENTE_;        // or none
    db::DateTime FECHAINI;                     // first day of the period
    db::DateTime FECHAFIN;                     // last day of the period, included
    std::string PERIODICIDAD;                  // stored and read only
    ArticuloSuelto ARTICULO_;                  // or none
    std::unique_ptr<TFamilia> FAMILIA_;        // or none
    std::unique_ptr<TSubFamilia> SUBFAMILIA_;  // or none
    int TIPO_RAPEL = 0;                        // 1 units, 2 litres, 3 net, 4 gross
    double IMPORTE_GENERADO = 0;
    double IMPORTE_PAGADO = 0;                 // stored and read only
    std::string REFERENCIA_PAGO;               // stored and read only
    double CANTIDAD_VENDIDA = 0;
    bool CERRADO = false;                      // 'S' in the table
    std::vector<std::unique_ptr<TRapelTramo>> Tramos;

private:
    void LiberarReferencias();
    SqlParams Parametros() const;
    framework::TFilaLeida Fila;  // of the RAPEL row read, for its update
};
