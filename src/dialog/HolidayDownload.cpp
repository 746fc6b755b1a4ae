/*
 * Downloads the holiday list through a fetch function that is either linked in or found in a
 * separately loaded library. The body is then decoded and written to the target path as UTF-8 with
 * a BOM. Folders are searched in order: PERCHLET_MODULE_DIR, the program's folder, then an
 * optional folder relative to it. The first library exporting the entry wins.
 */
#include "HolidayDownload.h"

#include "ListFile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QString>

#include <string_view>

#ifdef PERCHLET_FETCH_BUILTIN
extern "C" bool perchletFetchHolidayList(const perchlet::HolidayDownloadOptions &options,
                                         QByteArray &body);
#endif

namespace perchlet {

namespace {

constexpr const char *FetchEntry = "perchletFetchHolidayList";

HolidayFetch holidayFetch()
{
#ifdef PERCHLET_FETCH_BUILTIN
    return &perchletFetchHolidayList;
#else
    // Loaded once it is found; looked for again at each download until then.
    static HolidayFetch loaded = nullptr;
    // A null result is not kept, so a library installed after a failed download is found at the
    // next one.
    if (!loaded)
        loaded = loadHolidayFetch(holidayFetchFolders());
    return loaded;
#endif
}

} // namespace

HolidayFetch loadHolidayFetch(const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        // The library stays loaded for the rest of the run.
        QLibrary module(QDir(folder).filePath(QStringLiteral("perchlet-fetch")));
        // A folder without a loadable library is skipped. QLibrary adds the platform's file prefix
        // and suffix to the base name.
        if (!module.load())
            continue;
        if (auto fetch = reinterpret_cast<HolidayFetch>(module.resolve(FetchEntry)))
            return fetch;
        // A library without the entry is unloaded before the next folder is tried.
        module.unload();
    }
    return nullptr;
}

QStringList holidayFetchFolders()
{
    QStringList folders;
    const QString configured = qEnvironmentVariable("PERCHLET_MODULE_DIR");
    if (!configured.isEmpty())
        folders << configured;
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (!programFolder.isEmpty()) {
        folders << programFolder;
#ifdef PERCHLET_FETCH_RELATIVE_DIR
        folders << QDir::cleanPath(programFolder + QStringLiteral("/" PERCHLET_FETCH_RELATIVE_DIR));
#endif
    }
    return folders;
}

bool downloadHolidayList(const std::string &targetPath, const HolidayDownloadOptions &options)
{
    try {
        const HolidayFetch fetch = holidayFetch();
        QByteArray body;
        // With no fetch function, or a failed fetch, nothing is decoded or written.
        if (!fetch || !fetch(options, body))
            return false;
        DayList list =
            decodeList(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
        list.encoding = TextEncoding::Utf8WithBom;
        writeListFile(targetPath, list);
        return true;
    } catch (...) {
        // Any failure leaves the previous list as it was; the caller reports it.
        return false;
    }
}

} // namespace perchlet
