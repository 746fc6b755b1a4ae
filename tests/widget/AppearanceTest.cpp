// The widget's look in real pixels: plate fills (solid, gradient directions,
// stretched picture), plate opacity, text colour and the text shadow.

#include "Application.h"
#include "FakePlatform.h"
#include "Unit1.h"
#include "WidgetTestSupport.h"
#include "uTotalCpuUsagePct.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// PERCHLET_SOURCE_DIR is a compile-time macro, so fixtures are read from the source tree wherever
// the test runs.
const QString fixtures = QStringLiteral(PERCHLET_SOURCE_DIR "/tests/widget/fixtures/");

// Red clearly above blue, or blue clearly above red.
bool mostlyRed(QRgb pixel)
{
    // The limits leave room for antialiasing and gradient blending near the sampled points while
    // still telling the two colours apart.
    return qRed(pixel) > 200 && qBlue(pixel) < 60;
}
bool mostlyBlue(QRgb pixel)
{
    return qBlue(pixel) > 200 && qRed(pixel) < 60;
}
bool purple(QRgb pixel)
{
    // A red and blue mix counts as purple when the two channels differ by under 40 and red exceeds
    // 80; the diagonal gradient gives this at the corners halfway along its run.
    return std::abs(qRed(pixel) - qBlue(pixel)) < 40 && qRed(pixel) > 80;
}

} // namespace

// Each slot builds its own form from makeForm with settings under home_, a temporary directory.
// The Application in main must exist before this object is built.
class AppearanceTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir home_;
    FakePlatform platform_;
    FakePlatform cpuPlatform_;
    // The braced initialiser uses cpuPlatform_, so it must stay declared after that member, which
    // is initialised first.
    CpuUsageModule cpuUsage_{cpuPlatform_};

    // An opaque widget at the design size, so fill colours show unblended.
    std::unique_ptr<TForm1> makeForm()
    {
        auto form =
            std::make_unique<TForm1>(platform_, filePlacesIn(home_.path().toStdString() + "/"));
        form->resize(222, 294);
        form->setPlateOpacity(1);
        // BC0 is the gradient's start colour and the solid colour, and BC1, opaque blue as a QRgb,
        // is the gradient's stop colour.
        changeSettings(*form, [&](SettingsValues &v) {
            v.BC0 = colors::Red;
            v.BC1 = 0xFF0000FF;
        });
        return form;
    }

    // Points on the plate's rim, clear of the content and the rounded corners.
    static constexpr QPoint topLeft{12, 4}, topRight{199, 4}, bottomLeft{12, 279},
        bottomRight{199, 279}, leftMiddle{4, 140}, rightMiddle{207, 140};

