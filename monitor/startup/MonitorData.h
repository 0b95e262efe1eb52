#pragma once
// The kitchen program's data module: its three database connections with
// their transactions and shared queries, the CONFIG storages, the settings,
// the signed-in user and the active sellers. Its construction is the heart
// of start-up: settings (the settings dialog first on a new machine), the
// own system database (created when missing), the suite's system database,
// the updates ini, the business database, the sellers and the sign-in.
// Everything is asked for on the GUI thread; the database calls (the
// connects, the reads of the start and of the sign-in) run aside while the
// window's events go on (Aside.h), and a server that hangs meanwhile is met
// as one that went away.
#include "db/Database.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "framework/Abort.h"
#include "framework/Color.h"
#include "framework/IniFile.h"
#include "framework/MessageHook.h"
#include "monitor/startup/AppDBStorage.h"
#include "monitor/startup/Aside.h"
#include "monitor/startup/ConfigMonitor.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class TBoardConnection;
class TConnectionWatch;
class TMonitorData;
class TPlantillaVendedores;
class TCR_Report;
class TReportEngine;
class TUsuario;

// Ending the program during start-up throws the silent abort (EAbort): the
// step in progress is abandoned and the program's entry leaves quietly.

// What start-up shows: the settings dialog, the touch login and the splash's
// progress. The program installs its windows; tests install a script.
class MonitorStartupUi {
public:
    virtual ~MonitorStartupUi() = default;
    // The settings dialog, modally; true when the user confirmed it (OK).
    virtual bool runSettingsDialog(TMonitorData &data) = 0;
    // The touch login, modally, signing in into `user`; true when a user was
    // identified. `usarIdPIN`: sellers sign in with their PIN ("Seguridad\UsarIdPIN").
    virtual bool runLogin(TMonitorData &data, TUsuario &user, TPlantillaVendedores &sellers, bool usarIdPIN) = 0;
    // The splash's status label (shown with the text).
    virtual void setStatusText(const std::string &) {}
    // The splash's action bar.
    virtual void setActionProgress(int /*position*/, int /*maximum*/, bool /*visible*/) {}
    // One step of the splash's start-up bar.
    virtual void stepOpeningProgress() {}
    virtual void setBusyCursor(bool) {}
    // Lets pending window messages run (repaints the splash).
    virtual void processEvents() {}
};

class TMonitorData {
public:
    static constexpr const char *kFicheroSistemaApp = "ZELT.SISTEMA.FDB";
    static constexpr const char *kFicheroSistemaKorvane = "KORVANE.SISTEMA.FDB";
    static constexpr TColor kStatusColor = 0x5F9E08;
    // Before the error's text when the signed-in user's right could not be read.
    static constexpr const char *kPermisoIlegible = "No se ha podido comprobar el permiso del usuario:\n\n";
    // The business database's question: it could not be opened, or its
    // connection went away (kPreguntaNegocio), or it refused a statement of
    // the sign-in round (kPreguntaRechazo).
    static constexpr const char *kPreguntaNegocio =
        "No se puede establecer una conexión con el servidor de datos Firebird\r\r\t¿Desea ver el mensaje de error?";
    // What a question about a database that went away answers when the box
    // went because the server answered again: the start goes on without the
    // settings dialog.
    static constexpr int kRespondio = mb::IdRetry;
    static constexpr const char *kPreguntaRechazo =
        "La base de datos de la empresa ha rechazado una consulta del programa\r\r\t¿Desea ver el mensaje de "
        "error?";

    // Runs the whole start-up; throws EAbort when the program is to end.
    // Points the global MonitorData at this object for its lifetime.
    //
    // A database that fails to open asks its question (Cancel ends the
    // program), opens the settings dialog and tries again; each round first
    // opens again, from the settings, the databases start-up opened before
    // that no longer answer (a server that went away took them with it):
    // they are dropped before the question. A database failure in a later
    // step (the sellers, the sign-in, the right, and through Retrying the
    // main window) asks the business database's question the same way,
    // opens the business database and those that went away again and signs
    // the user in again; the question names the connection only when it is
    // the connection that went away, otherwise the statement the database
    // refused.
    explicit TMonitorData(MonitorStartupUi &ui);
    ~TMonitorData();
    TMonitorData(const TMonitorData &) = delete;
    TMonitorData &operator=(const TMonitorData &) = delete;

