// The light reading of ICU's data against ICU's own calendar and formatters,
// which the program used before and which remain the reference: every locale
// ICU has, every day of fifteen centuries.
#include "IcuData.h"
#include "LinuxPlatform.h"

#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/fieldpos.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace perchlet::icudata {
namespace {

// Converts ICU's UTF-16 strings to UTF-8 so they compare with the program's std::string results.
std::string utf8(const icu::UnicodeString &text)
{
    std::string bytes;
    text.toUTF8String(bytes);
    return bytes;
}

std::string formatterPattern(const icu::Locale &locale, bool time)
{
    // Short date or time formatter for the locale; the unique_ptr owns what the factory returns.
    std::unique_ptr<icu::DateFormat> format(
        time ? icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale)
             : icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    const auto *simple = dynamic_cast<const icu::SimpleDateFormat *>(format.get());
    // A formatter that is not pattern-based gives an empty pattern, which the program's result
    // must then equal.
    if (simple == nullptr)
        return {};
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return utf8(pattern);
}

std::vector<std::string> localeIds()
{
    // Names the program makes of POSIX locales, some that ICU knows only by
    // their language (en_DK, nl_AW) or not at all (csb_PL, xx_YY).
    std::vector<std::string> ids = {"en_US_POSIX", "sr_Latn_RS", "sr_Cyrl_RS", "uz_Cyrl", "th_TH",
                                    "ar_EG",       "en_DK",      "en_IL",      "nl_AW",   "ia_FR",
                                    "nds_DE",      "csb_PL",     "aa_DJ",      "xx_YY"};
    std::int32_t count = 0;
    // ICU owns the returned array and sets count to its length.
    const icu::Locale *locales = icu::Locale::getAvailableLocales(count);
    for (std::int32_t i = 0; i < count; ++i)
        ids.emplace_back(locales[i].getName());
    // All the C library's locales, where the system lists them.
    std::ifstream supported("/usr/share/i18n/SUPPORTED");
    for (std::string line; std::getline(supported, line);)
        ids.push_back(icuLocaleId(line.substr(0, line.find(' '))));
    return ids;
}

TEST(IcuData, LocalePiecesMatchIcuFormattersInEveryLocale)
{
    const std::vector<std::string> ids = localeIds();
    // Guards against a data set so small that the loop would pass while comparing almost nothing.
    ASSERT_GT(ids.size(), 300u) << "ICU lists too few locales to compare";
    for (const std::string &id : ids) {
        SCOPED_TRACE(id);
        const icu::Locale locale(id.c_str());
        UErrorCode status = U_ZERO_ERROR;

        const icu::DateFormatSymbols symbols(locale, status);
        ASSERT_TRUE(U_SUCCESS(status));
        std::int32_t count = 0;
        const icu::UnicodeString *days = symbols.getWeekdays(count, icu::DateFormatSymbols::FORMAT,
                                                             icu::DateFormatSymbols::ABBREVIATED);
        std::vector<std::string> expectedDays;
        // ICU indexes weekdays by the UCAL constants, Sunday 1 to Saturday 7, so index 0 is
        // skipped; day < count guards against a shorter array.
        for (std::int32_t day = UCAL_SUNDAY; day <= UCAL_SATURDAY && day < count; ++day)
            expectedDays.push_back(utf8(days[day]));
        EXPECT_EQ(weekdayAbbreviations(id), expectedDays);

        EXPECT_EQ(shortDatePattern(id), formatterPattern(locale, false));
        // Only what fieldSeparator finds among the H h K k m s S fields is compared, so patterns
        // may differ elsewhere.
        EXPECT_EQ(fieldSeparator(shortTimePattern(id), "HhKkmsS", ":"),
                  fieldSeparator(formatterPattern(locale, true), "HhKkmsS", ":"))
            << shortTimePattern(id) << " against " << formatterPattern(locale, true);

        // Reuses status, which the assertion above has shown to be success.
        const icu::DecimalFormatSymbols numbers(locale, status);
        ASSERT_TRUE(U_SUCCESS(status));
        EXPECT_EQ(decimalSeparator(id),
                  utf8(numbers.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol)));
    }
}

TEST(IcuData, ErasMatchIcuJapaneseCalendarOnEveryDay)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale japanese("ja_JP@calendar=japanese");
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::getGMT()->clone(), japanese, status));
    ASSERT_TRUE(U_SUCCESS(status));
    auto *gregorian = dynamic_cast<icu::GregorianCalendar *>(calendar.get());
    ASSERT_NE(gregorian, nullptr);
    // A change date of U_DATE_MIN makes the calendar Gregorian for all dates, so days before 1582
    // count as Gregorian in both calendars.
    gregorian->setGregorianChange(U_DATE_MIN, status);
    icu::SimpleDateFormat eraFormat(icu::UnicodeString(u"GGGG"), japanese, status);
    ASSERT_TRUE(U_SUCCESS(status));
    std::unique_ptr<icu::GregorianCalendar> civil(
        new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), status));
    civil->setGregorianChange(U_DATE_MIN, status);
    ASSERT_TRUE(U_SUCCESS(status));

    const JapaneseEras eras;
    constexpr double day = 86400000.0;
    // Noon keeps each step well inside its day; months count from zero here.
    civil->set(600, UCAL_JANUARY, 1, 12, 0, 0);
    const double first = civil->getTime(status);
    civil->set(2201, UCAL_JANUARY, 1, 12, 0, 0);
    const double last = civil->getTime(status);
    ASSERT_TRUE(U_SUCCESS(status));

    // The era's name is formatted once per era: the same for all its days.
    std::int32_t previousEra = -1;
    std::string expectedName;
    int mismatches = 0;
    // Runs from 600-01-01 up to, but not including, 2201-01-01, and stops after ten mismatches to
    // bound the output.
    for (double noon = first; noon < last && mismatches < 10; noon += day) {
        civil->setTime(noon, status);
        calendar->setTime(noon, status);
        const int year = civil->get(UCAL_YEAR, status);
        const int month = civil->get(UCAL_MONTH, status) + 1;
        const int date = civil->get(UCAL_DATE, status);
        const std::int32_t era = calendar->get(UCAL_ERA, status);
        const int eraYear = calendar->get(UCAL_YEAR, status);
        ASSERT_TRUE(U_SUCCESS(status));

        const EraDate light = eras.eraOf(year, month, date);
        // Formats the era name only when the era number changes, since all days of one era share
        // it.
        if (era != previousEra) {
            icu::UnicodeString name;
            icu::FieldPosition position;
            eraFormat.format(*calendar, name, position);
            expectedName = utf8(name);
            previousEra = era;
        }
        if (light.eraYear != eraYear || light.eraName != expectedName) {
            ++mismatches;
            ADD_FAILURE() << year << "-" << month << "-" << date << ": " << light.eraName
                          << light.eraYear << " against " << expectedName << eraYear;
        }
    }
    // The last era reached must be the one the message names, proving the range ran past its
    // start.
    EXPECT_EQ(previousEra, 236) << "the newest era ICU knows, 令和, was not reached";
}

} // namespace
} // namespace perchlet::icudata
