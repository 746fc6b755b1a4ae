// The shadow blur computed again for a few changed rows gives exactly what a
// blur of the whole image gives.

#include "ShadowBlur.h"

#include <gtest/gtest.h>

#include <random>

using namespace perchlet;

namespace {

// Copies each image row into the blur's source row. The image needs at least blur.height() rows,
// none longer than blur.width().
void fill(ShadowBlur &blur, const std::vector<std::vector<std::uint8_t>> &image)
{
    for (int y = 0; y < blur.height(); ++y)
        std::copy(image[static_cast<std::size_t>(y)].begin(),
                  image[static_cast<std::size_t>(y)].end(), blur.sourceRow(y));
}

// Rows are joined in row-major order, width bytes each, so two whole results compare with one ==.
std::vector<std::uint8_t> blurred(const ShadowBlur &blur)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < blur.height(); ++y)
        pixels.insert(pixels.end(), blur.blurredRow(y), blur.blurredRow(y) + blur.width());
    return pixels;
}

// The blur of the whole image, made from nothing.
void blurWhole(ShadowBlur &blur, const std::vector<std::vector<std::uint8_t>> &image, int radius)
{
    const int height = static_cast<int>(image.size());
    // Sizing the blur from the image and then updating rows 0 to height-1 blurs every row from
    // scratch.
    blur.reset(static_cast<int>(image.front().size()), height, radius);
    fill(blur, image);
    blur.update(0, height - 1);
}

// A mostly empty alpha image with scattered pixels drawn from random.
std::vector<std::vector<std::uint8_t>> sparseImage(int width, int height, std::mt19937 &random,
                                                   int emptyBelow)
{
    std::uniform_int_distribution<int> value(0, 255);
    std::vector<std::vector<std::uint8_t>> image(
        static_cast<std::size_t>(height),
        std::vector<std::uint8_t>(static_cast<std::size_t>(width)));
    for (auto &row : image)
        for (auto &pixel : row)
            pixel = static_cast<std::uint8_t>(value(random) > emptyBelow ? value(random) : 0);
    return image;
}

TEST(ShadowBlur, ChangedRowsGiveTheSameAsAWholeBlur)
{
    constexpr int width = 40;
    constexpr int height = 60;
    // The fixed seed makes every run draw the same image and changes, so a failure repeats.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, 255);
    auto image = sparseImage(width, height, random, 200);

    // Changes to the image build up across radii; each radius starts from a whole blur of the
    // image as it stands.
    for (int radius : {1, 3, 6}) {
        SCOPED_TRACE(radius);
        ShadowBlur incremental;
        blurWhole(incremental, image, radius);

        const struct
        {
            int first, last;
        } changes[] = {{0, 0}, {10, 14}, {59, 59}, {30, 31}, {2, 57}};
        for (const auto &change : changes) {
            for (int y = change.first; y <= change.last; ++y)
                for (auto &pixel : image[static_cast<std::size_t>(y)])
                    pixel = static_cast<std::uint8_t>(value(random));
            fill(incremental, image);
            // The returned rows are the change widened by 2*radius each way and clamped to the
            // image. With radius 3, rows 10..14 give 4..20, and row 59 gives 53..59.
            const auto [first, last] = incremental.update(change.first, change.last);
            EXPECT_EQ(first, std::max(0, change.first - 2 * radius));
            EXPECT_EQ(last, std::min(height - 1, change.last + 2 * radius));

            ShadowBlur whole;
            blurWhole(whole, image, radius);
            // A fresh whole blur of the same image is the reference that the incremental result
            // must match byte for byte.
            ASSERT_EQ(blurred(incremental), blurred(whole)) << change.first << ".." << change.last;
        }
    }
}

TEST(ShadowBlur, SpreadsASinglePointSymmetricallyAndKeepsFlatAreasFlat)
{
    ShadowBlur blur;
    // Radius 2 means two passes of 5 pixels each way, which reach 4 pixels from the point, as the
    // comment below says.
    blur.reset(21, 21, 2);
    blur.sourceRow(10)[10] = 255;
    blur.update(0, 20);
    // Two passes of 5 each way reach 4 pixels from the point, no further.
    EXPECT_GT(blur.blurredRow(10)[10], 0);
    EXPECT_EQ(blur.blurredRow(10)[6], blur.blurredRow(10)[14]);
    EXPECT_EQ(blur.blurredRow(6)[10], blur.blurredRow(14)[10]);
    EXPECT_GT(blur.blurredRow(6)[10], 0);
    EXPECT_EQ(blur.blurredRow(5)[10], 0);
    EXPECT_EQ(blur.blurredRow(10)[15], 0);

    // A flat image must stay exactly 200 up to the borders, so the edge rows and columns are
    // blurred without losing or gaining any level.
    for (int y = 0; y < 21; ++y)
        std::fill_n(blur.sourceRow(y), 21, 200);
    blur.update(0, 20);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ(blur.blurredRow(y)[x], 200);
}

