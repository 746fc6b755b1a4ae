#pragma once

// The settings file accessor: one INI file, read and written one key at a time
// with the rules of the Windows profile functions. Section and key names match
// without regard to ASCII letter case, blanks around names and values are
// ignored, one pair of enclosing quotation marks is not part of a value, and
// every line the accessor does not change stays as it was.
// A file keeps its encoding and its line ends: UTF-16 LE or BE and UTF-8 by
// their byte-order marks; without a mark, UTF-8, or on Windows the ANSI code
// page as the profile functions write it. A new file is made as the system's
// profile functions make one: ANSI with CR LF on Windows, UTF-8 with LF
// elsewhere.

#include "AtomicFile.h"

#include <string>
#include <string_view>

namespace perchlet {

class IniFile
{
public:
    // The file need not exist. A relative path is made absolute now, so the
    // accessor keeps naming the same file and reports it by its full path.
    explicit IniFile(const std::string &path, std::string decimalSeparator = ".");

    const std::string &path() const { return path_; }

    // The value's text without surrounding blanks and without one pair of
    // enclosing quotation marks ("..." or '...'), at most 2047 characters;
    // the default when the file, the section or the key is absent, or when the
    // file cannot be read. A key present with an empty value reads empty.
    std::string ReadString(std::string_view section, std::string_view key,
                           const std::string &defaultValue) const;
    // Decimal, or hexadecimal after "$", "0x" or "0X"; the default when the
    // value is absent, empty, not a number or outside the 32-bit range.
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue) const;
    // Read as an integer: any non-zero number is on.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    // A decimal number with the decimal separator given at construction, or
    // with "." or ",", so that a file written under another locale reads the same.
    double ReadFloat(std::string_view section, std::string_view key, double defaultValue) const;

    // Rereads the file, sets the one value (creating the file, the section or
    // the key as needed) and replaces the file whole before returning. A value
    // is written directly after "="; a line break ends it, as a value cannot
    // span lines. Throws FileWriteError with the full path when the file
    // cannot be written, including when it exists but cannot be read, so that
    // its content is never replaced by a file that lost it.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    // Rounded to 15 significant digits, trailing zeros dropped, with the
    // decimal separator given at construction: 0.5 is "0.5", 1 is "1".
    void WriteFloat(std::string_view section, std::string_view key, double value);

private:
    std::string path_;
    std::string decimalSeparator_;
};

} // namespace perchlet
