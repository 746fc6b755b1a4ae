/*
 * Helpers shared by the settings tests. TemporaryDirectory owns a uniquely named directory made by
 * mkdtemp, and file() builds paths inside it. The directory is removed with everything in it when
 * the object is destroyed. writeBytes and readBytes move whole files as raw bytes, and
 * fixtureBytes reads a fixture by name and throws when the fixture is absent.
 */
#pragma once

// Files for the settings tests: a fresh directory per test, whole-file reads
// and writes and the fixture files.

#include "AtomicFile.h"
#include "Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace perchlet::testing {

class TemporaryDirectory
{
public:
    explicit TemporaryDirectory(const std::string &parent = ::testing::TempDir())
    {
        std::string pattern = (std::filesystem::path(parent) / "perchlet-settings-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in the buffer itself, so path_ takes the finished
        // name only after the call succeeds.
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory");
        path_ = pattern;
    }
    ~TemporaryDirectory()
    {
        std::error_code ignored;
        // Adding owner permissions first lets remove_all enter and empty a directory that a test
        // left unreadable or unwritable. The error_code overloads keep the destructor from
        // throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted, so only one object ever removes a given directory.
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void writeBytes(const std::string &path, const std::string &bytes)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << bytes;
    // flush also fails when the file could not be opened, so both failures throw.
    if (!stream.flush())
        throw std::runtime_error("cannot write " + path);
}

// The file's bytes; nothing when it does not exist.
inline std::optional<std::string> readBytes(const std::string &path)
{
    std::string bytes;
    if (!readWholeFile(path, bytes))
        return std::nullopt;
    return bytes;
}

inline std::string fixtureBytes(const std::string &name)
{
    // value() throws std::bad_optional_access when the fixture is missing, which fails the test at
    // once.
    return readBytes(std::string(SETTINGS_FIXTURES) + "/" + name).value();
}

} // namespace perchlet::testing
