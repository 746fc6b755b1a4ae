// The widget's life with its files: settings loaded at creation and saved on
// Save and close, today's special day, and the readouts creation fills.

#include "AnsiCodePage.h"
#include "Application.h"
#include "FakePlatform.h"
#include "HomeFolder.h"
#include "Settings.h"
#include "Unit1.h"
#ifndef _WIN32
#include "Unprivileged.h"
#endif
#include "UserFolders.h"
#include "WidgetTestSupport.h"
#include "uTotalCpuUsagePct.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
// windows.h defines the old pointer qualifier "near" away; the test helper
// near() is meant.
#undef near
#else
#include <unistd.h>
#endif

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// Lines of a list file without a byte-order mark in the encoding the system
// reads such a file in: UTF-8 on Linux, the ANSI code page on Windows.
QByteArray unmarkedList(const QString &text)
{
    // On Linux a list file without a byte-order mark is read as UTF-8, so the text's UTF-8 bytes
    // are what such a file holds.
    if (readsUnmarkedUtf8AsUtf8())
        return text.toUtf8();
    // Elsewhere the text is turned into the ANSI code page; any text the page cannot hold leaves
    // an empty optional.
    const std::optional<std::string> ansi = utf8ToAnsi(text.toStdString());
    // A string with no convertible form becomes a fixed marker line that no expected special day
    // matches, so that test fails on its content rather than here.
    return ansi ? QByteArray::fromStdString(*ansi) : QByteArray("(not in the code page)");
}

} // namespace

// Each slot builds a fresh widget over platform_ and the temporary home_, both reset by init(), so
// no test sees another's files, clock or readouts.
class WidgetLifeTest : public WidgetTestBase
{
    Q_OBJECT

private:
    // Every file the widget reads or writes lives directly in home_, so this is the full path the
    // widget itself uses for that name.
    QString path(const QString &name) const { return home_->filePath(name); }
    // The lines of the settings file, whatever line ends the system gave it.
    QByteArrayList settingsLines() const
    {
        // Splitting on bare newlines after turning CRLF into LF gives the same list on every
        // system, so a test can look for a whole line such as "Top=40" with contains().
        return readBytes(path("Perchlet.ini")).replace("\r\n", "\n").split('\n');
    }
    // The centre the widget is expected to take: the work area's centre moved up and left by half
    // the size, so a 200 x 240 widget's corner lies 100 left of and 120 above that centre.
    QPoint centredPosition(QSize size) const
    {
        // The available geometry leaves out taskbars and docks, so a centred widget never starts
        // beneath one.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        return area.center() - QPoint(size.width() / 2, size.height() / 2);
    }

private slots:
    // Qt Test calls init() before every test function, so each one starts with an empty home
    // folder, a fresh fake platform and the same local time.
    void init()
    {
        // Replacing the pointer deletes the previous temporary folder with everything the last
        // test wrote into it.
        home_ = std::make_unique<QTemporaryDir>();
        platform_ = FakePlatform();
        // The local time is fixed so the date readouts and special-day lookups give the same
        // results every run; showsTodaysHolidayAndEvent relies on it being 1 January 2021.
        platform_.setLocalTime({2021, 1, 1, 9, 0, 0, 0, 5});
    }

    // With no settings file present, creation falls back to the built-in defaults for place, size,
    // opacity, timer, menu marks and colours.
    void firstStartUsesTheDefaults()
    {
        auto form = makeForm();
        form->show();
        QCOMPARE(form->position(), QPoint(230, 10));
        QCOMPARE(form->size(), QSize(200, 240));
        QCOMPARE(form->plateOpacity(), 0.5);
        QCOMPARE(form->timerInterval(), 1000);
        QVERIFY(!part(*form, "TopStay")->isChecked());
        QVERIFY(!form->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!form->flags().testFlag(Qt::Tool));
        QVERIFY(form->face().content.ShadowEffect1.enabled);
        QCOMPARE(form->face().content.ShadowEffect1.color, colors::Black);
        QCOMPARE(form->face().content.Label1.color, colors::Black);
        // "/", or "C" on Windows.
        QCOMPARE(form->settings().DriveStr, std::string(defaultDrive()));
        // Creation only reads: no settings file appears until a save or a close.
        QVERIFY(!QFile::exists(path("Perchlet.ini")));
    }