private slots:
    // The directions are applied one after another to the same form. The final step depends on the
    // diagonal being the last one applied.
    void gradientRunsFromStartToStopByDirection()
    {
        auto form = makeForm();
        changeSettings(*form, [&](SettingsValues &v) { v.isGradient = true; });

        changeSettings(*form, [&](SettingsValues &v) { v.Direction = 0; }); // vertical
        form->ApplyBackground();
        QImage image = renderWidget(*form);
        QVERIFY(mostlyRed(image.pixel(topLeft)) && mostlyRed(image.pixel(topRight)));
        QVERIFY(mostlyBlue(image.pixel(bottomLeft)) && mostlyBlue(image.pixel(bottomRight)));

        changeSettings(*form, [&](SettingsValues &v) { v.Direction = 1; }); // horizontal
        form->ApplyBackground();
        image = renderWidget(*form);
        QVERIFY(mostlyRed(image.pixel(leftMiddle)) && mostlyRed(image.pixel(topLeft)));
        QVERIFY(mostlyBlue(image.pixel(rightMiddle)) && mostlyBlue(image.pixel(bottomRight)));

        // Halfway along the diagonal run, the top-right and bottom-left corners blend the two
        // colours, hence the purple checks.
        changeSettings(*form, [&](SettingsValues &v) { v.Direction = 2; }); // diagonal
        form->ApplyBackground();
        image = renderWidget(*form);
        QVERIFY2(mostlyRed(image.pixel(topLeft)), qPrintable(describe(image.pixel(topLeft))));
        QVERIFY(mostlyBlue(image.pixel(bottomRight)));
        QVERIFY(purple(image.pixel(topRight)));
        QVERIFY(purple(image.pixel(bottomLeft)));

        // Any other direction keeps the points of the last one applied.
        changeSettings(*form, [&](SettingsValues &v) {
            v.Direction = 5;
            // Swapping the stop colour to green proves the fill was rebuilt for direction 5 with
            // the diagonal points. A stale image would still show blue at the bottom right.
            v.BC1 = 0xFF00FF00;
        });
        form->ApplyBackground();
        image = renderWidget(*form);
        QVERIFY(mostlyRed(image.pixel(topLeft)));
        QVERIFY(isColor(image.pixel(bottomRight), 0xFF00FF00u, 60));
    }

    // With no earlier direction to keep, an unknown value on the first apply falls back to
    // vertical, matching Direction 0.
    void unknownDirectionAtStartRunsTopToBottom()
    {
        auto form = makeForm();
        changeSettings(*form, [&](SettingsValues &v) {
            v.isGradient = true;
            v.Direction = 5;
        });
        form->ApplyBackground();
        const QImage image = renderWidget(*form);
        QVERIFY(mostlyRed(image.pixel(topLeft)) && mostlyRed(image.pixel(topRight)));
        QVERIFY(mostlyBlue(image.pixel(bottomLeft)) && mostlyBlue(image.pixel(bottomRight)));
    }

    // Without isGradient the plate takes BC0 exactly, with the default tolerance of isColor, at
    // every sampled rim point.
    void solidFillTakesTheFirstColour()
    {
        auto form = makeForm();
        form->ApplyBackground();
        const QImage image = renderWidget(*form);
        for (QPoint point : {topLeft, bottomRight, leftMiddle})
            QVERIFY(isColor(image.pixel(point), 0xFFFF0000u));
    }

    void pictureIsStretchedOverThePlate()
    {
        auto form = makeForm();
        changeSettings(*form, [&](SettingsValues &v) {
            v.isGazou = true;
            v.isGradient = true; // not looked at in picture mode
            v.GazouFile = (fixtures + "red-blue.png").toStdString();
        });
        form->ApplyBackground();
        const QImage image = renderWidget(*form);
        // The 20 x 10 picture, red left and blue right, covers the whole plate.
        QVERIFY(mostlyRed(image.pixel(topLeft)) && mostlyRed(image.pixel(bottomLeft)));
        QVERIFY(mostlyBlue(image.pixel(topRight)) && mostlyBlue(image.pixel(bottomRight)));
        // In picture mode the plate rectangle is drawn without a stroke, so no outline covers the
        // picture's edges.
        QVERIFY(!form->face().Rectangle1.stroke);
    }

    // All three paths fail to give a picture: an empty string, a file that does not exist, and a
    // directory. Each should leave the 0xFFE0E0E0 fill and raise no error.
    void missingPictureLeavesTheInitialFill_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("empty path") << QString();
        QTest::newRow("missing file") << home_.filePath("nowhere.png");
        QTest::newRow("a directory") << home_.path();
    }

    void missingPictureLeavesTheInitialFill()
    {
        QFETCH(QString, file);
        auto form = makeForm();
        changeSettings(*form, [&](SettingsValues &v) {
            v.isGazou = true;
            v.GazouFile = file.toStdString();
        });
        form->ApplyBackground();
        const QImage image = renderWidget(*form);
        QVERIFY2(isColor(image.pixel(leftMiddle), 0xFFE0E0E0u),
                 qPrintable(describe(image.pixel(leftMiddle))));
    }

    // A file that exists but cannot be decoded throws, unlike the missing cases. The message
    // includes the path.
    void undecodablePictureRaisesTheBitmapError()
    {
        auto form = makeForm();
        changeSettings(*form, [&](SettingsValues &v) {
            v.isGazou = true;
            v.GazouFile = (fixtures + "not-a-picture.png").toStdString();
        });
        try {
            form->ApplyBackground();
            // QFAIL is reached only if ApplyBackground returns normally.
            QFAIL("no error for an undecodable picture");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     "ビットマップの読み込みに失敗しました (" + fixtures + "not-a-picture.png)。");
        }
        // The fill kind has already switched to Picture when the decode fails.
        QCOMPARE(form->face().Rectangle1.fill.kind, FillKind::Picture);
    }

    // The same bar pixel is sampled at opacities 1 and 0.5. Only the plate's alpha changes (0.5 ×
    // 255 = 127.5, accepted as 128 ± 1), while the bar keeps its LimeGreen.
    void plateOpacityAppliesToTheFillOnly()
    {
        auto form = makeForm();
        form->ApplyBackground();
        // A value of 100 fills the bar, so barPixel lands on the bar whatever its length.
        form->face().content.ProgressBar3.setValue(100);
        const QPoint barPixel(10 + 100, 10 + 228 + 4 + 8);
        form->setPlateOpacity(1);
        QImage image = renderWidget(*form);
        QCOMPARE(qAlpha(image.pixel(leftMiddle)), 255);
        QVERIFY(isColor(image.pixel(barPixel), colors::LimeGreen, 3));
        form->setPlateOpacity(0.5);
        image = renderWidget(*form);
        QVERIFY(near(qAlpha(image.pixel(leftMiddle)), 128, 1));
        QVERIFY(isColor(image.pixel(barPixel), colors::LimeGreen, 3));
    }

    // A zero-alpha font colour, with the shadow on, must render identically to a form whose texts
    // are all emptied, so neither glyphs nor shadows show. Restoring one label with an opaque
    // colour then proves the comparison can fail.
    void transparentTextColourMakesTheTextsVanish()
    {
        auto form = makeForm();
        form->setShadowEnabled(true);
        changeSettings(*form, [&](SettingsValues &v) { v.FontColor = 0x00FF0000; });
        form->ApplyFontColor();
        const QImage invisible = renderWidget(*form);

        FaceContent &content = form->face().content;
        for (FaceText *text : {&content.Text1, &content.Label1, &content.Label2, &content.Label3,
                               &content.Label4, &content.Label5, &content.Label6})
            text->text.clear();
        const QImage empty = renderWidget(*form);
        QCOMPARE(invisible, empty);

        content.Label3.text = "Label3";
        changeSettings(*form, [&](SettingsValues &v) { v.FontColor = 0xFFFF0000; });
        form->ApplyFontColor();
        QVERIFY(renderWidget(*form) != empty);
    }

    // Without the shadow, the point just below the full bar shows the plate's pure red. With the
    // shadow on, red must drop by more than 40 there.
    void textShadowFallsBelowTheContentWhenOn()
    {
        auto form = makeForm();
        form->ApplyBackground();
        form->face().content.ProgressBar3.setValue(100);
        // Just below the drive bar's bottom edge, where only its shadow falls.
        const QPoint belowBar(10 + 100, 10 + 228 + 4 + 16 + 1);
        form->setShadowEnabled(false);
        const QRgb without = renderWidget(*form).pixel(belowBar);
        QVERIFY2(isColor(without, 0xFFFF0000u), qPrintable(describe(without)));
        form->setShadowEnabled(true);
        const QRgb with = renderWidget(*form).pixel(belowBar);
        QVERIFY2(qRed(with) < qRed(without) - 40, qPrintable(describe(with)));

        // Its colour comes from the shadow's own.
        form->face().content.ShadowEffect1.color = 0xFF0000FF;
        // After the shadow colour is set to blue, the blue channel at the same point must rise
        // above 40, showing the shadow draws in its own colour.
        const QRgb blue = renderWidget(*form).pixel(belowBar);
        QVERIFY2(qBlue(blue) > 40, qPrintable(describe(blue)));
    }
};

// QTest::qExec runs the private slots in declaration order and feeds each _data slot's rows to its
// namesake.
int main(int argc, char **argv)
{
    Application application(argc, argv);
    AppearanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "AppearanceTest.moc"
