#include "IcuData.h"

#include <unicode/locid.h>
#include <unicode/numsys.h>
#include <unicode/resbund.h>
#include <unicode/ucal.h>
#include <unicode/uenum.h>
#include <unicode/ures.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <strings.h>

namespace perchlet::icudata {

namespace {

std::string toUtf8(const icu::UnicodeString &text)
{
    std::string bytes;
    text.toUTF8String(bytes);
    return bytes;
}

// A resource by its path under the locale's bundle, with ICU's own fallback
// through the parent locales (de_AT, de, root) at every step of the path and
// its aliases followed: the lookup ICU's formatters make. ICU marks it for
// its own use; the tests compare every answer with the formatters' for all
// of ICU's locales, so a change in a later ICU shows there.
std::optional<icu::ResourceBundle> find(const std::string &localeId, const char *path)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::ResourceBundle bundle(nullptr, icu::Locale(localeId.c_str()), status);
    if (U_FAILURE(status))
        return std::nullopt;
    icu::ResourceBundle found = bundle.getWithFallback(path, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return found;
}

// The string of a resource, or the first string of an array of them (a
// pattern with its numbering override).
std::string firstString(const icu::ResourceBundle &resource)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = resource.getType() == URES_ARRAY ? resource.getStringEx(0, status)
                                                               : resource.getString(status);
    return U_SUCCESS(status) ? toUtf8(text) : std::string();
}

// The calendar the locale prefers for its formats, by its region.
std::string preferredCalendar(const std::string &localeId)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UEnumeration, decltype(&uenum_close)> types(
        ucal_getKeywordValuesForLocale("calendar", localeId.c_str(), true, &status), uenum_close);
    if (U_FAILURE(status) || !types)
        return "gregorian";
    const char *first = uenum_next(types.get(), nullptr, &status);
    return U_SUCCESS(status) && first != nullptr ? first : "gregorian";
}

// DateTimePatterns holds the full, long, medium and short time patterns,
// then the same four date patterns.
constexpr std::int32_t ShortTimeIndex = 3;
constexpr std::int32_t ShortDateIndex = 7;

std::string shortPattern(const std::string &localeId, std::int32_t index)
{
    const std::string calendar = preferredCalendar(localeId);
    std::optional<icu::ResourceBundle> patterns;
    if (calendar != "gregorian")
        patterns = find(localeId, ("calendar/" + calendar + "/DateTimePatterns").c_str());
    if (!patterns)
        patterns = find(localeId, "calendar/gregorian/DateTimePatterns");
    if (!patterns || patterns->getSize() <= index)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::ResourceBundle pattern = patterns->get(index, status);
    return U_SUCCESS(status) ? firstString(pattern) : std::string();
}

// Era start dates are compared as one number, as ICU's era rules do.
constexpr std::int32_t encodeDate(int year, int month, int day)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(year) << 16) | month << 8 | day;
}

bool tentativeErasWanted()
{
    const char *value = std::getenv("ICU_ENABLE_TENTATIVE_ERA");
    return value != nullptr && ::strcasecmp(value, "true") == 0;
}

struct ResourceCloser
{
    void operator()(UResourceBundle *bundle) const { ures_close(bundle); }
};
using Resource = std::unique_ptr<UResourceBundle, ResourceCloser>;

} // namespace

std::vector<std::string> weekdayAbbreviations(const std::string &localeId)
{
    std::vector<std::string> names(7);
    const auto days = find(localeId, "calendar/gregorian/dayNames/format/abbreviated");
    if (!days)
        return names;
    for (std::int32_t day = 0; day < 7 && day < days->getSize(); ++day) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString name = days->getStringEx(day, status);
        if (U_SUCCESS(status))
            names[static_cast<std::size_t>(day)] = toUtf8(name);
    }
    return names;
}

std::string shortDatePattern(const std::string &localeId)
{
    return shortPattern(localeId, ShortDateIndex);
}

