#include "ShadowBlur.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace perchlet {

void ShadowBlur::reset(int width, int height, int radius)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    radius_ = std::max(1, radius);
    const auto size = static_cast<std::size_t>(width_) * height_;
    source_.assign(size, 0);
    horizontal_.assign(size, 0);
    vertical_.assign(size, 0);
    blurred_.assign(size, 0);
    const int window = 2 * radius_ + 1;
    divide_.resize(static_cast<std::size_t>(255 * window + 1));
    for (std::size_t sum = 0; sum < divide_.size(); ++sum)
        divide_[sum] = static_cast<std::uint8_t>(sum / static_cast<std::size_t>(window));
    meanShift_ = 22;
    meanMultiplier_ =
        static_cast<std::uint32_t>(((std::uint64_t{1} << meanShift_) + window - 1) / window);
    exactMultiply_ = std::uint64_t{255} * window * meanMultiplier_ <= UINT32_MAX;
    for (std::size_t sum = 0; exactMultiply_ && sum < divide_.size(); ++sum)
        exactMultiply_ =
            ((static_cast<std::uint32_t>(sum) * meanMultiplier_) >> meanShift_) == divide_[sum];
    line_.resize(static_cast<std::size_t>(width_));
    sums_.resize(static_cast<std::size_t>(width_));
}

// One box pass along a row for target pixels from to to; beyond the row's
// ends the edge pixels repeat.
void ShadowBlur::boxSpan(const std::uint8_t *source, std::uint8_t *target, int from, int to)
{
    const int r = radius_;
    const int end = width_ - 1;
    const auto at = [source, end](int i) { return source[std::clamp(i, 0, end)]; };
    const std::uint8_t *divide = divide_.data();
    int sum = 0;
    for (int i = from - r; i <= from + r; ++i)
        sum += at(i);
    target[from] = divide[sum];
    int i = from + 1;
    for (; i <= to && i - r - 1 < 0; ++i) {
        sum += at(i + r) - at(i - r - 1);
        target[i] = divide[sum];
    }
    // Inside the row no index needs clamping.
    for (const int inner = std::min(to, end - r); i <= inner; ++i) {
        sum += source[i + r] - source[i - r - 1];
        target[i] = divide[sum];
    }
    for (; i <= to; ++i) {
        sum += at(i + r) - at(i - r - 1);
        target[i] = divide[sum];
    }
}

// One box pass down columns left to right for target rows first to last, row
// by row with a running sum per column; above and below the image the edge
// rows repeat.
void ShadowBlur::verticalPass(const std::vector<std::uint8_t> &source,
                              std::vector<std::uint8_t> &target, int first, int last, int left,
                              int right)
{
    const int r = radius_;
    const int width = right - left + 1;
    const auto row = [&](int y) {
        return &source[static_cast<std::size_t>(std::clamp(y, 0, height_ - 1)) * width_ + left];
    };
    // Plain pointers and locals: the column loops below then vectorise.
    std::uint32_t *sums = sums_.data();
    std::fill_n(sums, width, 0u);
    for (int k = -r; k <= r; ++k) {
        const std::uint8_t *line = row(first + k);
        for (int x = 0; x < width; ++x)
            sums[x] += line[x];
    }
    const std::uint32_t multiplier = meanMultiplier_;
    const int shift = meanShift_;
    const std::uint8_t *divide = divide_.data();
    for (int y = first; y <= last; ++y) {
        if (y > first) {
            const std::uint8_t *entering = row(y + r);
            const std::uint8_t *leaving = row(y - r - 1);
            for (int x = 0; x < width; ++x)
                sums[x] += static_cast<std::uint32_t>(entering[x]) - leaving[x];
        }
        std::uint8_t *out = &target[static_cast<std::size_t>(y) * width_ + left];
        if (exactMultiply_) {
            for (int x = 0; x < width; ++x)
                out[x] = static_cast<std::uint8_t>((sums[x] * multiplier) >> shift);
        } else {
            for (int x = 0; x < width; ++x)
                out[x] = divide[sums[x]];
        }
    }
}

std::pair<int, int> ShadowBlur::update(int first, int last)
{
    const Area area = update(first, last, 0, width_ - 1);
    return {area.firstRow, area.lastRow};
}

ShadowBlur::Area ShadowBlur::update(int first, int last, int left, int right)
{
    if (width_ == 0 || height_ == 0)
        return {};
    first = std::clamp(first, 0, height_ - 1);
    last = std::clamp(last, 0, height_ - 1);
    left = std::clamp(left, 0, width_ - 1);
    right = std::clamp(right, 0, width_ - 1);
    // Each pass reaches one radius further; the vertical passes stay in their
    // columns.
    const int r = radius_;
    const int firstColumn = std::max(0, left - 2 * r);
    const int lastColumn = std::min(width_ - 1, right + 2 * r);
    const int firstLine = std::max(0, firstColumn - r);
    const int lastLine = std::min(width_ - 1, lastColumn + r);
    // The source columns the span reads, edges repeated.
    const int firstRead = std::max(0, firstLine - r);
    const auto read = static_cast<std::size_t>(std::min(width_ - 1, lastLine + r) - firstRead + 1);
    const auto columns = static_cast<std::size_t>(lastColumn - firstColumn + 1);
    for (int y = first; y <= last; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * width_;
        // A row like the one above it (the long straight sides of a plate)
        // blurs alike along the row.
        if (y > first && std::memcmp(&source_[offset + firstRead],
                                     &source_[offset - width_ + firstRead], read) == 0) {
            std::memcpy(&horizontal_[offset + firstColumn],
                        &horizontal_[offset - width_ + firstColumn], columns);
            continue;
        }
        boxSpan(&source_[offset], line_.data(), firstLine, lastLine);
        boxSpan(line_.data(), &horizontal_[offset], firstColumn, lastColumn);
    }
    const int firstVertical = std::max(0, first - r);
    const int lastVertical = std::min(height_ - 1, last + r);
    verticalPass(horizontal_, vertical_, firstVertical, lastVertical, firstColumn, lastColumn);
    const int firstBlurred = std::max(0, first - 2 * r);
    const int lastBlurred = std::min(height_ - 1, last + 2 * r);
    verticalPass(vertical_, blurred_, firstBlurred, lastBlurred, firstColumn, lastColumn);
    return {firstBlurred, lastBlurred, firstColumn, lastColumn};
}

} // namespace perchlet
