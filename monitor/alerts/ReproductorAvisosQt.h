#pragma once
// The kitchen program's alert player: generated tones and synthesised speech
// through QAudioSink, sound files through QMediaPlayer. Nothing here blocks
// the GUI thread: tones and speech play from memory buffers the sink pulls,
// speech is synthesised on a worker thread of its own, and a media player
// reports its failures later through errorOccurred. A machine without an
// audio output plays nothing and reports nothing.
#include "catalogue/ReproductorAvisos.h"

#include <QByteArray>
#include <QObject>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QAudioFormat;
class QAudioOutput;
class QAudioSink;
class QBuffer;
class QMediaPlayer;

class TReproductorAvisosQt : public QObject, public TReproductorAvisos {
    Q_OBJECT
public:
    explicit TReproductorAvisosQt(QObject *parent = nullptr);
    ~TReproductorAvisosQt() override;

    void Pitidos(int frecuenciaHz, int duracionMs, int veces) override;
    void ReproducirSonido(const std::string &fichero) override;
    void Hablar(const std::string &texto, int indiceVoz) override;

    // Whether the system offers an audio output now.
    static bool HayDispositivo();

    // The sound of a message box of each icon type (16 error, 32 question,
    // 48 warning, 64 information), each a tone of its own as the platform's
    // message sounds are; no tone (veces 0) for any other type.
    struct Tono {
        int frecuenciaHz = 0, duracionMs = 0, veces = 0;
    };
    static Tono TonoDeMensaje(int tipoIcono);
    void SonidoDeMensaje(int tipoIcono);

    // The tones as mono 16-bit PCM: each tone with short fades (no clicks),
    // a short silence between tones so that they are heard apart.
    static std::vector<std::int16_t> GenerarTonos(int frecuenciaMuestreo, int frecuenciaHz, int duracionMs,
                                                  int veces);
    static constexpr int kPausaEntreTonosMs = 40;
    // Mono 16-bit PCM converted to the device's format (rate, channels, sample type).
    static QByteArray Convertir(const std::vector<std::int16_t> &muestras, int frecuenciaMuestreo,
                                const QAudioFormat &formato);

signals:
    // A synthesised text is ready to play (emitted on the worker thread, queued to this one).
    void vozSintetizada(int frecuenciaMuestreo, QByteArray muestras);

private:
    // One voice of sound at a time per kind: a new alert replaces the one still playing.
    struct Canal {
        QAudioSink *sink = nullptr;
        QBuffer *buffer = nullptr;
    };
    void Reproducir(Canal &canal, const std::vector<std::int16_t> &muestras, int frecuenciaMuestreo);
    void Parar(Canal &canal);
    void Trabajador();
    void ErrorDeSonido(const QString &mensaje);

    Canal tonos_, voz_;
    QMediaPlayer *player_ = nullptr;
    QAudioOutput *salida_ = nullptr;

    struct Peticion {
        std::string texto, voz;
    };
    std::mutex colaMutex_;
    std::condition_variable colaCambio_;
    std::deque<Peticion> cola_;
    bool terminar_ = false;
    std::thread trabajador_;
};
