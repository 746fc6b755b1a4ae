// Failing handlers of the settings dialog report their error at their own
// boundary: the error report box shows the message, and no exception ever
// reaches the application object, that is, none unwinds through Qt's frames.
// The application here records whatever exception does reach it instead of
// reporting it.

#include "DialogTestSupport.h"
#include "ErrorReport.h"
#include "RecordingApplication.h"
#include "SpecialDays.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#ifdef Q_OS_WIN
#include "ScopedRunKey.h"
#endif

using namespace perchlet;
using namespace perchlet::testing;

namespace {

RecordingApplication &application()
{
    return RecordingApplication::instance();
}

} // namespace

class HandlerBoundaryTest : public QObject
{
    Q_OBJECT

private slots:
    void failingHandlerIsReportedWhereItRuns_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("message");
        QTest::newRow("追加 cannot write the event list") << "AddBtn"
                                                          << "PerchletDay2.csv";
        QTest::newRow("全削除 cannot write the event list") << "ResetBtn"
                                                            << "PerchletDay2.csv";
#ifdef Q_OS_WIN
        QTest::newRow("ログイン時に起動 cannot write the entry") << "AutoStartCheck"
                                                                 << "CurrentVersion\\Run\\Perchlet";
#else
        QTest::newRow("ログイン時に起動 cannot write the entry") << "AutoStartCheck"
                                                                 << "perchlet.desktop";
#endif
        QTest::newRow("closing cannot read the picture") << "SetMenu"
                                                         << "broken.png";
    }

    void failingHandlerIsReportedWhereItRuns()
    {
        QFETCH(QString, handler);
        QFETCH(QString, message);
#ifdef Q_OS_WIN
        // A Run key the user may only read, a folder where the event list
        // should be.
        ScopedRunKey runKey;
        QVERIFY(runKey.active());
        QVERIFY(runKey.denyWriting());
#else
        QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // A file where the autostart folder should be, a folder where the
        // event list should be.
        writeBytes(config.filePath("autostart"), "not a folder");
#endif
        DialogFixture fixture;
        fixture.create();
        QVERIFY(QDir().mkdir(fixture.file(EventListFileName)));
        if (handler == "SetMenu") {
            writeBytes(fixture.file("broken.png"), "not a picture");
            changeSettings(*fixture.widget, [&](SettingsValues &v) {
                v.isGazou = true;
                v.GazouFile = fixture.file("broken.png").toStdString();
            });
        }

        QStringList reports;
        QObject owner;
        whenModal<QMessageBox>(&owner, "ErrorReport", [&](QMessageBox *box) {
            reports << box->text();
            box->accept();
        });
        application().escaped.clear();
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            if (handler == "AddBtn") {
                part<QLineEdit>(dialog, "Edit1")->setText("A");
                click(part<QPushButton>(dialog, "AddBtn"));
            } else if (handler == "ResetBtn") {
                whenModal<QMessageBox>(&dialog, "ResetConfirmation", [](QMessageBox *box) {
                    click(box->button(QMessageBox::Ok));
                });
                click(part<QPushButton>(dialog, "ResetBtn"));
            } else if (handler == "AutoStartCheck") {
                click(part<QCheckBox>(dialog, "AutoStartCheck"));
            }
        }));

        QCOMPARE(application().escaped, QStringList());
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.front().contains(message), qPrintable(reports.front()));
    }
};

int main(int argc, char **argv)
{
    FakePlatform cpuPlatform;
    CpuUsageModule cpuUsage(cpuPlatform);
    RecordingApplication application(argc, argv);
    HandlerBoundaryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HandlerBoundaryTest.moc"
