#include "AutoStart.h"

#include "AtomicFile.h"
#include "FileReading.h"
#include "UserFolders.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace perchlet {

namespace {

// An Exec path with the characters the desktop entry format reserves quoted.
std::string quotedExec(const std::string &path)
{
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The program of an Exec value: the quoted first word with its escapes
// undone (as quotedExec writes it), or the first word when it is unquoted.
std::string execProgram(std::string_view exec)
{
    std::string program;
    if (exec.starts_with('"')) {
        for (std::size_t i = 1; i < exec.size() && exec[i] != '"'; ++i) {
            if (exec[i] == '\\' && i + 1 < exec.size())
                ++i;
            program += exec[i];
        }
        return program;
    }
    return std::string(exec.substr(0, exec.find_first_of(" \t")));
}

} // namespace

std::string autoStartEntryPath()
{
    return configHome() + "/autostart/perchlet.desktop";
}

std::optional<std::string> autoStartProgram()
{
    const std::string path = autoStartEntryPath();
    struct stat entry
    {};
    if (::stat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode))
        return std::nullopt;
    std::string text;
    try {
        if (!readWholeFile(path, text))
            return std::nullopt;
    } catch (const std::runtime_error &) {
        return std::string();
    }
    // The first Exec key of the file; an entry without one starts nothing
    // known, which still makes it an entry.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line(text.data() + start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.starts_with("Exec=")) {
            line.remove_prefix(5);
            return execProgram(line.substr(std::min(line.find_first_not_of(" \t"), line.size())));
        }
        start = end + 1;
    }
    return std::string();
}

bool isAutoStartEnabled(const std::string &executablePath)
{
    return autoStartProgram() == executablePath;
}

void setAutoStart(bool enabled, const std::string &executablePath)
{
    const std::string path = autoStartEntryPath();
    if (!enabled) {
        if (!isAutoStartEnabled(executablePath))
            return;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            throw std::runtime_error(path + " を削除できません");
        return;
    }
    const std::string folder = path.substr(0, path.rfind('/'));
    ::mkdir(configHome().c_str(), 0700);
    ::mkdir(folder.c_str(), 0700);
    writeFileAtomically(path, "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Name=Perchlet\n"
                              "Exec=" +
                                  quotedExec(executablePath) +
                                  "\n"
                                  "Icon=perchlet\n"
                                  "Terminal=false\n"
                                  "X-GNOME-Autostart-enabled=true\n");
}

} // namespace perchlet