    // Opening of each database, with its questions and the retry through the
    // settings dialog (see the constructor). OpenSuiteSystemDB(false) is the
    // settings dialog's reload: a failure is only reported, and false returned.
    void OpenAppSystemDB();
    bool OpenSuiteSystemDB(bool interactive);
    // The suite's system database closed and opened again where the
    // settings say, as a call aside (throws db::Error); what its failure
    // says at the settings dialog's reload (the question, nothing more).
    // Made aside, each of these calls runs on what ForAside took (below).
    void ReconnectSuiteSystemDB();
    void SuiteReloadFailed(const std::exception &e);
    // The settings dialog's lists, as a call aside: the suite's CONEXIONBD
    // rows and the business database's monitors (key, text), each nothing
    // when its database cannot be read. A database the program holds no
    // connection to now (an outage took it) is read where the settings and
    // the CONEXIONBD row say it is, on a connection of the read's own.
    using Items = std::vector<std::pair<std::string, std::string>>;
    void ReadSettingsLists(std::optional<Items> &conexiones, std::optional<Items> &monitores);
    void OpenBusinessDB();
    // Creates the own system database and runs its script; throws on failure.
    void CreateAppSystemDB();
    // The update check of start-up.
    void CheckUpdates(bool silent);
    // The signed-in user's "ACTUALIZAR" right, read aside while the window's
    // events go on (0 with nobody signed in); throws what the read threw,
    // EAbort when the program ends meanwhile.
    int PermisoActualizar();
    // The same read where it is made (the aside's thread): 0 with nobody signed in.
    int ReadPermisoActualizar();

    // The connections a server started again took with it, made anew where
    // they were: those found lost, and those that no longer answer. For a
    // call aside (the sign-in's check that met its connection lost); throws
    // db::Error when one cannot be made.
    void ReconnectLost();

    // The connection name of a database file: the local path when the server
    // (trimmed) is empty or "0.0.0.0", else "server/port:path".
    static std::string DireccionBD(const std::string &servidor, int puerto, const std::string &ruta);
    // The connection name of the business database of CONEXIONBD row `id`,
    // read on `suite` (a connection to the suite's system database) in a
    // read-only transaction of its own. Shows nothing (any thread may call
    // it); throws when the row cannot be read or is missing.
    static std::string DireccionNegocio(db::Database &suite, int id);
    // Has the watch keep the three connections, each looked for anew at every
    // attempt: the system databases where the settings say then, the business
    // database where its CONEXIONBD row says then (and meanwhile where it is
    // likely to be, DireccionProbable).
    void WatchConnections(TConnectionWatch &watch);
    // Where a database that was at `direccion` is likely to be once the suite's
    // system database moved from `sistemaAntes` to `sistemaAhora`: on the new
    // server ("server/port" part) when it was on the old one, else where it was.
    static std::string DireccionProbable(const std::string &direccion, const std::string &sistemaAntes,
                                         const std::string &sistemaAhora);
    // The folder of the system databases: RutaBD, or the suite's data folder when empty.
    std::string CarpetaSistema() const;

