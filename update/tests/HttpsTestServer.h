#pragma once
// A small HTTPS server on 127.0.0.1 for the update client's tests, with a
// certificate issued by a test authority made at start (openssl).
#include <QByteArray>
#include <QMap>
#include <QSslCertificate>
#include <QSslServer>
#include <QString>

#include <memory>

class QTemporaryDir;

struct TestRoute {
    int status = 200;
    QByteArray body;
    int failFirst = 0;          // answer this many requests with 503
    bool truncate = false;      // announce the full length, send half, close
    int delayMs = 0;            // answer this long after the request arrived
};

class HttpsTestServer {
public:
    // trusted = false: a self-signed certificate that no authority vouches for.
    explicit HttpsTestServer(bool trusted = true);
    ~HttpsTestServer();

    quint16 port() const { return server_.serverPort(); }
    QString url(const QString &path) const;  // https://localhost:<port><path>
    const QSslCertificate &authority() const { return ca_; }

    void route(const QString &path, TestRoute r) { routes_[path] = r; }
    int hits(const QString &path) const { return hits_.value(path); }
    QString lastPath() const { return lastPath_; }

private:
    void serve(QSslSocket *socket);
    std::unique_ptr<QTemporaryDir> dir_;
    QSslServer server_;
    QSslCertificate ca_;
    QMap<QString, TestRoute> routes_;
    QMap<QString, int> hits_;
    QString lastPath_;
};
