#pragma once
// What a kitchen monitor definition needs to sound its alerts: tones, a sound
// file and a spoken text. The business library holds no audio code; the
// kitchen program installs its player at start, tests install a recorder.
// Every call returns at once: the sound goes on in the background.
#include <string>

class TReproductorAvisos {
public:
    virtual ~TReproductorAvisos() = default;

    // `veces` tones of `frecuenciaHz` lasting `duracionMs` each, one after the other.
    virtual void Pitidos(int frecuenciaHz, int duracionMs, int veces) = 0;
    // Plays an existing sound file. A failure to play it is shown to the
    // user by the player ("Aviso acústico") and goes no further.
    virtual void ReproducirSonido(const std::string &fichero) = 0;
    // Speaks the text. A voice index of 0 or more picks that installed voice
    // first; an index without a voice (or no voice at all) throws
    // std::runtime_error before anything is spoken.
    virtual void Hablar(const std::string &texto, int indiceVoz) = 0;
};

// The installed player; until one is installed, a player that stays silent.
TReproductorAvisos &GetReproductorAvisos();
// Installs a player (not owned); nullptr restores the silent one. Returns the previous one.
TReproductorAvisos *SetReproductorAvisos(TReproductorAvisos *reproductor);
