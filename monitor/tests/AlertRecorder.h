#pragma once
// The alerts the monitor sounds, recorded instead of played.
#include "catalogue/ReproductorAvisos.h"

#include <stdexcept>
#include <string>

class AlertRecorder : public TReproductorAvisos {
public:
    AlertRecorder() { previous_ = SetReproductorAvisos(this); }
    ~AlertRecorder() override { SetReproductorAvisos(previous_); }
    int Tones = 0, Spoken = 0;
    std::string SpeechError;  // not empty: speaking fails with it, as without a voice
    void Pitidos(int, int, int) override { ++Tones; }
    void ReproducirSonido(const std::string &) override {}
    void Hablar(const std::string &, int) override
    {
        ++Spoken;
        if (!SpeechError.empty()) throw std::runtime_error(SpeechError);
    }

private:
    TReproductorAvisos *previous_ = nullptr;
};
