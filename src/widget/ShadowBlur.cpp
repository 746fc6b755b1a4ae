/*
 * Blurs an 8-bit mask with two box passes across its rows and two down its columns, recomputing
 * only a band of rows. reset sizes every buffer and must run before update; update blurs source
 * rows first to last horizontally, widens the band by one radius for each vertical pass, and
 * returns the rows of blurred_ it rewrote. Beyond the image's edges the outermost pixel or row
 * repeats.
 */
#include "ShadowBlur.h"

#include <algorithm>
#include <cstring>

namespace perchlet {

void ShadowBlur::reset(int width, int height, int radius)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // A radius of at least 1 keeps the window at 3 or more pixels.
    radius_ = std::max(1, radius);
    // The product is taken in size_t so a large width times height does not overflow int.
    const auto size = static_cast<std::size_t>(width_) * height_;
    source_.assign(size, 0);
    horizontal_.assign(size, 0);
    vertical_.assign(size, 0);
    blurred_.assign(size, 0);
    // divide_ maps every possible window sum, 0 up to 255 times the window, to its mean, so a pass
    // does a lookup instead of a division; with radius 2 the window is 5 and a sum of 1275 gives
    // 255.
    const int window = 2 * radius_ + 1;
    divide_.resize(static_cast<std::size_t>(255 * window + 1));
    for (std::size_t sum = 0; sum < divide_.size(); ++sum)
        divide_[sum] = static_cast<std::uint8_t>(sum / static_cast<std::size_t>(window));
    padded_.resize(static_cast<std::size_t>(width_ + 2 * radius_));
    line_.resize(static_cast<std::size_t>(width_));
    sums_.resize(static_cast<std::size_t>(width_));
}

// One box pass along a row; beyond its ends the edge pixels repeat.
void ShadowBlur::boxLine(const std::uint8_t *source, std::uint8_t *target)
{
    const int r = radius_;
    std::fill_n(padded_.begin(), r, source[0]);
    std::copy_n(source, width_, padded_.begin() + r);
    std::fill_n(padded_.begin() + r + width_, r, source[width_ - 1]);
    // The first sum covers the window centred on pixel 0; each later pixel adds the one entering
    // on the right and drops the one leaving on the left.
    int sum = 0;
    for (int i = 0; i < 2 * r + 1; ++i)
        sum += padded_[static_cast<std::size_t>(i)];
    target[0] = divide_[static_cast<std::size_t>(sum)];
    for (int i = 1; i < width_; ++i) {
        sum +=
            padded_[static_cast<std::size_t>(i + 2 * r)] - padded_[static_cast<std::size_t>(i - 1)];
        target[i] = divide_[static_cast<std::size_t>(sum)];
    }
}

// One box pass down the columns for target rows first to last, row by row
// with a running sum per column; above and below the image the edge rows repeat.
void ShadowBlur::verticalPass(const std::vector<std::uint8_t> &source,
                              std::vector<std::uint8_t> &target, int first, int last)
{
    const int r = radius_;
    const auto row = [&](int y) {
        return &source[static_cast<std::size_t>(std::clamp(y, 0, height_ - 1)) * width_];
    };
    // sums_ starts as the window of rows first-r to first+r, with clamped rows counted again.
    std::fill(sums_.begin(), sums_.end(), 0);
    for (int k = -r; k <= r; ++k) {
        const std::uint8_t *line = row(first + k);
        for (int x = 0; x < width_; ++x)
            sums_[static_cast<std::size_t>(x)] += line[x];
    }
    for (int y = first; y <= last; ++y) {
        if (y > first) {
            const std::uint8_t *entering = row(y + r);
            const std::uint8_t *leaving = row(y - r - 1);
            for (int x = 0; x < width_; ++x)
                sums_[static_cast<std::size_t>(x)] += entering[x] - leaving[x];
        }
        std::uint8_t *out = &target[static_cast<std::size_t>(y) * width_];
        for (int x = 0; x < width_; ++x)
            out[x] = divide_[static_cast<std::size_t>(sums_[static_cast<std::size_t>(x)])];
    }
}

std::pair<int, int> ShadowBlur::update(int first, int last)
{
    // An empty image returns first greater than last, an empty range.
    if (width_ == 0 || height_ == 0)
        return {0, -1};
    first = std::clamp(first, 0, height_ - 1);
    last = std::clamp(last, 0, height_ - 1);
    // The two horizontal passes go through line_ as scratch, so only horizontal_ keeps the result.
    for (int y = first; y <= last; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * width_;
        boxLine(&source_[offset], line_.data());
        boxLine(line_.data(), &horizontal_[offset]);
    }
    // Each vertical pass reaches one radius further.
    const int r = radius_;
    const int firstVertical = std::max(0, first - r);
    const int lastVertical = std::min(height_ - 1, last + r);
    verticalPass(horizontal_, vertical_, firstVertical, lastVertical);
    // With radius 3 and rows 10 to 12 changed, the first vertical pass redoes 7 to 15 and the
    // second 4 to 18, which is returned.
    const int firstBlurred = std::max(0, first - 2 * r);
    const int lastBlurred = std::min(height_ - 1, last + 2 * r);
    verticalPass(vertical_, blurred_, firstBlurred, lastBlurred);
    return {firstBlurred, lastBlurred};
}

} // namespace perchlet
