// The widget on the system's own services: the era line and the Japanese face
// as Windows (or Wine) supplies them.

#include "Application.h"
#include "FacePainter.h"
#include "PlatformFactory.h"
#include "Unit1.h"
#include "uTotalCpuUsagePct.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace perchlet {

class SystemFaceTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<Platform> platform_ = makePlatform();
    CpuUsageModule cpuUsage_{*platform_};
    QTemporaryDir home_;

private slots:
    // The era line carries a Japanese era, never the Western calendar, even
    // where the system has no Japanese calendar data (Wine).
    void eraLineShowsTheImperialEra()
    {
        TForm1 form(*platform_, filePlacesIn(home_.path().toStdString() + "/"));
        const LocalDateTime now = platform_->localTime();
        QVERIFY2(now.year >= 2019, "the clock of this system is set before 令和");
        const QString era = QString::fromStdString(form.face().content.Label2.text);
        QVERIFY2(!era.contains(QStringLiteral("西暦")), qPrintable(era));
        QVERIFY2(era.startsWith(QStringLiteral("令和")), qPrintable(era));
        const QString expectedYear = QString::number(now.year - 2018) + QStringLiteral("年");
        QVERIFY2(era.contains(expectedYear), qPrintable(era));
    }

    // The face's font resolves to a family that holds Japanese glyphs, and it
    // is the first of the preferred families this system has.
    void faceFontIsTheFirstInstalledJapaneseFamily()
    {
        const QStringList preferred = faceFontFamilies();
        QString firstInstalled;
        for (const QString &family : preferred) {
            if (QFontDatabase::hasFamily(family)) {
                firstInstalled = family;
                break;
            }
        }
        QVERIFY2(!firstInstalled.isEmpty(), qPrintable(preferred.join(u", ")));
        QFont font;
        font.setFamilies(preferred);
        QCOMPARE(QFontInfo(font).family(), firstInstalled);
        QVERIFY2(QFontDatabase::writingSystems(firstInstalled).contains(QFontDatabase::Japanese),
                 qPrintable(firstInstalled));
    }
};

} // namespace perchlet

int main(int argc, char **argv)
{
    perchlet::Application application(argc, argv);
    perchlet::SystemFaceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SystemFaceTest.moc"
