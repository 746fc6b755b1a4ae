#pragma once

// A fresh directory for one test, removed with everything in it at the end,
// even where the test took permissions away.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace perchlet::testing {

class TemporaryDirectory
{
public:
    // parent empty: the system's temporary folder.
    explicit TemporaryDirectory(const std::string &parent = {})
    {
        const std::filesystem::path base =
            parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
        std::string pattern = (base / "perchlet-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory in " + base.string());
        path_ = pattern;
    }
    ~TemporaryDirectory()
    {
        openUp(path_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    const std::string &path() const { return path_; }
    // The directory with a trailing "/", as the program's home path is given.
    std::string home() const { return path_ + "/"; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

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
