// face_pixels: a checksum of every layer the face painter draws through a
// fixed series of ticks, window sizes and pixel ratios. Two builds that print
// the same lines draw the same pixels; run it before and after a change to
// the painting code and compare the outputs (see bench/README.md).

#include "FacePainter.h"

#include <QApplication>
#include <QPainter>
#include <cstdio>
#include <string>

using namespace perchlet;

namespace {

// Hashes every byte of each scan line, the row's padding included, by xor then multiply, so any
// changed byte and any change in byte order changes the result.
std::uint64_t checksum(const QImage &image)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (qsizetype x = 0; x < image.bytesPerLine(); ++x)
            hash = (hash ^ line[x]) * 1099511628211ull;
    }
    return hash;
}

std::string twoDigits(int value)
{
    // Pads only values below 10: 7 gives "07", 14 stays "14".
    std::string text = std::to_string(value);
    if (value < 10)
        text.insert(text.begin(), '0');
    return text;
}

// One tick's texts and values, from the tick count alone.
void tick(FaceContent &content, int count)
{
    // Each field cycles at its own period; for count 65 the clock reads 08:01:05, memory is 40,
    // the second bar is 2405 % 101 = 82 and, as 65 % 4 is 1, lime green.
    content.Label1.text =
        "2021/09/14   08:" + twoDigits(count / 60 % 60) + ":" + twoDigits(count % 60);
    content.Text1.text = twoDigits(14 + count / 7 % 3) + "日 ( 火 )";
    content.Label2.text = "令和 3年09月14日";
    content.Label3.text = "物理メモリ " + std::to_string(40 + count % 5) + " %   3.1" +
                          std::to_string(count % 10) + " / 7.65 GB";
    content.ProgressBar1.setValue(40 + count % 5);
    content.Label4.text = "CPU使用率 " + std::to_string(count * 37 % 101) + " %";
    content.ProgressBar2.setValue(count * 37 % 101);
    content.ProgressBar2.Rectangle2 = count % 4 == 3 ? colors::Red : colors::LimeGreen;
    content.Label5.text = "/ : Free: " + std::to_string(50 + count % 3) + ".2 GB  (98.3 GB)  47%";
    content.ProgressBar3.setValue(47 + count / 5 % 2);
    // Ticks 5, 11, 17 and 23 get a line too long to fit, to cover wrapping; other odd ticks get a
    // short text and even ones an empty one.
    if (count % 6 == 5)
        content.Label6.text = "とても長い特定日の文字がこの行に収まらずに次の行へ折り返されます";
    else
        content.Label6.text = count % 2 ? "元日" : "";
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is built, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Four sizes times three ratios, each over 24 ticks, gives 288 lines.
    const QSize sizes[] = {{222, 294}, {200, 240}, {400, 520}, {60, 60}};
    const qreal ratios[] = {1.0, 1.25, 2.0};
    for (const QSize size : sizes) {
        for (const qreal ratio : ratios) {
            // A new painter and face for each size and ratio, so nothing painted for one case is
            // reused in the next.
            FacePainter painter;
            Face face;
            // The image is in device pixels: 222x294 at 1.25 gives 278x368 after rounding.
            QImage target(size * ratio, QImage::Format_ARGB32_Premultiplied);
            target.setDevicePixelRatio(ratio);
            for (int count = 0; count < 24; ++count) {
                tick(face.content, count);
                // The style toggles fall in separate tick ranges: bold in 8 to 11, white in 12 and
                // 13, no shadow in 16 to 19.
                face.content.ShadowEffect1.enabled = count < 16 || count >= 20;
                for (FaceText *text : {&face.content.Label1, &face.content.Label3})
                    text->bold = count >= 8 && count < 12;
                face.content.Label4.color =
                    count >= 12 && count < 14 ? colors::White : colors::Black;
                const QRect changed = painter.refresh(face, size, ratio, QImage());
                // The image is reused, so it is cleared before each paint.
                target.fill(Qt::transparent);
                QPainter device(&target);
                painter.paint(device, face, size, ratio, QImage());
                // Ends the painter before the image is hashed.
                device.end();
                std::printf("%dx%d@%.2f tick %2d  plate %016llx  content %016llx  window "
                            "%016llx  changed %d,%d %dx%d\n",
                            size.width(), size.height(), ratio, count,
                            static_cast<unsigned long long>(checksum(painter.plateLayer())),
                            static_cast<unsigned long long>(checksum(painter.contentLayer())),
                            static_cast<unsigned long long>(checksum(target)), changed.x(),
                            changed.y(), changed.width(), changed.height());
            }
        }
    }
    return 0;
}
