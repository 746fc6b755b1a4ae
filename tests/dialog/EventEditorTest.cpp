// The event editor of the settings dialog, driven with real events: the
// lookup of the picked date, Add and Reset on the widget's event list and its
// file, a failed save, and the holiday download button.

#include "AnsiCodePage.h"
#include "AtomicFile.h"
#include "DialogTestSupport.h"
#include "SpecialDays.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QDir>
#include <QInputMethodEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTcpServer>
#include <QtTest>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// The UTF-8 mark that heads every list the program rewrites. After a reset with OK, a file that
// started with it holds exactly these three bytes.
const QByteArray Bom("\xEF\xBB\xBF");

// Replaces the field's text the way an input method commits Japanese text.
void typeText(QLineEdit *edit, const QString &text)
{
    // Select-all and Delete empty the field first, so the commit replaces the whole text instead
    // of being inserted at the cursor. The commit then delivers text such as Japanese in one
    // piece, without key events for each character.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(edit, &commit);
}

QAbstractItemView *calendarView(QCalendarWidget *calendar)
{
    // Keys and clicks have to reach the calendar's internal table view, which Qt names this way,
    // not the QCalendarWidget itself.
    return calendar->findChild<QAbstractItemView *>("qt_calendar_calendarview");
}

// Clicks the calendar's selected day, picking it again.
void clickSelectedDay(QCalendarWidget *calendar)
{
    // A click on the cell that is already selected picks the same date again without changing the
    // selection. The dialog's lookup for the picked day runs anew. QVERIFY here fails the test and
    // returns from this helper only.
    QAbstractItemView *view = calendarView(calendar);
    const QModelIndexList selected = view->selectionModel()->selectedIndexes();
    QVERIFY(!selected.isEmpty());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(selected.first()).center());
}

void nextDay(QCalendarWidget *calendar)
{
    // Moves the selection one day later, for example from 2021/1/1 to 2021/1/2, and the dialog
    // looks up the new date.
    QTest::keyClick(calendarView(calendar), Qt::Key_Right);
}

QStringList lines(const TForm1 &widget)
{
    // Copies the widget's in-memory list so QCOMPARE can print both sides on a mismatch.
    QStringList result;
    for (const std::string &line : widget.Day2()->lines)
        result << QString::fromStdString(line);
    return result;
}

QByteArray fileOf(const QStringList &lines)
{
    // The bytes of a list the program writes back after reading it with the mark: the mark, then
    // each line in UTF-8 ending in CRLF, the last line included. An empty list gives the mark
    // alone.
    QByteArray bytes = Bom;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

// A list the program makes itself, as the system writes new text files: in
// the ANSI code page without a mark on Windows, UTF-8 with its mark on Linux.
QByteArray newFileOf(const QStringList &lines)
{
    // On Linux a new list has the same form as a rewritten one. On Windows each line is converted
    // to the code page and there is no mark.
    if (!writesNewFilesInAnsi())
        return fileOf(lines);
    QByteArray bytes;
    for (const QString &line : lines) {
        const std::optional<std::string> ansi = utf8ToAnsi(line.toStdString());
        // utf8ToAnsi gives no value for a line the code page can't hold. The expectation then
        // carries a readable marker in that line's place, and the marker shows up in the
        // comparison's output.
        bytes += ansi ? QByteArray::fromStdString(*ansi) + "\r\n" : "(not in the code page)";
    }
    return bytes;
}

// The event editor's view of one opening.
struct EditorState
{
    QString key;
    QString text;
    // -2 stays apart from -1, which the dialog uses for "no line for this date", so a state that
    // was never read can't pass as -1.
    int index = -2;
    QDate date;
};

EditorState stateOf(TForm2 &dialog)
{
    // Reads all four values at the same moment, from inside an open() action while the dialog is
    // modal.
    return {part<QLabel>(dialog, "Label5")->text(), part<QLineEdit>(dialog, "Edit1")->text(),
            dialog.index, part<QCalendarWidget>(dialog, "Calendar1")->selectedDate()};
}

// A fixture on 1 January 2021 with an event file of the given lines, when any.
std::unique_ptr<DialogFixture> editorOn(const LocalDateTime &today,
                                        const std::optional<QStringList> &events)
{
    // setUp runs inside the fixture's constructor, so capturing today by reference is enough. The
    // time is set before create, which builds the widget.
    auto fixture = std::make_unique<DialogFixture>(
        [&](FakePlatform &platform) { platform.setLocalTime(today); });
    // With no value no file exists at all, so the widget starts with a list that was never read
    // from a file.
    if (events)
        writeBytes(fixture->file(EventListFileName), fileOf(*events));
    fixture->create();
    return fixture;
}

// 1 January 2021, 9:00. The lookups in these tests expect the key "2021/1/1".
const LocalDateTime NewYear{2021, 1, 1, 9, 0, 0, 0, 5};

} // namespace

