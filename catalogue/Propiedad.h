#pragma once
// Properties of articles (table PROPIEDAD) and their admissible values
// (table VALOR_PROP). An article's breakdowns are combinations of values; a
// property with dynamic values lists, for one article, only the values its
// breakdowns use (table DESG_PROP_VAL). A property's save is all or nothing
// inside the caller's transaction, its refusal said in Spanish.
#include "framework/ConjuntoBaseClass.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TPropiedad;
class TDesglose;

// One value of a property. Not a table-backed master: its property writes it.
class TValorPropiedad {
public:
    // Writes the value under its property's code; without a property writes
    // nothing and answers 0.
    int Insertar(db::Statement &s);
    // Whether VALOR_PROP holds this value for its property.
    bool Existe(db::Query &q);
    // VALOR, then VALOR_ (a breakdown's row), DESCRIPCION, ORDEN, VALCOMBINABLE
    // and VPIMAGEN, each only when the row has it.
    void SetDatos(const db::Query &ds);
    // Copies text, description, order, combinable flag and picture, not the references.
    TValorPropiedad &Assign(const TValorPropiedad &otro);
    // The value texts differ once trimmed.
    bool operator!=(const TValorPropiedad &otro) const;

    void SetValor(const std::string &valor) { VALOR = valor; }
    void SetDescripcion(const std::string &descripcion) { DESCRIPCION = descripcion; }

    std::string VALOR;
    std::string DESCRIPCION;
    std::int16_t ORDEN = 1;
    bool VALCOMBINABLE = false;
    std::string VPIMAGEN;
    TPropiedad *Propiedad = nullptr;  // not owned: the property whose code the value is written under
    TDesglose *Desglose = nullptr;    // not owned
    // Its VALOR_PROP row as its property read it.
    framework::TFilaLeida Fila;
    // The values of its row.
    SqlParams Valores() const;
};

class TPropiedad : public TObjetoGestion {
public:
    TPropiedad();
    ~TPropiedad() override;

    void Init() override;
    // Every column; the six flags are true only for 1.
    void SetDatos(const db::Query &ds) override;
    // Reads the row without its values. Errors reach the caller.
    bool Existe(db::Query &q) override;
    // The row and then its values.
    int Insertar(db::Statement &s) override;
    // ConsultarConValores without an article: every value.
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;
    // The row, then its values rewritten: those no longer listed disappear.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(PROPIEDAD_); }
    void SetKeyValue(const db::Value &value) override { PROPIEDAD_ = value.toString(); }
    std::string GetDescripcion() const override { return DESCRIPCION; }
    std::string GetDescripcionAux() const override { return IMAGEN; }

    // The property and its values; for a property with dynamic values and an
    // article, only the values the article's breakdowns use (one per breakdown).
    int ConsultarConValores(db::Query &q, const std::string &articulo);
    int CargarValores(db::Query &q, const std::string &articulo);
    int InsertarValores(db::Statement &s);
    int EliminarValores(db::Statement &s);
    void LimpiarValores();

    TValorPropiedad *GetValor(int index) const;  // throws std::out_of_range
    int GetNumValores() const { return static_cast<int>(Valores.size()); }
    // Appends a value and makes this property its owner.
    TValorPropiedad &AddValor(std::unique_ptr<TValorPropiedad> valor);

    // Copies every field and a copy of every value.
    TPropiedad &Assign(const TPropiedad &otro);
    // The codes differ once trimmed.
    bool operator!=(const TPropiedad &otro) const;

    void SetCodigo(const std::string &codigo) { PROPIEDAD_ = codigo; }
    void SetNombre(const std::string &nombre) { NOMBRE = nombre; }
    void SetDescripcion(const std::string &descripcion) { DESCRIPCION = descripcion; }
    void SetValoresVariables(bool value) { VALORESVARIABLES = value; }

    std::string PROPIEDAD_;
    std::string NOMBRE;
    std::string DESCRIPCION;
    std::string IMAGEN;
    bool VALORESVARIABLES = false;
    bool VALORESNUMERICOS = false;
    bool VALORESFECHA = false;
    bool VALORESFECHACAD = false;
    bool VALORESUNICOS = false;
    std::int32_t CONTADOR_GA = 1;
    std::string MASCARA_GA;
    std::int16_t NUMDIGITCONTADOR = 4;
    bool VALORESDINAMICOS = false;
    // The row it was read from: a save writes back what the object did not change.
    framework::TFilaLeida Fila;

private:
    SqlParams Parametros() const;
    std::vector<std::unique_ptr<TValorPropiedad>> Valores;  // in ORDEN order
};

// An ordered set of properties: an article's or a subfamily's.
class TConjuntoPropiedades : public TConjunto<TPropiedad> {
public:
    // Every property of the table by code, without values.
    int Cargar(db::Query &q) override;
    TPropiedad *GetPropiedad(int index) { return GetItem(index); }
    // Empties the set, then appends a copy of each property of the other.
    TConjuntoPropiedades &Assign(const TConjuntoPropiedades &otro);
    // The first property whose trimmed code equals the given one's; -1 when none.
    int IndexOf(const TPropiedad &propiedad) const;
    bool HayValoresDinamicos() const;
};
