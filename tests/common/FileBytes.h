#pragma once

// Whole files as bytes, for the GUI tests.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace perchlet::testing {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace perchlet::testing