    // The stored file uses CRLF line ends and an opacity written as a float widened to double, as
    // the widget's own save produces.
    void standsAtTheStoredPlaceWithStoredOpacityAndInterval()
    {
        writeBytes(path("Perchlet.ini"),
                   "[Form]\r\nTop=120\r\nLeft=150\r\nHeight=300\r\nWidth=260\r\n"
                   "Opacity=0.800000011920929\r\n[Timer]\r\nInterval=3000\r\n");
        auto form = makeForm();
        form->show();
        // Position and painted pixels are checked only once the window has really been exposed on
        // the offscreen platform.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->position(), QPoint(150, 120));
        QCOMPARE(form->size(), QSize(260, 300));
        // Opacity is stored as a float, so the comparison is made at float precision rather than
        // against the double 0.8.
        QCOMPARE(static_cast<float>(form->plateOpacity()), 0.8f);
        QCOMPARE(part<QTimer>(*form, "Timer1")->interval(), 3000);
        // A stored interval above zero also leaves the timer running, not just set.
        QVERIFY(part<QTimer>(*form, "Timer1")->isActive());
        // The plate really shows the stored opacity: 0.8 of 255.
        const QImage image = renderWidget(*form);
        // qAlpha of a plate pixel away from any text must be 204 give or take 2, allowing for
        // rounding in the painter.
        QVERIFY2(near(qAlpha(image.pixel(5, 150)), 204, 2),
                 qPrintable(describe(image.pixel(5, 150))));
    }

    // An opacity of 1.5 is held to 1.0 when read, and the held value, not the stored one, is
    // written back on save.
    void opacityAboveOneIsHeldAtOneAndSavedSo()
    {
        writeBytes(path("Perchlet.ini"), "[Form]\nOpacity=1.5\n");
        auto form = makeForm();
        QCOMPARE(form->plateOpacity(), 1.0);
        form->SaveClick();
        QVERIFY(settingsLines().contains("Opacity=1"));
    }

    // Only a place at exactly (0, 0) or one touching no screen is centred; a zero on one axis or a
    // place partly off screen is kept as stored.
    void placementIsCentredAtZeroZeroAndOnNoScreen_data()
    {
        QTest::addColumn<QByteArray>("position");
        QTest::addColumn<bool>("centred");
        QTest::newRow("left 0, top 0") << QByteArray("Top=0\nLeft=0\n") << true;
        QTest::newRow("on no screen") << QByteArray("Top=-5000\nLeft=-5000\n") << true;
        QTest::newRow("top 0, left 100") << QByteArray("Top=0\nLeft=100\n") << false;
        QTest::newRow("partly off screen") << QByteArray("Top=-20\nLeft=-30\n") << false;
    }

    // The stored place is read before show(), because the centring checked here happens when the
    // widget is shown.
    void placementIsCentredAtZeroZeroAndOnNoScreen()
    {
        QFETCH(QByteArray, position);
        QFETCH(bool, centred);
        writeBytes(path("Perchlet.ini"), "[Form]\n" + position);
        auto form = makeForm();
        const QPoint stored = form->position();
        form->show();
        // For the centred rows the expected place is computed from the size the widget actually
        // has after showing.
        QCOMPARE(form->position(), centred ? centredPosition(form->size()) : stored);
    }

    // A stored size is held within the desktop, so the widget can always be
    // seen whole and its menu reached; a stored place stays as stored while the
    // widget touches a screen, and centring never puts its top above the
    // work area.
    void storedSizeIsHeldWithinTheDesktop_data()
    {
        // Each row holds the [Form] lines to store, the size they ask for and the place expected
        // after showing.
        QTest::addColumn<QByteArray>("form");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QPoint>("place"); // (-1, -1): centred
        // Both sides are held to the virtual desktop, and the place (-30, -40) is kept because the
        // widget still overlaps a screen.
        QTest::newRow("far beyond the screen")
            << QByteArray("Top=-40\nLeft=-30\nWidth=99999999\nHeight=99999999\n")
            << QSize(99999999, 99999999) << QPoint(-30, -40);
        // A height larger than the screen: Top and Left of 0 centre the widget, and the y check
        // keeps its top from going above the work area.
        QTest::newRow("taller than the screen, centred")
            << QByteArray("Top=0\nLeft=0\nWidth=300\nHeight=1500\n") << QSize(300, 1500)
            << QPoint(-1, -1);
        QTest::newRow("wider than the screen, placed")
            << QByteArray("Top=20\nLeft=10\nWidth=5000\nHeight=200\n") << QSize(5000, 200)
            << QPoint(10, 20);
        QTest::newRow("within the screen") << QByteArray("Top=20\nLeft=10\nWidth=300\nHeight=200\n")
                                           << QSize(300, 200) << QPoint(10, 20);
    }

