#include "FakePlatform.h"
#include "LinuxPlatform.h"

#include <gtest/gtest.h>

namespace perchlet {
namespace {

// Tests of the widget run on the fake; its era table must give what the real
// calendar gives.
TEST(FakePlatformEra, AgreesWithTheImperialCalendar)
{
    const std::vector<LocalDateTime> dates = {
        {1989, 1, 7},  {1989, 1, 8},  {2019, 4, 30},  {2019, 5, 1},   {2021, 9, 14},
        {1912, 7, 29}, {1912, 7, 30}, {1926, 12, 24}, {1926, 12, 25}, {2024, 12, 31},
    };
    FakePlatform fake;
    LinuxPlatform real("C", "C");
    for (const LocalDateTime &date : dates) {
        const EraDate expected = real.japaneseEra(date);
        const EraDate actual = fake.japaneseEra(date);
        EXPECT_EQ(actual.eraName, expected.eraName)
            << date.year << "-" << date.month << "-" << date.day;
        EXPECT_EQ(actual.eraYear, expected.eraYear)
            << date.year << "-" << date.month << "-" << date.day;
    }
}

} // namespace
} // namespace perchlet
