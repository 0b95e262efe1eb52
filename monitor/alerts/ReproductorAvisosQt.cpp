/*
 * Plays alerts over three separate paths. Pitidos builds tones and hands them straight to
 * Reproducir, while ReproducirSonido drives a media player. Hablar checks the voice and queues the
 * text; the worker thread takes it from the queue, synthesises it and emits vozSintetizada, whose
 * queued handler brings the samples back to this object's thread for Reproducir. The worker shares
 * cola_ and terminar_ with the other methods under colaMutex_, and leaves the sinks, buffers and
 * player to the object's thread.
 */
#include "monitor/alerts/ReproductorAvisosQt.h"

#include "framework/Log.h"
#include "framework/MessageHook.h"
#include "monitor/alerts/SintetizadorVoz.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>

namespace {
constexpr int kFrecuenciaTonos = 44100;
constexpr int kFundidoMs = 5;
}  // namespace

TReproductorAvisosQt::TReproductorAvisosQt(QObject *parent) : QObject(parent)
{
    // The explicit queued connection makes the handler run in this object's thread although the
    // signal comes from the worker, so voz_ needs no lock. The connection is made before the
    // thread starts.
    connect(this, &TReproductorAvisosQt::vozSintetizada, this,
            [this](int frecuencia, QByteArray datos) {
                // The bytes are copied into a vector of 16-bit samples, which gives them the right
                // alignment; the integer division would drop an odd trailing byte.
                std::vector<std::int16_t> muestras(static_cast<std::size_t>(datos.size()) / sizeof(std::int16_t));
                std::memcpy(muestras.data(), datos.constData(), muestras.size() * sizeof(std::int16_t));
                Reproducir(voz_, muestras, frecuencia);
            },
            Qt::QueuedConnection);
    trabajador_ = std::thread([this] { Trabajador(); });
}

TReproductorAvisosQt::~TReproductorAvisosQt()
{
    {
        // The flag changes under the mutex so that the worker cannot miss the wake-up between
        // testing its condition and going to sleep. Phrases still waiting are dropped, but one
        // already being synthesised is finished before join returns.
        std::lock_guard<std::mutex> lock(colaMutex_);
        terminar_ = true;
        cola_.clear();
    }
    colaCambio_.notify_all();
    // Joining comes before any member is torn down, because the worker uses the queue, the mutex
    // and this object's signal until it ends.
    trabajador_.join();
    Parar(tonos_);
    Parar(voz_);
    if (player_) player_->stop();
}

bool TReproductorAvisosQt::HayDispositivo()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

std::vector<std::int16_t> TReproductorAvisosQt::GenerarTonos(int frecuenciaMuestreo, int frecuenciaHz,
                                                              int duracionMs, int veces)
{
    std::vector<std::int16_t> muestras;
    if (frecuenciaMuestreo <= 0 || frecuenciaHz <= 0 || duracionMs <= 0 || veces <= 0) return muestras;
    // Sample counts, rounded down. The cast comes first so that the product is computed in size_t:
    // at 44100 Hz, 120 ms gives 5292 samples and the 40 ms pause 1764, so two such tones take
    // 12348 samples, or 280 ms.
    const std::size_t porTono = static_cast<std::size_t>(frecuenciaMuestreo) * duracionMs / 1000;
    const std::size_t pausa = static_cast<std::size_t>(frecuenciaMuestreo) * kPausaEntreTonosMs / 1000;
    // Capping the fade at half the tone keeps the rise and the fall from overlapping in very short
    // tones. At 44100 Hz the 5 ms fade is 220 samples.
    const std::size_t fundido =
        std::min(porTono / 2, static_cast<std::size_t>(frecuenciaMuestreo) * kFundidoMs / 1000);
    // Tones peak at half of full scale, about 16384.
    const double amplitud = 0.5 * 32767.0;
    const double paso = 2.0 * std::numbers::pi * frecuenciaHz / frecuenciaMuestreo;
    muestras.reserve(veces * porTono + (veces - 1) * pausa);
    for (int t = 0; t < veces; ++t) {
        if (t > 0) muestras.insert(muestras.end(), pausa, 0);
        for (std::size_t i = 0; i < porTono; ++i) {
            double envolvente = 1.0;
            // The gain rises linearly from 0 at the first sample and falls back to 0 at the last;
            // with a 220-sample fade, sample 110 has gain 0.5.
            if (fundido > 0 && i < fundido) envolvente = double(i) / fundido;
            if (fundido > 0 && porTono - 1 - i < fundido) envolvente = double(porTono - 1 - i) / fundido;
            muestras.push_back(static_cast<std::int16_t>(std::lround(amplitud * envolvente * std::sin(paso * i))));
        }
    }
    return muestras;
}

