/*
 * Turns text into 16-bit samples with one espeak-ng engine per process. Voces, Error and
 * Sintetizar all pass through a one-time start, which leaves either a positive frecuencia_ and the
 * voice list or a text in error_. Sintetizar then selects the voice and runs the engine under
 * motor_, while the library hands blocks of samples to RecogerMuestras.
 */
#include "monitor/alerts/SintetizadorVoz.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Called repeatedly during a synthesis. Each block is appended to the vector that Sintetizar
// passed as user data; a null wav, which marks the end, adds nothing.
int RecogerMuestras(short *wav, int n, espeak_EVENT *eventos)
{
    if (wav && n > 0 && eventos) {
        auto *destino = static_cast<std::vector<std::int16_t> *>(eventos->user_data);
        if (destino) destino->insert(destino->end(), wav, wav + n);
    }
    return 0;  // go on
}

}  // namespace

TSintetizadorVoz &TSintetizadorVoz::Instancia()
{
    static TSintetizadorVoz instancia;
    return instancia;
}

void TSintetizadorVoz::Iniciar()
{
    std::lock_guard<std::mutex> lock(motor_);
    // The engine's own start (espeak_Initialize) ends the process when its
    // data cannot be loaded; started step by step, it answers an error.
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT contexto = nullptr;
    espeak_ng_STATUS estado = espeak_ng_Initialize(&contexto);
    espeak_ng_ClearErrorContext(&contexto);
    // Synchronous mode makes espeak_Synth return after the last callback, so Sintetizar can
    // collect into a local vector.
    if (estado == ENS_OK) estado = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (estado != ENS_OK) {
        char texto[512] = "";
        espeak_ng_GetStatusCodeMessage(estado, texto, sizeof texto);
        error_ = std::string("No se puede iniciar el sintetizador de voz espeak-ng: ") + texto;
        return;
    }
    const int frecuencia = espeak_ng_GetSampleRate();
    if (frecuencia <= 0) {
        error_ = "No se puede iniciar el sintetizador de voz espeak-ng";
        return;
    }
    // Set once both checks have passed, so zero tells Sintetizar that the start failed.
    frecuencia_ = frecuencia;
    espeak_SetSynthCallback(RecogerMuestras);

    espeak_VOICE filtro{};
    filtro.languages = "es";
    const espeak_VOICE **lista = espeak_ListVoices(&filtro);
    for (int i = 0; lista && lista[i]; ++i) {
        const std::string id = lista[i]->identifier ? lista[i]->identifier : "";
        // MBROLA voices need an external synthesiser that is seldom installed.
        if (id.empty() || id.rfind("mb/", 0) == 0) continue;
        voces_.push_back(id);
    }
    // Moves "roa/es" to the front, where index 0 finds it, and keeps the other voices in the
    // engine's order.
    std::stable_sort(voces_.begin(), voces_.end(), [](const std::string &a, const std::string &b) {
        return a == "roa/es" && b != "roa/es";
    });
}

const std::vector<std::string> &TSintetizadorVoz::Voces()
{
    // Concurrent first callers wait here until the start ends. A failed start returns normally, so
    // it is not tried again.
    std::call_once(iniciado_, [this] { Iniciar(); });
    return voces_;
}

const std::string &TSintetizadorVoz::Error()
{
    Voces();
    return error_;
}

TSintetizadorVoz::Audio TSintetizadorVoz::Sintetizar(const std::string &texto, const std::string &voz)
{
    // Must precede the lock: Iniciar takes motor_ itself, and the mutex is not recursive.
    Voces();
    std::lock_guard<std::mutex> lock(motor_);
    if (frecuencia_ <= 0) throw std::runtime_error(error_);
    // The selected voice is global to the engine, so selection and synthesis share one lock.
    if (espeak_SetVoiceByName(voz.c_str()) != EE_OK)
        throw std::runtime_error("No se puede seleccionar la voz \"" + voz + "\"");
    Audio audio;
    audio.frecuenciaMuestreo = frecuencia_;
    // The size includes the terminating null.
    const espeak_ERROR r = espeak_Synth(texto.c_str(), texto.size() + 1, 0, POS_CHARACTER, 0,
                                        espeakCHARS_UTF8, nullptr, &audio.muestras);
    if (r != EE_OK) throw std::runtime_error("Error del sintetizador de voz espeak-ng (" + std::to_string(r) + ")");
    return audio;
}
