/*
 * Fills the face's labels and level bars from the platform's clock, memory, CPU and disk readings.
 * Each Show function writes its label text, sets a progress bar and then colors that bar through
 * SetLevelColor. FormatByteSize turns byte counts into the short sizes the drive line shows. Date,
 * time and decimal separators are asked of the platform on every call, so a change of locale shows
 * at the next refresh.
 */
#include "Readouts.h"

#include "NumberText.h"

#include <cmath>

namespace perchlet {

void ShowClock(FaceContent &face, Platform &platform)
{
    const std::string dateSeparator = platform.dateSeparator();
    const std::string timeSeparator = platform.timeSeparator();

    // Each of the three lines takes its own reading of the local time.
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

// 60 and 80 are the lower bounds of yellow and red, so 59.9 stays lime green and 80 turns red;
// below 0 or NaN no branch matches and the bar keeps whatever color it had.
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
        // Available is capped at total so a report of more free than installed memory gives 0 used
        // instead of wrapping the unsigned subtraction.
        const std::uint64_t available = std::min(status->availPhys, status->totalPhys);
        usedMiB = (status->totalPhys - available) / MiB;
    }
    // Truncated, not rounded: 3071 of 4096 MiB is 74.975 %, shown as 74.
    const double percentage =
        totalMiB == 0
            ? 0.0
            : std::trunc(static_cast<double>(usedMiB) / static_cast<double>(totalMiB) * 100.0);

    face.ProgressBar1.setValue(static_cast<std::int64_t>(percentage));
    const std::string separator = platform.decimalSeparator();
    // The text and the color use the value the bar holds after setValue, not the local percentage.
    face.Label3.text = "物理メモリ " + std::to_string(face.ProgressBar1.value()) + " %   " +
                       formatFixed(static_cast<double>(usedMiB) / 1024.0, 2, separator) + " / " +
                       formatFixed(static_cast<double>(totalMiB) / 1024.0, 2, separator) + " GB";
    SetLevelColor(face.ProgressBar1, face.ProgressBar1.value());
}

void ShowCpu(FaceContent &face, double totalCpuUsagePct)
{
    // The usage is rounded once and that same whole number feeds the bar, the text and the color.
    const std::int64_t load = roundHalfEven(totalCpuUsagePct);
    face.ProgressBar2.setValue(load);
    face.Label4.text = "CPU使用率 " + std::to_string(load) + " %";
    SetLevelColor(face.ProgressBar2, static_cast<double>(load));
}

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
    const std::int64_t percentage =
        totalBytes == 0
            ? 0
            : roundHalfEven(static_cast<double>(used) / static_cast<double>(totalBytes) * 100.0);

    const std::string separator = platform.decimalSeparator();
    // The drive text leads the line as given, so an empty one starts it with " : Free:".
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
    // The threshold is 1000 while the divisor is 1024, so 1000 to 1023 bytes already step up: 1000
    // bytes become 0.9765625, printed as 0.98 KB.
    while (value >= 1000) {
        value /= 1024;
        ++steps;
    }
    // Three significant digits: the decimals follow the digits of the whole part.
    const int digits = static_cast<int>(std::to_string(static_cast<std::int64_t>(value)).size());
    // 1.5e9 bytes divide three times to about 1.397, one whole digit, so precision 2 gives 1.40
    // GB; a three-digit whole part gives precision 0.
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
    // A value still 1000 or more after four divisions, from about a petabyte on, has no unit and
    // reads ERROR.
    default:
        return "ERROR";
    }
}

} // namespace perchlet