QByteArray TReproductorAvisosQt::Convertir(const std::vector<std::int16_t> &muestras, int frecuenciaMuestreo,
                                           const QAudioFormat &formato)
{
    QByteArray datos;
    const int destino = formato.sampleRate();
    const int canales = std::max(1, formato.channelCount());
    if (muestras.empty() || frecuenciaMuestreo <= 0 || destino <= 0) return datos;
    // The duration is kept while the sample count changes: 4410 samples at 44100 Hz become 4800 at
    // 48000 Hz, both 100 ms.
    const std::size_t n =
        static_cast<std::size_t>(static_cast<double>(muestras.size()) * destino / frecuenciaMuestreo);
    const int bytes = formato.bytesPerSample();
    datos.resize(static_cast<qsizetype>(n * canales * bytes));
    char *out = datos.data();
    for (std::size_t i = 0; i < n; ++i) {
        // Linear interpolation between the two nearest source samples.
        const double pos = static_cast<double>(i) * frecuenciaMuestreo / destino;
        // Going from 44100 to 48000 Hz, output sample 1 falls at position 0.91875, so it mixes
        // 8.125% of source sample 0 with 91.875% of sample 1. Both indices are clamped, so
        // positions past the end repeat the last sample.
        const std::size_t a = std::min(static_cast<std::size_t>(pos), muestras.size() - 1);
        const std::size_t b = std::min(a + 1, muestras.size() - 1);
        const double f = pos - static_cast<double>(a);
        const double v = muestras[a] * (1.0 - f) + muestras[b] * f;
        // The mono value is written once per channel, interleaved, as a sink expects its frames.
        for (int c = 0; c < canales; ++c) {
            switch (formato.sampleFormat()) {
            case QAudioFormat::UInt8: {
                const auto s = static_cast<std::uint8_t>(std::lround(v / 256.0) + 128);
                std::memcpy(out, &s, 1);
                break;
            }
            case QAudioFormat::Int32: {
                const auto s = static_cast<std::int32_t>(std::lround(v * 65536.0));
                std::memcpy(out, &s, 4);
                break;
            }
            case QAudioFormat::Float: {
                const auto s = static_cast<float>(v / 32768.0);
                std::memcpy(out, &s, 4);
                break;
            }
            default: {
                const auto s = static_cast<std::int16_t>(std::lround(v));
                std::memcpy(out, &s, 2);
                break;
            }
            }
            out += bytes;
        }
    }
    return datos;
}

// Releases whatever the channel is playing; on an idle channel it does nothing, so it can be
// called repeatedly.
void TReproductorAvisosQt::Parar(Canal &canal)
{
    if (canal.sink) {
        // Disconnecting comes first because stop() changes the sink's state, which would call the
        // handler set in Reproducir and enter Parar again for the same sink.
        canal.sink->disconnect(this);
        canal.sink->stop();
        // Deletion is deferred because Parar may be running inside a signal of this very sink.
        canal.sink->deleteLater();
        canal.sink = nullptr;
    }
    if (canal.buffer) {
        canal.buffer->deleteLater();
        canal.buffer = nullptr;
    }
}

void TReproductorAvisosQt::Reproducir(Canal &canal, const std::vector<std::int16_t> &muestras,
                                      int frecuenciaMuestreo)
{
    const QAudioDevice dispositivo = QMediaDevices::defaultAudioOutput();
    // Returning before Parar means that an empty request leaves the current sound playing.
    if (dispositivo.isNull() || muestras.empty()) return;
    QAudioFormat formato;
    formato.setSampleRate(frecuenciaMuestreo);
    formato.setChannelCount(1);
    formato.setSampleFormat(QAudioFormat::Int16);
    // The samples' own format is tried first; otherwise the device's preferred one is used and
    // Convertir adapts rate, channels and sample type.
    if (!dispositivo.isFormatSupported(formato)) formato = dispositivo.preferredFormat();
    if (!formato.isValid()) return;

    Parar(canal);
    canal.buffer = new QBuffer(this);
    canal.buffer->setData(Convertir(muestras, frecuenciaMuestreo, formato));
    canal.buffer->open(QIODevice::ReadOnly);
    canal.sink = new QAudioSink(dispositivo, formato, this);
    QAudioSink *sink = canal.sink;
    Canal *c = &canal;
    // Comparing sinks makes a late signal from a replaced sink harmless to its successor. The
    // pointer c refers to a channel that is a member of this object.
    connect(sink, &QAudioSink::stateChanged, this, [this, sink, c](QAudio::State estado) {
        // Idle: everything was played; Stopped: the device failed.
        if (c->sink == sink && (estado == QAudio::IdleState || estado == QAudio::StoppedState)) Parar(*c);
    });
    sink->start(canal.buffer);
    // The local pointer is used because start() may already have run the handler, leaving
    // canal.sink null; the deferred deletion keeps the sink itself alive here.
    if (sink->error() != QAudio::NoError) Parar(canal);
}

