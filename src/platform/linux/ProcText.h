#pragma once

// Walking the texts of procfs files: line by line, and a line field by field.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace perchlet::procfs {

// Hands out the lines of a text one by one, without their line feeds. A text
// that ends in a line feed has no empty line after it.
class LineReader
{
public:
    explicit LineReader(std::string_view text)
        : rest_(text)
    {}

    std::optional<std::string_view> next()
    {
        if (rest_.empty())
            return std::nullopt;
        const std::size_t end = std::min(rest_.find('\n'), rest_.size());
        const std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(std::min(end + 1, rest_.size()));
        return line;
    }

private:
    std::string_view rest_;
};

// Splits one line of text at spaces into fields, one call per field; the line
// ends at a line feed or at the end of the text.
class FieldReader
{
public:
    explicit FieldReader(std::string_view text)
        : position_(text.data())
        , end_(text.data() + text.size())
    {}

    std::optional<std::string_view> next()
    {
        while (position_ < end_ && *position_ == ' ')
            ++position_;
        if (position_ == end_ || *position_ == '\n')
            return std::nullopt;
        const char *start = position_;
        const auto *space = static_cast<const char *>(std::memchr(start, ' ', end_ - start));
        position_ = space ? space : end_;
        std::string_view field(start, static_cast<std::size_t>(position_ - start));
        if (const std::size_t lineFeed = field.find('\n'); lineFeed != std::string_view::npos) {
            field = field.substr(0, lineFeed);
            position_ = end_; // nothing after the line end belongs to the line
        }
        return field;
    }

private:
    const char *position_;
    const char *end_;
};

} // namespace perchlet::procfs
