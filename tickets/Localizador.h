#pragma once
// A place where a sale happens: a table ("MESA") or a bar place ("BARRA") of a
// room, with what a room plan needs to draw it. Tables and bar places are
// numbered apart: M01, M02… and B01, B02…
#include "framework/Font.h"
#include "framework/FilaLeida.h"
#include "framework/Picture.h"
#include "framework/TObjetoGestion.h"

#include <memory>
#include <string>
#include <vector>

class TConjuntoDocsVenta;
class TLocalizador;

// A room of a room plan; whoever builds the plan owns it, its places only point to it.
struct TSalon {
    int SALON_ = 0;
    std::string NOMBRE;
    int CODIMAGEN_ = 0;
    std::vector<TLocalizador *> Localizadores;  // not owned
};

class TLocalizador : public TObjetoGestion {
public:
    TLocalizador();
    ~TLocalizador() override;

    void Init() override;  // code and kind stay; what the last read held is forgotten
    // The first free code of the kind: stored places and the room's places
    // count as taken. Empty when the kind is neither BARRA nor MESA, or when
    // no code of three characters is left.
    db::Value GetPrimerCodigoLibre(db::Query &q) override;
    void SetDatos(const db::Query &ds) override;
    bool Existe(db::Query &q) override;
    int Insertar(db::Statement &s) override;  // stores the code upper-cased
    int Consultar(db::Query &q) override;
    int Eliminar(db::Statement &s) override;
    // SALON: the linked room's number (NULL for a room numbered 0); without
    // a linked room, the room the place was read with, so that a place read
    // and saved stays in its room. What the row read held stays while the
    // object's value is unchanged. A refusal throws, naming the place.
    int Actualizar(db::Statement &s) override;
    db::Value GetKeyValue() const override { return db::Value(LOCALIZADOR_); }
    void SetKeyValue(const db::Value &value) override { LOCALIZADOR_ = value.toString(); }
    std::string GetDescripcion() const override { return DESCLOC.empty() ? LOCALIZADOR_ : DESCLOC; }
    std::string GetDescripcionAux() const override { return std::to_string(CODIMAGEN_); }

    void SetCodigo(const std::string &value) { LOCALIZADOR_ = value; }
    void SetTipo(const std::string &value) { TIPO = value; }
    void SetTarifa(const std::string &value) { TARIFA = value; }
    void SetNComensales(int value) { NCOMENSALES = value; }

    // FONT_STYLE holds one style number (0 bold … 3 strike-out): the highest
    // of the font's styles, NULL for none; reading gives that single style.
    static db::Value EstiloAColumna(const TFont &font);
    static std::uint8_t ColumnaAEstilo(int value);

    std::string LOCALIZADOR_;
    std::string TIPO;  // "BARRA" or "MESA"
    std::string DESCLOC;
    std::string TARIFA = "1";
    int NCOMENSALES = 0;
    int PIXELS_LEFT = 0;
    int PIXELS_TOP = 0;
    int PIXELS_WIDTH = 0;
    int PIXELS_HEIGHT = 0;
    int CODIMAGEN_ = 0;  // the place's picture in IMAGENES_SALON
    TFont Font;
    TPicture Imagen;  // read only
    bool LOCVISIBLE = true;
    std::int16_t LOCANGLE = 0;
    std::unique_ptr<TConjuntoDocsVenta> Documentos;
    TSalon *Salon = nullptr;  // not owned

private:
    SqlParams Parametros() const;
    SqlParams ParametrosActualizacion() const;  // every parameter of the update
    // The row read: written back, it keeps what was not changed (its room
    // among it).
    framework::TFilaLeida Fila;
};
