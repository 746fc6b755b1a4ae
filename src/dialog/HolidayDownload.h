#pragma once

// Downloading the national-holiday list of the Cabinet Office of Japan and
// storing it as the holiday list file.

#include <QByteArray>
#include <QList>
#include <QStringList>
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
    // Certificates in PEM form; empty: the system's trust store verifies the server.
    QList<QByteArray> trustedCertificates;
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

// The network transfer itself: the whole body of a successful answer into
// body, or false on any failure. On Linux it lives in the module
// perchlet-fetch, loaded at the first download: Qt Network and the libraries
// it brings (Kerberos, libproxy) would otherwise cost the widget memory and
// start-up time on every run, for a list fetched once a year.
using HolidayFetch = bool (*)(const HolidayDownloadOptions &options, QByteArray &body);

// The fetch function from the first of the folders that holds a loadable
// perchlet-fetch module, or null.
HolidayFetch loadHolidayFetch(const QStringList &folders);

// Where the program looks for the module: $PERCHLET_MODULE_DIR when set, the
// program's own folder, then the module folder of the installation.
QStringList holidayFetchFolders();

} // namespace perchlet
