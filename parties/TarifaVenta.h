#pragma once
// A sales tariff (table TARIFAVENTA) with its lines (table TARIFASVENTA): a
// named price list whose lines each give a sale price, a discount percentage
// and a discount amount for one article (with its breakdown), one family or
// one subfamily, with a VAT type, a text and an optional period. A customer
// holds one as its discount table. Nothing prices a sale from the lines: they
// are stored, read and copied as data.
#include "catalogue/Articulo.h"
#include "db/DateTime.h"
#include "framework/FilaLeida.h"
#include "framework/TObjetoGestion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFamilia;
class TIva;
class TSubFamilia;
class TTarifaVenta;

class TLineaTarifaVenta {
    // The subfamily's family; declared first, so it outlives the subfamily.
    const std::unique_ptr<TFamilia> FamiliaSubFamilia;

public:
    TLineaTarifaVenta();
    ~TLineaTarifaVenta();
    TLineaTarifaVenta(const TLineaTarifaVenta &) = delete;
    TLineaTarifaVenta &operator=(const TLineaTarifaVenta &) = delete;

    // Article (deep), family, subfamily, number, amounts, dates, period flag,
    // text, VAT type and the stored breakdown code; the tariff and the flags stay.
    TLineaTarifaVenta &Assign(const TLineaTarifaVenta &otra);
    // One TARIFASVENTA row under the holding tariff's code (a line without a
    // registration date gets the moment of the insert, in the object too).
    // Returns the rows affected.
    int Insertar(db::Statement &s);
    // The line's row under its number, written over the stored one or added;
    // a new line without a registration date gets the moment of the save, a
    // line read keeps the date it was read with. Returns the rows affected.
    int Guardar(db::Statement &s);
    // The line from the tariff's joined row (every column required), its VAT
    // type from the joined IVA columns. The flags are set even when a step
    // fails; the failure still reaches the caller.
    void SetDatos(const db::Query &ds);
    void SetNumLin(int numLin) { NUMLIN_ = numLin; }

    double PTV = 0.0;     // sale price
    double DTO = 0.0;     // discount percentage
    double IMPDTO = 0.0;  // discount amount
    db::DateTime FECHAALTA;     // 0: a new line is stamped with the moment of its save
    db::DateTime FECHAINICIAL;  // 0: no period start
    db::DateTime FECHAFINAL;    // 0: no period end
    bool PERIODOACTIVO = false;
    std::string CONCEPTO;
    int NUMLIN_ = 0;  // its number in the tariff, from 0; kept by every save
    bool Nuevo = true;
    bool Cargado = false;
    bool Modificado = false;
    TTarifaVenta *TARIFA_ = nullptr;  // the holding tariff, not owned
    // The article with parts of its own; its breakdown set's selection is the
    // line's breakdown (DESGLOSE_).
    const ArticuloSuelto ARTICULO_;
    const std::unique_ptr<TIva> IVA_;                // code 0 or less: none
    const std::unique_ptr<TSubFamilia> SUBFAMILIA_;  // empty code: none; holds a family of its own
    const std::unique_ptr<TFamilia> FAMILIA_;        // empty code: none

private:
    // Every column of the row but TARIFA_, as both writes bind them.
    SqlParams Parametros() const;
    // The row as the tariff's read found it.
    framework::TFilaLeida Fila;
    // DESGLOSE_ as read: the article carries its code only, so its breakdown
    // set seldom holds the stored breakdown; a read and save keeps the code.
    std::int32_t DesgloseLeido = 0;
    // The breakdown code written: the article's selected breakdown, else the
    // code read (0 for a new line).
    std::int32_t Desglose() const;
};

class TTarifaVenta : public TObjetoGestion {
public:
    TTarifaVenta();
    ~TTarifaVenta() override;

    void Init() override;  // code 0, no description, no lines
    // The header, then one line per row from the first until a row whose
    // NUMLIN_ is NULL (a tariff without lines has one such row). A data set
    // without NUMLIN_ loads the header only.
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;
    // The header, then the lines (GuardarLineas), all or nothing: a refusal
    // reaches the caller in Spanish, naming the tariff. Returns the header's
    // rows affected.
    int Insertar(db::Statement &s) override;
    // The tariff joined to its lines and their VAT types. Returns the rows
    // read: the number of lines, 1 for a tariff without lines.
    int Consultar(db::Query &q) override;
    // The header only: the lines stay until EliminarLineas.
    int Eliminar(db::Statement &s) override;
    // The root's memory and the numbers a save gives its new rows.
    void Recordar(framework::TRecuerdo &r) override;
    // The header, then the lines replaced (GuardarLineas), all or nothing as
    // Insertar. Returns the header's rows affected.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(TARIFA_); }
    void SetKeyValue(const db::Value &value) override { TARIFA_ = static_cast<std::int32_t>(value.toInt64()); }
    std::string GetDescripcion() const override { return DESCTARIFA; }
    virtual int EliminarLineas(db::Statement &s);  // every stored line of the tariff
    virtual int ClearLineas();                     // the number of lines freed

    // Code, description and a copy of every line, in order.
    TTarifaVenta &Assign(const TTarifaVenta &otra);
    void SetCodigo(std::int32_t codigo) { TARIFA_ = codigo; }
    // A new line of this tariff, appended.
    TLineaTarifaVenta &AddLinea();
    TLineaTarifaVenta &GetLinea(int index) const;  // throws std::out_of_range
    void RenumerarLineas();  // each line's position becomes its NUMLIN_
    // Each line under its own number (a new one after the highest stored or
    // held); stored lines no longer listed go. Returns the number of lines.
    int GuardarLineas(db::Statement &s);

    std::int32_t TARIFA_ = 0;
    std::string DESCTARIFA;
    std::vector<std::unique_ptr<TLineaTarifaVenta>> Lineas;

private:
    framework::TFilaLeida Fila;  // of the TARIFAVENTA row read
};