std::string shortTimePattern(const std::string &localeId)
{
    return shortPattern(localeId, ShortTimeIndex);
}

std::string decimalSeparator(const std::string &localeId)
{
    // The locale's digits when they are ten plain ones (arab, deva, ...);
    // Latin ones otherwise, and where the locale's digits have no symbols.
    std::string digits = "latn";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberingSystem> system(
        icu::NumberingSystem::createInstance(icu::Locale(localeId.c_str()), status));
    if (U_SUCCESS(status) && system && system->getRadix() == 10 && !system->isAlgorithmic())
        digits = system->getName();
    for (const std::string &name : {digits, std::string("latn")}) {
        if (const auto symbol =
                find(localeId, ("NumberElements/" + name + "/symbols/decimal").c_str()))
            return firstString(*symbol);
    }
    return ".";
}

JapaneseEras::JapaneseEras()
{
    UErrorCode status = U_ZERO_ERROR;
    Resource rules(ures_openDirect(nullptr, "supplementalData", &status));
    ures_getByKey(rules.get(), "calendarData", rules.get(), &status);
    ures_getByKey(rules.get(), "japanese", rules.get(), &status);
    ures_getByKey(rules.get(), "eras", rules.get(), &status);
    const auto names = find("ja_JP", "calendar/japanese/eras/wide");
    const auto shortNames =
        names ? std::nullopt : find("ja_JP", "calendar/japanese/eras/abbreviated");
    const icu::ResourceBundle *nameList = names ? &*names : shortNames ? &*shortNames : nullptr;
    if (U_FAILURE(status) || nameList == nullptr)
        throw std::runtime_error("和暦のカレンダーを作成できません");

    // The table's keys are the era numbers "0", "1", ...; an era without a
    // name is announced but not named yet, and it and all after it are left
    // out unless asked for.
    const std::int32_t count = ures_getSize(rules.get());
    const bool tentative = tentativeErasWanted();
    for (std::int32_t index = 0; index < count; ++index) {
        status = U_ZERO_ERROR;
        Resource era(ures_getByKey(rules.get(), std::to_string(index).c_str(), nullptr, &status));
        Resource start(ures_getByKey(era.get(), "start", nullptr, &status));
        std::int32_t length = 0;
        const std::int32_t *fields = ures_getIntVector(start.get(), &length, &status);
        if (U_FAILURE(status) || length != 3)
            throw std::runtime_error("和暦のカレンダーを作成できません");

        UErrorCode namedStatus = U_ZERO_ERROR;
        std::int32_t namedLength = 0;
        const UChar *named = ures_getStringByKey(era.get(), "named", &namedLength, &namedStatus);
        if (U_SUCCESS(namedStatus) && u_strncmp(named, u"false", 5) == 0 && !tentative)
            break;

        UErrorCode nameStatus = U_ZERO_ERROR;
        const icu::UnicodeString name = index < nameList->getSize()
                                            ? nameList->getStringEx(index, nameStatus)
                                            : icu::UnicodeString();
        eras_.push_back({encodeDate(fields[0], fields[1], fields[2]), fields[0],
                         U_SUCCESS(nameStatus) ? toUtf8(name) : std::string()});
    }
    if (eras_.empty())
        throw std::runtime_error("和暦のカレンダーを作成できません");
}

EraDate JapaneseEras::eraOf(int year, int month, int day) const
{
    // The last era that began on or before the date; the first one for
    // earlier dates, whose years then count from zero down.
    const std::int32_t date = encodeDate(year, month, day);
    auto after =
        std::upper_bound(eras_.begin(), eras_.end(), date,
                         [](std::int32_t value, const Era &era) { return value < era.start; });
    const Era &era = after == eras_.begin() ? eras_.front() : *std::prev(after);
    return {era.name, year - era.startYear + 1};
}

} // namespace perchlet::icudata
