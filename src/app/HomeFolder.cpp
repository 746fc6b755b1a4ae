#include "HomeFolder.h"

#include "UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryFile>

namespace perchlet {

namespace {

// Whether files can be made in the folder. A folder's attributes say too
// little (Program Files reads as writable by them on Windows; a read-only
// mount or an access list on Linux), so a file is made there and removed.
bool folderIsWritable(const QString &folder)
{
    QTemporaryFile probe(folder + "/.perchlet-XXXXXX");
    return probe.open();
}

} // namespace

std::string defaultHomePath()
{
    return defaultHomePath(QCoreApplication::applicationDirPath());
}

std::string defaultHomePath(const QString &executableFolder)
{
    // The folder as the system spells it, with backslashes on Windows, so
    // that every path made from it and every message naming it reads as the
    // user knows it.
    const auto homeOf = [](const QString &folder) {
        return QDir::toNativeSeparators(QDir(folder).absolutePath() + "/").toStdString();
    };
    if (!executableFolder.isEmpty() && folderIsWritable(executableFolder))
        return homeOf(executableFolder);
    // The user's configuration folder: ~/.config/Perchlet, %APPDATA%\Perchlet.
    const QString configFolder =
        QDir::fromNativeSeparators(QString::fromStdString(configHome())) + "/Perchlet";
    QDir().mkpath(configFolder);
    return homeOf(configFolder);
}

} // namespace perchlet
