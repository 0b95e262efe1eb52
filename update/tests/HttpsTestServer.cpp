/*
 * Creates a certificate with the openssl tool, listens on a loopback port and answers each request
 * from a table of routes. The constructor does all the setup and throws when a step fails; serve()
 * then handles each connection through Qt signals. Answers therefore need a running event loop in
 * the server's thread. Routes are looked up per request, so a test can change them between
 * requests.
 */
#include "HttpsTestServer.h"

#include <QFile>
#include <QProcess>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace {

// Runs in dir so that the relative file names land there. A missing tool, a run over 30 seconds
// and a non-zero exit code all throw.
void openssl(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start("openssl", args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + p.readAllStandardError().toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

}  // namespace

HttpsTestServer::HttpsTestServer(bool trusted) : dir_(std::make_unique<QTemporaryDir>())
{
    const QString d = dir_->path();
    // -nodes leaves the key unencrypted, so it can be loaded without a passphrase.
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    QFile ext(d + "/ext.cnf");
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n");
    // Closing flushes the buffer, so the openssl process finds the whole file.
    ext.close();
    if (trusted) {
        openssl(d, QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
                                                                  "-subj", "/CN=Zeltora Test CA"});
        // The names go in through ext.cnf at signing; url() uses localhost, which the certificate
        // has to list.
        openssl(d, QStringList{"req"} + ec + QStringList{"-keyout", "srv.key", "-out", "srv.csr", "-subj", "/CN=localhost"});
        openssl(d, {"x509", "-req", "-in", "srv.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                    "srv.pem", "-days", "2", "-extfile", "ext.cnf"});
        ca_ = QSslCertificate(readFile(d + "/ca.pem"));
    } else {
        openssl(d, QStringList{"req", "-x509"} + ec + QStringList{"-keyout", "srv.key", "-out", "srv.pem", "-days", "2",
                                                                  "-subj", "/CN=localhost", "-addext",
                                                                  "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    }
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setLocalCertificate(QSslCertificate(readFile(d + "/srv.pem")));
    conf.setPrivateKey(QSslKey(readFile(d + "/srv.key"), QSsl::Ec));
    conf.setPeerVerifyMode(QSslSocket::VerifyNone);
    server_.setSslConfiguration(conf);
    QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, [this] {
        while (auto *socket = qobject_cast<QSslSocket *>(server_.nextPendingConnection())) serve(socket);
    });
    // Port 0 lets the system choose a free port, which port() reports afterwards.
    if (!server_.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("cannot listen");
}

// Defined here because deleting dir_ needs the complete QTemporaryDir, which the header only
// declares.
HttpsTestServer::~HttpsTestServer() { server_.close(); }

QString HttpsTestServer::url(const QString &path) const
{
    return QStringLiteral("https://localhost:%1%2").arg(port()).arg(path);
}

void HttpsTestServer::serve(QSslSocket *socket)
{
    // A request can arrive in pieces, so the buffer is shared with the handler and outlives this
    // call.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        if (!buffer->contains("\r\n\r\n")) return;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        buffer->clear();
        const QString path = requestLine.size() > 1 ? QUrl::fromPercentEncoding(requestLine[1]) : QString();
        lastPath_ = path;
        // Routes match the whole path or, with a trailing "*", its start.
        QString key = path;
        // An exact route wins. Among matching "*" routes the last in key order is used, as the
        // loop does not stop at the first.
        if (!routes_.contains(key)) {
            for (auto it = routes_.begin(); it != routes_.end(); ++it)
                if (it.key().endsWith('*') && path.startsWith(it.key().chopped(1))) key = it.key();
        }
        // Hits count under the route's key, so a "*" route sums all its paths. With failFirst 2,
        // hits 1 and 2 get 503 and hit 3 the real answer.
        const int hit = ++hits_[key];
        TestRoute r = routes_.value(key, TestRoute{404, "not found"});
        if (hit <= r.failFirst) r = TestRoute{503, "busy"};
        // The length is that of the full body even when truncated: 200000 announced, 100000 sent.
        const QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") +
                                "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                QByteArray::number(r.body.size()) + "\r\nConnection: close\r\n\r\n";
        // With the socket as context, the delayed answer is dropped if the socket is deleted
        // first.
        QTimer::singleShot(r.delayMs, socket, [socket, head, body = r.truncate ? r.body.left(r.body.size() / 2) : r.body] {
            socket->write(head);
            socket->write(body);
            socket->disconnectFromHost();
        });
    });
}
