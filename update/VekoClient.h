#pragma once
// The client of the maker's update service.
//
// The service publishes its methods in REST form: GET
// https://<host>:<port>/datasnap/rest/TVEKO/<method>/<arg1>/<arg2>… answers
// JSON {"result":[<value>]}. The REST service is where the availability probe
// goes: its calls take the scheme, host and port of the probe address. An
// optional "veko.ini" beside the executable overrides that address, the
// time-outs, and the host and port of the remote-call transport, which the
// REST calls do not use.
#include "db/DateTime.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QNetworkAccessManager;

// A failure talking to the service: a connection, transport or server error.
class EVekoError : public std::runtime_error {
public:
    EVekoError(const std::string &message, int code = 0) : std::runtime_error(message), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

struct VekoSettings {
    // The remote-call transport's host and port: kept as read, not used by the REST calls.
    std::string HostName = "veko.tolvar.es";
    std::string Port = "2112";
    std::string ConnectTimeout = "2000";
    std::string CommunicationTimeout = "3000";
    // The availability probe; its scheme, host and port are the REST service's.
    std::string URL = "https://veko.tolvar.es:8081/datasnap/rest/TVEKO/IsAlive";
};

class TdmVEKOClient;

// One operation per server method of the service's class TVEKO.
class TVEKOClient {
public:
    explicit TVEKOClient(TdmVEKOClient *connection);  // throws std::logic_error for null

    std::string GetDatosAPP(const std::string &programCode);
    std::string GetActualizaciones(const std::string &programCode);
    std::string GetActualizaciones2(const std::string &programCode, int value);
    int InsertLOG(const std::string &computer, const std::string &os, const std::string &text, int value);

private:
    TdmVEKOClient *conn_;
};

class TdmVEKOClient {
public:
    TdmVEKOClient();
    ~TdmVEKOClient();
    TdmVEKOClient(const TdmVEKOClient &) = delete;
    TdmVEKOClient &operator=(const TdmVEKOClient &) = delete;

    // Reads veko.ini and opens the connection (a TLS handshake with the REST
    // service at the probe address's host and port). Throws EVekoError
    // "Error abriendo conexión remota:\r\n%s", also for a probe address that
    // is not an https:// address with a host.
    bool Connect();
    void Disconnect();
    bool Connected() const { return proxy_ != nullptr; }
    TVEKOClient *Proxy() const { return proxy_.get(); }

    // The availability probe: true when the service answered; a result is kept
    // for 15 minutes. Never throws.
    bool IsAlive();

    // The settings in force after the last Connect (or the built-in ones).
    const VekoSettings &Settings() const { return settings_; }
    // Where the calls go after the last Connect: https://<host>:<port>.
    const QUrl &Service() const { return service_; }
    // veko.ini as read now: built-in values where the file or a key is missing.
    VekoSettings ReadSettings() const;

    // Folder of veko.ini; the running executable's folder unless set (tests).
    void SetIniFolder(std::string folder) { iniFolder_ = std::move(folder); }
    std::string IniPath() const;
    // The clock of the probe cache (tests).
    void SetClock(std::function<db::DateTime()> now) { now_ = std::move(now); }
    // Number of probe requests sent (diagnostics, tests).
    int ProbeRequests() const { return probeRequests_; }

    // A server-method call: the "result" items of the answer, as texts.
    std::vector<std::string> Call(const std::string &method, const std::vector<std::string> &args);

private:
    friend class TVEKOClient;
    QNetworkAccessManager &network();
    std::unique_ptr<QNetworkAccessManager> net_;
    std::unique_ptr<TVEKOClient> proxy_;
    VekoSettings settings_;
    QUrl service_;
    std::string iniFolder_;
    std::function<db::DateTime()> now_;
    db::DateTime lastProbe_;
    bool lastProbeResult_ = false;
    bool probed_ = false;
    int probeRequests_ = 0;
};

// The one client of the run, created on first use.
TdmVEKOClient *dmVEKOClient();
void FreeVEKOClient();