TReproductorAvisosQt::Tono TReproductorAvisosQt::TonoDeMensaje(int tipoIcono)
{
    switch (tipoIcono) {
    case 16: return {330, 300, 2};   // error: low and long
    case 32: return {880, 120, 2};   // question: two short high tones
    case 48: return {587, 200, 1};   // warning
    case 64: return {1175, 120, 1};  // information: one short high tone
    default: return {};
    }
}

void TReproductorAvisosQt::SonidoDeMensaje(int tipoIcono)
{
    const Tono t = TonoDeMensaje(tipoIcono);
    if (t.veces > 0) Pitidos(t.frecuenciaHz, t.duracionMs, t.veces);
}

void TReproductorAvisosQt::Pitidos(int frecuenciaHz, int duracionMs, int veces)
{
    if (!HayDispositivo()) return;
    Reproducir(tonos_, GenerarTonos(kFrecuenciaTonos, frecuenciaHz, duracionMs, veces), kFrecuenciaTonos);
}

void TReproductorAvisosQt::ReproducirSonido(const std::string &fichero)
{
    if (!HayDispositivo()) return;
    if (!player_) {
        player_ = new QMediaPlayer(this);
        salida_ = new QAudioOutput(this);
        player_->setAudioOutput(salida_);
        connect(player_, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString &mensaje) { ErrorDeSonido(mensaje); });
    }
    // The output is chosen again on each call, so a change of default device takes effect with the
    // next sound.
    salida_->setDevice(QMediaDevices::defaultAudioOutput());
    // Stopping rewinds the player, so asking for the same file again starts it from the beginning.
    player_->stop();
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(fichero)));
    player_->play();
}

void TReproductorAvisosQt::ErrorDeSonido(const QString &mensaje)
{
    ShowCustomMessage("Error reproduciendo sonido de aviso:\n\n" + mensaje.toStdString(), "Aviso acústico",
                      mb::IconError, 0, true, false);
}

void TReproductorAvisosQt::Hablar(const std::string &texto, int indiceVoz)
{
    // The engine starts here, with the first alert that speaks: a failure is
    // the caller's error, as choosing the voice is.
    TSintetizadorVoz &sintetizador = TSintetizadorVoz::Instancia();
    const std::vector<std::string> &voces = sintetizador.Voces();
    // Tested before the empty list, since a failed start also leaves no voices and its message
    // tells more.
    if (!sintetizador.Error().empty()) throw std::runtime_error(sintetizador.Error());
    if (voces.empty()) throw std::runtime_error("No hay ninguna voz instalada para los avisos hablados");
    // With three voices, indices 0 to 2 are valid and 3 throws; a negative index falls back to
    // voice 0.
    if (indiceVoz >= static_cast<int>(voces.size()))
        throw std::runtime_error("No existe la voz número " + std::to_string(indiceVoz));
    const std::string &voz = voces[static_cast<std::size_t>(std::max(indiceVoz, 0))];
    {
        std::lock_guard<std::mutex> lock(colaMutex_);
        cola_.push_back({texto, voz});
    }
    colaCambio_.notify_one();
}

void TReproductorAvisosQt::Trabajador()
{
    for (;;) {
        Peticion peticion;
        {
            std::unique_lock<std::mutex> lock(colaMutex_);
            colaCambio_.wait(lock, [this] { return terminar_ || !cola_.empty(); });
            // Checked before taking a request, so shutdown wins over pending work.
            if (terminar_) return;
            // The request is moved out and the lock released before synthesis, so Hablar can queue
            // more text meanwhile.
            peticion = std::move(cola_.front());
            cola_.pop_front();
        }
        // The catch sits inside the loop: a phrase that fails is logged and the next one still
        // gets its turn, whereas an exception leaving the thread function would end the process.
        try {
            const TSintetizadorVoz::Audio audio = TSintetizadorVoz::Instancia().Sintetizar(peticion.texto, peticion.voz);
            // This constructor copies the bytes, which must outlive audio until the queued handler
            // runs.
            QByteArray datos(reinterpret_cast<const char *>(audio.muestras.data()),
                             static_cast<qsizetype>(audio.muestras.size() * sizeof(std::int16_t)));
            emit vozSintetizada(audio.frecuenciaMuestreo, datos);
        } catch (const std::exception &e) {
            framework::logError(std::string("Aviso hablado: ") + e.what());
        }
    }
}
