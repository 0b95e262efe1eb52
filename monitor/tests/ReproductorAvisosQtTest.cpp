#include "monitor/alerts/ReproductorAvisosQt.h"
#include "monitor/alerts/SintetizadorVoz.h"

#include "testsupport/ChildProcess.h"
#include "testsupport/MessageRecorder.h"
#include "testsupport/QtTestApp.h"
#include "testsupport/TestDatabase.h"

#include <QAudioFormat>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <sstream>

namespace {

double Rms(const std::vector<std::int16_t> &s, std::size_t from = 0, std::size_t to = SIZE_MAX)
{
    to = std::min(to, s.size());
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

int SignChanges(const std::vector<std::int16_t> &s, std::size_t from, std::size_t to)
{
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return n;
}

TEST(SintetizadorVoz, SpanishVoiceIsInstalledAndComesFirst)
{
    const auto &voces = TSintetizadorVoz::Instancia().Voces();
    ASSERT_FALSE(voces.empty()) << "espeak-ng-data without Spanish voices";
    EXPECT_EQ(voces.front(), "roa/es");
    for (const auto &v : voces) EXPECT_NE(v.rfind("mb/", 0), 0u) << v;
}

TEST(SintetizadorVoz, SynthesisesTheTextToSamples)
{
    auto &sintetizador = TSintetizadorVoz::Instancia();
    const std::string voz = sintetizador.Voces().at(0);
    const auto corto = sintetizador.Sintetizar("Comanda nueva", voz);
    const auto largo =
        sintetizador.Sintetizar("Comanda nueva para la mesa doce, dos primeros y un postre con nata", voz);

    EXPECT_EQ(corto.frecuenciaMuestreo, 22050);
    const double segundos = double(corto.muestras.size()) / corto.frecuenciaMuestreo;
    EXPECT_GT(segundos, 0.4);
    EXPECT_LT(segundos, 5.0);
    EXPECT_GT(Rms(corto.muestras), 300.0) << "synthesis produced silence";
    // The text decides the length: a longer phrase takes clearly longer.
    EXPECT_GT(largo.muestras.size(), 2 * corto.muestras.size());
    // Accents and ñ pass through as UTF-8.
    EXPECT_GT(sintetizador.Sintetizar("¡Atención! Señal de cocción", voz).muestras.size(), 0u);
}

TEST(SintetizadorVoz, AnUnknownVoiceIsAnError)
{
    EXPECT_THROW(TSintetizadorVoz::Instancia().Sintetizar("hola", "no/existe"), std::runtime_error);
}

TEST(ReproductorAvisosQt, TonesAreGeneratedAtTheirFrequencyAndLength)
{
    const int rate = 44100;
    const auto s = TReproductorAvisosQt::GenerarTonos(rate, 2500, 250, 3);
    const std::size_t tono = rate / 4;
    const std::size_t pausa = std::size_t(rate) * TReproductorAvisosQt::kPausaEntreTonosMs / 1000;
    ASSERT_EQ(s.size(), 3 * tono + 2 * pausa);
    for (int t = 0; t < 3; ++t) {
        const std::size_t inicio = t * (tono + pausa);
        // 2500 Hz over 250 ms: 625 periods, two sign changes each.
        EXPECT_NEAR(SignChanges(s, inicio, inicio + tono), 1250, 6) << "tone " << t;
        EXPECT_GT(Rms(s, inicio, inicio + tono), 8000.0);
        if (t < 2) {
            EXPECT_EQ(Rms(s, inicio + tono, inicio + tono + pausa), 0.0) << "gap " << t;
        }
    }
    // Fades: the first and last samples of a tone are silent, so no clicks.
    EXPECT_EQ(s.front(), 0);
    EXPECT_EQ(s[tono - 1], 0);
    EXPECT_TRUE(TReproductorAvisosQt::GenerarTonos(rate, 2500, 0, 3).empty());
    EXPECT_TRUE(TReproductorAvisosQt::GenerarTonos(rate, 2500, 250, 0).empty());
}

TEST(ReproductorAvisosQt, ConvertsToTheDeviceFormat)
{
    std::vector<std::int16_t> mono = {0, 16384, -16384, 32767, -32768};
    QAudioFormat estereoFloat;
    estereoFloat.setSampleRate(22050);
    estereoFloat.setChannelCount(2);
    estereoFloat.setSampleFormat(QAudioFormat::Float);
    QByteArray f = TReproductorAvisosQt::Convertir(mono, 22050, estereoFloat);
    ASSERT_EQ(f.size(), qsizetype(5 * 2 * sizeof(float)));
    std::vector<float> v(10);
    std::memcpy(v.data(), f.constData(), f.size());
    EXPECT_FLOAT_EQ(v[2], 0.5f);
    EXPECT_FLOAT_EQ(v[3], 0.5f);  // the same sample on both channels
    EXPECT_FLOAT_EQ(v[8], -1.0f);

    // Twice the rate: twice the samples, the new ones interpolated.
    QAudioFormat mono16;
    mono16.setSampleRate(44100);
    mono16.setChannelCount(1);
    mono16.setSampleFormat(QAudioFormat::Int16);
    QByteArray d = TReproductorAvisosQt::Convertir({0, 1000}, 22050, mono16);
    ASSERT_EQ(d.size(), qsizetype(4 * sizeof(std::int16_t)));
    std::int16_t w[4];
    std::memcpy(w, d.constData(), sizeof w);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(w[1], 500);
    EXPECT_EQ(w[2], 1000);
}

// Every icon type of the message box sounds a tone of its own.
TEST(ReproductorAvisosQt, EachMessageIconTypeHasItsOwnTone)
{
    std::set<std::tuple<int, int, int>> tones;
    for (int type : {16, 32, 48, 64}) {
        const auto t = TReproductorAvisosQt::TonoDeMensaje(type);
        EXPECT_GT(t.veces, 0) << type;
        EXPECT_GT(t.frecuenciaHz, 0) << type;
        EXPECT_GT(t.duracionMs, 0) << type;
        tones.insert({t.frecuenciaHz, t.duracionMs, t.veces});
    }
    EXPECT_EQ(tones.size(), 4u);
    EXPECT_EQ(TReproductorAvisosQt::TonoDeMensaje(0).veces, 0);
    EXPECT_EQ(TReproductorAvisosQt::TonoDeMensaje(35).veces, 0);
}

TEST(ReproductorAvisosQt, AVoiceIndexWithoutAVoiceIsRaisedToTheCaller)
{
    testsupport::qtApp();
    TReproductorAvisosQt reproductor;
    const int voces = static_cast<int>(TSintetizadorVoz::Instancia().Voces().size());
    EXPECT_THROW(reproductor.Hablar("hola", voces), std::runtime_error);
    EXPECT_NO_THROW(reproductor.Hablar("hola", 0));
    EXPECT_NO_THROW(reproductor.Hablar("hola", -1));
}

TEST(ReproductorAvisosQt, SpeechIsSynthesisedOffTheGuiThread)
{
    testsupport::qtApp();
    TReproductorAvisosQt reproductor;
    QThread *hilo = nullptr;
    QObject::connect(&reproductor, &TReproductorAvisosQt::vozSintetizada, &reproductor,
                     [&hilo](int, QByteArray) { hilo = QThread::currentThread(); }, Qt::DirectConnection);
    QSignalSpy listo(&reproductor, &TReproductorAvisosQt::vozSintetizada);
    reproductor.Hablar("Nueva comanda en la barra", 0);
    // The worker may be done before a wait would begin (the spy's wait then
    // waits for a second signal that never comes): wait for the count.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listo.count() > 0; }, 10000));
    ASSERT_EQ(listo.count(), 1);
    EXPECT_EQ(listo.at(0).at(0).toInt(), 22050);
    EXPECT_GT(listo.at(0).at(1).toByteArray().size(), 22050);  // more than half a second of 16-bit samples
    EXPECT_NE(hilo, nullptr);
    EXPECT_NE(hilo, QThread::currentThread());
}

// With or without an audio device (CI has none), every alert returns and the
// player goes away cleanly, with speech still being synthesised.
TEST(ReproductorAvisosQt, EveryAlertReturnsAndThePlayerStopsCleanly)
{
    testsupport::qtApp();
    testsupport::MessageRecorder recorder;
    testsupport::TempDir dir;
    {
        TReproductorAvisosQt reproductor;
        reproductor.Pitidos(2500, 250, 3);
        reproductor.Pitidos(2500, 250, 3);  // replaces the tones still playing
        reproductor.Hablar("Nueva comanda", 0);
        reproductor.Hablar("Otra comanda", 0);
        QTest::qWait(100);
    }
    if (!TReproductorAvisosQt::HayDispositivo()) {
        EXPECT_TRUE(recorder.empty());
    }
}

// Without the speech data (ESPEAK_DATA_PATH at an empty folder) the player
// starts, tones still play, and speech is an error to the caller: nothing
// ends the program (the engine's own start calls exit()). Run in a child,
// since the engine starts once per process.
TEST(ReproductorAvisosQt, MissingSpeechDataIsAnErrorNotTheEnd)
{
    testsupport::TempDir dir;
    std::filesystem::create_directories(dir.file("vacio"));
    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const int status = testsupport::runProgram(
        {self, "--gtest_also_run_disabled_tests", "--gtest_filter=ReproductorAvisosQtChild.DISABLED_WithoutSpeechData"},
        {{"ESPEAK_DATA_PATH", dir.file("vacio")}, {"QT_QPA_PLATFORM", "offscreen"}}, dir.file("child.log"),
        std::chrono::seconds(60));
    std::ifstream log(dir.file("child.log"));
    std::stringstream out;
    out << log.rdbuf();
    EXPECT_EQ(status, 0) << out.str();
    EXPECT_NE(out.str().find("[  PASSED  ] 1 test"), std::string::npos) << out.str();
}

TEST(ReproductorAvisosQtChild, DISABLED_WithoutSpeechData)
{
    testsupport::qtApp();
    TReproductorAvisosQt reproductor;
    QTest::qWait(300);  // time for a worker that would start the engine at once
    reproductor.Pitidos(2500, 250, 3);
    try {
        reproductor.Hablar("Comanda nueva", 0);
        ADD_FAILURE() << "speech without data did not fail";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("espeak-ng"), std::string::npos) << e.what();
    }
    EXPECT_THROW(TSintetizadorVoz::Instancia().Sintetizar("hola", "roa/es"), std::runtime_error);
}

TEST(ReproductorAvisosQt, ASoundFileThatCannotBePlayedIsReported)
{
    testsupport::qtApp();
    if (!TReproductorAvisosQt::HayDispositivo()) GTEST_SKIP() << "no audio output on this machine";
    testsupport::MessageRecorder recorder;
    testsupport::TempDir dir;
    const std::string fichero = dir.file("aviso.wav");
    std::ofstream(fichero) << "esto no es un fichero de sonido";
    TReproductorAvisosQt reproductor;
    reproductor.ReproducirSonido(fichero);
    QElapsedTimer reloj;
    reloj.start();
    while (recorder.messages().empty() && reloj.elapsed() < 10000) QTest::qWait(50);
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.last().caption, "Aviso acústico");
    EXPECT_EQ(recorder.last().flags, 16);
    EXPECT_TRUE(recorder.last().beep);
    EXPECT_EQ(recorder.last().message.rfind("Error reproduciendo sonido de aviso:\n\n", 0), 0u);
}

}  // namespace
