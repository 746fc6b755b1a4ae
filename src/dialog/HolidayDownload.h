#pragma once

// Downloading the national-holiday list of the Cabinet Office of Japan and
// storing it as the holiday list file.

#include <QList>
#include <QSslCertificate>
#include <QUrl>
#include <chrono>
#include <string>

namespace perchlet {

inline constexpr const char *HolidayListUrl =
    "https://www8.cao.go.jp/chosei/shukujitsu/syukujitsu.csv";

struct HolidayDownloadOptions
{
    QUrl url{QString::fromLatin1(HolidayListUrl)};
    // Each phase of the transfer gives up after this long.
    std::chrono::milliseconds timeout{60000};
    // Empty: the system's trust store verifies the server.
    QList<QSslCertificate> trustedCertificates;
    // A larger answer is refused.
    qint64 maxBodyBytes = 5 * 1024 * 1024;
};

// Fetches the list and replaces the file at targetPath whole, in UTF-8 with
// byte-order mark and CR LF line ends. Returns false on any failure (network,
// TLS, time-out, too many redirects, a status outside 200-299, an answer over
// the size limit, a file that cannot be written), leaving the file as it was.
// Waits in a local event loop, so timers keep running meanwhile.
bool downloadHolidayList(const std::string &targetPath,
                         const HolidayDownloadOptions &options = HolidayDownloadOptions());

} // namespace perchlet
