/*
 * Speaks to the update service over HTTPS. Connect reads the settings, proves with a TLS handshake
 * that the service answers and creates the proxy; the proxy's methods then go through Call, which
 * turns a method name and its arguments into a GET and the JSON answer into texts. The handshake
 * socket is not reused: the calls go through the network manager that IsAlive also uses. IsAlive
 * reads the settings itself and needs no Connect. These waits run an event loop, so other code of
 * the program can run before they return.
 */
#include "update/VekoClient.h"

#include "framework/IniFile.h"
#include "update/AppVersionInfo.h"
#include "update/UpdateNetwork.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <stdexcept>

namespace {

// Accepts the text only when the number reaches its end: "2000" gives 2000, while "2000ms" stops
// after 4 of 6 characters and gives def. Empty and out-of-range texts make stoi throw and give def
// too.
int toInt(const std::string &text, int def)
{
    try {
        std::size_t used = 0;
        const int v = std::stoi(text, &used);
        return used == text.size() ? v : def;
    } catch (const std::exception &) {
        return def;
    }
}

// A path without a slash gives ".", the current folder. For a file directly under the root the
// result is empty, and IniPath then still forms "/veko.ini".
std::string dirName(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

// ---------------------------------------------------------------------------

TVEKOClient::TVEKOClient(TdmVEKOClient *connection) : conn_(connection)
{
    if (!conn_) throw std::logic_error("Connection cannot be nil.  Make sure the connection has been opened.");
}

std::string TVEKOClient::GetDatosAPP(const std::string &programCode)
{
    const auto r = conn_->Call("GetDatosAPP", {programCode});
    // An empty "result" array gives an empty text and no error; items after the first are ignored.
    // Failures of the call itself arrive as EVekoError from Call.
    return r.empty() ? std::string() : r.front();
}

std::string TVEKOClient::GetActualizaciones(const std::string &programCode)
{
    const auto r = conn_->Call("GetActualizaciones", {programCode});
    return r.empty() ? std::string() : r.front();
}

std::string TVEKOClient::GetActualizaciones2(const std::string &programCode, int value)
{
    const auto r = conn_->Call("GetActualizaciones2", {programCode, std::to_string(value)});
    return r.empty() ? std::string() : r.front();
}

int TVEKOClient::InsertLOG(const std::string &computer, const std::string &os, const std::string &text, int value)
{
    const auto r = conn_->Call("InsertLOG", {computer, os, text, std::to_string(value)});
    // 0 stands for an empty answer as well as for one that is not a whole number.
    return r.empty() ? 0 : toInt(r.front(), 0);
}

// ---------------------------------------------------------------------------

TdmVEKOClient::TdmVEKOClient() : now_([] { return db::DateTime::now(); }) {}

TdmVEKOClient::~TdmVEKOClient() { Disconnect(); }

QNetworkAccessManager &TdmVEKOClient::network()
{
    // Created at the first request and then kept, so later requests can reuse its open
    // connections.
    if (!net_) net_ = std::make_unique<QNetworkAccessManager>();
    return *net_;
}

std::string TdmVEKOClient::IniPath() const
{
    const std::string folder = iniFolder_.empty() ? dirName(TAppVersionInfo::GetCurrentModuleFileName()) : iniFolder_;
    return folder + "/veko.ini";
}

VekoSettings TdmVEKOClient::ReadSettings() const
{
    VekoSettings s;
    const framework::IniFile ini(IniPath());  // a missing file reads as empty: the built-in values
    // The member's current value serves as the default, so a missing key keeps the built-in
    // setting.
    s.HostName = ini.readString("Server", "HostName", s.HostName);
    s.Port = ini.readString("Server", "Port", s.Port);
    s.ConnectTimeout = ini.readString("Server", "ConnectTimeout", s.ConnectTimeout);
    s.CommunicationTimeout = ini.readString("Server", "CommunicationTimeout", s.CommunicationTimeout);
    s.URL = ini.readString("Server", "URL", s.URL);
    return s;
}

bool TdmVEKOClient::Connect()
{
    settings_ = ReadSettings();
    // The REST service is where the probe goes.
    const QUrl probe(QString::fromStdString(settings_.URL), QUrl::StrictMode);
    // Only an https address with a host is accepted, so the calls built on service_ cannot go out
    // unencrypted.
    if (!probe.isValid() || probe.scheme() != QLatin1String("https") || probe.host().isEmpty())
        throw EVekoError("Error abriendo conexión remota:\r\nLa dirección del servicio no es una dirección https: " +
                         settings_.URL);
    service_ = QUrl();
    service_.setScheme(probe.scheme());
    service_.setHost(probe.host());
    // An address without a port gets 443, so service_ carries an explicit port for the handshake
    // below.
    service_.setPort(probe.port(443));
    // The handshake waits in an event loop rather than blocking, so the window
    // keeps painting meanwhile.
    QSslSocket socket;
    socket.setSslConfiguration(update::sslConfiguration());
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool encrypted = false;
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, [&] {
        encrypted = true;
        loop.quit();
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, &QEventLoop::quit);
    // A certificate problem ends the wait with encrypted still false. The errors are not ignored,
    // so such a connection counts as failed.
    QObject::connect(&socket, &QSslSocket::sslErrors, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    socket.connectToHostEncrypted(service_.host(), static_cast<quint16>(service_.port()));
    timer.start(toInt(settings_.ConnectTimeout, 2000));
    loop.exec();
    if (!encrypted) {
        // A socket that has reported no error holds UnknownSocketError. Together with a timer that
        // has run out, this means the time limit ended the wait, and errorString would not say so.
        const std::string why = socket.error() == QAbstractSocket::UnknownSocketError && !timer.isActive()
                                    ? std::string("Tiempo de conexión agotado")
                                    : socket.errorString().toStdString();
        const int code = static_cast<int>(socket.error());
        socket.abort();
        throw EVekoError("Error abriendo conexión remota:\r\n" + why, code);
    }
    socket.disconnectFromHost();
    // The proxy keeps a plain pointer to this object, which owns it. Its existence is what
    // Connected reports.
    proxy_ = std::make_unique<TVEKOClient>(this);
    return true;
}

// Drops only the proxy, so pointers obtained from Proxy become invalid. The settings and the
// service address stay as they were.
void TdmVEKOClient::Disconnect() { proxy_.reset(); }

std::vector<std::string> TdmVEKOClient::Call(const std::string &method, const std::vector<std::string> &args)
{
    QString path = QStringLiteral("/datasnap/rest/TVEKO/") + QString::fromStdString(method);
    // Each argument is encoded on its own, so a slash inside it does not start a new path segment:
    // "a/b" becomes "a%2Fb".
    for (const auto &a : args) path += '/' + QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(a)));
    if (service_.isEmpty()) throw EVekoError("TVEKO." + method + ": la conexión remota no está abierta");
    QUrl url = service_;
    // TolerantMode takes the existing percent codes as they are. The default mode would encode
    // their percent signs again, turning "%2F" into "%252F".
    url.setPath(path, QUrl::TolerantMode);

    update::HttpOptions options;
    options.timeoutMs = toInt(settings_.CommunicationTimeout, 3000);
    const auto answer = update::httpGet(network(), url, options);
    // The exception carries the HTTP status as its code, or 0 when no answer arrived.
    if (!answer.ok) throw EVekoError("TVEKO." + method + ": " + answer.error.toStdString(), answer.status);

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(answer.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject() || !doc.object().value("result").isArray())
        throw EVekoError("TVEKO." + method + ": respuesta no válida del servicio");
    std::vector<std::string> out;
    for (const auto &item : doc.object().value("result").toArray()) {
        if (item.isString())
            out.push_back(item.toString().toStdString());
        else if (item.isDouble())
            out.push_back(std::to_string(static_cast<long long>(std::llround(item.toDouble()))));
        else if (item.isBool())
            out.push_back(item.toBool() ? "true" : "false");
        else
            out.emplace_back();
    }
    return out;
}

bool TdmVEKOClient::IsAlive()
{
    try {
        const db::DateTime now = now_();
        // The difference is in days, and 1440 turns it into minutes. At 14.9 minutes the floor is
        // 14 and the kept result is returned; at 15 a new probe is sent. The small addend keeps an
        // exact 15 from falling to 14 through rounding. A negative result is kept just as long as
        // a positive one.
        if (probed_ && std::floor((now - lastProbe_) * 1440.0 + 1e-9) < 15.0) return lastProbeResult_;
        const std::string url = ReadSettings().URL;
        update::HttpOptions options;
        options.timeoutMs = 2000;
        // A failed probe is repeated once, and the second answer is the one that counts.
        for (int attempt = 0; attempt < 2; ++attempt) {
            ++probeRequests_;
            const auto answer = update::httpGet(network(), QUrl(QString::fromStdString(url)), options);
            probed_ = true;
            lastProbe_ = now_();
            lastProbeResult_ = answer.ok;
            if (answer.ok) break;
        }
    } catch (const std::exception &) {
        lastProbeResult_ = false;
    }
    return lastProbeResult_;
}

namespace {
std::unique_ptr<TdmVEKOClient> &globalClient()
{
    static std::unique_ptr<TdmVEKOClient> client;
    return client;
}
}  // namespace

TdmVEKOClient *dmVEKOClient()
{
    if (!globalClient()) globalClient() = std::make_unique<TdmVEKOClient>();
    return globalClient().get();
}

// Pointers taken from dmVEKOClient become invalid here. A later call to dmVEKOClient creates a new
// client, with no connection and no kept probe result.
void FreeVEKOClient() { globalClient().reset(); }
