#pragma once
// A seller's commission table (table COMISIONVENDEDOR, grouped by the table's
// code TABLACOMISION_): one commission per article, subfamily or family.
// There is no header row: a table without lines is stored as one placeholder
// row whose NUM_LIN is -1.
#include "catalogue/Articulo.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFamilia;
class TSubFamilia;
class TTablaComision;

class TLineaTablaComision {
public:
    TLineaTablaComision();
    ~TLineaTablaComision();
    TLineaTablaComision(const TLineaTablaComision &) = delete;
    TLineaTablaComision &operator=(const TLineaTablaComision &) = delete;

    // Article, family, subfamily and commission; the number and the table stay.
    TLineaTablaComision &Assign(const TLineaTablaComision &otra);
    // One COMISIONVENDEDOR row under the holding table's code; empty codes
    // are written as NULL. Returns the rows affected.
    int Insertar(db::Statement &s);
    // The row's values as Insertar binds them.
    SqlParams Parametros() const;
    // One COMISIONVENDEDOR row of these values. Returns the rows affected.
    static int InsertarFila(db::Statement &s, const SqlParams &valores);
    // ARTICULO_, NOMART, SUBFAMILIA_, NOMSUBF, FAMILIA_, NOMFAM and COMISION,
    // each when the row has it; the number is not read (the table gives it).
    void SetDatos(const db::Query &ds);
    void SetNumLin(int numLin) { NUM_LIN = numLin; }
    void SetComision(double comision) { COMISION = comision; }

    int NUM_LIN = -1;  // position in the table, from 0
    double COMISION = 0.0;
    const std::unique_ptr<TFamilia> FAMILIA_;        // empty code: none
    const std::unique_ptr<TSubFamilia> SUBFAMILIA_;  // empty code: none
    const ArticuloSuelto ARTICULO_;                  // empty code: none
    TTablaComision *TABLACOMISION_ = nullptr;        // the holding table, not owned
};

class TTablaComision : public TObjetoGestion {
public:
    TTablaComision();
    ~TTablaComision() override;

    void Init() override;  // code 0, no lines
    // The lowest table code from 1 up that the walk over the stored codes
    // finds free; no value (NULL) when the walk ends on 32767 and that code
    // is taken too.
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    // The code of the current row, then one line per row from there to the
    // end (placeholder rows skipped), numbered by position. A data set
    // without ARTICULO_ loads the code only.
    void SetDatos(const db::Query &ds) override;
    // Each line, or the placeholder row for a table without lines, all or
    // nothing: a refused line reaches the caller in Spanish, naming the
    // table. Returns the rows written; the flags stay.
    int Insertar(db::Statement &s) override;
    // The table's rows with the names of their article, subfamily and
    // family. Returns the rows read, the placeholder included.
    int Consultar(db::Query &q) override;
    // Deletes every row of the code and inserts the lines again, all or
    // nothing. When the delete is refused, the refusal is shown in Spanish,
    // naming the table ("Error" box), and 0 returned; a refused line reaches
    // the caller in Spanish.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(static_cast<int>(TABLACOMISION_)); }
    void SetKeyValue(const db::Value &value) override { TABLACOMISION_ = static_cast<std::int16_t>(value.toInt()); }
    std::string GetDescripcion() const override { return {}; }
    std::string GetDescripcionAux() const override { return {}; }

    // The code and a copy of every line, in order.
    TTablaComision &Assign(const TTablaComision &otra);
    int ClearLineas();  // the number of lines freed
    // Appends the line to this table, numbered by its position; nothing for none.
    void AddLinea(std::unique_ptr<TLineaTablaComision> linea);

    std::int16_t TABLACOMISION_ = 0;  // 0: no table
    std::vector<std::unique_ptr<TLineaTablaComision>> Lineas;

private:
    int InsertarLineas(db::Statement &s);  // Insertar's rows, errors to the caller
    SqlParams Marcador() const;            // the placeholder row of a table without lines
    // The rows read, by number: a line (or the placeholder) written back keeps
    // what the user did not change.
    framework::TFilasLeidas FilasLeidas;
};
