#pragma once
// A kitchen monitor definition (table ZELTORA): what one kitchen screen shows
// and how it calls for attention when new orders arrive.
//
// A plain definition can only beep; a definition built with a player (the
// monitor the main window shows) also plays its sound file and speaks its
// text. Tones of plain definitions go through the installed player.
#include "catalogue/ReproductorAvisos.h"
#include "framework/ConjuntoBaseClass.h"
#include "catalogue/DispositivoSalida.h"
#include "framework/Font.h"

#include <array>
#include <cstdint>
#include <string>

class TZeltora : public TDispositivoSalida {
public:
    // Display names of the modes, indexed by MODO.
    static constexpr std::array<const char *, 4> NombresModo = {
        "Modo Restaurante", "Modo Fastfood", "Modo Comanda sin Orden", "Modo Comanda con Orden"};

    // Alert kinds of TIPOAVISO; any other value gives no alert.
    static constexpr int AvisoPitidos = 1;
    static constexpr int AvisoFicheroSonido = 2;
    static constexpr int AvisoTexto = 3;

    TZeltora();
    // With a player of its own (not owned): sound files and speech too.
    explicit TZeltora(TReproductorAvisos &reproductor);
    ~TZeltora() override;

    void Init() override;
    void SetDatos(const db::Query &ds) override;
    int Insertar(db::Statement &s) override;
    int Actualizar(db::Statement &s) override;
    bool Buscar(db::Query &q, bool porNombre) override;

    // Copies code, name, MODO, ANCHOCOMANDA, TIPOAVISO, PATHSONIDOAVISO,
    // TEXTOTTSAVISO, ULTHORAFINAL, both fonts and SALON_; empties the routed
    // articles. MAXTIEMPOPREPARACION, IDXVOICE and the player stay this object's.
    TZeltora &Assign(const TZeltora &otro);

    // The alert of TIPOAVISO. The text is not used. Errors of voice selection
    // reach the caller.
    void Avisar(const std::string &texto = "");
    // Three tones of 2500 Hz lasting 250 ms each; returns at once.
    void AvisoPitido();
    // The given file, or PATHSONIDOAVISO when empty, without its double quotes;
    // nothing when the file does not exist or the definition has no player.
    void AvisoSonido(const std::string &fichero = "");
    // The given text, or TEXTOTTSAVISO when empty; nothing when that is empty
    // or the definition has no player. A voice index of 0 or more picks that voice.
    void AvisoVoz(const std::string &texto = "", int indiceVoz = 0);

    bool TieneReproductor() const { return reproductor_ != nullptr; }
    // The name of a mode, or empty text outside 0 to 3.
    static std::string NombreModo(int modo);

    // Fields, named after their columns.
    std::int16_t MODO = 0;                  // 0 to 3, NombresModo
    std::int16_t TIPOAVISO = AvisoPitidos;
    std::string PATHSONIDOAVISO;
    std::string TEXTOTTSAVISO;
    std::int16_t MAXTIEMPOPREPARACION = 0;  // minutes; above 0 marks late orders
    std::int16_t ULTHORAFINAL = 4;          // hours finished orders stay visible
    std::int16_t ANCHOCOMANDA = 270;        // width of an order panel in pixels
    std::int16_t IDXVOICE = 0;              // stored only
    TFont HeaderFont;                       // HEADERFONTNAME, HEADERFONTCOLOR, HEADERFONTSIZE
    TFont ContentFont;                      // CONTENTFONTNAME, CONTENTFONTCOLOR, CONTENTFONTSIZE
    std::int32_t SALON_ = 0;                // room shown; 0 or less: every room

    static TFont FuenteInicial();  // "Arial", 11, clWindowText, no style

private:
    SqlParams Parametros() const;
    TReproductorAvisos *reproductor_ = nullptr;
};

// Every monitor definition, ordered by code.
class TConjuntoMonitores : public TConjunto<TZeltora> {
public:
    int Cargar(db::Query &q) override;
    // The first definition whose code is exactly the text (case-sensitive), or -1.
    virtual int IndexOf(const std::string &codigo) const;
};
