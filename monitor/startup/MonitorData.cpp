#include "monitor/startup/MonitorData.h"

#include "monitor/board/BoardReader.h"

#include "db/Script.h"
#include "framework/ConexionBD.h"
#include "framework/Log.h"
#include "framework/MessageHook.h"
#include "framework/Usuario.h"
#include "parties/Vendedor.h"
#include "framework/VistaPaths.h"
#include "monitor/startup/ConnectionWatch.h"
#include "reports/CR_Report.h"
#include "update/AppVersionInfo.h"
#include "update/UpdateTriggers.h"
#include "schema/SchemaScripts.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

TMonitorData *MonitorData = nullptr;

namespace {

// Every start-up message: with beep, no busy animation, no automatic close.
int Mensaje(const std::string &texto, const std::string &caption, int flags)
{
    return ShowCustomMessage(texto, caption, flags, 0, true, false);
}

std::string Recortado(const std::string &s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The busy cursor for the life of a step; restored however the step ends.
class CursorOcupado {
public:
    explicit CursorOcupado(MonitorStartupUi &ui) : ui_(ui) { ui_.setBusyCursor(true); }
    ~CursorOcupado() { ui_.setBusyCursor(false); }
    CursorOcupado(const CursorOcupado &) = delete;
    CursorOcupado &operator=(const CursorOcupado &) = delete;

private:
    MonitorStartupUi &ui_;
};

// The sweep interval is an attachment parameter of the owner: set it through
// a short attachment of its own.
void FijarIntervaloBarrido(const db::Database &base, int intervalo)
{
    using namespace Firebird;
    IStatus *estado = db::master()->getStatus();
    CheckStatusWrapper st(estado);
    IXpbBuilder *dpb = nullptr;
    IAttachment *att = nullptr;
    auto fallo = [&]() -> db::Error {
        char texto[1024] = {};
        db::util()->formatStatus(texto, sizeof texto - 1, &st);
        const intptr_t *v = st.getErrors();
        const long codigo = (v && v[0] == isc_arg_gds) ? static_cast<long>(v[1]) : 0;
        return db::Error(texto, codigo);
    };
    try {
        dpb = db::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        if (st.getState() & IStatus::STATE_ERRORS) throw fallo();
        dpb->insertString(&st, isc_dpb_user_name, base.user().c_str());
        dpb->insertString(&st, isc_dpb_password, base.password().c_str());
        dpb->insertInt(&st, isc_dpb_sweep_interval, intervalo);
        if (st.getState() & IStatus::STATE_ERRORS) throw fallo();
        IProvider *proveedor = db::master()->getDispatcher();
        att = proveedor->attachDatabase(&st, base.connectionString().c_str(), dpb->getBufferLength(&st),
                                        dpb->getBuffer(&st));
        proveedor->release();
        if (st.getState() & IStatus::STATE_ERRORS) throw fallo();
        att->detach(&st);
        if (st.getState() & IStatus::STATE_ERRORS) {
            db::Error e = fallo();
            att->release();
            att = nullptr;
            throw e;
        }
        att = nullptr;
        dpb->dispose();
        estado->dispose();
    } catch (...) {
        if (att) att->release();
        if (dpb) dpb->dispose();
        estado->dispose();
        throw;
    }
}

}  // namespace

TMonitorData::TMonitorData(MonitorStartupUi &ui) : ui_(ui)
{
    MonitorData = this;
    try {
        Arrancar();
    } catch (...) {
        Soltar();
        TUsuario::SetQueryPermisos(nullptr);
        MonitorData = nullptr;
        throw;
    }
}

namespace {

// What the start made for the windows and the calls aside use (the sellers,
// the signed-in user, the settings), let go of in this order.
struct MadeByTheStart {
    std::unique_ptr<TPlantillaVendedores> sellers;
    std::unique_ptr<TUsuario> user;
    std::unique_ptr<TConfigMonitor> settings;
    MadeByTheStart() = default;
    MadeByTheStart(MadeByTheStart &&) = default;
    MadeByTheStart &operator=(MadeByTheStart &&other)
    {
        Clear();
        sellers = std::move(other.sellers);
        user = std::move(other.user);
        settings = std::move(other.settings);
        return *this;
    }
    ~MadeByTheStart() { Clear(); }
    void Clear()
    {
        sellers.reset();
        user.reset();
        settings.reset();
    }
};

}  // namespace

void TMonitorData::Soltar()
{
    // No call aside outlives what it uses: one the server leaves hanging is
    // left behind, and what it may still use goes after it, on the aside's
    // thread (the connections and statements with the aside itself).
    Aside.Close();
    MadeByTheStart made;
    made.sellers = std::move(Sellers);
    made.user = std::move(CurrentUser);
    made.settings = std::move(Settings);
    Aside.Release({}, std::move(made));
    // Ending on a signal, no goodbye waits for a server.
    if (TAside::Ending()) {
        LetGoOfBoardConnection();
        for (db::Database *d : Conexiones()) d->abandon();
    }
}

TMonitorData::~TMonitorData()
{
    // The sellers, the user and the settings go aside, in this order.
    Soltar();
    TUsuario::SetQueryPermisos(nullptr);
    if (MonitorData == this) MonitorData = nullptr;
}

void TMonitorData::Terminar()
{
    throw EAbort{};
}

std::string TMonitorData::DireccionBD(const std::string &servidor, int puerto, const std::string &ruta)
{
    const std::string s = Recortado(servidor);
    if (s.empty() || s == "0.0.0.0") return ruta;
    char puertoTexto[16];
    std::snprintf(puertoTexto, sizeof puertoTexto, "%i", puerto);
    return s + "/" + puertoTexto + ":" + ruta;
}

std::string TMonitorData::DireccionNegocio(db::Database &suite, int id)
{
    db::Transaction tr(suite, db::TransactionOptions::ReadOnly());
    db::ReadScope lectura(tr);
    db::Query q(tr);
    framework::SetSql(q, {"SELECT ID, DESCRIPCION, IP, PORT, PATH, PREFIJOCFG, ORDEN FROM CONEXIONBD WHERE ID = :ID"},
                      {{"ID", id}});
    q.open();
    if (q.isEmpty())
        throw std::runtime_error("No se encuentra la base de datos Korvane seleccionada.\n\nRevise la configuración");
    TConexionBD conexion;
    conexion.SetDatos(q);
    q.close();
    return DireccionBD(conexion.IP, conexion.PORT, conexion.GetPath());
}

void TMonitorData::WatchConnections(TConnectionWatch &watch)
{
    using Place = TConnectionWatch::Place;
    using Target = TConnectionWatch::Target;
    // What the settings say now (they are read from the file at every call).
    auto ajustes = [this](const std::string &direccion) {
        return Target{direccion, Settings->GetUsuarioBD(), Settings->GetPasswordBD(), ""};
    };
    // The suite's system database first: the business database's address is read there.
    if (TPVSISTEMA.connected())
        watch.Watch(TPVSISTEMA, [this, ajustes] { return Place(ajustes(DireccionSistema(kFicheroSistemaKorvane))); });
    if (MONSISTEMA.connected())
        watch.Watch(MONSISTEMA, [this, ajustes] { return Place(ajustes(DireccionSistema(kFicheroSistemaApp))); });
    if (TPVDB.connected())
        watch.Watch(TPVDB, [this, ajustes] {
            Place p(ajustes(DireccionProbable(TPVDB.connectionString(), TPVSISTEMA.connectionString(),
                                              DireccionSistema(kFicheroSistemaKorvane))));
            const int id = Settings->GetIDBDKorvane();
            p.From = &TPVSISTEMA;
            p.Read = [id](db::Database &suite) { return DireccionNegocio(suite, id); };
            return p;
        });
}

namespace {

// The server of a database address ("server/port" of "server/port:path", as
// the connection reads it), empty for a file of this machine (a path, a drive
// letter).
std::string ServidorDe(const std::string &direccion)
{
    try {
        const db::Database::Address a = db::Database::parse(direccion);
        return a.host.empty() || a.port == 0 ? a.host : a.host + "/" + std::to_string(a.port);
    } catch (const db::Error &) {
        return {};
    }
}

}  // namespace

std::string TMonitorData::DireccionProbable(const std::string &direccion, const std::string &sistemaAntes,
                                            const std::string &sistemaAhora)
{
    const std::string antes = ServidorDe(sistemaAntes), ahora = ServidorDe(sistemaAhora);
    if (antes.empty() || ahora.empty() || ServidorDe(direccion) != antes) return direccion;
    return ahora + ":" + db::Database::parse(direccion).path;
}

namespace {

// What the settings say (read from the file at every call): the module's
// own operations and its calls aside alike.
std::string CarpetaSistemaDe(const TConfigMonitor &ajustes)
{
    const std::string ruta = ajustes.GetRutaBD();
    return ruta.empty() ? TConfigMonitor::DefaultRutaBD() : ruta;
}

std::string DireccionSistemaDe(const TConfigMonitor &ajustes, const std::string &fichero)
{
    return TMonitorData::DireccionBD(ajustes.GetSistemaIPServidor(), ajustes.GetPortServidor(),
                                     CarpetaSistemaDe(ajustes) + "/" + fichero);
}

void CredencialesDe(const TConfigMonitor &ajustes, db::Database &base)
{
    base.setUser(ajustes.GetUsuarioBD());
    base.setPassword(ajustes.GetPasswordBD());
    // The start, and the sign-in's board reader made like the business
    // database, wait for a silent server no longer than the watch does later.
    base.setConnectTimeout(TConnectionWatch::kConnectTimeoutSeconds);
    base.setAnswerDeadline(TConnectionWatch::kAnswerDeadline);
}

}  // namespace

std::string TMonitorData::CarpetaSistema() const
{
    return CarpetaSistemaDe(*Settings);
}

std::string TMonitorData::DireccionSistema(const std::string &fichero) const
{
    return DireccionSistemaDe(*Settings, fichero);
}

void TMonitorData::Credenciales(db::Database &base) const
{
    CredencialesDe(*Settings, base);
}

TMonitorData::AsideUses TMonitorData::ForAside() const
{
    return AsideUses{asideHandles_, Settings.get(), CurrentUser.get(), ReportEngineFactory, reconectadas_};
}

namespace {

const char *const kActualizacionesFallidas =
    "No se han podido buscar actualizaciones; el programa sigue sin ellas. Puede buscarlas más tarde con "
    "«Actualizar», en «Acerca de ...».";

// What the user can do about a database that cannot be opened: the settings
// dialog comes next at start-up.
const char *const kQueHacer =
    "Compruebe que el servidor de datos está en marcha y que la configuración lo indica bien.";
// And about a statement the business database refused: it may pass on a
// second try (a lock, a busy server), or the settings may name another
// database or a user without the rights.
const char *const kQueHacerRechazo =
    "Vuelva a intentarlo; si vuelve a ocurrir, compruebe que la configuración indica la base de datos de la "
    "empresa y un usuario con permiso para usarla, o avise al servicio técnico.";

// What happened: the question's statement, without the question.
std::string Suceso(const std::string &pregunta)
{
    return pregunta.substr(0, pregunta.find('\r')) + ". ";
}

}  // namespace

namespace {

// Until stopped, tries every kProbeInterval to attach to each database (on
// connections of its own, each attach bounded by the connect timeout); once
// all of them answer, `answered` runs on the window's thread. On a thread of
// its own, never waited for: it keeps what it uses.
class ProbeUntilAnswered {
public:
    static constexpr std::chrono::milliseconds kProbeInterval{250};
    struct Target {
        std::string Address, User, Password;
        int Timeout = 0;
    };
    ProbeUntilAnswered(std::vector<Target> targets, std::function<void()> answered)
        : stop_(std::make_shared<std::atomic<bool>>(false))
    {
        if (targets.empty()) return;
        std::thread([targets = std::move(targets), answered = std::move(answered), stop = stop_] {
            while (!*stop) {
                bool all = true;
                for (const Target &t : targets) {
                    try {
                        db::Database probe(t.Address, t.User, t.Password);
                        probe.setConnectTimeout(t.Timeout);
                        // Waits for the start's attachment still under way, and
                        // leaves the one it took to the start's next connect.
                        probe.setChecksOnly(true);
                        probe.connect();
                        probe.disconnect();
                    } catch (...) {
                        all = false;
                        break;
                    }
                }
                if (all && !*stop) {
                    QMetaObject::invokeMethod(QCoreApplication::instance(), answered, Qt::QueuedConnection);
                    return;
                }
                std::this_thread::sleep_for(kProbeInterval);
            }
        }).detach();
    }
    ~ProbeUntilAnswered() { *stop_ = true; }
    ProbeUntilAnswered(const ProbeUntilAnswered &) = delete;
    ProbeUntilAnswered &operator=(const ProbeUntilAnswered &) = delete;

private:
    std::shared_ptr<std::atomic<bool>> stop_;
};

}  // namespace

int TMonitorData::PreguntarError(const std::string &pregunta, const std::string &caption, const std::exception &e,
                                 bool puedeTerminar, const char *queHacer)
{
    // A database that went away (its server stopped, silent or unreachable):
    // the question goes by itself once the server answers again, and the
    // start goes on. The servers are asked on connections of their own,
    // about the databases the start does not hold (one it holds answered
    // the start's last call; its calls find out again if it goes): a server
    // slow to attach is not made to attach those anew before the one asked
    // about; all of them when the start holds every one.
    std::vector<ProbeUntilAnswered::Target> targets, held;
    if (const auto *d = dynamic_cast<const db::Error *>(&e); d && d->connectionLost() && QCoreApplication::instance())
        for (const db::Database *base : {&MONSISTEMA, &TPVSISTEMA, &TPVDB})
            if (!base->connectionString().empty())
                (base->connected() ? held : targets)
                    .push_back({base->connectionString(), base->user(), base->password(),
                                TConnectionWatch::kConnectTimeoutSeconds});
    if (targets.empty()) targets = std::move(held);
    const int esta = ++pregunta_;
    preguntando_ = true;
    const ProbeUntilAnswered probe(targets, [this, esta] {
        if (MonitorData == this && preguntando_ && pregunta_ == esta) framework::messageHook().closeMessage(kRespondio);
    });
    const int r = Mensaje(pregunta, caption, mb::YesNoCancel | mb::IconQuestion);
    preguntando_ = false;
    if (r == kRespondio) return r;
    if (r == mb::IdCancel && puedeTerminar) Terminar();
    if (r == mb::IdYes)
        Mensaje(ErrorText(Suceso(pregunta) + (queHacer ? queHacer : kQueHacer), e), "Error", mb::IconError);
    return r;
}

void TMonitorData::SoltarPerdidas()
{
    // Held, a connection whose server went away keeps that server, started
    // again, off its port for about a minute. Each ping waits at most its
    // answer deadline.
    // A connection found gone or silent tells of its server: the others of
    // that server are given up too, not asked again (one deadline, not two).
    const TAside::Connections all = Conexiones();
    for (db::Database *gone : all)
        if (gone->lost())
            for (db::Database *other : all)
                if (other != gone && TAside::SameServer(*other, *gone)) other->abandon();
    Aside.Wait({}, [all] {
        std::vector<std::thread> pings;
        for (db::Database *d : all)
            pings.emplace_back([d] {
                if (!d->ping()) d->disconnect();
            });
        for (std::thread &t : pings) t.join();
    });
}

void TMonitorData::ReconnectLost()
{
    ReconnectLost(ForAside());
}

void TMonitorData::ReconnectLost(const AsideUses &uses)
{
    // One server's, as a kitchen's are: one found lost tells of the others,
    // each asked (a ping refused answers at once).
    Handles &h = *uses.H;
    for (db::Database *d : {&h.MONSISTEMA, &h.TPVSISTEMA, &h.TPVDB})
        if (d->lost() || (d->connected() && !d->ping())) {
            d->connect();
            *uses.Reconnected = true;
        }
}

void TMonitorData::ReabrirSistema()
{
    if (!MONSISTEMA.connected()) OpenAppSystemDB();
    if (!TPVSISTEMA.connected()) OpenSuiteSystemDB(true);
}

void TMonitorData::Arrancar()
{
    // Folders, then settings, before any database is touched.
    TVistaPaths &paths = GetVistaPaths();
    paths.SetAppFolder(std::string(kMakerFolder) + "/" + ProgramKey);
    paths.SetAppFolder2(std::string(kMakerFolder) + "/" + ProgramFolder);
    AbrirAjustes();

    OpenAppSystemDB();
    OpenSuiteSystemDB(true);
    AbrirUpdatesIni();

    OpenBusinessDB();
    ui_.processEvents();
    Identificarse();
    ComprobarActualizaciones();

    ui_.stepOpeningProgress();
    ui_.processEvents();
}

void TMonitorData::Identificarse()
{
    for (;;) {
        try {
            PrepararLecturasTablero();
            CargarUsuarios();
            Identificar();
            return;
        } catch (const db::Error &e) {
            VolverAAbrir(e);
        }
    }
}

void TMonitorData::VolverAAbrir(const db::Error &e)
{
    // Its preparation may be waiting on a server gone silent (an attach
    // bounded only by the connect timeout): given up, and let go of on a
    // thread of its own, so that the question does not wait for it.
    LetGoOfBoardConnection();
    // The database answered and refused a statement: that is no connection's fault.
    if (e.connectionLost())
        PreguntarNegocio(e);
    else
        PreguntarNegocio(e, kPreguntaRechazo, kQueHacerRechazo);
    ReabrirSistema();
    OpenBusinessDB();
}

void TMonitorData::PreguntarNegocio(const std::exception &e, const char *pregunta, const char *queHacer)
{
    SoltarPerdidas();
    if (PreguntarError(pregunta, framework::applicationTitle(), e, true, queHacer) != kRespondio)
        ui_.runSettingsDialog(*this);
}

void TMonitorData::LetGoOfBoardConnection()
{
    if (!boardConnection_) return;
    boardConnection_->Abandon();
    std::thread([connection = std::shared_ptr<TBoardConnection>(std::move(boardConnection_))]() mutable {
        connection.reset();
    }).detach();
}

void TMonitorData::PrepararLecturasTablero()
{
    // The cook signs in meanwhile: the first board then costs no more than
    // any later one.
    boardConnection_ = std::make_unique<TBoardConnection>(TPVDB);
    boardConnection_->Prepare(DefaultMonitor);
}

std::unique_ptr<TBoardConnection> TMonitorData::TakeBoardConnection()
{
    return std::move(boardConnection_);
}

void TMonitorData::AbrirAjustes()
{
    const TVistaPaths &paths = GetVistaPaths();
    Settings = std::make_unique<TConfigMonitor>(paths.CommonAppDataPath() + paths.AppFolder + "/" + ProgramKey +
                                                ".ini");
    if (!Settings->FileExists() && !ui_.runSettingsDialog(*this)) Terminar();
}

void TMonitorData::OpenAppSystemDB()
{
    for (;;) {
        GetVistaPaths().SetAppFolder(std::string(kMakerFolder) + "/" + ProgramKey);
        try {
            CursorOcupado cursor(ui_);
            Aside.Wait(Conexiones(), [this] {
                MONSISTEMA.disconnect();
                MONSISTEMA.setConnectionString(DireccionSistema(kFicheroSistemaApp));
                Credenciales(MONSISTEMA);
                MONSISTEMA.connect();
            });
            return;
        } catch (const db::Error &e) {
            if (e.code() == db::isc::io_error) {
                // The file is not there: create it, then open it again.
                bool creada = false;
                try {
                    CreateAppSystemDB();
                    creada = true;
                } catch (const db::Error &ec) {
                    PreguntarError("Algún problema creando BD Sistema\r\r¿Desea ver el mensaje de error?", "Error",
                                   ec, true);
                } catch (const std::exception &ec) {
                    Mensaje(ErrorText(std::string("No se ha podido crear la base de datos de sistema de la "
                                                  "aplicación. ") +
                                          kQueHacer,
                                      ec),
                            "Error", mb::IconInformation);
                }
                // Retrying an unchanged failing creation would loop: the user
                // corrects the settings first.
                if (!creada) ui_.runSettingsDialog(*this);
                continue;
            }
            if (PreguntarError(
                    "No se puede abrir la base de datos de sistema de la aplicación\r\r\t¿Desea ver el mensaje de "
                    "error?",
                    framework::applicationTitle(), e, true) != kRespondio)
                ui_.runSettingsDialog(*this);
        }
    }
}

void TMonitorData::CreateAppSystemDB()
{
    const std::string script = schema::monitorScript();
    int posicion = 0;
    int maximo = 1 + db::Script::statementCount(script, ";");
    ui_.setActionProgress(0, maximo, true);
    ui_.setStatusText("Creando BD sistema ...");
    CursorOcupado cursor(ui_);
    ui_.processEvents();

    struct AlSalir {
        MonitorStartupUi &ui;
        int &maximo;
        ~AlSalir() {
            ui.setActionProgress(0, maximo, false);
            ui.processEvents();
        }
    } alSalir{ui_, maximo};

    // Aside; each statement's step of the progress is shown here, through
    // `progreso`: a step still on its way when the Wait ends (the program
    // ending) goes with it.
    QObject progreso;
    Aside.Wait(Conexiones(), [this, &script, &posicion, maximo, &progreso] {
        MONSISTEMA.disconnect();
        MONSISTEMA.setConnectionString(DireccionSistema(kFicheroSistemaApp));
        Credenciales(MONSISTEMA);
        MONSISTEMA.createDatabase();
        MONSISTEMA.disconnect();
        FijarIntervaloBarrido(MONSISTEMA, 5000);
        MONSISTEMA.connect();
        try {
            TranSIS_MON.start();
            db::Script ScriptBDSistema(TranSIS_MON);
            ScriptBDSistema.setTerminator(";");
            ScriptBDSistema.setProgress([this, &posicion, maximo, &progreso](int, int, const std::string &) {
                QCoreApplication *app = QCoreApplication::instance();
                if (!app || QThread::currentThread() == app->thread())
                    ScriptBDSistemaParse(posicion, maximo);
                else
                    QMetaObject::invokeMethod(
                        &progreso, [this, &posicion, maximo] { ScriptBDSistemaParse(posicion, maximo); },
                        Qt::QueuedConnection);
            });
            ScriptBDSistema.run(script);
            if (TranSIS_MON.inTransaction()) TranSIS_MON.commit();
        } catch (...) {
            MONSISTEMA.disconnect();
            throw;
        }
        MONSISTEMA.disconnect();
    });
}

void TMonitorData::ScriptBDSistemaParse(int &posicion, int maximo)
{
    ++posicion;
    const int porcentaje = posicion * 100 / maximo;
    ui_.setActionProgress(posicion, maximo, true);
    ui_.setStatusText("Creando BD sistema ... " + std::to_string(porcentaje) + " %");
    ui_.processEvents();
}

void TMonitorData::ReconnectSuiteSystemDB()
{
    ReconnectSuiteSystemDB(ForAside());
}

void TMonitorData::ReconnectSuiteSystemDB(const AsideUses &uses)
{
    db::Database &suite = uses.H->TPVSISTEMA;
    suite.disconnect();
    suite.setConnectionString(DireccionSistemaDe(*uses.Settings, kFicheroSistemaKorvane));
    CredencialesDe(*uses.Settings, suite);
    suite.connect();
}

namespace {

const char *const kPreguntaKorvane =
    "No se puede abrir la base de datos de sistema Korvane\r\r\t¿Desea ver el mensaje de error?";

}  // namespace

void TMonitorData::SuiteReloadFailed(const std::exception &e)
{
    PreguntarError(kPreguntaKorvane, framework::applicationTitle(), e, false);
}

bool TMonitorData::OpenSuiteSystemDB(bool interactive)
{
    for (;;) {
        try {
            CursorOcupado cursor(ui_);
            Aside.Wait(Conexiones(), [this] { ReconnectSuiteSystemDB(); });
            return true;
        } catch (const db::Error &e) {
            // At start-up the own system database may have gone with the
            // server: the round opens it again then.
            if (interactive) SoltarPerdidas();
            const int r = PreguntarError(kPreguntaKorvane, framework::applicationTitle(), e, interactive);
            if (!interactive) return false;
            if (r != kRespondio) ui_.runSettingsDialog(*this);
            if (!MONSISTEMA.connected()) OpenAppSystemDB();
        }
    }
}

void TMonitorData::ReadSettingsLists(std::optional<Items> &conexiones, std::optional<Items> &monitores)
{
    ReadSettingsLists(ForAside(), conexiones, monitores);
}

void TMonitorData::ReadSettingsLists(const AsideUses &uses, std::optional<Items> &conexiones,
                                     std::optional<Items> &monitores)
{
    const TConfigMonitor &ajustes = *uses.Settings;
    db::Database &suiteDB = uses.H->TPVSISTEMA;
    db::Database &businessDB = uses.H->TPVDB;
    const auto read = [](db::Database &base, bool own, const char *sql, const char *key, const char *text) {
        // On a connection of the read's own, which nothing else watches, a
        // server that stops answering ends the read at the deadline. The
        // program's connections are the aside call's: its checks tell a
        // server that does not answer from a slow one (a slow link, a
        // loaded engine), which a flat deadline would take for it.
        std::optional<db::Database::AnswerDeadline> deadline;
        if (own) deadline.emplace(base);
        db::Transaction tr(base, db::TransactionOptions::ReadOnly());
        db::ReadScope scope(tr);
        db::Query q(tr);
        q.sql().add(sql);
        q.open();
        Items items;
        for (q.first(); !q.eof(); q.next()) items.emplace_back(q.field(key).asString(), q.field(text).asString());
        q.close();
        return items;
    };
    // Where the settings say, on a connection of the read's own.
    const auto own = [&ajustes](const std::string &direccion) {
        auto base = std::make_unique<db::Database>(direccion);
        CredencialesDe(ajustes, *base);
        base->connect();
        return base;
    };
    std::unique_ptr<db::Database> suite;
    db::Database *sistema = &suiteDB;
    try {
        if (!suiteDB.connected()) sistema = (suite = own(DireccionSistemaDe(ajustes, kFicheroSistemaKorvane))).get();
        conexiones = read(*sistema, suite != nullptr, "SELECT ID, DESCRIPCION FROM CONEXIONBD ORDER BY ID", "ID",
                          "DESCRIPCION");
    } catch (const std::exception &e) {
        framework::logError(std::string("Lista de bases de datos: ") + e.what());
        sistema = nullptr;
    }
    try {
        std::unique_ptr<db::Database> business;
        db::Database *negocio = &businessDB;
        if (!businessDB.connected()) {
            if (!sistema) return;
            negocio = (business = own(DireccionNegocio(*sistema, ajustes.GetIDBDKorvane()))).get();
        }
        monitores = read(*negocio, business != nullptr, "SELECT CODMON_, DESCMON FROM ZELTORA ORDER BY CODMON_",
                         "CODMON_", "DESCMON");
    } catch (const std::exception &e) {
        framework::logError(std::string("Lista de monitores: ") + e.what());
    }
}

void TMonitorData::AbrirUpdatesIni()
{
    try {
        UpdatesIni = std::make_unique<framework::IniFile>(GetVistaPaths().AppDataPath() + kMakerFolder +
                                                          "/KXUpdates/KXupdates.ini");
    } catch (const std::exception &e) {
        UpdatesIni.reset();
        Mensaje(std::string("Algún problema con el fichero KXupdates.ini:\n\n") + e.what(),
                "Actualizaciones Tolvar Software", mb::IconError);
    }
}

void TMonitorData::OpenBusinessDB()
{
    for (;;) {
        try {
            TConexionBD conexion;
            CursorOcupado cursor(ui_);
            ui_.processEvents();
            const int id = Settings->GetIDBDKorvane();
            conexion.ID = id;
            DefaultMonitor = Settings->GetMonDefecto(id);
            Aside.Wait(Conexiones(), [&] {
                APPStorage.Open();
                int filas = 0;
                {
                    // Nothing keeps a transaction open on the suite's database.
                    db::ReadScope lectura(TranSisKorvane);
                    filas = conexion.Consultar(QSistemaKorvane);
                }
                if (filas == 0)
                    throw std::runtime_error(
                        "No se encuentra la base de datos Korvane seleccionada.\n\nRevise la configuración");

                TPVDB.disconnect();
                TPVDB.setConnectionString(DireccionBD(conexion.IP, conexion.PORT, conexion.GetPath()));
                Credenciales(TPVDB);
                TPVDB.connect();
                DBStorage.Open();
            });
            BusinessDBName = conexion.DESCRIPCION;
            // The reports' data source; whether it could be registered does not matter here.
            if (!CR_Report1) CR_Report1 = std::make_unique<TCR_Report>();
            CR_Report1->Database = &TPVDB;
            CR_Report1->ConfigODBCDS();
            return;
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            PreguntarNegocio(e);
        }
        // The row is read on the suite's system database, which may have
        // gone with the server.
        ReabrirSistema();
    }
}

void TMonitorData::CargarUsuarios()
{
    CursorOcupado cursor(ui_);
    TUsuario::SetQueryPermisos(&Query);
    // A round before's may still be used by a call it asked: they go aside.
    if (Sellers) Aside.Release({}, std::shared_ptr<TPlantillaVendedores>(std::move(Sellers)));
    if (CurrentUser) Aside.Release({}, std::shared_ptr<TUsuario>(std::move(CurrentUser)));
    CurrentUser = std::make_unique<TUsuario>();
    Sellers = std::make_unique<TPlantillaVendedores>();
    Aside.Wait(Conexiones(), [this] { return Reading([this] { return Sellers->Cargar(Query, false); }); });
}

void TMonitorData::Identificar()
{
    for (;;) {
        bool usarIdPIN = false;
        try {
            usarIdPIN = Aside.Wait(Conexiones(), [this] { return DBStorage.ReadBoolean("Seguridad\\UsarIdPIN", false); });
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            framework::logError(std::string("Seguridad\\UsarIdPIN: ") + e.what());
        }
        if (!ui_.runLogin(*this, *CurrentUser, *Sellers, usarIdPIN)) Terminar();
        // The server started again during the sign-in: the board's reads,
        // made ready on the server as it was, are made ready anew.
        if (reconectadas_->exchange(false)) {
            LetGoOfBoardConnection();
            PrepararLecturasTablero();
        }
        try {
            const int peso = CurrentUser->BitConsultar;
            const int permiso =
                Aside.Wait(Conexiones(), [this] { return Reading([this] { return CurrentUser->PermisoMonitor(); }); });
            if ((permiso & peso) != peso)
                throw EPermisos("¡NO TIENE PERMISOS SUFICIENTES PARA ACCEDER A LA CONSULTA DE DATOS EN EL MONITOR!");
            return;
        } catch (const EAbort &) {
            throw;
        } catch (const EPermisos &e) {
            Mensaje(e.what(), framework::applicationTitle(), mb::IconInformation);
        } catch (const std::exception &e) {
            // Nothing can be read until the databases are opened again.
            if (const auto *d = dynamic_cast<const db::Error *>(&e); d && d->connectionLost()) throw;
            // The right could not be read: nobody is let in on a guess; the
            // login opens again (closing it ends the program).
            Mensaje(std::string(kPermisoIlegible) + e.what(), framework::applicationTitle(), mb::IconError);
        }
    }
}

void TMonitorData::ComprobarActualizaciones()
{
    // Without the updates ini there is nothing that asks for the check.
    if (!UpdatesIni || !UpdatesIni->readBool("General", ProgramCode, true)) return;
    ui_.setStatusText("Buscando actualizaciones ...");
    ui_.processEvents();
    CheckUpdates(true);
}

int TMonitorData::PermisoActualizar()
{
    if (!CurrentUser) return 0;
    return Aside.Wait(Conexiones(), [this] { return ReadPermisoActualizar(); });
}

int TMonitorData::ReadPermisoActualizar()
{
    return ReadPermisoActualizar(ForAside());
}

int TMonitorData::ReadPermisoActualizar(const AsideUses &uses)
{
    if (!uses.User) return 0;
    db::ReadScope scope(uses.H->ReadTransaction);
    return uses.User->Permiso(uses.H->Query, "ACTUALIZAR");
}

void TMonitorData::CheckUpdates(bool silent)
{
    TAppVersionInfo version;
    version.SetEnabled(true);
    UpdateTriggerContext ctx;
    ctx.Settings = UpdatesIni.get();
    ctx.ProgramCode = ProgramCode;
    ctx.VersionInfo = &version;
    ctx.PermisoActualizar = [this] { return PermisoActualizar(); };
    try {
        ::CheckUpdates(ctx, silent);
    } catch (const EAbort &) {
        throw;  // an installer was started: the program ends
    } catch (const EPermisos &) {
        // A refused update never ends the start.
        Mensaje("SÓLO EL USUARIO ADMINISTRADOR PUEDE ACTUALIZAR LA APLICACIÓN\r\n\r\nCambie de usuario y lance la "
                "opción 'Actualizar' o salga y entre de nuevo como Administrador",
                framework::applicationTitle(), mb::IconInformation);
    } catch (const std::exception &e) {
        Mensaje(FailureText(kActualizacionesFallidas, e.what()), "Actualizaciones Tolvar Software", mb::IconError);
    }
}
