// The real start path under the locale of the environment: the application
// object puts the C library under the user's locale, and the widget, with the
// Linux platform, must still write every number with exactly the decimals it
// promises and the locale's own decimal separator.

#include "Application.h"
#include "FileBytes.h"
#include "LinuxPlatform.h"
#include "TemporaryDirectory.h"
#include "Unit1.h"
#include "uTotalCpuUsagePct.h"

#include <QRegularExpression>
#include <QtTest>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace perchlet;

namespace {

// The locale this run asked for through the environment.
std::string requestedLocale()
{
    const char *value = std::getenv("LC_ALL");
    return value != nullptr ? value : "";
}

// The decimal separator the requested locale uses.
QString expectedSeparator()
{
    return requestedLocale().starts_with("de_") ? "," : ".";
}

// A byte size as the drive readout writes it: whole bytes, or three
// significant digits (four once rounding reaches 1000, 10.00 or 100.0).
bool isByteSize(const QString &number, const QString &unit, const QString &separator)
{
    if (unit == "Bytes")
        return QRegularExpression("^-?\\d+$").match(number).hasMatch();
    const QRegularExpression shape("^(\\d+)(?:" + QRegularExpression::escape(separator) +
                                   "(\\d+))?$");
    const QRegularExpressionMatch match = shape.match(number);
    if (!match.hasMatch())
        return false;
    const qsizetype digits = match.captured(1).size() + match.captured(2).size();
    return digits == 3 || digits == 4;
}

} // namespace

class LocaleTest : public QObject
{
    Q_OBJECT

public:
    explicit LocaleTest(LinuxPlatform &platform)
        : platform_(platform)
    {}

private:
    LinuxPlatform &platform_;
    perchlet::testing::TemporaryDirectory home_;

    std::unique_ptr<TForm1> makeForm()
    {
        return std::make_unique<TForm1>(platform_, filePlacesIn(home_.home()));
    }

private slots:
    void runsUnderTheRequestedLocale()
    {
        // Without this the test could pass in the C locale alone.
        QVERIFY(!requestedLocale().empty());
        QCOMPARE(std::string(std::setlocale(LC_NUMERIC, nullptr)), requestedLocale());
        QCOMPARE(QString(std::localeconv()->decimal_point), expectedSeparator());
        QCOMPARE(QString::fromStdString(platform_.decimalSeparator()), expectedSeparator());
    }

    void memoryReadoutHasTwoDecimalsWithTheLocalesSeparator()
    {
        auto form = makeForm();
        const QString text = QString::fromStdString(form->face().content.Label3.text);
        const QString number = "\\d+" + QRegularExpression::escape(expectedSeparator()) + "\\d\\d";
        const QRegularExpression shape("^物理メモリ \\d+ %   " + number + " / " + number + " GB$");
        QVERIFY2(shape.match(text).hasMatch(), qPrintable(text));
    }

    void driveReadoutHasThreeSignificantDigitsWithTheLocalesSeparator()
    {
        auto form = makeForm();
        form->Timer1Timer();
        const QString text = QString::fromStdString(form->face().content.Label5.text);
        const QRegularExpression shape("^/ : Free: (\\S+) (Bytes|KB|MB|GB|TB)  \\((\\S+) "
                                       "(Bytes|KB|MB|GB|TB)\\)  \\d+%$");
        const QRegularExpressionMatch match = shape.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        QVERIFY2(isByteSize(match.captured(1), match.captured(2), expectedSeparator()),
                 qPrintable(text));
        QVERIFY2(isByteSize(match.captured(3), match.captured(4), expectedSeparator()),
                 qPrintable(text));

        // The memory readout of the tick, too.
        const QString memory = QString::fromStdString(form->face().content.Label3.text);
        QVERIFY2(memory.contains(QRegularExpression(
                     QRegularExpression::escape(expectedSeparator()) + "\\d\\d GB$")),
                 qPrintable(memory));
    }

    void settingsFileHoldsTheOpacityWithTheLocalesSeparator()
    {
        std::filesystem::remove(home_.file("Perchlet.ini"));
        auto form = makeForm();
        form->SaveSettings();
        const QByteArray content =
            QByteArray::fromStdString(perchlet::testing::readBytes(home_.file("Perchlet.ini")));
        const QByteArray line = "Opacity=0" + expectedSeparator().toUtf8() + "5";
        QVERIFY2(content.contains(line), content.constData());

        // Read back under the same locale, the value is the one written.
        auto again = makeForm();
        QCOMPARE(again->plateOpacity(), 0.5);
    }
};

int main(int argc, char **argv)
{
    // As the program starts: the platform and the CPU sampler first, then the
    // application object, which sets the C library's locale from the environment.
    LinuxPlatform platform;
    CpuUsageModule cpuUsage(platform);
    Application application(argc, argv);
    LocaleTest test(platform);
    return QTest::qExec(&test, argc, argv);
}

#include "LocaleTest.moc"