    // The expected size is the stored one bounded side by side by the virtual desktop, so a value
    // within the desktop comes through unchanged.
    void storedSizeIsHeldWithinTheDesktop()
    {
        QFETCH(QByteArray, form);
        QFETCH(QSize, stored);
        QFETCH(QPoint, place);
        writeBytes(path("Perchlet.ini"), "[Form]\n" + form);
        auto widget = makeForm();
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
        // The bound is the virtual desktop's size, not the work area, so a held widget may still
        // be taller than the available geometry.
        const QSize desktop = QGuiApplication::primaryScreen()->virtualGeometry().size();
        QCOMPARE(widget->size(), stored.boundedTo(desktop));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        if (place == QPoint(-1, -1)) {
            QCOMPARE(widget->x(), centredPosition(widget->size()).x());
            // Only x is compared with the centred place; y is checked just against the work area's
            // top, since the held height can exceed the work area.
            QVERIFY(widget->y() >= area.top());
        } else {
            QCOMPARE(widget->position(), place);
        }
        // The size saved is the size shown.
        widget->SaveClick();
        // The lines written must carry the bounded width and height, not the huge values that were
        // stored.
        const QByteArrayList lines = settingsLines();
        QVERIFY(lines.contains("Width=" + QByteArray::number(widget->width())));
        QVERIFY(lines.contains("Height=" + QByteArray::number(widget->height())));
    }