TEST(ShadowBlur, ChangedColumnsGiveTheSameAsAWholeBlurAndTellWhereItChanged)
{
    constexpr int width = 50;
    constexpr int height = 30;
    std::mt19937 random(11);
    std::uniform_int_distribution<int> value(0, 255);
    auto image = sparseImage(width, height, random, 150);

    for (int radius : {1, 3, 5}) {
        SCOPED_TRACE(radius);
        ShadowBlur incremental;
        blurWhole(incremental, image, radius);

        // Changes at both edges, in the middle, one pixel, and whole rows.
        const struct
        {
            int first, last, left, right;
        } changes[] = {{0, 2, 0, 3},     {10, 12, 20, 24}, {29, 29, 49, 49}, {5, 5, 0, 49},
                       {14, 20, 47, 49}, {7, 7, 25, 25},   {0, 29, 1, 2}};
        for (const auto &change : changes) {
            SCOPED_TRACE(change.left);
            for (int y = change.first; y <= change.last; ++y)
                for (int x = change.left; x <= change.right; ++x)
                    image[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                        static_cast<std::uint8_t>(value(random));
            // The result before this update is kept, so the check below can show that every pixel
            // outside the reported area stayed the same.
            const std::vector<std::uint8_t> before = blurred(incremental);
            fill(incremental, image);
            const ShadowBlur::Area area =
                incremental.update(change.first, change.last, change.left, change.right);
            EXPECT_EQ(area.firstRow, std::max(0, change.first - 2 * radius));
            EXPECT_EQ(area.lastRow, std::min(height - 1, change.last + 2 * radius));
            EXPECT_EQ(area.firstColumn, std::max(0, change.left - 2 * radius));
            EXPECT_EQ(area.lastColumn, std::min(width - 1, change.right + 2 * radius));

            ShadowBlur whole;
            blurWhole(whole, image, radius);
            const std::vector<std::uint8_t> after = blurred(incremental);
            ASSERT_EQ(after, blurred(whole));
            // Nothing outside the area told changed.
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    const bool inside = y >= area.firstRow && y <= area.lastRow &&
                                        x >= area.firstColumn && x <= area.lastColumn;
                    if (!inside) {
                        ASSERT_EQ(after[static_cast<std::size_t>(y * width + x)],
                                  before[static_cast<std::size_t>(y * width + x)])
                            << x << "," << y;
                    }
                }
            }
        }
    }
}

// Rows alike over the changed columns but not over all the columns the blur
// reads for them must each be blurred on their own; rows alike everywhere
// (the straight sides of a plate) blur alike.
TEST(ShadowBlur, RowsAlikeOnlyNearTheChangeAreBlurredOnTheirOwn)
{
    constexpr int width = 60;
    constexpr int height = 12;
    for (int radius : {1, 2, 4}) {
        // Reach runs up to 4*radius+1, so the marked column lies anywhere from beside the change
        // to one past the farthest column that the widened area reads: 24 + 2r, plus another 2r.
        for (int reach = 1; reach <= 4 * radius + 1; ++reach) {
            // The trace number packs both loop values: 203 means radius 2, reach 3.
            SCOPED_TRACE(radius * 100 + reach);
            // Rows differ only at a distance of `reach` past the change.
            std::vector<std::vector<std::uint8_t>> image(height,
                                                         std::vector<std::uint8_t>(width, 0));
            // Only the odd rows are marked, so neighbouring rows differ at that single column
            // alone.
            for (int y = 1; y < height; y += 2)
                image[static_cast<std::size_t>(y)][static_cast<std::size_t>(25 + reach)] = 255;
            ShadowBlur incremental;
            blurWhole(incremental, image, radius);
            // The change: columns 15 to 24 of every row.
            for (auto &row : image)
                std::fill(row.begin() + 15, row.begin() + 25, 200);
            fill(incremental, image);
            // Every row changes across columns 15..24. The rows are alike there but not all the
            // way to the marked column, so they must not be blurred as one.
            incremental.update(0, height - 1, 15, 24);
            ShadowBlur whole;
            blurWhole(whole, image, radius);
            ASSERT_EQ(blurred(incremental), blurred(whole));
        }
    }
}

} // namespace
