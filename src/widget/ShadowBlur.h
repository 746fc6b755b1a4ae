#pragma once

// The soft edge of a drop shadow: an 8-bit alpha image blurred by two box
// passes in each direction, which comes close to a gaussian. It keeps its
// intermediate rows, so when a few rows of the source change (a tick changes
// the clock and the CPU line, not the whole face) only those rows and the
// rows the blur reaches from them are computed again.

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
    const std::uint8_t *blurredRow(int y) const
    {
        return &blurred_[static_cast<std::size_t>(y) * width_];
    }

private:
    void boxLine(const std::uint8_t *source, std::uint8_t *target);
    void verticalPass(const std::vector<std::uint8_t> &source, std::vector<std::uint8_t> &target,
                      int first, int last);

    int width_ = 0;
    int height_ = 0;
    int radius_ = 1;
    std::vector<std::uint8_t> source_;
    std::vector<std::uint8_t> horizontal_; // after both horizontal passes
    std::vector<std::uint8_t> vertical_;   // after the first vertical pass
    std::vector<std::uint8_t> blurred_;
    std::vector<std::uint8_t> divide_; // a sum of one window -> its mean
    std::vector<std::uint8_t> padded_;
    std::vector<std::uint8_t> line_;
    std::vector<int> sums_;
};

} // namespace perchlet
