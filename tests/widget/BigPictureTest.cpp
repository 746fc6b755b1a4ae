// A photo far larger than the plate as its background: decoded at the size
// the plate shows it, in device pixels, and decoded again after a resize. A
// small picture keeps its own pixels.

#include "Application.h"
#include "FakePlatform.h"
#include "Unit1.h"
#include "WidgetTestSupport.h"
#include "uTotalCpuUsagePct.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

const QString fixtures = QStringLiteral(PERCHLET_SOURCE_DIR "/tests/widget/fixtures/");

// Writes bits the way a deflate stream holds them: from the lowest bit of
// each byte up.
class BitWriter
{
public:
    void bits(std::uint32_t value, int count)
    {
        for (int bit = 0; bit < count; ++bit)
            put((value >> bit) & 1);
    }
    // A Huffman code goes highest bit first.
    void code(std::uint32_t value, int count)
    {
        for (int bit = count - 1; bit >= 0; --bit)
            put((value >> bit) & 1);
    }
    QByteArray finish()
    {
        if (used_ > 0)
            bytes_.append(static_cast<char>(current_));
        return bytes_;
    }

private:
    void put(std::uint32_t bit)
    {
        current_ |= bit << used_;
        if (++used_ == 8) {
            bytes_.append(static_cast<char>(current_));
            current_ = 0;
            used_ = 0;
        }
    }
    QByteArray bytes_;
    std::uint32_t current_ = 0;
    int used_ = 0;
};

// A literal byte in the fixed Huffman code.
void literal(BitWriter &out, std::uint8_t value)
{
    if (value < 144)
        out.code(0x30 + value, 8);
    else
        out.code(0x190 + (value - 144), 9);
}

std::uint32_t crc32(const QByteArray &bytes)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

QByteArray bigEndian(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>(value >> (24 - 8 * i));
    return bytes;
}

QByteArray chunk(const char *kind, const QByteArray &data)
{
    const QByteArray typed = QByteArray(kind) + data;
    return bigEndian(static_cast<std::uint32_t>(data.size())) + typed + bigEndian(crc32(typed));
}

// Writes a true-colour PNG of width x height, red on its left half and blue
// on its right, without ever holding its pixels: every row is the same, so
// after the first row the compressed stream repeats the row before, 258
// bytes at a time. A 8000 x 8000 picture takes about 2.4 MB on disk.
void writeRedBluePng(const QString &path, int width, int height)
{
    QByteArray row(1 + 3 * width, '\0'); // filter byte 0: no filter
    for (int x = 0; x < width; ++x) {
        const bool red = x < width / 2;
        row[1 + 3 * x] = red ? '\xff' : '\0';
        row[1 + 3 * x + 2] = red ? '\0' : '\xff';
    }
    const std::int64_t rowLength = row.size();
    const std::int64_t total = rowLength * height;
    QVERIFY(rowLength <= 32768 - 258);

    // Fixed-code deflate: the first row as literals, then matches of 258
    // bytes at the distance of one row, then the rest as literals.
    BitWriter out;
    out.bits(1, 1); // the final block
    out.bits(1, 2); // fixed Huffman codes
    std::int64_t written = 0;
    for (; written < rowLength; ++written)
        literal(out, static_cast<std::uint8_t>(row.at(static_cast<qsizetype>(written))));
    // The distance code 28 covers 16385..24576 with 13 extra bits, code 29
    // 24577..32768.
    const int distanceCode = rowLength <= 24576 ? 28 : 29;
    const int distanceBase = rowLength <= 24576 ? 16385 : 24577;
    QVERIFY(rowLength >= 16385);
    for (; total - written >= 258; written += 258) {
        out.code(0xC0 + (285 - 280), 8); // length 258
        out.code(static_cast<std::uint32_t>(distanceCode), 5);
        out.bits(static_cast<std::uint32_t>(rowLength - distanceBase), 13);
    }
    for (; written < total; ++written)
        literal(out,
                static_cast<std::uint8_t>(row.at(static_cast<qsizetype>(written % rowLength))));
    out.code(0, 7); // end of block

    // The zlib wrapper's Adler-32 of all the rows.
    std::uint64_t a = 1;
    std::uint64_t b = 0;
    for (int y = 0; y < height; ++y) {
        for (const char byte : row) {
            a += static_cast<std::uint8_t>(byte);
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    const QByteArray zlib = QByteArray("\x78\x01", 2) + out.finish() +
                            bigEndian(static_cast<std::uint32_t>((b << 16) | a));

    QByteArray header = bigEndian(static_cast<std::uint32_t>(width)) +
                        bigEndian(static_cast<std::uint32_t>(height));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG\r\n\x1a\n", 8);
    file.write(chunk("IHDR", header));
    file.write(chunk("IDAT", zlib));
    file.write(chunk("IEND", QByteArray()));
}

bool mostlyRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qBlue(pixel) < 60;
}
bool mostlyBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60;
}

} // namespace

class BigPictureTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home_;
    QString bigPicture_;
    FakePlatform platform_;
    FakePlatform cpuPlatform_;
    CpuUsageModule cpuUsage_{cpuPlatform_};

    std::unique_ptr<TForm1> makeForm(const QString &picture, QSize size)
    {
        auto form =
            std::make_unique<TForm1>(platform_, filePlacesIn(home_.path().toStdString() + "/"));
        form->resize(size);
        form->setPlateOpacity(1);
        changeSettings(*form, [&](SettingsValues &v) {
            v.isGazou = true;
            v.GazouFile = picture.toStdString();
        });
        return form;
    }

    // The plate of a window of this size in device pixels.
    static QSize platePixels(const TForm1 &form, QSize size)
    {
        const double ratio = form.devicePixelRatioF();
        return {static_cast<int>(std::ceil((size.width() - 10) * ratio)),
                static_cast<int>(std::ceil((size.height() - 10) * ratio))};
    }

    // Red on the left of the plate, blue on its right, at both ends.
    static void checkRedBlue(const QImage &image)
    {
        const int right = image.width() - 10 - 5;
        const int bottom = image.height() - 10 - 5;
        for (const QPoint point : {QPoint(5, 5), QPoint(5, bottom)})
            QVERIFY2(mostlyRed(image.pixel(point)), qPrintable(describe(image.pixel(point))));
        for (const QPoint point : {QPoint(right, 5), QPoint(right, bottom)})
            QVERIFY2(mostlyBlue(image.pixel(point)), qPrintable(describe(image.pixel(point))));
    }

private slots:
    void initTestCase()
    {
        // A scale factor from the environment shows up as the widget's ratio.
        const double scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                 ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                 : 1.0;
        QCOMPARE(
            TForm1(platform_, filePlacesIn(home_.path().toStdString() + "/")).devicePixelRatioF(),
            scale);
        bigPicture_ = home_.filePath("photo.png");
        writeRedBluePng(bigPicture_, 8000, 8000);
        QVERIFY(QFileInfo(bigPicture_).size() < 3'000'000);
    }

    void bigPictureIsDecodedAtThePlateSize()
    {
        auto form = makeForm(bigPicture_, QSize(222, 294));
        form->ApplyBackground();
        QCOMPARE(form->face().Rectangle1.fill.kind, FillKind::Picture);
        QCOMPARE(form->picture().size(), platePixels(*form, QSize(222, 294)));
        checkRedBlue(renderWidget(*form));
    }

    void bigPictureIsDecodedAgainAfterAResize()
    {
        auto form = makeForm(bigPicture_, QSize(222, 294));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->ApplyBackground();
        const int serial = form->face().Rectangle1.fill.pictureSerial;
        // Larger, then smaller; within the desktop, which at a scale factor
        // of 2 is 400 x 300 on the offscreen screen.
        for (const QSize size : {QSize(380, 290), QSize(120, 90)}) {
            form->resize(size);
            QTRY_COMPARE(form->picture().size(), platePixels(*form, size));
            checkRedBlue(renderWidget(*form));
        }
        QCOMPARE(form->face().Rectangle1.fill.pictureSerial, serial + 2);
    }

    // A picture smaller than the plate is read whole, pixel for pixel as the
    // file holds it, and a resize does not read it again.
    void smallPictureKeepsItsOwnPixels()
    {
        const QString file = fixtures + "red-blue.png";
        auto form = makeForm(file, QSize(222, 294));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->ApplyBackground();
        QCOMPARE(form->picture(), QImage(file));
        form->resize(400, 500);
        QCoreApplication::processEvents();
        const auto *refit = form->findChild<QTimer *>("pictureTimer");
        QVERIFY(refit && !refit->isActive());
        QCOMPARE(form->picture(), QImage(file));
    }
};

int main(int argc, char **argv)
{
    Application application(argc, argv);
    BigPictureTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "BigPictureTest.moc"