    // Connections, transactions and shared queries: what the calls aside
    // use by reference, and so the aside's (Aside, made with them): it frees
    // them on its thread once its last call is over, a call a server left
    // hanging included, which may come back after this module is gone.
    struct Handles {
        db::Database TPVDB;       // business database
        db::Database TPVSISTEMA;  // suite system database "KORVANE.SISTEMA.FDB"
        db::Database MONSISTEMA;  // own system database "ZELT.SISTEMA.FDB"
        db::Transaction IBTransaction{TPVDB};  // the main window's writes: one transaction per user action
        // The windows' reads (made aside, Aside): read only, read committed,
        // ended by each read (db::ReadScope).
        db::Transaction ReadTransaction{TPVDB, db::TransactionOptions::ReadOnly()};
        db::Transaction TransCfgDB{TPVDB};    // DBStorage
        db::Transaction TranSIS{TPVSISTEMA};  // APPStorage
        db::Transaction TranSIS_MON{MONSISTEMA};
        // QSistemaKorvane only: read only, ended by the read of the CONEXIONBD row.
        db::Transaction TranSisKorvane{TPVSISTEMA, db::TransactionOptions::ReadOnly()};
        db::Query Query{ReadTransaction};           // sellers, permissions: read through Reading
        db::Query QSistemaKorvane{TranSisKorvane};  // the CONEXIONBD row
        TAppDBStorage APPStorage{TranSIS};          // CONFIG of the suite system database
        TAppDBStorage DBStorage{TransCfgDB};        // CONFIG of the business database
    };

private:
    // Handed to the aside as it is made.
    std::unique_ptr<Handles> handles_ = std::make_unique<Handles>();
    Handles *const asideHandles_ = handles_.get();

public:
    db::Database &TPVDB = handles_->TPVDB;
    db::Database &TPVSISTEMA = handles_->TPVSISTEMA;
    db::Database &MONSISTEMA = handles_->MONSISTEMA;
    db::Transaction &IBTransaction = handles_->IBTransaction;
    db::Transaction &ReadTransaction = handles_->ReadTransaction;
    db::Transaction &TransCfgDB = handles_->TransCfgDB;
    db::Transaction &TranSIS = handles_->TranSIS;
    db::Transaction &TranSIS_MON = handles_->TranSIS_MON;
    db::Transaction &TranSisKorvane = handles_->TranSisKorvane;
    db::Query &Query = handles_->Query;
    db::Query &QSistemaKorvane = handles_->QSistemaKorvane;
    TAppDBStorage &APPStorage = handles_->APPStorage;
    TAppDBStorage &DBStorage = handles_->DBStorage;

    // What a call aside of this module uses, taken as it is asked (on the
    // window's thread), so that the call never reads the module, which may
    // end while the call is left behind inside the client library: the
    // handles (the aside's), the settings and the signed-in user (let go of
    // on the aside's thread after its calls), the engine maker, and the mark
    // that connections were made anew (shared).
    struct AsideUses {
        Handles *H = nullptr;
        TConfigMonitor *Settings = nullptr;
        TUsuario *User = nullptr;
        std::function<std::unique_ptr<TReportEngine>()> EngineFactory;
        std::shared_ptr<std::atomic<bool>> Reconnected;
    };
    AsideUses ForAside() const;
    // The operations above, as a call aside makes them on what it took.
    static void ReconnectSuiteSystemDB(const AsideUses &uses);
    static void ReadSettingsLists(const AsideUses &uses, std::optional<Items> &conexiones,
                                  std::optional<Items> &monitores);
    static int ReadPermisoActualizar(const AsideUses &uses);
    static void ReconnectLost(const AsideUses &uses);
    static TReportEngine *CreateReportEngine(const AsideUses &uses);

    // Shared members.
    std::string ProgramKey = "Zeltora";
    std::string ProgramCode = "ZELT";
    std::string ProgramFolder = "Zeltora";
    std::string DefaultMonitor;   // default kitchen monitor of the open business database
    std::function<void(const std::string &)> TagLoginHook;  // set by an open touch login
    std::string TagText;
    std::unique_ptr<TUsuario> CurrentUser;
    std::unique_ptr<TConfigMonitor> Settings;
    std::unique_ptr<TPlantillaVendedores> Sellers;
    TColor StatusColor = kStatusColor;
    std::unique_ptr<framework::IniFile> UpdatesIni;  // none when it could not be opened
    std::string BusinessDBName;
    std::unique_ptr<TCR_Report> CR_Report1;  // report launcher; registers the reports' data source

