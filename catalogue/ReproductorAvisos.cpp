/*
 * Holds one program-wide pointer to the alert player; while it is null, callers get a silent
 * object, so they need no null check.
 */
#include "catalogue/ReproductorAvisos.h"

namespace {

class TReproductorSilencioso : public TReproductorAvisos {
public:
    void Pitidos(int, int, int) override {}
    void ReproducirSonido(const std::string &) override {}
    void Hablar(const std::string &, int) override {}
};

TReproductorSilencioso silencioso;
TReproductorAvisos *instalado = nullptr;

}  // namespace

TReproductorAvisos &GetReproductorAvisos()
{
    return instalado ? *instalado : silencioso;
}

TReproductorAvisos *SetReproductorAvisos(TReproductorAvisos *reproductor)
{
    // Null when the silent player was in use; passing it back restores that.
    TReproductorAvisos *previo = instalado;
    instalado = reproductor;
    return previo;
}
