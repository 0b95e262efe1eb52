#pragma once
// A seller (table VENDEDOR): every employee who works at the terminals, and a
// possible sign-in identity. Columns that newer databases added are read only
// when the data set has them.
#include "db/DateTime.h"
#include "framework/ConjuntoBaseClass.h"
#include "framework/FilaLeida.h"
#include "framework/Pais.h"
#include "framework/Provincia.h"
#include "framework/Usuario.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TDepartamento;
class TMagnitud;
class TTablaComision;

class TVendedor : public TUsuario {
public:
    TVendedor();
    ~TVendedor() override;

    void Init() override;
    // Units, department, commission table, province and country get their codes only.
    void SetDatos(const db::Query &ds) override;
    // Row, default values and attached files, all or nothing: a refusal
    // reaches the caller in Spanish, naming the seller. Default values and
    // files a deleted seller of the same code left are replaced.
    int Insertar(db::Statement &s) override;
    // The row, both units in full, the default values and the attached files;
    // department, commission table, province and country keep their codes only.
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;  // default values and files stay
    // Refuses a seller without a profile ("Debe seleccionar un perfil"). The
    // row, default values and attached files, all or nothing, as Insertar.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(VENDEDOR_); }
    void SetKeyValue(const db::Value &value) override { VENDEDOR_ = value.toString(); }
    std::string GetDescripcion() const override { return NOMBRE; }
    std::string GetDescripcionAux() const override { return IMAGEN; }

    using TUsuario::Assign;
    TVendedor &Assign(const TVendedor &other);
    // The default series and warehouse (VEND_DEFVAL); a seller with neither
    // gets no row of them, though one already stored is emptied.
    int GuardarDefValues(db::Statement &s);

    void SetNombre(const std::string &value) { NOMBRE = value; }
    void SetComision(double value) { COMISION = value; }
    void SetImagen(const std::string &value) { IMAGEN = value; }
    void SetCosteMO(double value) { COSTEMO = value; }
    void SetCosteMO2(double value) { COSTEMO_2 = value; }
    void SetTarifaMO1(double value) { TARIFAMO_1 = value; }
    void SetTarifaMO2(double value) { TARIFAMO_2 = value; }

    std::string NOMBRE;
    double COMISION = 0.0;
    std::string IMAGEN;  // path of the seller's picture
    double COSTEMO = 0.0;
    std::string CATEGORIA, NIF, NOMBRE_COMPLETO, DIRECCION, POBLACION, PROVINCIA, CPOSTAL, PAIS, TLFFIJO, TLFMOVIL,
        EMAIL, PUESTO;
    double COSTEMO_2 = 0.0;
    double TARIFAMO_1 = 0.0;
    double TARIFAMO_2 = 0.0;
    TProvincia Provincia;  // by code (PROVINCIA_)
    TPais Pais;            // by code (PAIS_)
    std::string GOOGLE_CALENDAR_ID;
    bool AVISO_ACCIONES = false;
    int AVISO_ANTELACION_MIN = 0;
    std::string EMAILCC;
    db::DateTime FECHAALTA;  // the moment of construction or Init
    db::DateTime FECHABAJA;  // 0: still active
    std::string CTACONTABLE;
    bool REPARTIDOR = false;
    bool VISIBLETACTIL = true;
    std::vector<std::unique_ptr<TObjetoGestion>> Otros;  // nothing fills it
    std::unique_ptr<TTablaComision> TablaComision;
    std::unique_ptr<TDepartamento> Departamento;
    std::unique_ptr<TMagnitud> Magnitud;
    std::unique_ptr<TMagnitud> Magnitud2;

private:
    SqlParams Parametros() const;
    // The VENDEDOR row as Consultar read it, for its update.
    framework::TFilaLeida Fila;
    std::array<std::string *, 12> Textos();  // CATEGORIA … PUESTO
};

// The active sellers: not withdrawn (FECHABAJA empty or after today).
class TPlantillaVendedores : public TConjunto<TVendedor> {
public:
    int Cargar(db::Query &q) override { return Cargar(q, false); }
    // soloVisiblesTactil: only the sellers shown on the touch screens.
    int Cargar(db::Query &q, bool soloVisiblesTactil);
};
