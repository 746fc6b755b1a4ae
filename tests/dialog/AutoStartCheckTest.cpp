// The dialog's "ログイン時に起動" box: it writes and removes the XDG autostart
// entry at once, shows whether the entry is there, and reports a failure
// without changing anything.

#include "AutoStart.h"
#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QtTest>
#include <cstdlib>

using namespace perchlet;
using namespace perchlet::testing;

class AutoStartCheckTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir config_;
    QString entry() const { return config_.filePath("autostart/perchlet.desktop"); }

private slots:
    void init()
    {
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        QDir(config_.filePath("autostart")).removeRecursively();
        QFile::remove(config_.filePath("autostart"));
    }

    void sitsBesideStayOnTopInTheFormGroup()
    {
        DialogFixture fixture;
        fixture.create();
        auto *box = fixture.dialog->findChild<QCheckBox *>("AutoStartCheck");
        QVERIFY(box);
        QCOMPARE(box->text(), QString("ログイン時に起動"));
        QCOMPARE(box->parentWidget()->objectName(), QString("GroupBox3"));
        QCOMPARE(box->geometry(), QRect(96, 64, 113, 19));
    }

    void tickingWritesTheEntryAndUntickingRemovesIt()
    {
        DialogFixture fixture;
        fixture.create();
        fixture.open([&](TForm2 &dialog) {
            QVERIFY(!dialog.AutoStartCheck->isChecked());
            click(dialog.AutoStartCheck);
            QVERIFY(QFile::exists(entry()));
            QVERIFY(readBytes(entry()).contains(
                "Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\""));
        });
        // Not kept in the settings file: the entry alone says it.
        fixture.widget->SaveClick();
        QVERIFY(!readBytes(fixture.file("Perchlet.ini")).contains("AutoStart"));

        fixture.open([&](TForm2 &dialog) {
            QVERIFY(dialog.AutoStartCheck->isChecked());
            click(dialog.AutoStartCheck);
            QVERIFY(!QFile::exists(entry()));
        });
    }

    void theBoxFollowsTheEntrysPresence()
    {
        DialogFixture fixture;
        fixture.create();
        QDir().mkpath(config_.filePath("autostart"));
        writeBytes(entry(), "[Desktop Entry]\nType=Application\nName=Perchlet\nExec=perchlet\n");
        bool checked = false;
        fixture.open([&](TForm2 &dialog) { checked = dialog.AutoStartCheck->isChecked(); });
        QVERIFY(checked);
        QVERIFY(QFile::exists(entry())); // showing it changed nothing
    }

    void aFailedWriteIsReportedAndChangesNothing()
    {
        DialogFixture fixture;
        fixture.create();
        // A file where the autostart folder should be.
        writeBytes(config_.filePath("autostart"), "not a folder");
        QStringList reported;
        fixture.open([&](TForm2 &dialog) {
            QObject owner;
            whenModal<QMessageBox>(&owner, "ErrorReport", [&](QMessageBox *box) {
                reported << box->text();
                box->accept();
            });
            click(dialog.AutoStartCheck);
            QTRY_COMPARE(reported.size(), 1);
            QVERIFY(!dialog.AutoStartCheck->isChecked());
        });
        QVERIFY(reported.front().endsWith("autostart/perchlet.desktop に書き込めません"));
        QCOMPARE(readBytes(config_.filePath("autostart")), QByteArray("not a folder"));
    }
};

PERCHLET_DIALOG_TEST_MAIN(AutoStartCheckTest)

#include "AutoStartCheckTest.moc"
