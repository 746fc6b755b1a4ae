// The dialog's "ログイン時に起動" box: it writes and removes the system's
// start-at-log-in record at once (the XDG autostart entry on Linux, the
// "Perchlet" value of the user's Run key on Windows), shows whether the record
// is there, and reports a failure without changing anything.

#include "AutoStart.h"
#include "DialogTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QtTest>
#include <cstdlib>

#ifdef Q_OS_WIN
#include "ScopedRunKey.h"

#include <memory>
#endif

using namespace perchlet;
using namespace perchlet::testing;

class AutoStartCheckTest : public QObject
{
    Q_OBJECT

private:
#ifdef Q_OS_WIN
    std::unique_ptr<ScopedRunKey> runKey_;
#else
    QTemporaryDir config_;
    QString entry() const
    {
        return config_.filePath("autostart/perchlet.desktop");
    }
#endif

    // This program, as the entry names it, and a copy of it in another folder.
    static QString thisProgram()
    {
        return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    }
    static QString otherCopy()
    {
        return QDir::toNativeSeparators(QDir::tempPath() + "/other copy/perchlet");
    }

    // The entry as the system records it, naming the program quoted.
    void writeEntry(const QString &program)
    {
#ifdef Q_OS_WIN
        QVERIFY(runKey_->setValue(("\"" + program + "\"").toStdWString()));
#else
        QDir().mkpath(config_.filePath("autostart"));
        writeBytes(entry(), "[Desktop Entry]\nType=Application\nName=Perchlet\nExec=\"" +
                                program.toUtf8() + "\"\n");
#endif
    }
    QByteArray entryText() const
    {
#ifdef Q_OS_WIN
        return runKey_->valueText().toUtf8();
#else
        return QFile::exists(entry()) ? readBytes(entry()) : QByteArray();
#endif
    }

private slots:
    void init()
    {
#ifdef Q_OS_WIN
        runKey_.reset();
        runKey_ = std::make_unique<ScopedRunKey>();
        QVERIFY(runKey_->active());
#else
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
        QDir(config_.filePath("autostart")).removeRecursively();
        QFile::remove(config_.filePath("autostart"));
#endif
    }

    void cleanup()
    {
#ifdef Q_OS_WIN
        runKey_.reset();
#endif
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
            QVERIFY(!part<QCheckBox>(dialog, "AutoStartCheck")->isChecked());
            click(part<QCheckBox>(dialog, "AutoStartCheck"));
#ifdef Q_OS_WIN
            // The value starts this very program, its path quoted and written
            // with the system's own backslashes.
            QCOMPARE(runKey_->valueText(),
                     "\"" + QDir::toNativeSeparators(QCoreApplication::applicationFilePath()) +
                         "\"");
            QVERIFY(!runKey_->valueText().contains('/'));
#else
            QVERIFY(QFile::exists(entry()));
            QVERIFY(readBytes(entry()).contains(
                "Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\""));
#endif
        });
        // Not kept in the settings file: the entry alone says it.
        fixture.widget->SaveClick();
        QVERIFY(!readBytes(fixture.file("Perchlet.ini")).contains("AutoStart"));

        fixture.open([&](TForm2 &dialog) {
            QVERIFY(part<QCheckBox>(dialog, "AutoStartCheck")->isChecked());
            click(part<QCheckBox>(dialog, "AutoStartCheck"));
#ifdef Q_OS_WIN
            QVERIFY(!runKey_->value());
#else
            QVERIFY(!QFile::exists(entry()));
#endif
        });
    }

    // The entry of another copy of the program (another folder) is not this
    // program's own: the box shows it unticked and showing changes nothing.
    void theBoxShowsWhetherTheEntryStartsThisProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("checked");
        QTest::newRow("this program") << thisProgram() << true;
        QTest::newRow("another copy") << otherCopy() << false;
    }

    void theBoxShowsWhetherTheEntryStartsThisProgram()
    {
        QFETCH(QString, program);
        QFETCH(bool, checked);
        DialogFixture fixture;
        fixture.create();
        writeEntry(program);
        const QByteArray before = entryText();
        bool shown = !checked;
        fixture.open([&](TForm2 &dialog) {
            shown = part<QCheckBox>(dialog, "AutoStartCheck")->isChecked();
        });
        QCOMPARE(shown, checked);
        QCOMPARE(entryText(), before);
    }

    // Ticking makes the entry this program's; unticking removes only an
    // entry that starts this program, never another copy's.
    void anotherCopysEntryIsReplacedByTickingAndKeptByUnticking()
    {
        DialogFixture fixture;
        fixture.create();
        writeEntry(otherCopy());
        fixture.open([&](TForm2 &dialog) {
            click(part<QCheckBox>(dialog, "AutoStartCheck"));
            QVERIFY(entryText().contains(thisProgram().toUtf8()));
            // Meanwhile the other copy takes the entry back.
            writeEntry(otherCopy());
            click(part<QCheckBox>(dialog, "AutoStartCheck"));
            QVERIFY(!part<QCheckBox>(dialog, "AutoStartCheck")->isChecked());
        });
        QVERIFY(entryText().contains(otherCopy().toUtf8()));
    }

    void aFailedWriteIsReportedAndChangesNothing()
    {
        DialogFixture fixture;
        fixture.create();
#ifdef Q_OS_WIN
        // A Run key the user may only read (Wine checks a key's access list
        // as Windows does).
        QVERIFY(runKey_->denyWriting());
#else
        // A file where the autostart folder should be.
        writeBytes(config_.filePath("autostart"), "not a folder");
#endif
        QStringList reported;
        fixture.open([&](TForm2 &dialog) {
            QObject owner;
            whenModal<QMessageBox>(&owner, "ErrorReport", [&](QMessageBox *box) {
                reported << box->text();
                box->accept();
            });
            click(part<QCheckBox>(dialog, "AutoStartCheck"));
            QTRY_COMPARE(reported.size(), 1);
            QVERIFY(!part<QCheckBox>(dialog, "AutoStartCheck")->isChecked());
        });
#ifdef Q_OS_WIN
        QCOMPARE(reported.front(),
                 QString::fromStdString(autoStartEntryPath()) + " に書き込めません");
        QVERIFY(!runKey_->value());
#else
        QVERIFY(reported.front().endsWith("autostart/perchlet.desktop に書き込めません"));
        QCOMPARE(readBytes(config_.filePath("autostart")), QByteArray("not a folder"));
#endif
    }
};

PERCHLET_DIALOG_TEST_MAIN(AutoStartCheckTest)

#include "AutoStartCheckTest.moc"
