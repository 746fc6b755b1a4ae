#include "AutoStart.h"

#include "AtomicFile.h"
#include "UserFolders.h"

#include <cerrno>
#include <stdexcept>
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

} // namespace

std::string autoStartEntryPath()
{
    return configHome() + "/autostart/perchlet.desktop";
}

bool isAutoStartEnabled()
{
    struct stat entry
    {};
    return ::stat(autoStartEntryPath().c_str(), &entry) == 0 && S_ISREG(entry.st_mode);
}

void setAutoStart(bool enabled, const std::string &executablePath)
{
    const std::string path = autoStartEntryPath();
    if (!enabled) {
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
