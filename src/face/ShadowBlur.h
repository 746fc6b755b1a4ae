#pragma once

// The soft edge of a drop shadow: an 8-bit alpha image blurred by two box
// passes in each direction, which comes close to a gaussian. It keeps its
// intermediate rows, so when a few rows of the source change (a tick changes
// the clock and the CPU line, not the whole face) only those rows and the
// rows the blur reaches from them are computed again; when the change lies
// in a few columns, only the columns the blur reaches from those.

#include <cstdint>
#include <utility>
#include <vector>

namespace perchlet {

class ShadowBlur
{
public:
    // Sets the size and the radius of one box pass; all rows start at 0.
    void reset(int width, int height, int radius);

    int width() const { return width_; }
    int height() const { return height_; }
    int radius() const { return radius_; }

    // The source alpha of row y, to be written before update.
    std::uint8_t *sourceRow(int y) { return &source_[static_cast<std::size_t>(y) * width_]; }
    // Recomputes after source rows first to last changed; returns the first
    // and last blurred rows that may have changed.
    std::pair<int, int> update(int first, int last);

    // The part of the blurred image that may have changed.
    struct Area
    {
        int firstRow = 0;
        int lastRow = -1;
        int firstColumn = 0;
        int lastColumn = -1;
    };
    // Recomputes after source pixels in rows first to last and columns left
    // to right changed.
    Area update(int first, int last, int left, int right);
    const std::uint8_t *blurredRow(int y) const
    {
        return &blurred_[static_cast<std::size_t>(y) * width_];
    }

private:
    void boxSpan(const std::uint8_t *source, std::uint8_t *target, int from, int to);
    void verticalPass(const std::vector<std::uint8_t> &source, std::vector<std::uint8_t> &target,
                      int first, int last, int left, int right);

    int width_ = 0;
    int height_ = 0;
    int radius_ = 1;
    std::vector<std::uint8_t> source_;
    std::vector<std::uint8_t> horizontal_; // after both horizontal passes
    std::vector<std::uint8_t> vertical_;   // after the first vertical pass
    std::vector<std::uint8_t> blurred_;
    std::vector<std::uint8_t> divide_; // a sum of one window -> its mean
    // The same mean as a multiplication and a shift, which the compiler can
    // run on many columns at once; exact for every sum of the window.
    std::uint32_t meanMultiplier_ = 0;
    int meanShift_ = 0;
    bool exactMultiply_ = false;
    std::vector<std::uint8_t> line_;
    std::vector<std::uint32_t> sums_;
};

} // namespace perchlet
