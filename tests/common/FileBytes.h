#pragma once

// Whole files as bytes. A file that cannot be read or written throws, so the
// test fails where the file is touched rather than on an empty result later.
// Paths are UTF-8 text, whatever the system's code page. Qt tests get the same
// functions for QString paths and QByteArray contents.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

#ifdef QT_CORE_LIB
#include <QByteArray>
#include <QString>
#endif

namespace perchlet::testing {

// A UTF-8 path as the file system takes it, and back.
inline std::filesystem::path utf8Path(const std::string &path)
{
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

inline std::string utf8Text(const std::filesystem::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

inline void writeBytes(const std::string &path, std::string_view bytes)
{
    std::ofstream file(utf8Path(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush())
        throw std::runtime_error("cannot write " + path);
}

inline std::string readBytes(const std::string &path)
{
    std::ifstream file(utf8Path(path), std::ios::binary);
    if (!file || std::filesystem::is_directory(utf8Path(path)))
        throw std::runtime_error("cannot read " + path);
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

#ifdef QT_CORE_LIB
inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    writeBytes(path.toStdString(), std::string_view(bytes.constData(), bytes.size()));
}

inline QByteArray readBytes(const QString &path)
{
    return QByteArray::fromStdString(readBytes(path.toStdString()));
}
#endif

} // namespace perchlet::testing
