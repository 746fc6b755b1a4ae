/*
 * Test helpers in perchlet::test. writeBytes and readBytes move whole files as raw bytes and throw
 * a runtime_error naming the path on failure. iconvFromUtf8 builds expected bytes in another
 * encoding.
 */
#pragma once

// Helpers for the special-day tests: a temporary directory, whole-file bytes,
// and encoding by glibc's iconv, which is independent of the code under test.

#include "TemporaryDirectory.h"
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iconv.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace perchlet::test {

using perchlet::testing::TemporaryDirectory;

inline void writeBytes(const std::string &path, std::string_view bytes)
{
    // Truncates, so an existing file is replaced rather than appended to.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

inline std::string readBytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// UTF-8 text in another encoding ("CP932", "UTF-16LE", ...), by iconv.
inline std::string iconvFromUtf8(std::string_view text, const char *encoding)
{
    const iconv_t converter = ::iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert to ") + encoding);
    std::string input(text);
    // Leaves room for four output bytes per input byte, plus 8. A conversion needing more makes
    // the single iconv call fail, and the check below then throws.
    std::string output(text.size() * 4 + 8, '\0');
    char *in = input.data();
    std::size_t inLeft = input.size();
    char *out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1))
        throw std::runtime_error(std::string("iconv failed for ") + encoding);
    // Drops the unused tail of the buffer.
    output.resize(output.size() - outLeft);
    return output;
}

} // namespace perchlet::test
