/*
 * Builds the TLS settings for update traffic and runs single GET requests with them. httpGet takes
 * a fresh sslConfiguration for each request, so authorities added through addTrustedAuthorities
 * count from the next request on. It waits in a local event loop and reports its outcome in an
 * HttpResult, not by throwing an exception of its own.
 */
#include "update/UpdateNetwork.h"

namespace update {

namespace {
QList<QSslCertificate> &extraAuthorities()
{
    // One list for the whole process, created at the first use and empty until authorities are
    // added.
    static QList<QSslCertificate> list;
    return list;
}
}  // namespace

QSslConfiguration sslConfiguration()
{
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setProtocol(QSsl::TlsV1_2OrLater);
    c.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!extraAuthorities().isEmpty()) {
        auto cas = c.caCertificates();
        // The extra authorities join the default ones instead of replacing them, so servers signed
        // by a system authority still verify.
        cas.append(extraAuthorities());
        c.setCaCertificates(cas);
    }
    return c;
}

void addTrustedAuthorities(const QList<QSslCertificate> &certificates) { extraAuthorities().append(certificates); }

void resetTrustedAuthorities() { extraAuthorities().clear(); }

}  // namespace update

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace update {

HttpResult httpGet(QNetworkAccessManager &net, const QUrl &url, const HttpOptions &options)
{
    HttpResult result;
    QNetworkRequest request(url);
    request.setSslConfiguration(sslConfiguration());
    request.setRawHeader("Accept", "text/html, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, "Zeltora");
    // NoLessSafeRedirectPolicy refuses a redirect from https to http. With ManualRedirectPolicy a
    // 302 is not followed and ends below as an error, "Respuesta HTTP 302".
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         options.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::ManualRedirectPolicy);
    if (options.timeoutMs > 0) request.setTransferTimeout(options.timeoutMs);

    QPointer<QNetworkReply> reply = net.get(request);
    QEventLoop loop;
    bool aborted = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (options.progress)
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                         [&](qint64 received, qint64 total) { options.progress(received, total); });
    if (options.abortHook)
        options.abortHook([&aborted, reply]() {
            aborted = true;
            if (reply) reply->abort();
        });
    // A reply that had already finished would not emit the signal again, and the loop would then
    // never quit.
    if (!reply->isFinished()) loop.exec();
    // The function handed out refers to the local variable aborted, so the caller must drop it
    // before this call returns.
    if (options.abortHook) options.abortHook(nullptr);

    result.aborted = aborted;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) result.expectedSize = length.toLongLong();
    // The body is read before the outcome is judged, so a failed result can still carry what the
    // server sent.
    result.body = reply->readAll();
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
    } else if (result.status < 200 || result.status > 299) {
        result.error = QStringLiteral("Respuesta HTTP %1").arg(result.status);
    } else {
        result.ok = true;
    }
    reply->deleteLater();
    return result;
}

}  // namespace update
