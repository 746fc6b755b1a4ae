#include "Readouts.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace perchlet {

void ShowClock(FaceContent &face, Platform &platform)
{
    const std::string dateSeparator = platform.dateSeparator();
    const std::string timeSeparator = platform.timeSeparator();

    const LocalDateTime first = platform.localTime();
    face.Label1.text = std::to_string(first.year) + dateSeparator + twoDigits(first.month) +
                       dateSeparator + twoDigits(first.day) + "   " + twoDigits(first.hour) +
                       timeSeparator + twoDigits(first.minute) + timeSeparator +
                       twoDigits(first.second);

    const LocalDateTime second = platform.localTime();
    face.Text1.text =
        twoDigits(second.day) + "日 ( " + platform.weekdayAbbreviation(second.dayOfWeek) + " )";

    // The era year is the two-digit year of the era with one leading zero
    // dropped: 3, not 03.
    const LocalDateTime third = platform.localTime();
    const EraDate era = platform.japaneseEra(third);
    face.Label2.text = era.eraName + " " + std::to_string(era.eraYear) + "年" +
                       twoDigits(third.month) + "月" + twoDigits(third.day) + "日";
}

void SetLevelColor(LevelBar &bar, double level)
{
    if (level >= 0 && level < 60)
        bar.Rectangle2 = colors::LimeGreen;
    if (level >= 60 && level < 80)
        bar.Rectangle2 = colors::Yellow;
    if (level >= 80)
        bar.Rectangle2 = colors::Red;
}

void ShowMemory(FaceContent &face, Platform &platform)
{
    constexpr std::uint64_t MiB = 1048576;
    const std::optional<MemoryStatus> status = platform.memoryStatus();

    // A failed query, or one reporting under 1 MiB, reads as nothing in use
    // rather than dividing by zero.
    std::uint64_t totalMiB = 0;
    std::uint64_t usedMiB = 0;
    if (status && status->totalPhys >= MiB) {
        totalMiB = status->totalPhys / MiB;
        const std::uint64_t available = std::min(status->availPhys, status->totalPhys);
        usedMiB = (status->totalPhys - available) / MiB;
    }
    // Truncated in integers: 570 of 1000 MiB is 57 %, where the quotient in
    // double (56.99999999999999) would truncate to 56.
    const std::uint64_t percentage = totalMiB == 0 ? 0 : usedMiB * 100 / totalMiB;

    face.ProgressBar1.setValue(static_cast<std::int64_t>(percentage));
    const std::string separator = platform.decimalSeparator();
    face.Label3.text = "物理メモリ " + std::to_string(face.ProgressBar1.value()) + " %   " +
                       formatFixed(static_cast<double>(usedMiB) / 1024.0, 2, separator) + " / " +
                       formatFixed(static_cast<double>(totalMiB) / 1024.0, 2, separator) + " GB";
    SetLevelColor(face.ProgressBar1, face.ProgressBar1.value());
}

void ShowCpu(FaceContent &face, double totalCpuUsagePct)
{
    const std::int64_t load = roundHalfEven(totalCpuUsagePct);
    face.ProgressBar2.setValue(load);
    face.Label4.text = "CPU使用率 " + std::to_string(load) + " %";
    SetLevelColor(face.ProgressBar2, static_cast<double>(load));
}

namespace {

// part / whole * 100 rounded to the nearest integer, halves to the even
// neighbour, decided exactly: 57.5 % gives 58 and 54.5 % gives 54, where the
// quotient in double can fall just below or above the half. whole is not 0.
std::int64_t percentHalfEven(std::int64_t part, std::int64_t whole)
{
    __extension__ using Int128 = __int128;
    Int128 numerator = static_cast<Int128>(part) * 100;
    Int128 denominator = whole;
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    // Floor division, then the remainder decides: above half up, at half to
    // the even neighbour.
    Int128 quotient = numerator / denominator;
    Int128 remainder = numerator % denominator;
    if (remainder < 0) {
        quotient -= 1;
        remainder += denominator;
    }
    if (remainder * 2 > denominator || (remainder * 2 == denominator && quotient % 2 != 0))
        quotient += 1;
    // Held within 64 bits, as for the wrapped differences of odd byte counts.
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(std::clamp<Int128>(quotient, lowest, highest));
}

} // namespace

void ShowDrive(FaceContent &face, Platform &platform, const std::string &drive)
{
    // An empty drive text names no drive: it reads as a failed query.
    const std::int64_t freeBytes = drive.empty() ? -1 : platform.diskFreeBytes(drive).value_or(-1);
    const std::int64_t totalBytes =
        drive.empty() ? -1 : platform.diskTotalBytes(drive).value_or(-1);

    // The difference wraps like the signed 64-bit arithmetic it stands for;
    // a total of 0 reads 0 % instead of an undefined share.
    const auto used = static_cast<std::int64_t>(static_cast<std::uint64_t>(totalBytes) -
                                                static_cast<std::uint64_t>(freeBytes));
    const std::int64_t percentage = totalBytes == 0 ? 0 : percentHalfEven(used, totalBytes);

    const std::string separator = platform.decimalSeparator();
    face.Label5.text = drive + " : Free: " + FormatByteSize(freeBytes, separator) + "  (" +
                       FormatByteSize(totalBytes, separator) + ")  " + std::to_string(percentage) +
                       "%";
    face.ProgressBar3.setValue(percentage);
    SetLevelColor(face.ProgressBar3, face.ProgressBar3.value());
}

std::string FormatByteSize(std::int64_t bytes, const std::string &decimalSeparator)
{
    double value = static_cast<double>(bytes);
    int steps = 0;
    while (value >= 1000) {
        value /= 1024;
        ++steps;
    }
    // Three significant digits: the decimals follow the digits of the whole part.
    const int digits = static_cast<int>(std::to_string(static_cast<std::int64_t>(value)).size());
    const int precision = 3 - digits;

    switch (steps) {
    case 0:
        return formatFixed(value, 0, decimalSeparator) + " Bytes";
    case 1:
        return formatFixed(value, precision, decimalSeparator) + " KB";
    case 2:
        return formatFixed(value, precision, decimalSeparator) + " MB";
    case 3:
        return formatFixed(value, precision, decimalSeparator) + " GB";
    case 4:
        return formatFixed(value, precision, decimalSeparator) + " TB";
    default:
        return "ERROR";
    }
}

} // namespace perchlet
