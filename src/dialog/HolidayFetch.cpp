#include "HolidayDownload.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace perchlet {

namespace {

constexpr int MaximumRedirects = 5;

QNetworkRequest makeRequest(const HolidayDownloadOptions &options)
{
    QNetworkRequest request(options.url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaximumRedirects);
    // Qt treats 0 as "no limit", so the limit is kept at one millisecond at least.
    const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(
        options.timeout.count(), 1, std::numeric_limits<int>::max());
    request.setTransferTimeout(static_cast<int>(milliseconds));

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Given certificates replace the system's trust store altogether.
    if (!options.trustedCertificates.isEmpty()) {
        QList<QSslCertificate> certificates;
        for (const QByteArray &pem : options.trustedCertificates)
            certificates += QSslCertificate::fromData(pem, QSsl::Pem);
        // None readable: nothing is trusted, rather than the whole system store.
        tls.setCaCertificates(certificates);
    }
    request.setSslConfiguration(tls);
    return request;
}

// The whole body of a successful answer, or nothing on any failure.
std::optional<QByteArray> fetchBody(const HolidayDownloadOptions &options)
{
    // Only a verified TLS connection may replace the list.
    if (!options.url.isValid() || options.url.scheme() != QLatin1String("https"))
        return std::nullopt;
    if (QCoreApplication::instance() == nullptr)
        return std::nullopt;

    QNetworkAccessManager manager;
    const std::unique_ptr<QNetworkReply> reply(manager.get(makeRequest(options)));
    if (!reply)
        return std::nullopt;

    QByteArray body;
    bool tooLarge = false;
    const auto takeAvailable = [&] {
        if (tooLarge || !reply->isOpen())
            return;
        body += reply->readAll();
        // Checked while the answer arrives, so an endless body cannot fill memory.
        if (body.size() > options.maxBodyBytes) {
            tooLarge = true;
            reply->abort();
        }
    };

    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, takeAvailable);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Timers keep running while the answer is awaited; the user's input waits until
    // the download is over, so nothing can start a second one meanwhile.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The wait also ends when the application quits; an answer that has not
    // really finished is never taken, however much of it has arrived.
    if (!reply->isFinished()) {
        reply->abort();
        return std::nullopt;
    }
    takeAvailable();

    // A connection closed before the announced length ends in an error too.
    if (tooLarge || reply->error() != QNetworkReply::NoError)
        return std::nullopt;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    bool statusIsNumber = false;
    const int statusCode = status.toInt(&statusIsNumber);
    if (!statusIsNumber || statusCode < 200 || statusCode > 299)
        return std::nullopt;
    return body;
}

} // namespace

} // namespace perchlet

// The module's entry, found by name when the module is loaded; an ordinary
// function where the program is one static file.
#ifdef PERCHLET_FETCH_BUILTIN
#define PERCHLET_FETCH_ENTRY
#else
#define PERCHLET_FETCH_ENTRY Q_DECL_EXPORT
#endif
extern "C" PERCHLET_FETCH_ENTRY bool
perchletFetchHolidayList(const perchlet::HolidayDownloadOptions &options, QByteArray &body)
{
    try {
        std::optional<QByteArray> answer = perchlet::fetchBody(options);
        if (!answer)
            return false;
        body = std::move(*answer);
        return true;
    } catch (...) {
        return false;
    }
}