    // After a screen change only a widget on no screen at all is brought back to the centre; one
    // partly or fully on a screen stays put.
    void aScreenChangeBringsBackAWidgetLeftOnNoScreen_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<bool>("centred");
        QTest::newRow("on no screen") << QPoint(5000, 4000) << true;
        QTest::newRow("partly on screen") << QPoint(-100, -50) << false;
        QTest::newRow("on screen") << QPoint(40, 30) << false;
    }

    void aScreenChangeBringsBackAWidgetLeftOnNoScreen()
    {
        QFETCH(QPoint, position);
        QFETCH(bool, centred);
        auto form = makeForm();
        form->show();
        // The widget is moved after show(), so the place comes from the row, not from any
        // placement done at show time.
        form->setPosition(position);
        QScreen *screen = QGuiApplication::primaryScreen();
        // Emitting the screen's signal by hand stands for a real change of work area, which the
        // offscreen platform does not produce.
        emit screen->availableGeometryChanged(screen->availableGeometry());
        QCOMPARE(form->position(), centred ? centredPosition(form->size()) : position);
    }

    // Section and key names are matched without regard to case ("[form]", "toplevel"), a TopLevel
    // of 2 counts as on, and TaskBar=0 gives the Tool flag.
    void marksColoursAndDriveComeFromTheFile()
    {
        writeBytes(path("Perchlet.ini"),
                   "[form]\ntoplevel=2\nTaskBar=0\n[Font]\nWhite=1\nBold=1\n"
                   "Color=ff00ff00\n[Effect]\nShadow=0\n[Color]\nShadow=80FF0000\n"
                   "[Drive]\nletter=/home\n");
        auto form = makeForm();
        QVERIFY(part(*form, "TopStay")->isChecked());
        QVERIFY(form->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form->flags().testFlag(Qt::Tool)); // no taskbar entry
        QVERIFY(part(*form, "WhiteChar")->isChecked());
        QVERIFY(part(*form, "Bold")->isChecked());
        const FaceContent &face = form->face().content;
        // Bold and the font colour reach every text on the face: Text1 and Label1 to Label6.
        for (const FaceText *text : {&face.Text1, &face.Label1, &face.Label2, &face.Label3,
                                     &face.Label4, &face.Label5, &face.Label6}) {
            QVERIFY(text->bold);
            QCOMPARE(text->color, Argb(0xFF00FF00));
        }
        QVERIFY(!face.ShadowEffect1.enabled);
        QCOMPARE(face.ShadowEffect1.color, Argb(0x80FF0000));
        QCOMPARE(form->settings().DriveStr, std::string("/home"));

        // On save the colours come back in upper-case hex, and the lower-case "toplevel" key from
        // the existing file is written with 1 for on.
        form->SaveClick();
        const QByteArray saved = readBytes(path("Perchlet.ini"));
        QVERIFY(saved.contains("Color=FF00FF00"));
        QVERIFY(saved.contains("Shadow=80FF0000"));
        QVERIFY(saved.contains("toplevel=1"));
    }

    // Twenty keys in seven sections, in a fixed order; a repeated name such as Shadow appears once
    // in [Effect] and once in [Color].
    void firstSaveWritesTheTwentyKeysInSevenSections()
    {
        auto form = makeForm();
        form->show();
        form->SaveClick();
        const QByteArrayList lines = settingsLines();
        // Taking the part before "=" gives the key name, and a section header with no "=" comes
        // through whole, so headers and keys share one ordered list.
        QStringList names;
        for (const QByteArray &line : lines)
            if (!line.isEmpty())
                names << QString::fromUtf8(line).section('=', 0, 0);
        QCOMPARE(names, QStringList({"[Form]",    "Top",     "Left",      "Height",  "Width",
                                     "TopLevel",  "Opacity", "TaskBar",   "[Font]",  "White",
                                     "Bold",      "Color",   "[Effect]",  "Shadow",  "[Color]",
                                     "Shadow",    "[Back]",  "Color1",    "Color2",  "Gradient",
                                     "Direction", "Gazou",   "GazouFile", "[Timer]", "Interval",
                                     "[Drive]",   "letter"}));
        // With no picture chosen the picture key is still written, with an empty value.
        QVERIFY(lines.contains("GazouFile="));
        QVERIFY(lines.contains("Opacity=0.5"));
        // Save leaves the widget running with its event list.
        QVERIFY(form->isVisible());
        QVERIFY(form->Day2());
    }

    // A left edge of -50 is moved to 0 by the save itself, on screen as well as in the file; the
    // positive top of 40 is kept.
    void negativeEdgesMoveToZeroWhenSaved()
    {
        auto form = makeForm();
        form->show();
        form->setPosition(-50, 40);
        form->SaveClick();
        QCOMPARE(form->position(), QPoint(0, 40));
        const QByteArrayList saved = settingsLines();
        QVERIFY(saved.contains("Top=40"));
        QVERIFY(saved.contains("Left=0"));
    }

    // An empty Color makes creation throw ConversionError; QFAIL marks the case where construction
    // returns instead.
    void badColourStopsCreationAndLeavesTheFile()
    {
        const QByteArray content = "[Font]\r\nColor=\r\n[Form]\r\nTop=77\r\n";
        writeBytes(path("Perchlet.ini"), content);
        try {
            auto form = makeForm();
            QFAIL("creation went on past a bad colour");
        } catch (const ConversionError &error) {
            // The message quotes the value with a leading "$", so an empty colour appears as '$'.
            QCOMPARE(QString::fromUtf8(error.what()), QString("'$' は整数ではありません"));
        }
        // The file is compared byte for byte, CRLF line ends included: a failed creation writes
        // nothing back.
        QCOMPARE(readBytes(path("Perchlet.ini")), content);
    }

    // A shadow colour that does not parse fails creation just as a bad font colour does.
    void badShadowColourStopsCreation()
    {
        writeBytes(path("Perchlet.ini"), "[Color]\nShadow=XYZ\n");
        QVERIFY_THROWS_EXCEPTION(ConversionError, makeForm());
    }

    // close() saves before the widget goes away; the place set after show() is what reaches the
    // file.
    void closingSavesTheSettings()
    {
        auto form = makeForm();
        form->show();
        form->setPosition(300, 200);
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        // Day2() gives the in-memory event list, which the widget releases only when the close
        // really goes ahead.
        QVERIFY(!form->Day2()); // released once the close went ahead
        const QByteArrayList saved = settingsLines();
        QVERIFY(saved.contains("Top=200"));
        QVERIFY(saved.contains("Left=300"));
    }

    // Every value handed to the widget comes back from it as handed, one key
    // at a time, so no key is dropped on the way in or out.
    void everySettingComesBackAsHanded()
    {
        // Each row names one settings field and a change that moves it off its default.
        struct Row
        {
            const char *name;
            std::function<void(SettingsValues &)> change;
        };
        const std::vector<Row> rows = {
            {"Top", [](SettingsValues &v) { v.Top = 123; }},
            {"Left", [](SettingsValues &v) { v.Left = 45; }},
            {"Height", [](SettingsValues &v) { v.Height = 260; }},
            {"Width", [](SettingsValues &v) { v.Width = 310; }},
            {"TopStay", [](SettingsValues &v) { v.TopStay = true; }},
            {"Opacity", [](SettingsValues &v) { v.Opacity = 0.25f; }},
            {"isShowTask", [](SettingsValues &v) { v.isShowTask = false; }},
            {"WhiteChar", [](SettingsValues &v) { v.WhiteChar = true; }},
            {"Bold", [](SettingsValues &v) { v.Bold = true; }},
            {"FontColor", [](SettingsValues &v) { v.FontColor = 0x80123456; }},
            {"Shadow", [](SettingsValues &v) { v.Shadow = false; }},
            {"clShadow", [](SettingsValues &v) { v.clShadow = "40FEDCBA"; }},
            {"BC0", [](SettingsValues &v) { v.BC0 = 0xFF010203; }},
            {"BC1", [](SettingsValues &v) { v.BC1 = 0xFF040506; }},
            {"isGradient", [](SettingsValues &v) { v.isGradient = true; }},
            {"Direction", [](SettingsValues &v) { v.Direction = 2; }},
            {"isGazou", [](SettingsValues &v) { v.isGazou = true; }},
            {"GazouFile", [](SettingsValues &v) { v.GazouFile = "/画像/空.png"; }},
            {"Interval", [](SettingsValues &v) { v.Interval = 3000; }},
            {"DriveStr", [](SettingsValues &v) { v.DriveStr = "/home"; }},
        };
        // One row per settings key, so a key added to settingsKeys() without a row here makes this
        // comparison fail.
        QCOMPARE(rows.size(), settingsKeys().size());
        // A fresh widget per row keeps each change apart from the others, so a dropped key shows
        // under its own name.
        for (const Row &row : rows) {
            auto form = makeForm();
            const SettingsValues before = form->settings();
            SettingsValues handed = before;
            row.change(handed);
            // The check that the change differs from the default makes sure the round trip proves
            // something for each row.
            QVERIFY2(!(handed == before), row.name);
            form->applySettings(handed);
            QVERIFY2(form->settings() == handed, row.name);
        }
    }

    // Handed values act at once on the window, the menu's marks and what they
    // stand for, the face with its text colour and the timer; a toggle of the
    // menu shows in the settings at once.
    void handedSettingsActAtOnce()
    {
        // The widget is shown so that place and size apply to a real window.
        auto form = makeForm();
        form->show();
        SettingsValues values = form->settings();
        values.Top = 120;
        values.Left = 140;
        values.Width = 260;
        values.Height = 280;
        values.TopStay = true;
        values.WhiteChar = true;
        values.Bold = true;
        values.Shadow = false;
        // The shadow colour is handed in lower case and read back in upper case at the end of this
        // test.
        values.clShadow = "80ff0000";
        values.Opacity = 0.25f;
        values.Interval = 3000;
        values.FontColor = 0xFF123456;
        form->applySettings(values);
        const FaceContent &face = form->face().content;
        QCOMPARE(face.Text1.color, Argb(0xFF123456));
        QCOMPARE(face.Label6.color, Argb(0xFF123456));
        QCOMPARE(form->position(), QPoint(140, 120));
        QCOMPARE(form->size(), QSize(260, 280));
        QVERIFY(part(*form, "TopStay")->isChecked());
        QVERIFY(form->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(part(*form, "WhiteChar")->isChecked());
        QVERIFY(part(*form, "Bold")->isChecked());
        QVERIFY(face.Text1.bold && face.Label6.bold);
        QVERIFY(!part(*form, "Shadow")->isChecked());
        QVERIFY(!face.ShadowEffect1.enabled);
        QCOMPARE(face.ShadowEffect1.color, Argb(0x80FF0000));
        QCOMPARE(form->plateOpacity(), 0.25);
        QCOMPARE(part<QTimer>(*form, "Timer1")->interval(), 3000);

        // Turning marks off again must undo their effects too: the stay-on-top flag, bold and the
        // shadow.
        values.TopStay = false;
        values.Bold = false;
        values.Shadow = true;
        form->applySettings(values);
        QVERIFY(!form->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!face.Text1.bold && !face.Label6.bold);
        QVERIFY(face.ShadowEffect1.enabled);

        // After the second apply Bold is off, Shadow on and WhiteChar on, so each click flips its
        // mark and the settings follow at once.
        form->BoldClick();
        form->ShadowClick();
        form->WhiteCharClick();
        QVERIFY(form->settings().Bold);
        QVERIFY(!form->settings().Shadow);
        QVERIFY(!form->settings().WhiteChar);
        // Turning white text off sets the font colour to black, replacing the 0xFF123456 handed in
        // earlier.
        QCOMPARE(form->settings().FontColor, colors::Black);
        // The shadow colour handed as "80ff0000" comes back upper-cased.
        QCOMPARE(form->settings().clShadow, std::string("80FF0000"));
    }

    // A shadow colour that does not parse is refused before anything changes.
    void aBadShadowColourIsRefusedBeforeAnythingChanges()
    {
        // The other changed fields show that the whole apply is refused, not just the shadow
        // colour.
        auto form = makeForm();
        const SettingsValues before = form->settings();
        SettingsValues values = before;
        values.Top = 77;
        values.Bold = true;
        values.DriveStr = "/home";
        values.Interval = 4000;
        values.clShadow = "GG";
        try {
            form->applySettings(values);
            QFAIL("a bad shadow colour was taken");
        } catch (const ConversionError &error) {
            // The message quotes the bad value with the same leading "$" that creation uses.
            QCOMPARE(QString::fromUtf8(error.what()), QString("'$GG' は整数ではありません"));
        }
        // All settings and the face's bold state are as they were before the refused apply.
        QVERIFY(form->settings() == before);
        QVERIFY(!form->face().content.Text1.bold);
    }

    // A program whose own folder cannot be written (an installed one) keeps
    // its files in a folder of its own below the user's configuration folder,
    // made when missing.
    void homeIsTheProgramsFolderWhenItIsWritable()
    {
        // A freshly made temporary folder can be written, so the home is the program's folder
        // itself.
        QTemporaryDir program;
        const std::string home = defaultHomePath(program.path());
        // With the system's own separators: backslashes on Windows.
        QCOMPARE(QString::fromStdString(home), QDir::toNativeSeparators(program.path() + "/"));
        // Finding the folder writable must leave no probe file in it.
        QVERIFY(QDir(program.path()).isEmpty()); // the probe left nothing behind
    }

#ifndef _WIN32
    // On Windows the same is checked with the real perchlet.exe under Wine,
    // run as a user who cannot write its folder (tests/windows).
    void homeFallsBackToTheUsersConfigurationFolder()
    {
        // A program folder nobody may write, in a folder open to all; as
        // root the check runs as the user nobody, who is bound by that.
        QTemporaryDir scratch;
        // Owner and others may read, write and enter, so the unprivileged user can make the config
        // folder below scratch.
        const QFileDevice::Permissions everyone = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::WriteOther | QFileDevice::ExeOther;
        // The scratch folder is opened to all, so the unprivileged run can create the config
        // folder inside it.
        QVERIFY(QFile::setPermissions(scratch.path(), everyone));
        const QString program = scratch.path() + "/program";
        QVERIFY(QDir().mkdir(program));
        // No write bit for anyone, so only a user who bypasses permissions could write the program
        // folder.
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                   QFileDevice::ReadOther | QFileDevice::ExeOther));
        const std::string config = scratch.path().toStdString() + "/config";
        // The variable's old value is kept so the environment can be restored after the check.
        const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
        // The checks run inside runAsUnprivileged and report a failure as a non-empty string,
        // which the test asserts only afterwards.
        const std::string complaint = runAsUnprivileged([&config, &program]() -> std::string {
            // If a probe file can still be made, the setup failed to take away write access, and
            // the rest would not test the fallback.
            if (QTemporaryFile(program + "/probe-XXXXXX").open())
                return "the program's folder is writable";
            const std::string home = defaultHomePath(program);
            // The home must equal both the path built from the variable set above and the one
            // configHome() gives, each followed by "/Perchlet/".
            if (home != config + "/Perchlet/" || home != configHome() + "/Perchlet/")
                return "home is " + home;
            // The fallback folder is created when missing; an existing non-folder would fail here
            // as well.
            if (!QFileInfo(QString::fromStdString(home)).isDir())
                return "home was not made";
            return {};
        });
        // Environment and permissions are restored before QVERIFY2, which returns at once on
        // failure, so nothing is left behind either way.
        qputenv("XDG_CONFIG_HOME", previous);
        QFile::setPermissions(program, everyone);
        QVERIFY2(complaint.empty(), complaint.c_str());
    }