class EventEditorTest : public QObject
{
    Q_OBJECT

private slots:
    // The two openings show that moving the calendar does not carry over. The first opening finds
    // "2021/1/1,Y" at index 1 and skips "2021/1/15,X". Moving to 1/2 gives empty text and -1. The
    // second opening is back on 1/1 with index 1.
    void eachOpeningStartsOnTodayWithAFreshLookup()
    {
        auto fixture = editorOn(NewYear, QStringList{"2021/1/15,X", "2021/1/1,Y"});
        EditorState first;
        EditorState moved;
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            first = stateOf(dialog);
            nextDay(part<QCalendarWidget>(dialog, "Calendar1"));
            moved = stateOf(dialog);
        }));
        EditorState second;
        QVERIFY(fixture->open([&](TForm2 &dialog) { second = stateOf(dialog); }));

        // The line of 2021/1/15 contains today's key but is another date's.
        QCOMPARE(first.key, QString("2021/1/1"));
        QCOMPARE(first.text, QString("Y"));
        QCOMPARE(first.index, 1);
        QCOMPARE(first.date, QDate(2021, 1, 1));
        QCOMPARE(moved.key, QString("2021/1/2"));
        QCOMPARE(moved.text, QString());
        QCOMPARE(moved.index, -1);
        QCOMPARE(second.key, QString("2021/1/1"));
        QCOMPARE(second.text, QString("Y"));
        QCOMPARE(second.index, 1);
    }

    // The key must equal the whole field before the first comma. "2021/1/10" starts with
    // "2021/1/1" and is still no match. An empty text after the comma is a match, at index 0.
    void lookupMatchesTheDateFieldOnly_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("index");
        QTest::newRow("no line") << QStringList{} << "" << -1;
        QTest::newRow("a longer date is another date") << QStringList{"2021/1/10,X"} << "" << -1;
        QTest::newRow("the key inside a text is no date")
            << QStringList{"2021/1/3,see 2021/1/1"} << "" << -1;
        QTest::newRow("the first of two lines wins")
            << QStringList{"2021/1/2,A", "2021/1/1,new", "2021/1/1,old"} << "new" << 1;
        QTest::newRow("an empty event text") << QStringList{"2021/1/1,"} << "" << 0;
    }

    // Each row gets its own fixture and home folder, so no row sees another row's list.
    void lookupMatchesTheDateFieldOnly()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, shown);
        QFETCH(int, index);
        auto fixture = editorOn(NewYear, events);
        EditorState state;
        QVERIFY(fixture->open([&](TForm2 &dialog) { state = stateOf(dialog); }));
        QCOMPARE(state.text, shown);
        QCOMPARE(state.index, index);
    }

    // Label5 shows the date as the locale writes it; a new line is stored
    // with "/" as the holiday list has it, and lines written under any
    // locale are found for their day.
    void keyShowsTheLocaleSeparatorAndLinesAreStoredWithSlashes()
    {
        // The platform writes dates with "." here. The key shown is "2021.11.23", yet the stored
        // line is "2021/11/23,…". The second opening finds that line again at index 0.
        auto fixture = std::make_unique<DialogFixture>([](FakePlatform &platform) {
            platform.setLocalTime({2021, 11, 23, 0, 0, 0, 0, 2});
            platform.setDateSeparator(".");
        });
        fixture->create();
        QString key;
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            typeText(part<QLineEdit>(dialog, "Edit1"), "勤労感謝");
            click(part<QPushButton>(dialog, "AddBtn"));
            key = part<QLabel>(dialog, "Label5")->text();
        }));
        QCOMPARE(key, QString("2021.11.23"));
        QCOMPARE(lines(*fixture->widget), QStringList{"2021/11/23,勤労感謝"});

        EditorState again;
        QVERIFY(fixture->open([&](TForm2 &dialog) { again = stateOf(dialog); }));
        QCOMPARE(again.text, QString("勤労感謝"));
        QCOMPARE(again.index, 0);
    }

    void aLineWrittenUnderAnotherLocaleIsFoundAndReplaced()
    {
        // The line written with "." is found for 2021/1/1. Add rewrites it in place with "/", and
        // the line after it keeps its place.
        auto fixture = editorOn(NewYear, QStringList{"2021.1.1,Neujahr", "2021/1/2,b"});
        EditorState state;
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            state = stateOf(dialog);
            typeText(part<QLineEdit>(dialog, "Edit1"), "元日");
            click(part<QPushButton>(dialog, "AddBtn"));
        }));
        QCOMPARE(state.text, QString("Neujahr"));
        QCOMPARE(state.index, 0);
        QCOMPARE(lines(*fixture->widget), (QStringList{"2021/1/1,元日", "2021/1/2,b"}));
    }

    void addOnADateWithoutEventGoesToTheTopAndIntoTheFile()
    {
        // 2021/2/1 has no line, so Add inserts at index 0, ahead of 2021/2/11. The file was read
        // with the mark and is written back in that form, which fileOf expects.
        auto fixture = editorOn({2021, 2, 1, 0, 0, 0, 0, 1}, QStringList{"2021/2/11,建国"});
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            typeText(part<QLineEdit>(dialog, "Edit1"), "会議");
            click(part<QPushButton>(dialog, "AddBtn"));
        }));
        const QStringList expected{"2021/2/1,会議", "2021/2/11,建国"};
        QCOMPARE(lines(*fixture->widget), expected);
        QCOMPARE(readBytes(fixture->file(EventListFileName)), fileOf(expected));

        EditorState again;
        QVERIFY(fixture->open([&](TForm2 &dialog) { again = stateOf(dialog); }));
        QCOMPARE(again.text, QString("会議"));
        QCOMPARE(again.index, 0);
    }

    // After an insert the editor points at the inserted line: a second 追加
    // for the same day (a corrected text, a double click) replaces it, and
    // later edits change that one line.
    void addTwiceOnADayWithoutEventMakesOneLine()
    {
        auto fixture = editorOn(NewYear, QStringList{"2021/1/2,other"});
        QStringList afterTwo;
        EditorState picked;
        // The trace goes like this. "A" is inserted at index 0, and "B" replaces it because the
        // editor now points there. Picking the day again finds "B" at 0. "C" then replaces the
        // same line, so "2021/1/2,other" stays second.
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            typeText(part<QLineEdit>(dialog, "Edit1"), "A");
            click(part<QPushButton>(dialog, "AddBtn"));
            typeText(part<QLineEdit>(dialog, "Edit1"), "B");
            click(part<QPushButton>(dialog, "AddBtn"));
            afterTwo = lines(*fixture->widget);
            clickSelectedDay(part<QCalendarWidget>(dialog, "Calendar1"));
            picked = stateOf(dialog);
            typeText(part<QLineEdit>(dialog, "Edit1"), "C");
            click(part<QPushButton>(dialog, "AddBtn"));
        }));
        QCOMPARE(afterTwo, QStringList({"2021/1/1,B", "2021/1/2,other"}));
        QCOMPARE(picked.text, QString("B"));
        QCOMPARE(picked.index, 0);
        const QStringList expected{"2021/1/1,C", "2021/1/2,other"};
        QCOMPARE(lines(*fixture->widget), expected);
    }

    void addTwiceIntoANewListWritesItAsANewFile()
    {
        // There is no file, so two Adds on the same day leave one line. That line is written in
        // the form newFileOf expects.
        auto fixture = editorOn(NewYear, std::nullopt);
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            typeText(part<QLineEdit>(dialog, "Edit1"), "A");
            click(part<QPushButton>(dialog, "AddBtn"));
            typeText(part<QLineEdit>(dialog, "Edit1"), "B");
            click(part<QPushButton>(dialog, "AddBtn"));
        }));
        const QStringList expected{"2021/1/1,B"};
        QCOMPARE(lines(*fixture->widget), expected);
        // A list never read from a file is written as the system writes a new
        // file.
        QCOMPARE(readBytes(fixture->file(EventListFileName)), newFileOf(expected));
    }

    // Today's line on the face follows the editor once the dialog closes:
    // an event added, changed or cleared, and a holiday list that arrived.
    void theFaceShowsTodaysEventWhenTheDialogCloses()
    {
        auto fixture = editorOn(NewYear, QStringList{"2021/1/1,初詣"});
        // Label6 of the face carries today's event. The check inside the action shows that it
        // still has the old text while the dialog is open.
        const auto shown = [&] {
            return QString::fromStdString(fixture->widget->face().content.Label6.text);
        };
        QCOMPARE(shown(), QString("初詣"));
        QString whileOpen;
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            typeText(part<QLineEdit>(dialog, "Edit1"), "書き初め");
            click(part<QPushButton>(dialog, "AddBtn"));
            whileOpen = shown();
        }));
        QCOMPARE(whileOpen, QString("初詣"));
        QCOMPARE(shown(), QString("書き初め"));

        // With UTF-8's mark: read alike under every ANSI code page.
        writeBytes(fixture->file(HolidayListFileName), QByteArray("\xEF\xBB\xBF"
                                                                  "2021/1/1,元日\r\n"));
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            whenModal<QMessageBox>(&dialog, "ResetConfirmation",
                                   [](QMessageBox *box) { click(box->button(QMessageBox::Ok)); });
            click(part<QPushButton>(dialog, "ResetBtn"));
        }));
        QCOMPARE(shown(), QString("元日"));
    }

    void addOnADateWithALineReplacesItEveryTime()
    {
        // Add replaces the first line for 1/1, "Y" at index 1, both times and inserts nothing. The
        // second line for that date, "Z", stays untouched.
        auto fixture = editorOn(NewYear, QStringList{"2020/12/31,X", "2021/1/1,Y", "2021/1/1,Z"});
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            typeText(part<QLineEdit>(dialog, "Edit1"), "first");
            click(part<QPushButton>(dialog, "AddBtn"));
            typeText(part<QLineEdit>(dialog, "Edit1"), "second");
            click(part<QPushButton>(dialog, "AddBtn"));
        }));
        QCOMPARE(lines(*fixture->widget),
                 QStringList({"2020/12/31,X", "2021/1/1,second", "2021/1/1,Z"}));
    }

    void textIsStoredAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("empty text keeps the date") << ""
                                                   << "2021/1/1,"
                                                   << "";
        QTest::newRow("commas are kept") << "a,b,,c"
                                         << "2021/1/1,a,b,,c"
                                         << "a,b,,c";
        QTest::newRow("blanks and quotes are kept") << " \"x\" "
                                                    << "2021/1/1, \"x\" "
                                                    << " \"x\" ";
        // Both "\r\n" and "\n" come out as one blank each, so the event stays on a single line of
        // the file.
        QTest::newRow("a pasted line break stays one line") << "a\r\nb\nc"
                                                            << "2021/1/1,a b c"
                                                            << "a b c";
        // Longer than a text field takes by default.
        const QString longText = QString("長い予定").repeated(10000);
        // 4 characters repeated 10000 times gives 40000 characters.
        QTest::newRow("40000 characters are kept whole")
            << longText << "2021/1/1," + longText << longText;
    }

    void textIsStoredAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, readBack);
        auto fixture = editorOn(NewYear, QStringList{"2021/1/1,old"});
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            typeText(part<QLineEdit>(dialog, "Edit1"), typed);
            click(part<QPushButton>(dialog, "AddBtn"));
        }));
        QCOMPARE(lines(*fixture->widget), QStringList{stored});
        QCOMPARE(readBytes(fixture->file(EventListFileName)), fileOf({stored}));

        // The file reads back to the same event at the next start.
        DialogFixture restarted([](FakePlatform &platform) { platform.setLocalTime(NewYear); });
        writeBytes(restarted.file(EventListFileName), fileOf({stored}));
        restarted.create();
        EditorState state;
        QVERIFY(restarted.open([&](TForm2 &dialog) { state = stateOf(dialog); }));
        QCOMPARE(state.text, readBack);
        QCOMPARE(state.index, 0);
    }

    void resetAsksFirst_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("cleared");
        QTest::newRow("OK clears list and file") << "OK" << true;
        QTest::newRow("Cancel changes nothing") << "Cancel" << false;
        // Escape closes the box without pressing either button. Like Cancel, it must leave the
        // list and the file as they were.
        QTest::newRow("closing the question changes nothing") << "Escape" << false;
    }

    void resetAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, cleared);
        const QStringList events{"2021/1/2,A", "2021/1/1,B"};
        auto fixture = editorOn(NewYear, events);
        const QByteArray fileBefore = readBytes(fixture->file(EventListFileName));
        QString question;
        bool cancelIsDefault = false;
        bool asksWithOkAndCancel = false;
        EditorState afterReset;
        QStringList afterAdd;
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            // The handler is registered before the click, because the box is modal and click()
            // returns only after the box has closed.
            whenModal<QMessageBox>(&dialog, "ResetConfirmation", [&](QMessageBox *box) {
                question = box->text();
                cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
                asksWithOkAndCancel =
                    box->standardButtons() == (QMessageBox::Ok | QMessageBox::Cancel) &&
                    box->icon() == QMessageBox::Question;
                if (answer == "OK")
                    click(box->button(QMessageBox::Ok));
                else if (answer == "Cancel")
                    click(box->button(QMessageBox::Cancel));
                else
                    QTest::keyClick(box, Qt::Key_Escape);
            });
            click(part<QPushButton>(dialog, "ResetBtn"));
            // The state is read after the box has closed. With OK the text stays "B" while the
            // index drops to -1, since the line is gone. Otherwise the index stays 1.
            afterReset = stateOf(dialog);
            if (cleared) {
                typeText(part<QLineEdit>(dialog, "Edit1"), "new");
                // After a reset with OK, Add finds no line for the date and so starts a fresh
                // one-line list.
                click(part<QPushButton>(dialog, "AddBtn"));
                afterAdd = lines(*fixture->widget);
            }
        }));
        QCOMPARE(question, QString("全部削除します"));
        QVERIFY(cancelIsDefault);
        QVERIFY(asksWithOkAndCancel);
        // The editor's fields keep their content either way.
        QCOMPARE(afterReset.text, QString("B"));
        if (cleared) {
            QCOMPARE(afterReset.index, -1);
            QCOMPARE(afterAdd, QStringList{"2021/1/1,new"});
            fixture->widget->Day2()->lines.clear();
        } else {
            QCOMPARE(afterReset.index, 1);
            QCOMPARE(lines(*fixture->widget), events);
            QCOMPARE(readBytes(fixture->file(EventListFileName)), fileBefore);
        }
    }

    void resetWithOkLeavesOnlyTheMarkOfAUtf8List()
    {
        // The list was read with the mark, so after OK the file keeps that form even though it is
        // empty: the three mark bytes and nothing else.
        auto fixture = editorOn(NewYear, QStringList{"2021/1/1,B"});
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            whenModal<QMessageBox>(&dialog, "ResetConfirmation",
                                   [](QMessageBox *box) { click(box->button(QMessageBox::Ok)); });
            click(part<QPushButton>(dialog, "ResetBtn"));
        }));
        QVERIFY(fixture->widget->Day2()->lines.empty());
        QCOMPARE(readBytes(fixture->file(EventListFileName)), Bom);
    }

    // A save that fails is reported by the application and loses nothing:
    // the next successful save writes the change too.
    void failedSaveIsReportedAndKeptInMemory()
    {
        auto fixture = editorOn(NewYear, std::nullopt);
        const QString eventFile = fixture->file(EventListFileName);
        // A folder at the event file's path makes the write fail. The failure must be reported
        // through the ErrorReport box, while "A" stays in memory.
        QVERIFY(QDir().mkdir(eventFile));
        QStringList reports;
        QStringList afterFailure;
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            whenModal<QMessageBox>(&dialog, "ErrorReport", [&](QMessageBox *box) {
                reports << box->text();
                box->accept();
            });
            typeText(part<QLineEdit>(dialog, "Edit1"), "A");
            click(part<QPushButton>(dialog, "AddBtn"));
            afterFailure = lines(*fixture->widget);
            // Once the folder is gone, the next Add on 2021/1/2 writes both lines, with "B"
            // inserted at the top. There was no file before, so the newFileOf form is expected.
            QDir().rmdir(eventFile);
            nextDay(part<QCalendarWidget>(dialog, "Calendar1"));
            typeText(part<QLineEdit>(dialog, "Edit1"), "B");
            click(part<QPushButton>(dialog, "AddBtn"));
        }));
        QCOMPARE(reports, QStringList{eventFile + " に書き込めません"});
        QCOMPARE(afterFailure, QStringList{"2021/1/1,A"});
        QCOMPARE(readBytes(eventFile), newFileOf({"2021/1/2,B", "2021/1/1,A"}));
    }

    // The download waits behind a modal busy indicator while the widget keeps
    // ticking; a server that never answers ends in the failure message, and
    // the previous holiday list stays as it was.
    void holidayButtonWaitsBehindABusyIndicatorAndReportsFailure()
    {
        // The server accepts the connection but never answers, not even the TLS handshake that
        // https needs. The download therefore ends only when the 600 ms timeout runs out.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        auto fixture = editorOn(NewYear, std::nullopt);
        const QString holidayFile = fixture->file(HolidayListFileName);
        writeBytes(holidayFile, "old list\r\n");
        fixture->dialog->holidayDownloadOptions.url =
            QUrl(QString("https://127.0.0.1:%1/syukujitsu.csv").arg(silent.serverPort()));
        fixture->dialog->holidayDownloadOptions.timeout = std::chrono::milliseconds(600);
        // A 20 ms tick gives the widget about thirty chances to read the clock during the 600 ms
        // wait.
        fixture->widget->setTimerInterval(20);

        bool busyShown = false;
        int readingsAtConnection = 0;
        connect(&silent, &QTcpServer::newConnection, &silent, [&] {
            readingsAtConnection = fixture->platform.clockReadings();
            for (QWidget *window : QApplication::topLevelWidgets()) {
                const auto *busy = qobject_cast<QProgressDialog *>(window);
                // A range of 0 to 0 makes a QProgressDialog an indeterminate busy indicator. The
                // missing child button means the user can't cancel the download.
                if (busy && busy->objectName() == "HolidayBusy" && busy->isVisible() &&
                    busy->isModal() && busy->minimum() == 0 && busy->maximum() == 0 &&
                    !busy->findChild<QPushButton *>())
                    busyShown = true;
            }
        });
        QStringList messages;
        int readingsAtMessage = 0;
        QVERIFY(fixture->open([&](TForm2 &dialog) {
            whenModal<QMessageBox>(&dialog, "HolidayResult", [&](QMessageBox *box) {
                readingsAtMessage = fixture->platform.clockReadings();
                messages << box->text();
                box->accept();
            });
            click(part<QPushButton>(dialog, "GetHBtn"));
        }));
        QVERIFY(busyShown);
        // More than two clock readings between the connection and the message show that the widget
        // kept ticking while the download waited.
        QVERIFY(readingsAtMessage > readingsAtConnection + 2);
        QCOMPARE(messages, QStringList{"失敗しました"});
        QCOMPARE(readBytes(holidayFile), QByteArray("old list\r\n"));
    }
};

// Provides main with the program's application object and a CPU sampler that lives as long as the
// tests run.
PERCHLET_DIALOG_TEST_MAIN(EventEditorTest)

#include "EventEditorTest.moc"