    // A step after start-up that needs the databases (the main window's
    // making): run again after a database failure has gone through the
    // retry loop above (the user signed in again); EAbort when it ends the
    // program.
    template <class Step>
    auto Retrying(Step step) -> decltype(step())
    {
        for (;;) {
            try {
                return step();
            } catch (const db::Error &e) {
                VolverAAbrir(e);
                Identificarse();
            }
        }
    }

    // The board reader's connection, attached and holding the default
    // monitor's open lines, made ready while the cook signs in; the main
    // window takes it for its board (nothing once taken).
    std::unique_ptr<TBoardConnection> TakeBoardConnection();

    MonitorStartupUi &Ui() { return ui_; }

    // Runs a read on ReadTransaction (the permissions and sellers of Query,
    // the main window's reads) and ends the transaction after it.
    template <class Read>
    auto Reading(Read read)
    {
        db::ReadScope scope(ReadTransaction);
        return read();
    }

    // The ready-dish printing's report engine: a new engine, owned by the
    // caller and freed with FreeReportEngine (nothing for null). Its layout's
    // query runs on the business database. ReportEngineFactory, when set,
    // makes the engine instead (tests print to PDF files).
    TReportEngine *CreateReportEngine();
    static void FreeReportEngine(TReportEngine *engine);
    std::function<std::unique_ptr<TReportEngine>()> ReportEngineFactory;

private:
    void Arrancar();
    // The board reader's connection, the sellers and the sign-in, in the retry loop.
    void Identificarse();
    // The retry loop after a database failure once the databases were open:
    // the question, the settings dialog, the databases opened again.
    void VolverAAbrir(const db::Error &e);
    // The business database's question and the settings dialog, the
    // connections that no longer answer dropped first. `queHacer`: what the
    // user can do, said with the error (nothing: check the server and the
    // settings).
    void PreguntarNegocio(const std::exception &e, const char *pregunta = kPreguntaNegocio,
                          const char *queHacer = nullptr);
    void SoltarPerdidas();
    // The system databases that were dropped, opened again.
    void ReabrirSistema();
    void PrepararLecturasTablero();
    // The board reader's connection given up and freed apart (its
    // preparation is not waited for).
    void LetGoOfBoardConnection();
    // Before the members go (the module ends, or its making was abandoned):
    // the calls aside ended, and on a signal's end nothing that waits for a
    // server (the connections given up).
    void Soltar();
    void AbrirAjustes();
    void AbrirUpdatesIni();
    void CargarUsuarios();
    void Identificar();
    void ComprobarActualizaciones();
    // Connection name of a system database file, from the settings.
    std::string DireccionSistema(const std::string &fichero) const;
    void Credenciales(db::Database &db) const;
    void ScriptBDSistemaParse(int &posicion, int maximo);
    [[noreturn]] void Terminar();
    // A question about a database error; Cancel ends the program when
    // `puedeTerminar`. "Sí" shows what happened, `queHacer` (nothing: check
    // the server and the settings) and the engine's words.
    int PreguntarError(const std::string &pregunta, const std::string &caption, const std::exception &e,
                       bool puedeTerminar, const char *queHacer = nullptr);

    MonitorStartupUi &ui_;
    std::unique_ptr<TBoardConnection> boardConnection_;
    // ReconnectLost made connections anew (set aside, by a call that may
    // outlive the module): the board's, made ready before, is made ready
    // again once the sign-in is over.
    std::shared_ptr<std::atomic<bool>> reconectadas_ = std::make_shared<std::atomic<bool>>(false);
    // The question about a database that went away now up: its number.
    int pregunta_ = 0;
    bool preguntando_ = false;

public:
    // The database calls of the start and of the program's windows, made
    // aside (Aside.h) on the connections above, which are its own: declared
    // last, it is gone first, the call under way ended (or left behind)
    // first, then the connections on its thread.
    TAside Aside{std::move(handles_)};
    // The three connections: what the start's calls name (one found silent
    // has those of its server abandoned).
    TAside::Connections Conexiones() { return {&MONSISTEMA, &TPVSISTEMA, &TPVDB}; }
};

// The one data module, during and after its construction.
extern TMonitorData *MonitorData;
