// Failing handlers of the widget report their error in the error box and let
// nothing unwind into Qt: the application object here notes every exception
// that reaches it, which would have passed through Qt's own frames.

#include "FakePlatform.h"
#include "RecordingApplication.h"
#include "Unit1.h"
#include "WhenMenuOpens.h"
#include "WidgetTestSupport.h"
#include "uTotalCpuUsagePct.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>
#include <stdexcept>

using namespace perchlet;
using namespace perchlet::testing;

class HandlerErrorsTest : public WidgetTestBase
{
    Q_OBJECT

private:
private slots:
    // Qt Test calls init before every test slot. Each test therefore gets a fresh settings
    // directory, a fresh fake platform with a fixed local time, and an empty record of escaped
    // exceptions.
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        platform_ = FakePlatform();
        platform_.setLocalTime({2021, 1, 1, 9, 0, 0, 0, 5});
        RecordingApplication::instance().escaped.clear();
    }

    void failingTickShowsTheErrorAndTheTimerGoesOn()
    {
        auto form = makeShownForm();
        BoxCloser closer;
        int failures = 0;
        // The clock throws on every read and counts the calls, so the count shows whether ticks
        // continue after the first error.
        platform_.setClock([&failures]() -> LocalDateTime {
            ++failures;
            throw std::runtime_error("時計が読めません");
        });
        // A 20 interval makes the failing ticks come quickly enough for the QTRY waits.
        form->setTimerInterval(20);
        QTRY_VERIFY(!closer.texts.isEmpty());
        QCOMPARE(closer.texts.front(), QString("時計が読めません"));
        QCOMPARE(closer.objectNames.front(), QString("ErrorReport"));
        QCOMPARE(RecordingApplication::instance().escaped, QStringList());
        // The next tick starts again.
        const int seen = failures;
        // Requiring more than two further failures shows the timer kept firing after the error box
        // was shown.
        QTRY_VERIFY(failures > seen + 2);
        QCOMPARE(RecordingApplication::instance().escaped, QStringList());
    }

    void failingSaveFromTheMenuShowsTheError()
    {
        auto form = makeShownForm();
        // A directory with the settings file's name makes writing that file fail.
        QVERIFY(QDir(home_->path()).mkdir("Perchlet.ini")); // cannot be replaced by a file
        BoxCloser closer;
        // The click on Save is registered before the right-click opens the menu, so it runs once
        // the popup is open.
        whenMenuOpens(menuPart(*form, "PopupMenu1"), [&form] {
            QTest::mouseClick(
                menuPart(*form, "PopupMenu1"), Qt::LeftButton, {},
                menuPart(*form, "PopupMenu1")->actionGeometry(part(*form, "Save")).center());
        });
        QTest::mousePress(form.get(), Qt::RightButton, {},
                          form->ScaledLayout1().topLeft() + QPoint(50, 50));
        QTRY_COMPARE(closer.texts.size(), 1);
        QCOMPARE(closer.texts.front(),
                 QDir::toNativeSeparators(home_->filePath("Perchlet.ini")) + " に書き込めません");
        QCOMPARE(closer.objectNames.front(), QString("ErrorReport"));
        QVERIFY(form->isVisible());
        QCOMPARE(RecordingApplication::instance().escaped, QStringList());
    }

    void failedSaveOnCloseKeepsTheWidgetOpen()
    {
        auto form = makeShownForm();
        QVERIFY(QDir(home_->path()).mkdir("Perchlet.ini"));
        BoxCloser closer;
        // close returns false when saving fails, and the widget stays visible.
        QVERIFY(!form->close());
        QTRY_COMPARE(closer.texts.size(), 1);
        QCOMPARE(closer.objectNames.front(), QString("ErrorReport"));
        QVERIFY(form->isVisible());
        QVERIFY(form->Day2());
        QCOMPARE(RecordingApplication::instance().escaped, QStringList());

        // Once the file can be written, the close goes ahead.
        QVERIFY(QDir(home_->path()).rmdir("Perchlet.ini"));
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QVERIFY(QFile::exists(home_->filePath("Perchlet.ini")));
    }

    void failingShowReportsAndTheWidgetStillShows()
    {
        // A picture background whose file is there but cannot be decoded.
        writeBytes(home_->filePath("broken.png"), "not a picture");
        // The settings turn on picture mode with the undecodable file, so the error arises while
        // the widget is being shown.
        writeBytes(home_->filePath("Perchlet.ini"),
                   "[Back]\nGazou=1\nGazouFile=" + home_->filePath("broken.png").toUtf8() + "\n");
        auto form = makeForm();
        BoxCloser closer;
        form->show();
        QTRY_COMPARE(closer.texts.size(), 1);
        QVERIFY(closer.texts.front().startsWith("ビットマップの読み込みに失敗しました"));
        QVERIFY(form->isVisible());
        QCOMPARE(RecordingApplication::instance().escaped, QStringList());
    }
};

int main(int argc, char **argv)
{
    RecordingApplication application(argc, argv);
    // Closing the widget in failedSaveOnCloseKeepsTheWidgetOpen must not end the application
    // before the remaining tests run.
    application.setQuitOnLastWindowClosed(false);
    HandlerErrorsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "HandlerErrorsTest.moc"
