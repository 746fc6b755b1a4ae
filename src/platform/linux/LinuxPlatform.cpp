/*
 * Answers the Platform queries on Linux. The constructor reads the locale from the environment
 * once, turns it into ICU ids and caches the weekday names and the date, time and decimal
 * separators, so later calls for them only return strings. The clock, memory and disk queries go
 * to the C library, /proc/meminfo and statvfs on every call. Drive listing parses
 * /proc/self/mounts and keeps disk devices mounted on directories. Process queries pass to the
 * procfs ProcessTable built with the object. The free functions after the class parse text passed
 * to them and keep no state.
 */
#include "LinuxPlatform.h"

#include "AtomicFile.h"
#include "FileRead.h"
#include "FileReading.h"
#include "IcuData.h"
#include "ProcFs.h"
#include "ProcText.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace perchlet {

namespace {

// A locale category's name as the C library would choose it: LC_ALL, then
// the category's own variable, then LANG; empty values count as unset.
std::string environmentLocale(const char *category)
{
    // An empty value is skipped like an unset one: LC_ALL="" with LC_TIME="de_DE.UTF-8" gives
    // "de_DE.UTF-8".
    for (const char *name : {"LC_ALL", category, "LANG"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return value;
    }
    // With nothing set the result is empty, which icuLocaleId turns into "en_US_POSIX".
    return {};
}

// Block count times block size; nothing when the product overflows 64 unsigned bits or exceeds the
// int64 maximum, so a caller never sees a negative size.
std::optional<std::int64_t> byteCount(unsigned long long blocks, unsigned long long blockSize)
{
    unsigned long long bytes = 0;
    if (__builtin_mul_overflow(blocks, blockSize, &bytes) ||
        bytes > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(bytes);
}

// Undoes the kernel's \ooo escapes of blanks and backslashes in mount fields.
std::string decodeMountField(std::string_view field)
{
    std::string decoded;
    decoded.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](std::size_t at) {
            return at < field.size() && field[at] >= '0' && field[at] <= '7';
        };
        // Only a backslash followed by three octal digits is decoded, so "\040" becomes a space; a
        // lone backslash or a shorter digit run is copied as it stands.
        if (field[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
            const int code =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            // Three octal digits reach 0777, beyond one byte; such a code is kept as its four
            // literal characters.
            if (code <= 0xff) {
                decoded.push_back(static_cast<char>(code));
                // Skips the three digits; the loop's own increment then moves past the last one.
                i += 3;
                continue;
            }
        }
        decoded.push_back(field[i]);
    }
    return decoded;
}

bool isDirectory(const std::string &path)
{
    struct stat status = {};
    // stat follows symbolic links, so a link to a directory counts; a failed stat counts as no
    // directory.
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

// The environment is read here only; a later change of LC_* or LANG leaves the cached strings as
// they are.
LinuxPlatform::LinuxPlatform()
    : LinuxPlatform(environmentLocale("LC_TIME"), environmentLocale("LC_NUMERIC"))
{}

// Building eras_ throws std::runtime_error when ICU has no era data, and the whole construction
// fails with it.
LinuxPlatform::LinuxPlatform(const std::string &timeLocale, const std::string &numericLocale)
    : eras_(std::make_unique<icudata::JapaneseEras>())
    , processes_(std::make_unique<procfs::ProcessTable>())
{
    const std::string time = icuLocaleId(timeLocale);
    weekdays_ = icudata::weekdayAbbreviations(time);
    // The letters are ICU's year, month and day fields, so "dd.MM.yy" gives "."; with no literal
    // between two of them the result is "/".
    dateSeparator_ = fieldSeparator(icudata::shortDatePattern(time), "yYuUrMLdD", "/");
    // Hour, minute and second fields only: in "h:mm a" the ":" counts, while the space before the
    // unlisted AM/PM field does not.
    timeSeparator_ = fieldSeparator(icudata::shortTimePattern(time), "HhKkmsS", ":");
    // The numeric locale is converted on its own and may differ from the time locale.
    decimalSeparator_ = icudata::decimalSeparator(icuLocaleId(numericLocale));
}

LinuxPlatform::~LinuxPlatform() = default;

LocalDateTime LinuxPlatform::localTime()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // localtime_r keeps the zone it first found; a change of TZ or of
    // /etc/localtime while the widget runs is taken up by tzset.
    ::tzset();
    std::tm local{};
    // When the conversion fails the default LocalDateTime is returned.
    if (::localtime_r(&now.tv_sec, &local) == nullptr)
        return {};
    LocalDateTime time;
    // std::tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1.
    time.year = local.tm_year + 1900;
    time.month = local.tm_mon + 1;
    time.day = local.tm_mday;
    time.hour = local.tm_hour;
    time.minute = local.tm_min;
    time.second = local.tm_sec;
    // Truncated, not rounded: 999,999,999 ns gives 999.
    time.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    // tm_wday counts from Sunday as 0, the same order as weekdays_.
    time.dayOfWeek = local.tm_wday;
    return time;
}

std::string LinuxPlatform::weekdayAbbreviation(int dayOfWeek)
{
    // An index outside 0 to 6, or past a shorter list from ICU, gives the empty string.
    if (dayOfWeek < 0 || dayOfWeek >= static_cast<int>(weekdays_.size()))
        return {};
    return weekdays_[static_cast<std::size_t>(dayOfWeek)];
}

EraDate LinuxPlatform::japaneseEra(const LocalDateTime &date)
{
    return eras_->eraOf(date.year, date.month, date.day);
}

std::optional<MemoryStatus> LinuxPlatform::memoryStatus()
{
    // Read every second: into the stack, no streams. The two fields lead the
    // file, so a longer file needs no second buffer.
    char buffer[4096];
    const posix::FileDescriptor file("/proc/meminfo");
    if (!file.isOpen())
        return std::nullopt;
    // A failed read gives a negative length, clamped to zero, so parseMemInfo sees empty text and
    // returns nothing.
    const std::ptrdiff_t length = posix::readToEnd(file.descriptor(), buffer, sizeof buffer);
    return parseMemInfo(
        std::string_view(buffer, static_cast<std::size_t>(std::max<std::ptrdiff_t>(length, 0))));
}

std::optional<std::int64_t> LinuxPlatform::diskFreeBytes(const std::string &path)
{
    struct statvfs status = {};
    if (path.empty() || ::statvfs(path.c_str(), &status) != 0)
        return std::nullopt;
    // f_bavail counts the blocks free to unprivileged users, in units of the fragment size
    // f_frsize.
    return byteCount(status.f_bavail, status.f_frsize);
}

std::optional<std::int64_t> LinuxPlatform::diskTotalBytes(const std::string &path)
{
    struct statvfs status = {};
    if (path.empty() || ::statvfs(path.c_str(), &status) != 0)
        return std::nullopt;
    // f_blocks counts the whole filesystem in units of f_frsize, the same unit as diskFreeBytes
    // uses.
    return byteCount(status.f_blocks, status.f_frsize);
}

std::vector<std::string> LinuxPlatform::localDrives()
{
    std::string mounts;
    try {
        // Both a false return and a std::runtime_error give an empty list.
        if (!readWholeFile("/proc/self/mounts", mounts))
            return {};
    } catch (const std::runtime_error &) {
        return {};
    }
    // Containers bind single files (/etc/hosts) from the root device; only
    // directories can be watched as drives.
    std::vector<std::string> drives = blockDeviceMountPoints(mounts);
    std::erase_if(drives, [](const std::string &path) { return !isDirectory(path); });
    return drives;
}

std::optional<std::vector<std::uint32_t>> LinuxPlatform::processIds()
{
    // The table keeps its listing and open stat files between calls, so each call goes through
    // this one instance.
    return processes_->processIds();
}

std::unique_ptr<ProcessHandle> LinuxPlatform::openProcess(std::uint32_t processId)
{
    return processes_->openProcess(processId);
}

std::optional<SystemTimes> LinuxPlatform::systemTimes()
{
    return procfs::systemTimes();
}

std::string icuLocaleId(std::string_view posixName)
{
    std::string_view modifier;
    // The modifier is split off first: "sr_RS.UTF-8@latin" leaves "sr_RS.UTF-8" and the modifier
    // "latin".
    if (const auto at = posixName.find('@'); at != std::string_view::npos) {
        modifier = posixName.substr(at + 1);
        posixName = posixName.substr(0, at);
    }
    if (const auto dot = posixName.find('.'); dot != std::string_view::npos)
        posixName = posixName.substr(0, dot);
    // Checked after stripping, so "C.UTF-8" also gives "en_US_POSIX".
    if (posixName.empty() || posixName == "C" || posixName == "POSIX")
        return "en_US_POSIX";

    std::string id(posixName);
    // Hyphens become the underscores ICU ids use.
    std::replace(id.begin(), id.end(), '-', '_');

    // Script modifiers become the script part; others (euro) carry nothing ICU needs.
    std::string_view script;
    if (modifier == "latin")
        script = "Latn";
    else if (modifier == "cyrillic")
        script = "Cyrl";
    else if (modifier == "devanagari")
        script = "Deva";
    if (!script.empty()) {
        // With no underscore languageEnd is the whole length, so "sr@latin" gives "sr_Latn".
        const auto languageEnd = std::min(id.find('_'), id.size());
        id = id.substr(0, languageEnd) + "_" + std::string(script) + id.substr(languageEnd);
    }
    return id;
}

std::string fieldSeparator(std::string_view pattern, std::string_view fieldLetters,
                           std::string_view fallback)
{
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };

    // Walk the pattern as alternating fields (runs of one letter) and literals
    // (everything else, with 'quoted' text unquoted and '' as one quote).
    char previousField = '\0';
    std::string literal;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (isLetter(c)) {
            // The literal is returned only when both the field just ended and this one are listed;
            // e.g. "d. M. yyyy" with the date letters returns ". ".
            if (previousField != '\0' && !literal.empty() &&
                fieldLetters.find(previousField) != std::string_view::npos &&
                fieldLetters.find(c) != std::string_view::npos)
                return literal;
            // A run of one letter is one field: "yyyy" advances i by four.
            while (i < pattern.size() && pattern[i] == c)
                ++i;
            previousField = c;
            // Clearing here keeps only text between adjacent fields; a literal before the first
            // field is never returned, since previousField is still zero.
            literal.clear();
        } else if (c == '\'') {
            // Two quotes outside quoted text stand for one literal quote.
            if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                literal.push_back('\'');
                i += 2;
                continue;
            }
            // An unclosed quote runs to the end of the pattern; its text stays in literal and is
            // not returned, as no field follows.
            ++i;
            while (i < pattern.size()) {
                if (pattern[i] == '\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == '\'') {
                        literal.push_back('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal.push_back(pattern[i++]);
            }
        } else {
            literal.push_back(c);
            ++i;
        }
    }
    // Reached with a trailing literal only, or with no listed pair of fields.
    return std::string(fallback);
}

std::optional<MemoryStatus> parseMemInfo(std::string_view text)
{
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> available;
    procfs::LineReader lines(text);
    while (const std::optional<std::string_view> nextLine = lines.next()) {
        const std::string_view line = *nextLine;
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, colon);
        // Other keys are skipped; a key given twice keeps its later value.
        std::optional<std::uint64_t> *target = key == "MemTotal"       ? &total
                                               : key == "MemAvailable" ? &available
                                                                       : nullptr;
        if (target == nullptr)
            continue;
        std::string_view value = line.substr(colon + 1);
        const auto digits = value.find_first_not_of(' ');
        // A wanted key with nothing after its colon fails the whole parse.
        if (digits == std::string_view::npos)
            return std::nullopt;
        value.remove_prefix(digits);
        std::uint64_t kilobytes = 0;
        const auto [rest, error] =
            std::from_chars(value.data(), value.data() + value.size(), kilobytes);
        std::uint64_t bytes = 0;
        // The number must be followed by exactly " kB": "MemTotal:  16384 kB" gives 16,777,216
        // bytes.
        if (error != std::errc() || std::string_view(rest, value.data() + value.size()) != " kB" ||
            __builtin_mul_overflow(kilobytes, std::uint64_t{1024}, &bytes))
            return std::nullopt;
        *target = bytes;
    }
    // Both keys are required, so text without MemAvailable gives nothing.
    if (!total || !available)
        return std::nullopt;
    // Available memory beyond the total would read as negative use.
    return MemoryStatus{*total, std::min(*available, *total)};
}

