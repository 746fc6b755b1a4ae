#pragma once

// Text in other encodings for the special-day tests, by glibc's iconv, which is
// independent of the code under test.

#include <iconv.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace perchlet::testing {

// UTF-8 text in another encoding ("CP932", "UTF-16LE", ...), by iconv.
inline std::string iconvFromUtf8(std::string_view text, const char *encoding)
{
    const iconv_t converter = ::iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert to ") + encoding);
    std::string input(text);
    std::string output(text.size() * 4 + 8, '\0');
    char *in = input.data();
    std::size_t inLeft = input.size();
    char *out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
    ::iconv_close(converter);
    if (result == static_cast<std::size_t>(-1))
        throw std::runtime_error(std::string("iconv failed for ") + encoding);
    output.resize(output.size() - outLeft);
    return output;
}

} // namespace perchlet::testing
