// The memory and drive readouts against this system's own figures, read in the
// same instant with the kernel's interfaces.

#include "LinuxPlatform.h"
#include "Readouts.h"

#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <string_view>
#include <sys/statvfs.h>

using namespace perchlet;

namespace {

// Both fields stay 0 if /proc/meminfo cannot be opened or lacks the line, and a total of 0 then
// fails the near check on the shown total.
struct MemInfo
{
    std::uint64_t totalKiB = 0;
    std::uint64_t availableKiB = 0;
};

MemInfo readMemInfo()
{
    std::ifstream file("/proc/meminfo");
    MemInfo info;
    std::string name;
    std::uint64_t value = 0;
    std::string unit;
    // The file is read as whitespace-separated name, number and unit triples; only the two names
    // below are kept, and their values are in KiB.
    while (file >> name >> value >> unit) {
        if (name == "MemTotal:")
            info.totalKiB = value;
        if (name == "MemAvailable:")
            info.availableKiB = value;
    }
    return info;
}

// "物理メモリ 44 %   7.12 / 15.91 GB" -> 44, 7.12, 15.91
struct MemoryText
{
    int percentage;
    double usedGiB;
    double totalGiB;
};

// A whole field of digits (and a point for the decimals), nothing else.
template <typename Number> bool readNumber(std::string_view field, Number &value)
{
    // Signs, blanks and exponents are turned away before from_chars, so "-3" or " 7" fail.
    // from_chars must also use up the whole field: for an int, "7.12" passes the digit check, but
    // from_chars stops at the point and the end test fails.
    if (field.empty() || field.find_first_not_of("0123456789.") != std::string_view::npos)
        return false;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() && end == field.data() + field.size();
}

MemoryText parseMemoryText(const std::string &text)
{
    constexpr std::string_view prefix = "物理メモリ ";
    constexpr std::string_view percent = " %   ";
    constexpr std::string_view slash = " / ";
    constexpr std::string_view unit = " GB";
    MemoryText shown{};
    std::string_view row = text;
    bool matches = row.starts_with(prefix) && row.ends_with(unit);
    if (matches) {
        // Cuts off the prefix and the unit. For the example this leaves "44 %   7.12 / 15.91", and
        // the percent mark must then come before the slash.
        row = row.substr(prefix.size(), row.size() - prefix.size() - unit.size());
        const std::size_t percentAt = row.find(percent);
        const std::size_t slashAt = row.find(slash);
        matches =
            percentAt != std::string_view::npos && slashAt != std::string_view::npos &&
            percentAt < slashAt && readNumber(row.substr(0, percentAt), shown.percentage) &&
            readNumber(row.substr(percentAt + percent.size(), slashAt - percentAt - percent.size()),
                       shown.usedGiB) &&
            readNumber(row.substr(slashAt + slash.size()), shown.totalGiB);
    }
    EXPECT_TRUE(matches) << text;
    // On a mismatch, zeros come back so that the later checks fail on numbers; the EXPECT_TRUE has
    // already logged the text.
    return matches ? shown : MemoryText{};
}

TEST(LiveReadouts, MemoryMatchesProcMeminfo)
{
    // Reading /proc/meminfo just before and just after ShowMemory brackets the moment the readout
    // took its own figures, so the used figure can be checked against both.
    LinuxPlatform platform("C", "C");
    FaceContent face;
    const MemInfo before = readMemInfo();
    ShowMemory(face, platform);
    const MemInfo after = readMemInfo();

    const MemoryText shown = parseMemoryText(face.Label3.text);
    // 16679964 KiB / 1024 / 1024 = 15.907, which is shown as "15.91". The 0.006 allows for
    // rounding to two decimals, which is at most 0.005.
    const double totalGiB = before.totalKiB / 1024.0 / 1024.0;
    EXPECT_NEAR(shown.totalGiB, totalGiB, 0.006);
    // Available memory moves between readings; the shown figure lies between them.
    const auto usedGiB = [](const MemInfo &info) {
        return (info.totalKiB - info.availableKiB) / 1024.0 / 1024.0;
    };
    // The 0.011 margin covers the two-decimal rounding of the shown figure on either side of the
    // bracket.
    EXPECT_GE(shown.usedGiB, std::min(usedGiB(before), usedGiB(after)) - 0.011);
    EXPECT_LE(shown.usedGiB, std::max(usedGiB(before), usedGiB(after)) + 0.011);
    const double percentage = usedGiB(before) / totalGiB * 100;
    // The readout truncates the share, which costs up to 1 point, and memory may drift between
    // readings, hence 1.5.
    EXPECT_NEAR(shown.percentage, percentage, 1.5);
    EXPECT_EQ(face.ProgressBar1.value(), shown.percentage);
}

TEST(LiveReadouts, DriveMatchesStatvfs)
{
    LinuxPlatform platform("C", "C");
    FaceContent face;
    ShowDrive(face, platform, "/");
    struct statvfs info
    {};
    // statvfs is called after ShowDrive, so it sees the same total and a free figure that may have
    // moved slightly.
    ASSERT_EQ(statvfs("/", &info), 0);
    // f_bavail counts the blocks free to unprivileged users and f_frsize is the block size, so
    // their product is in bytes.
    const auto freeBytes = static_cast<std::int64_t>(info.f_bavail * info.f_frsize);
    const auto totalBytes = static_cast<std::int64_t>(info.f_blocks * info.f_frsize);

    // The total cannot change between the two readings; the free space may by
    // a little, which moves neither its three-digit text nor the percentage.
    const std::string expectedStart = "/ : Free: ";
    ASSERT_EQ(face.Label5.text.rfind(expectedStart, 0), 0u) << face.Label5.text;
    EXPECT_NE(face.Label5.text.find("  (" + FormatByteSize(totalBytes) + ")  "), std::string::npos)
        << face.Label5.text;
    const double used = static_cast<double>(totalBytes - freeBytes) / totalBytes * 100;
    EXPECT_NEAR(face.ProgressBar3.value(), used, 1.0);
    // Only the leading two characters of the free size are compared, so a shift in its last digit
    // still passes; "93.1 GB" must contain "93".
    EXPECT_NE(face.Label5.text.find(FormatByteSize(freeBytes).substr(0, 2)), std::string::npos)
        << face.Label5.text;
}

} // namespace
