#pragma once

// A fresh directory for one test, removed with everything in it at the end,
// even where the test took permissions away. Paths are UTF-8 text as the
// program holds them, in the system's own spelling (backslashes on Windows).

#include "FileBytes.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace perchlet::testing {

class TemporaryDirectory
{
public:
    // parent empty: the system's temporary folder.
    explicit TemporaryDirectory(const std::string &parent = {})
    {
        const std::filesystem::path base =
            parent.empty() ? std::filesystem::temp_directory_path() : utf8Path(parent);
#ifdef _WIN32
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const std::filesystem::path candidate =
                base / ("perchlet-" + std::to_string(random() % 1000000000u));
            std::error_code error;
            if (std::filesystem::create_directory(candidate, error))
                path_ = utf8Text(candidate.lexically_normal());
        }
        if (path_.empty())
            throw std::runtime_error("cannot make a temporary directory in " + utf8Text(base));
#else
        std::string pattern = (base / "perchlet-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory in " + base.string());
        path_ = pattern;
#endif
    }
    ~TemporaryDirectory()
    {
        openUp(utf8Path(path_));
        std::error_code ignored;
        std::filesystem::remove_all(utf8Path(path_), ignored);
    }
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    const std::string &path() const
    {
        return path_;
    }
    // The directory with a trailing separator, as the program's home path is given.
    std::string home() const
    {
        return path_ + Separator;
    }
    // A file below the directory; "/" in the name is the system's separator.
    std::string file(const std::string &name) const
    {
        std::string native = name;
        for (char &c : native)
            if (c == '/')
                c = Separator;
        return path_ + Separator + native;
    }

#ifdef _WIN32
    static constexpr char Separator = '\\';
#else
    static constexpr char Separator = '/';
#endif

private:
    // Gives the owner back full rights on every folder below, so that the
    // removal can reach and delete everything.
    static void openUp(const std::filesystem::path &folder)
    {
        std::error_code ignored;
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, ignored)))
            return;
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        for (std::filesystem::directory_iterator entry(folder, ignored), end;
             !ignored && entry != end; entry.increment(ignored))
            openUp(entry->path());
    }

    std::string path_;
};

} // namespace perchlet::testing