#endif

    // A failed save during close keeps the window, reports the path in a box, and leaves the timer
    // ticking.
    void failedSaveWhileClosingKeepsTheWidgetOpenAndTicking()
    {
        auto form = makeForm();
        form->show();
        form->setTimerInterval(20);
        // A folder under the settings file's name makes writing that file fail.
        QVERIFY(QDir(home_->path()).mkdir("Perchlet.ini")); // cannot be replaced by a file
        // BoxCloser collects the text of each message box and closes it, so the modal box does not
        // block the test.
        BoxCloser closer;
        form->close();
        // QTRY_COMPARE keeps the event loop running until the box has been shown.
        QTRY_COMPARE(closer.texts.size(), 1);
        QCOMPARE(closer.texts.front(),
                 QDir::toNativeSeparators(path("Perchlet.ini")) + " に書き込めません");
        QVERIFY(form->isVisible());
        QVERIFY(form->Day2()); // still usable
        const int readings = platform_.clockReadings();
        // Six more clock readings at a 20 ms interval show the timer went on after the failed
        // close.
        QTRY_VERIFY(platform_.clockReadings() >= readings + 6);
    }

    void creationFillsMemoryCpuAndDrive()
    {
        // 17079283712 bytes is 15.91 in units of 2^30 and 9431998464 is 8.78; their difference,
        // 7.12, is the first figure shown, and 44 is 7.12/15.91 cut down, not rounded.
        platform_.setMemoryStatus(MemoryStatus{17079283712, 9431998464});
        const std::string drive(defaultDrive());
        // 100000000000 bytes is 93.1 GB in units of 2^30 and 255999995904 is 238; the used share
        // 156/256 is 60.9 %, shown as 61.
        platform_.setDrive(drive, {100000000000, 255999995904});
        auto form = makeForm();
        const FaceContent &face = form->face().content;
        QCOMPARE(QString::fromStdString(face.Label3.text),
                 QString("物理メモリ 44 %   7.12 / 15.91 GB"));
        QVERIFY(QString::fromStdString(face.Label4.text).startsWith("CPU使用率 "));
        QCOMPARE(QString::fromStdString(face.Label5.text),
                 QString::fromStdString(drive) + " : Free: 93.1 GB  (238 GB)  61%");
        QCOMPARE(face.ProgressBar3.value(), 61);
        // The first tick reads the drive again.
        platform_.setDrive(drive, {200000000000, 255999995904});
        // Timer1Timer is called directly, so the tick runs once and at once, without waiting for
        // the timer.
        form->Timer1Timer();
        QCOMPARE(face.ProgressBar3.value(), 22);
    }

    // With the timer stopped the drive row still shows the stored drive, read
    // once at creation, never its design text.
    void noTickWhenTheStoredIntervalIsZero()
    {
        // With an interval of 0 the timer is not started, and the drive named D is read from the
        // fake platform.
        writeBytes(path("Perchlet.ini"), "[Timer]\nInterval=0\n[Drive]\nletter=D\n");
        platform_.setDrive("D", {100000000000, 255999995904});
        auto form = makeForm();
        QVERIFY(!part<QTimer>(*form, "Timer1")->isActive());
        const int readings = platform_.clockReadings();
        // 50 ms pass with no new clock reading, so nothing ticks behind the stopped timer.
        QTest::qWait(50);
        QCOMPARE(platform_.clockReadings(), readings);
        QCOMPARE(QString::fromStdString(form->face().content.Label5.text),
                 QString("D : Free: 93.1 GB  (238 GB)  61%"));
    }

    void showsTodaysHolidayAndEvent()
    {
        // A Shift_JIS holiday list as the Cabinet Office publishes it, and an
        // event list in UTF-8 with byte-order mark.
        QFile::copy(QString(PERCHLET_SOURCE_DIR "/tests/specialdays/fixtures/syukujitsu-sjis.csv"),
                    path("PerchletDay1.csv"));
        // The byte-order mark is written as its own literal so the list's UTF-8 bytes follow it
        // unchanged.
        writeBytes(path("PerchletDay2.csv"), "\xEF\xBB\xBF"
                                             "2021/1/15,ほかの日\r\n2021/1/1,初詣\r\n");
        auto form = makeForm();
        // Today's holiday comes first and the event after it, joined by "-".
        QCOMPARE(QString::fromStdString(form->face().content.Label6.text), QString("元日-初詣"));
        // Both event lines stay in memory, not only the one for today.
        QCOMPARE(form->Day2()->lines.size(), std::size_t(2));
    }

    void storedSizeBelowTheBoundIsHeldAt60_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("both small") << QByteArray("Width=10\nHeight=5\n") << QSize(60, 60);
        QTest::newRow("zero and negative") << QByteArray("Width=0\nHeight=-40\n") << QSize(60, 60);
        QTest::newRow("width only") << QByteArray("Width=59\nHeight=300\n") << QSize(60, 300);
        QTest::newRow("at the bound") << QByteArray("Width=60\nHeight=61\n") << QSize(60, 61);
    }

    void storedSizeBelowTheBoundIsHeldAt60()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QSize, expected);
        writeBytes(path("Perchlet.ini"), "[Form]\nTop=50\nLeft=70\n" + stored);
        auto form = makeForm();
        form->show();
        QCOMPARE(form->size(), expected);
        form->SaveClick();
        const QByteArrayList saved = settingsLines();
        QVERIFY(saved.contains("Width=" + QByteArray::number(expected.width())));
        QVERIFY(saved.contains("Height=" + QByteArray::number(expected.height())));
    }

    // Past midnight the special-day line shows the new day: the holiday from
    // the list file as it is now, the event from the event list in memory
    // (not from its file, which may lag behind after a failed write).
    void theSpecialDayLineFollowsTheDateAcrossMidnight()
    {
        // One second before midnight on 10 January, so the next tick set for 11 January crosses
        // the day boundary.
        platform_.setLocalTime({2021, 1, 10, 23, 59, 59, 0, 0});
        writeBytes(path("PerchletDay1.csv"), unmarkedList("2021/1/1,元日\r\n"));
        writeBytes(path("PerchletDay2.csv"), unmarkedList("2021/1/10,前日の予定\r\n"));
        auto form = makeForm();
        const FaceContent &face = form->face().content;
        QCOMPARE(QString::fromStdString(face.Label6.text), QString("前日の予定"));

        // The files are rewritten after creation: the holiday list is read again at the day
        // change, the event file is not.
        writeBytes(path("PerchletDay1.csv"),
                   unmarkedList("2021/1/1,元日\r\n2021/1/11,成人の日\r\n"));
        writeBytes(path("PerchletDay2.csv"), unmarkedList("2021/1/11,ファイルの予定\r\n"));
        // The event inserted in memory is the one expected after midnight, not "ファイルの予定" from the
        // rewritten file.
        form->Day2()->lines.insert(form->Day2()->lines.begin(), "2021/1/11,新年会");

        // The same day: the line stays as it was filled.
        form->Timer1Timer();
        QCOMPARE(QString::fromStdString(face.Label6.text), QString("前日の予定"));

        // At midnight the line is filled from the new holiday list and the in-memory event.
        platform_.setLocalTime({2021, 1, 11, 0, 0, 0, 0, 1});
        form->Timer1Timer();
        QCOMPARE(QString::fromStdString(face.Label6.text), QString("成人の日-新年会"));
        // Still two lines: the event file was not read back into memory.
        QCOMPARE(form->Day2()->lines.size(), std::size_t(2)); // not read again

        // A day without a holiday or an event empties the line; only the day
        // change fills it.
        platform_.setLocalTime({2021, 1, 12, 0, 0, 1, 0, 2});
        form->Timer1Timer();
        // 12 January has neither a holiday nor an event, so the line is emptied.
        QCOMPARE(QString::fromStdString(face.Label6.text), QString());
        form->Day2()->lines.insert(form->Day2()->lines.begin(), "2021/1/12,後から");
        form->Timer1Timer();
        // An event added for the same day does not show, since the line is only filled when the
        // day changes.
        QCOMPARE(QString::fromStdString(face.Label6.text), QString());
    }

    // Here the day change comes from the running timer, not from a direct call to Timer1Timer.
    void theSpecialDayLineIsFilledByTheTimersOwnTick()
    {
        platform_.setLocalTime({2021, 1, 10, 23, 59, 59, 0, 0});
        writeBytes(path("PerchletDay1.csv"), unmarkedList("2021/1/11,成人の日\r\n"));
        auto form = makeForm();
        QCOMPARE(QString::fromStdString(form->face().content.Label6.text), QString());
        platform_.setLocalTime({2021, 1, 11, 0, 0, 0, 0, 1});
        // A 20 ms interval lets the timer fire soon, and QTRY_COMPARE waits for the line to fill.
        form->setTimerInterval(20);
        QTRY_COMPARE(QString::fromStdString(form->face().content.Label6.text), QString("成人の日"));
    }

    void unreadableEventListStopsCreation()
    {
#ifdef Q_OS_WIN
        // A name that exists but cannot be opened: a file another handle holds
        // without sharing it.
        writeBytes(path("PerchletDay2.csv"), "2021/1/1,初詣\r\n");
        // A share mode of 0 gives this handle exclusive access, so the widget's own open of the
        // file fails.
        const HANDLE held =
            ::CreateFileW(path("PerchletDay2.csv").toStdWString().c_str(),
                          GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        // The scope guard closes the handle when the test ends, whether it passed or failed.
        const auto release = qScopeGuard([held] { ::CloseHandle(held); });
#else
        // A name that exists but cannot be opened, even by root: a link to itself.
        const std::string path = QDir(home_->path()).filePath("PerchletDay2.csv").toStdString();
        // Opening a link that points to itself fails with too many levels of symbolic links,
        // whatever the user's rights.
        std::filesystem::create_symlink(path, path);
#endif
        // Creation gives up with std::runtime_error instead of going on without the event list.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, makeForm());
    }
};

int main(int argc, char **argv)
{
    // The application object is made before the test object, so windows and timers can be created
    // in the test slots.
    Application application(argc, argv);
    WidgetLifeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WidgetLifeTest.moc"
