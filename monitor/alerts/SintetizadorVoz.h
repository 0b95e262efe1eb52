#pragma once
// Spanish speech synthesis with espeak-ng, to samples in memory: the kitchen
// program plays them itself, so synthesis never touches an audio device.
//
// espeak-ng keeps global state: the one instance serialises every synthesis.
// Call Sintetizar off the GUI thread; it takes tens of milliseconds per phrase.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class TSintetizadorVoz {
public:
    static TSintetizadorVoz &Instancia();

    // The installed Spanish voices (espeak-ng identifiers), the voice of Spain
    // first. Empty when espeak-ng cannot start (no data installed). The first
    // call starts the engine; later calls only read the list. Nothing starts
    // the engine before speech is first needed.
    const std::vector<std::string> &Voces();
    // Why the engine could not start; empty when it runs (starts it too).
    const std::string &Error();

    struct Audio {
        int frecuenciaMuestreo = 0;          // samples per second, mono
        std::vector<std::int16_t> muestras;  // signed 16-bit PCM
    };
    // Throws std::runtime_error when the engine or the voice fails.
    Audio Sintetizar(const std::string &texto, const std::string &voz);

private:
    TSintetizadorVoz() = default;
    void Iniciar();

    std::once_flag iniciado_;
    std::mutex motor_;  // every espeak-ng call after start-up
    int frecuencia_ = 0;
    std::vector<std::string> voces_;
    std::string error_;
};