std::string kernelDeviceName(const std::string &devicePath)
{
    std::string path = devicePath;
    // realpath follows every link; when it fails the path is used as given.
    if (char *resolved = ::realpath(devicePath.c_str(), nullptr)) {
        path = resolved;
        std::free(resolved);
    }
    const auto slash = path.find_last_of('/');
    // A name without a slash is returned whole.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isDiskDeviceName(std::string_view kernelName)
{
    // The family name followed by the device number only: "loop0", "sr1".
    for (const std::string_view family : {"loop", "sr", "ram", "zram"}) {
        // The name must be longer than the family, so a bare "loop" counts as a disk, and
        // "loop0p1" does too, as "p" is not a digit; "sr1" does not.
        if (kernelName.size() > family.size() && kernelName.starts_with(family) &&
            kernelName.find_first_not_of("0123456789", family.size()) == std::string_view::npos)
            return false;
    }
    return true;
}

std::vector<std::string>
blockDeviceMountPoints(std::string_view mountsText,
                       const std::function<std::string(const std::string &)> &resolve)
{
    std::vector<std::string> mountPoints;
    procfs::LineReader lines(mountsText);
    while (const std::optional<std::string_view> nextLine = lines.next()) {
        std::string_view line = *nextLine;
        // Device and mount point are the first two fields; blanks inside
        // them are escaped, so a space ends each field.
        const auto deviceEnd = line.find(' ');
        // A line without a space has no mount point and is skipped.
        if (deviceEnd == std::string_view::npos)
            continue;
        const std::string device = decodeMountField(line.substr(0, deviceEnd));
        line.remove_prefix(deviceEnd + 1);
        // With no space after the mount point, substr runs to the line's end, so a line of two
        // fields still yields one.
        const std::string mountPoint = decodeMountField(line.substr(0, line.find(' ')));
        // Devices outside /dev/, such as proc or tmpfs, are dropped before resolve runs, as the &&
        // stops at the first false test.
        if (device.starts_with("/dev/") && !mountPoint.empty() && isDiskDeviceName(resolve(device)))
            mountPoints.push_back(mountPoint);
    }
    // Sorting first lets unique drop every repeat of one mount point that several mounts share.
    std::sort(mountPoints.begin(), mountPoints.end());
    mountPoints.erase(std::unique(mountPoints.begin(), mountPoints.end()), mountPoints.end());
    return mountPoints;
}

} // namespace perchlet
