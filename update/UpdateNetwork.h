#pragma once
// Transport settings shared by the update-service client and the installer
// download: TLS 1.2 or later with peer and host-name verification, against the
// system's certificate authorities plus any the process adds (tests add their
// own test authority).
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace update {

QSslConfiguration sslConfiguration();
// Adds certificate authorities trusted by the update client (tests).
void addTrustedAuthorities(const QList<QSslCertificate> &certificates);
void resetTrustedAuthorities();

}  // namespace update

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;

namespace update {

struct HttpResult {
    bool ok = false;        // a 2xx answer arrived completely
    int status = 0;         // HTTP status, 0 when none arrived
    QByteArray body;
    QString error;          // why it failed
    qint64 expectedSize = -1;  // Content-Length, when the server sent one
    bool aborted = false;   // stopped through the abort hook
};

struct HttpOptions {
    int timeoutMs = 0;              // 0: no time-out
    bool followRedirects = true;
    // Called while data arrives (received, total or -1); the GUI may run meanwhile.
    std::function<void(qint64, qint64)> progress;
    // Receives a function that aborts the running request (the cancel button).
    std::function<void(std::function<void()>)> abortHook;
};

// A GET that waits for its answer while the event loop keeps running.
HttpResult httpGet(QNetworkAccessManager &net, const QUrl &url, const HttpOptions &options = {});

}  // namespace update
