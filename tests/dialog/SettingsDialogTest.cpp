// The settings dialog opened from the widget's menu and driven with real
// events: what it shows, what acts on the widget at once, and what reaches
// the widget when it closes.

#include "DialogTestSupport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QWindow>
#include <QtTest>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// Picks a colour in the colour dialog that the picker opens.
void pickColor(ColorPicker *picker, QRgb color, bool *alphaOffered = nullptr)
{
    // The handler is set up before the click that opens the dialog. It acts on the colour dialog
    // named ColorDialog that opens under the picker.
    whenModal<QColorDialog>(picker, "ColorDialog", [=](QColorDialog *dialog) {
        // Records whether transparency can be chosen, which closingAppliesTheControls requires.
        if (alphaOffered)
            *alphaOffered = dialog->testOption(QColorDialog::ShowAlphaChannel);
        // fromRgba keeps the alpha byte, so 0x80445566 reaches the picker with alpha 0x80.
        dialog->setCurrentColor(QColor::fromRgba(color));
        dialog->accept();
    });
    click(picker);
}

// Chooses a file in the picture button's file dialog, or cancels it.
void chooseFile(TForm2 &dialog, const QString &path)
{
    whenModal<QFileDialog>(&dialog, "OpenDialog1", [path](QFileDialog *files) {
        // An empty path stands for the user cancelling the dialog.
        if (path.isEmpty()) {
            files->reject();
            return;
        }
        // The name as typed into the file name field.
        files->findChild<QLineEdit *>("fileNameEdit")->setText(path);
        // accept is called through QDialog, where it is public. Being virtual, the call still
        // reaches the file dialog's own accept, which reads the typed name.
        static_cast<QDialog *>(files)->accept();
    });
    click(part<QPushButton>(dialog, "SelectFileBtn"));
}

// All seven texts must agree. A mix of bold and plain fails both this check and noTextBold.
bool allTextsBold(const FaceContent &face)
{
    return face.Text1.bold && face.Label1.bold && face.Label2.bold && face.Label3.bold &&
           face.Label4.bold && face.Label5.bold && face.Label6.bold;
}

bool noTextBold(const FaceContent &face)
{
    return !face.Text1.bold && !face.Label1.bold && !face.Label2.bold && !face.Label3.bold &&
           !face.Label4.bold && !face.Label5.bold && !face.Label6.bold;
}

} // namespace

class SettingsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void isAHiddenFixedToolWindowWithItsTitle()
    {
        DialogFixture fixture;
        fixture.create();
        TForm2 &dialog = *fixture.dialog;
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QString("設定"));
        const Qt::WindowFlags flags = dialog.windowFlags();
        // Masking leaves the window type alone, without the hint bits that are tested one by one
        // below.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(dialog.minimumSize(), QSize(456, 562));
        // Equal minimum and maximum sizes fix the dialog at 456×562.
        QCOMPARE(dialog.maximumSize(), QSize(456, 562));
    }

    void controlsSitInTheirGroupsAtTheirPlaces()
    {
        DialogFixture fixture;
        fixture.create();
        struct Row
        {
            const char *name;
            const char *parent;
            QRect geometry;
            QString text;
        };
        // Geometries are relative to the parent named in the second column. Form2 is the dialog
        // itself.
        const std::vector<Row> rows = {
            {"GroupBox3", "Form2", {16, 16, 209, 161}, "Form"},
            {"ShowTaskCheck", "GroupBox3", {16, 32, 113, 19}, "タスクバーに表示"},
            {"TopCheck", "GroupBox3", {16, 64, 73, 19}, "前面表示"},
            {"Label3", "GroupBox3", {24, 96, 57, 17}, "透明度"},
            {"OpSpin", "GroupBox3", {96, 96, 73, 22}, {}},
            {"Label2", "GroupBox3", {16, 128, 73, 17}, "インターバル"},
            {"SpinBox1", "GroupBox3", {96, 123, 73, 22}, {}},
            {"GroupBox1", "Form2", {232, 16, 217, 161}, "背景"},
            {"GraCheck", "GroupBox1", {24, 32, 89, 19}, "グラジエント"},
            {"DirectionBox1", "GroupBox1", {112, 32, 81, 22}, {}},
            {"ComboColorBox1", "GroupBox1", {24, 72, 81, 22}, {}},
            {"ComboColorBox2", "GroupBox1", {120, 72, 81, 22}, {}},
            {"GazouCheck", "GroupBox1", {24, 120, 89, 19}, "画像表示"},
            {"SelectFileBtn", "GroupBox1", {120, 120, 80, 22}, "画像選択"},
            {"GroupBox2", "Form2", {16, 192, 209, 97}, "文字"},
            {"Label1", "GroupBox2", {16, 24, 41, 17}, "文字色"},
            {"FontColorBox1", "GroupBox2", {7, 40, 90, 22}, {}},
            {"BoldCheck", "GroupBox2", {119, 25, 81, 19}, "ボールド"},
            {"ShadowCheck", "GroupBox2", {119, 57, 97, 19}, "影を付ける"},
            {"GroupBox4", "Form2", {264, 200, 137, 73}, "監視ドライブ"},
            {"ComboDriveBox", "GroupBox4", {8, 30, 121, 22}, {}},
            {"GroupBox5", "Form2", {16, 296, 417, 193}, "特定日イベント"},
            {"Calendar1", "GroupBox5", {16, 25, 180, 160}, {}},
            {"GetHBtn", "GroupBox5", {224, 27, 129, 22}, "内閣府から祝日をGet"},
            {"Label5", "GroupBox5", {224, 72, 120, 17}, {}},
            {"Edit1", "GroupBox5", {216, 99, 145, 22}, {}},
            {"AddBtn", "GroupBox5", {216, 147, 73, 22}, "追加"},
            {"ResetBtn", "GroupBox5", {304, 146, 80, 22}, "全削除"},
            {"ExitBtn", "Form2", {352, 504, 80, 22}, "終了"},
            {"Label4", "Form2", {0, 545, 456, 17}, "Perchlet " PERCHLET_VERSION},
        };
        for (const Row &row : rows) {
            const auto *control = fixture.dialog->findChild<QWidget *>(row.name);
            QVERIFY2(control, row.name);
            QCOMPARE(control->parentWidget()->objectName(), QString(row.parent));
            QCOMPARE(control->geometry(), row.geometry);
            // Rows without a caption check only the parent and the place.
            if (row.text.isEmpty())
                continue;
            // Group boxes carry their caption in "title", every other control in "text".
            const char *property = qobject_cast<const QGroupBox *>(control) ? "title" : "text";
            QCOMPARE(control->property(property).toString(), row.text);
        }
    }

    void controlsHoldTheirRangesAndItems()
    {
        DialogFixture fixture;
        fixture.create();
        TForm2 &dialog = *fixture.dialog;
        QCOMPARE(part<QDoubleSpinBox>(dialog, "OpSpin")->minimum(), 0.1);
        QCOMPARE(part<QDoubleSpinBox>(dialog, "OpSpin")->maximum(), 1.0);
        QCOMPARE(part<QDoubleSpinBox>(dialog, "OpSpin")->singleStep(), 0.1);
        QCOMPARE(part<QDoubleSpinBox>(dialog, "OpSpin")->decimals(), 1);
        QCOMPARE(part<QSpinBox>(dialog, "SpinBox1")->minimum(), 1);
        QCOMPARE(part<QSpinBox>(dialog, "SpinBox1")->maximum(), 5);
        QStringList directions;
        for (int item = 0; item < part<QComboBox>(dialog, "DirectionBox1")->count(); ++item)
            directions << part<QComboBox>(dialog, "DirectionBox1")->itemText(item);
        QCOMPARE(directions, QStringList({"垂直", "水平", "斜め"}));
        QCOMPARE(part<QCheckBox>(dialog, "ShowTaskCheck")->toolTip(), QString("再起動が必要です"));
        QVERIFY(part<QLabel>(dialog, "Label4")->alignment() & Qt::AlignRight);
    }

    void japaneseCaptionsFitTheirControls()
    {
        DialogFixture fixture;
        fixture.create();
        TForm2 &dialog = *fixture.dialog;
        // Polishing first gives each control its style and font, so the size hints below use the
        // font actually drawn.
        dialog.ensurePolished();
        for (QWidget *control : dialog.findChildren<QWidget *>())
            control->ensurePolished();

        for (const QCheckBox *box : dialog.findChildren<QCheckBox *>())
            QVERIFY2(box->sizeHint().width() <= box->width(), qPrintable(box->objectName()));
        for (const QLabel *label : dialog.findChildren<QLabel *>()) {
            if (label->text().isEmpty())
                continue;
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
            QVERIFY2(label->sizeHint().height() <= label->height(),
                     qPrintable(label->objectName()));
        }
        for (const QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->text().isEmpty())
                continue;
            // The 8 px here and the 16 px for group titles are the test's allowances beyond the
            // bare text width.
            const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 8;
            QVERIFY2(needed <= button->width(), qPrintable(button->objectName()));
        }
        for (const QGroupBox *group : dialog.findChildren<QGroupBox *>()) {
            const int needed = group->fontMetrics().horizontalAdvance(group->title()) + 16;
            QVERIFY2(needed <= group->width(), qPrintable(group->objectName()));
        }
        // Today's key in the widest form it takes.
        const int keyWidth =
            part<QLabel>(dialog, "Label5")->fontMetrics().horizontalAdvance("2088/12/28");
        QVERIFY(keyWidth <= part<QLabel>(dialog, "Label5")->width());
    }

    // The calendar's weekday headers are read whole in the locales the
    // program is used in: each fits its column, no "T…" or "S…".
    void calendarWeekdayHeadersFitTheirColumns_data()
    {
        QTest::addColumn<QString>("localeName");
        QTest::newRow("Japanese") << "ja_JP";
        QTest::newRow("English") << "en_US";
        QTest::newRow("German") << "de_DE";
    }

    void calendarWeekdayHeadersFitTheirColumns()
    {
        QFETCH(QString, localeName);
        const QLocale locale(localeName);
        DialogFixture fixture;
        fixture.create();
        QStringList headers;
        QStringList tooWide;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            // Processing events after the locale change lets the calendar rebuild its header texts
            // before they are read.
            part<QCalendarWidget>(dialog, "Calendar1")->setLocale(locale);
            QCoreApplication::processEvents();
            // The calendar's internal table view, found by the name Qt gives it.
            const auto *view = part<QCalendarWidget>(dialog, "Calendar1")
                                   ->findChild<QTableView *>("qt_calendar_calendarview");
            QVERIFY(view);
            // The item view draws its text inside a margin on either side.
            const int margin =
                2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            const QAbstractItemModel *model = view->model();
            for (int column = 0; column < model->columnCount(); ++column) {
                // Row 0 of the calendar's model is the weekday header row.
                const QModelIndex cell = model->index(0, column);
                const QString text = cell.data(Qt::DisplayRole).toString();
                const QVariant font = cell.data(Qt::FontRole);
                const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : view->font());
                headers << text;
                const int room = view->columnWidth(column) - margin;
                // An empty header counts as a failure too, since it shows nothing of the day.
                if (text.isEmpty() || metrics.horizontalAdvance(text) > room)
                    tooWide << QString("%1 (%2 > %3)")
                                   .arg(text)
                                   .arg(metrics.horizontalAdvance(text))
                                   .arg(room);
            }
        }));
        QCOMPARE(headers.size(), 7);
        QVERIFY2(tooWide.isEmpty(), qPrintable(tooWide.join(", ")));
        // Sorting both lists ignores which weekday the locale puts first. The headers must be the
        // locale's short day names, no more and no fewer.
        if (locale.language() == QLocale::Japanese) {
            QStringList shortNames;
            for (int day = Qt::Monday; day <= Qt::Sunday; ++day)
                shortNames << locale.dayName(day, QLocale::ShortFormat);
            QStringList shown = headers;
            shown.sort();
            shortNames.sort();
            QCOMPARE(shown, shortNames);
        }
    }

    // Whatever style the desktop gives the application, the dialog and every
    // control in it are drawn in Fusion.
    void everyControlIsDrawnInFusion()
    {
        const QString desktopStyle = QApplication::style()->name();
        // With the application style forced to Windows, a control drawn in Fusion can only have
        // received that style from the dialog.
        QApplication::setStyle("Windows");
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
        const std::unique_ptr<QStyle> windows(QStyleFactory::create("Windows"));
        // Without a difference in this metric, the check below could not tell the two styles
        // apart.
        QVERIFY(fusion->pixelMetric(QStyle::PM_ScrollBarExtent) !=
                windows->pixelMetric(QStyle::PM_ScrollBarExtent));
        {
            DialogFixture fixture;
            fixture.create();
            for (QWidget *control : fixture.dialog->findChildren<QWidget *>()) {
                QVERIFY2(
                    control->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, control) ==
                        fusion->pixelMetric(QStyle::PM_ScrollBarExtent),
                    qPrintable(control->objectName()));
            }
        }
        QApplication::setStyle(desktopStyle);
    }

    // The dialog stands over the widget's window: the window manager keeps
    // it above the widget, which stays on top while it is open.
    void standsOverTheWidget()
    {
        DialogFixture fixture;
        fixture.create();
        fixture.widget->show();
        const QWindow *owner = nullptr;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            owner = dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr;
        }));
        QCOMPARE(owner, fixture.widget.get());
    }

    void opensCentredFirstAndWhereItWasLeftAfterwards()
    {
        DialogFixture fixture;
        fixture.create();
        QPoint centre;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            centre = dialog.geometry().center();
            dialog.move(30, 40);
        }));
        const QRect screen = fixture.widget->screen()->availableGeometry();
        // Allows 2 px in total between the dialog's centre and the centre of the available screen
        // area.
        QVERIFY2((centre - screen.center()).manhattanLength() <= 2,
                 qPrintable(QString("%1,%2").arg(centre.x()).arg(centre.y())));
        QPoint second;
        QVERIFY(fixture.open([&](TForm2 &dialog) { second = dialog.pos(); }));
        // The second opening keeps the position it was left at, not the centred one.
        QCOMPARE(second, QPoint(30, 40));
    }

    void intervalShowsWholeSecondsAndComesBackInSteps_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("applied");
        // Halves go to the even second: 2.5 becomes 2 and 3.5 becomes 4. Values outside the box's
        // range of 1 to 5 are held at its ends: 500 ms rounds to 0 and shows 1, 10000 ms shows 5.
        QTest::newRow("2500 ms rounds down to even") << 2500 << 2 << 2000;
        QTest::newRow("3500 ms rounds up to even") << 3500 << 4 << 4000;
        QTest::newRow("1501 ms rounds to nearest") << 1501 << 2 << 2000;
        QTest::newRow("4499 ms rounds to nearest") << 4499 << 4 << 4000;
        QTest::newRow("500 ms is held at one second") << 500 << 1 << 1000;
        QTest::newRow("10000 ms is held at five seconds") << 10000 << 5 << 5000;
    }

    void intervalShowsWholeSecondsAndComesBackInSteps()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        QFETCH(int, applied);
        DialogFixture fixture;
        fixture.create();
        fixture.widget->setTimerInterval(stored);
        int shownValue = 0;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            shownValue = part<QSpinBox>(dialog, "SpinBox1")->value();
            // The shown value comes back as whole seconds, so the applied interval is shown ×
            // 1000.
            click(part<QPushButton>(dialog, "ExitBtn"));
        }));
        QCOMPARE(shownValue, shown);
        QCOMPARE(fixture.widget->timerInterval(), applied);
    }

    void intervalRoundingHandlesEveryHalf()
    {
        struct Row
        {
            int milliseconds;
            int seconds;
        };
        // Negative values round the same way: -500 becomes 0, -1500 and -2500 become -2, and -1501
        // becomes -2 as the nearest.
        const std::vector<Row> rows = {{0, 0},      {499, 0},    {500, 0},   {501, 1},
                                       {1500, 2},   {2500, 2},   {3500, 4},  {-500, 0},
                                       {-1500, -2}, {-2500, -2}, {-1501, -2}};
        for (const Row &row : rows)
            QCOMPARE(intervalSeconds(row.milliseconds), row.seconds);
    }

    // The box shows the opacity with one decimal within 0.1 to 1.0; a value
    // the user leaves alone goes back unchanged, an edited one is the box's
    // value in single precision.
    void opacityChangesOnlyWhenTheUserEditsIt_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<double>("shown");
        QTest::addColumn<QByteArray>("saved");
        using Keys = QList<int>;
        // 0.75 is shown as 0.8 with one decimal but saved as 0.75. A single-precision 0.33 is
        // written with 15 significant digits. 0.05 is shown at the minimum of 0.1 yet saved as it
        // was.
        QTest::newRow("0.75 untouched") << 0.75 << Keys{} << 0.8 << QByteArray("0.75");
        QTest::newRow("0.33 untouched")
            << double(0.33f) << Keys{} << 0.3 << QByteArray("0.330000013113022");
        QTest::newRow("0.05 untouched")
            << double(0.05f) << Keys{} << 0.1 << QByteArray("0.0500000007450581");
        QTest::newRow("1 untouched") << 1.0 << Keys{} << 1.0 << QByteArray("1");
        // An edit stores the box's value as a float: Up from the shown 0.8 gives 0.9f, written
        // 0.899999976158142. Up then Down gives 0.8f, so returning to the shown value still counts
        // as an edit.
        QTest::newRow("0.75 up") << 0.75 << Keys{Qt::Key_Up} << 0.8
                                 << QByteArray("0.899999976158142");
        QTest::newRow("0.75 up and down")
            << 0.75 << Keys{Qt::Key_Up, Qt::Key_Down} << 0.8 << QByteArray("0.800000011920929");
        QTest::newRow("0.5 up") << 0.5 << Keys{Qt::Key_Up} << 0.5
                                << QByteArray("0.600000023841858");
        QTest::newRow("0.05 up") << double(0.05f) << Keys{Qt::Key_Up} << 0.1
                                 << QByteArray("0.200000002980232");
    }

    void opacityChangesOnlyWhenTheUserEditsIt()
    {
        QFETCH(double, stored);
        QFETCH(QList<int>, keys);
        QFETCH(double, shown);
        QFETCH(QByteArray, saved);
        DialogFixture fixture;
        fixture.create();
        fixture.widget->setPlateOpacity(stored);
        double opened = 0;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            opened = part<QDoubleSpinBox>(dialog, "OpSpin")->value();
            for (const int key : keys)
                QTest::keyClick(part<QDoubleSpinBox>(dialog, "OpSpin"), Qt::Key(key));
            click(part<QPushButton>(dialog, "ExitBtn"));
        }));
        QCOMPARE(opened, shown);
        // Through a second opening untouched, then into the file.
        QVERIFY(fixture.open([&](TForm2 &dialog) { click(part<QPushButton>(dialog, "ExitBtn")); }));
        fixture.widget->SaveClick();
        QFile file(fixture.file("Perchlet.ini"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        // The line may end in CR LF or LF, depending on what the file uses elsewhere.
        QVERIFY2(text.contains("Opacity=" + saved + (text.contains('\r') ? "\r\n" : "\n")),
                 text.constData());
    }

    void driveIsFoundExactlyThenIgnoringCaseAndAnAbsentOneKept_data()
    {
        QTest::addColumn<QStringList>("drives");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("applied");
        // An exact match is chosen wherever it sits in the list. Without one, the first match
        // ignoring case wins and its spelling is applied. An absent drive selects nothing (-1) and
        // keeps the stored text.
        QTest::newRow("exact match wins over an earlier one in another case")
            << QStringList{"/", "/mnt/Data", "/mnt/data"} << "/mnt/data" << 2 << "/mnt/data";
        QTest::newRow("exact match before a later one in another case")
            << QStringList{"/", "/mnt/data", "/mnt/Data"} << "/mnt/data" << 1 << "/mnt/data";
        QTest::newRow("first match ignoring case when none is exact")
            << QStringList{"/", "/MNT/D", "/Mnt/D"} << "/mnt/d" << 1 << "/MNT/D";
        QTest::newRow("drive letter in the other case") << QStringList{"C", "D"} << "d" << 1 << "D";
        QTest::newRow("exact match") << QStringList{"/", "/home"} << "/home" << 1 << "/home";
        QTest::newRow("absent drive is kept")
            << QStringList{"/", "/home"} << "/media/usb" << -1 << "/media/usb";
        QTest::newRow("no drives at all") << QStringList{} << "/" << -1 << "/";
    }

    void driveIsFoundExactlyThenIgnoringCaseAndAnAbsentOneKept()
    {
        QFETCH(QStringList, drives);
        QFETCH(QString, stored);
        QFETCH(int, selected);
        QFETCH(QString, applied);
        // The callback configures the fake platform before create builds the widget and the
        // dialog.
        DialogFixture fixture([&](FakePlatform &platform) {
            std::vector<std::string> list;
            for (const QString &drive : drives)
                list.push_back(drive.toStdString());
            platform.setLocalDrives(list);
        });
        fixture.create();
        changeSettings(*fixture.widget,
                       [&](SettingsValues &v) { v.DriveStr = stored.toStdString(); });
        // -2 differs from the -1 that means "nothing selected".
        int selectedIndex = -2;
        QStringList items;
        QStringList tips;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            selectedIndex = part<QComboBox>(dialog, "ComboDriveBox")->currentIndex();
            for (int item = 0; item < part<QComboBox>(dialog, "ComboDriveBox")->count(); ++item) {
                items << part<QComboBox>(dialog, "ComboDriveBox")->itemText(item);
                tips << part<QComboBox>(dialog, "ComboDriveBox")
                            ->itemData(item, Qt::ToolTipRole)
                            .toString();
            }
        }));
        QCOMPARE(selectedIndex, selected);
        QCOMPARE(items, drives);
        // Each item's tooltip is the full drive text.
        QCOMPARE(tips, drives);
        QCOMPARE(QString::fromStdString(fixture.widget->settings().DriveStr), applied);
    }

    void driveListIsRebuiltOnEveryOpeningAndTheChoiceApplied()
    {
        DialogFixture fixture([](FakePlatform &platform) { platform.setLocalDrives({"/", "/a"}); });
        fixture.create();
        changeSettings(*fixture.widget, [&](SettingsValues &v) { v.DriveStr = std::string("/"); });
        QVERIFY(fixture.open([](TForm2 &) {}));
        // The drive list changes between openings, so the second opening must read it again.
        fixture.platform.setLocalDrives({"/", "/b", "/c"});
        QStringList items;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            for (int item = 0; item < part<QComboBox>(dialog, "ComboDriveBox")->count(); ++item)
                items << part<QComboBox>(dialog, "ComboDriveBox")->itemText(item);
            // Two Down presses from "/" at index 0 select "/c" at index 2, which is applied on
            // close.
            QTest::keyClick(part<QComboBox>(dialog, "ComboDriveBox"), Qt::Key_Down);
            QTest::keyClick(part<QComboBox>(dialog, "ComboDriveBox"), Qt::Key_Down);
        }));
        QCOMPARE(items, QStringList({"/", "/b", "/c"}));
        QCOMPARE(fixture.widget->settings().DriveStr, std::string("/c"));
    }

    // Qt's own choosers speak the program's language, whatever the locale.
    void theColourAndFileChoosersSpeakJapanese()
    {
        DialogFixture fixture;
        fixture.create();
        QString colourTitle, colourCancel, fileAccept, fileCancel;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            // Opens the colour chooser of the first background picker and reads its title and its
            // Cancel text before dismissing it.
            whenModal<QColorDialog>(part<ColorPicker>(dialog, "ComboColorBox1"), "ColorDialog",
                                    [&](QColorDialog *box) {
                                        colourTitle = box->windowTitle();
                                        colourCancel = box->findChild<QDialogButtonBox *>()
                                                           ->button(QDialogButtonBox::Cancel)
                                                           ->text();
                                        box->reject();
                                    });
            click(part<ColorPicker>(dialog, "ComboColorBox1"));
            whenModal<QFileDialog>(&dialog, "OpenDialog1", [&](QFileDialog *box) {
                auto *buttons = box->findChild<QDialogButtonBox *>("buttonBox");
                fileAccept = buttons->button(QDialogButtonBox::Open)->text();
                fileCancel = buttons->button(QDialogButtonBox::Cancel)->text();
                box->reject();
            });
            click(part<QPushButton>(dialog, "SelectFileBtn"));
        }));
        QVERIFY2(colourTitle.startsWith("色"), qPrintable(colourTitle));
        // Removing '&' drops any mnemonic marker before the texts are compared.
        QCOMPARE(colourCancel.remove('&'), QString("キャンセル"));
        QVERIFY2(fileAccept.contains("開く"), qPrintable(fileAccept));
        QCOMPARE(fileCancel.remove('&'), QString("キャンセル"));
    }

    // The picture path is taken at once; the background follows only when
    // the dialog closes, and only with "画像表示" ticked.
    void pictureButtonSetsThePathAtOnce_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("tickPicture");
        QTest::addColumn<bool>("pictureShown");
        QTest::newRow("chosen without picture display keeps the fill") << true << false << false;
        QTest::newRow("chosen with picture display shows it") << true << true << true;
        QTest::newRow("cancelled keeps the old path") << false << false << false;
    }

    void pictureButtonSetsThePathAtOnce()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, tickPicture);
        QFETCH(bool, pictureShown);
        DialogFixture fixture;
        fixture.create();
        // A folder and a file named in Japanese, as a Japanese user's pictures are.
        QVERIFY(QDir(fixture.file("")).mkdir("画像"));
        const QString picture = fixture.file("画像/壁紙テスト.png");
        // A plain 8×8 blue image, so pixel (0,0) proves the picture itself reached the widget.
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(picture, "PNG"));
        TForm1 &widget = *fixture.widget;
        changeSettings(widget, [&](SettingsValues &v) {
            v.GazouFile = "/old/picture.png";
            v.isGazou = false;
            v.isGradient = false;
            v.BC0 = 0xFFFF0000;
        });
        // Applied first, so serialBefore belongs to the solid red fill actually shown.
        widget.ApplyBackground();
        const int serialBefore = widget.face().Rectangle1.fill.pictureSerial;

        std::string pathWhileOpen;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            chooseFile(dialog, confirm ? picture : QString());
            pathWhileOpen = widget.settings().GazouFile;
            // The picture serial stays the same while the dialog is open, so no picture is loaded
            // before it closes.
            QCOMPARE(widget.face().Rectangle1.fill.pictureSerial, serialBefore);
            if (tickPicture)
                click(part<QCheckBox>(dialog, "GazouCheck"));
        }));

        // The path as the system spells it: backslashes on Windows.
        const std::string expectedPath =
            confirm ? QDir::toNativeSeparators(picture).toStdString() : "/old/picture.png";
        QCOMPARE(pathWhileOpen, expectedPath);
        QCOMPARE(widget.settings().GazouFile, expectedPath);
        const PlateFill &fill = widget.face().Rectangle1.fill;
        if (pictureShown) {
            QCOMPARE(fill.kind, FillKind::Picture);
            QCOMPARE(widget.picture().pixel(0, 0), QColor(Qt::blue).rgba());
        } else {
            QCOMPARE(fill.kind, FillKind::Solid);
            QCOMPARE(fill.color, Argb(0xFFFF0000));
            // An unchanged serial shows no picture was loaded when display was not ticked.
            QCOMPARE(fill.pictureSerial, serialBefore);
        }
    }

    // Bold, shadow and stay-on-top act on the widget while the dialog is open.
    void immediateCheckBoxesActAtOnce()
    {
        struct Row
        {
            const char *box;
            // mark reads the widget's menu check state, and shows tells whether the widget's face
            // matches the given state.
            std::function<bool(TForm1 &)> mark;
            std::function<bool(TForm1 &, bool)> shows;
        };
        const std::vector<Row> rows = {
            {"BoldCheck", [](TForm1 &w) { return part(w, "Bold")->isChecked(); },
             [](TForm1 &w, bool on) {
                 return on ? allTextsBold(w.face().content) : noTextBold(w.face().content);
             }},
            {"ShadowCheck", [](TForm1 &w) { return part(w, "Shadow")->isChecked(); },
             [](TForm1 &w, bool on) { return w.face().content.ShadowEffect1.enabled == on; }},
            {"TopCheck", [](TForm1 &w) { return part(w, "TopStay")->isChecked(); },
             [](TForm1 &w, bool on) { return w.flags().testFlag(Qt::WindowStaysOnTopHint) == on; }},
        };
        for (const Row &row : rows) {
            DialogFixture fixture;
            fixture.create();
            TForm1 &widget = *fixture.widget;
            const bool before = row.mark(widget);
            QVERIFY2(row.shows(widget, before), row.box);
            QList<bool> marks;
            QList<bool> shown;
            QVERIFY(fixture.open([&](TForm2 &dialog) {
                auto *box = dialog.findChild<QCheckBox *>(row.box);
                marks << box->isChecked();
                for (int clicks = 0; clicks < 3; ++clicks) {
                    click(box);
                    marks << row.mark(widget);
                    // Click 0 expects !before, click 1 expects before and click 2 expects !before
                    // again, which is what !before == (clicks % 2 == 0) works out to.
                    shown << row.shows(widget, !before == (clicks % 2 == 0));
                }
            }));
            // The box opens showing the widget's state, and the widget then follows each click.
            QCOMPARE(marks, QList<bool>({before, !before, before, !before}));
            QCOMPARE(shown, QList<bool>({true, true, true}));
            // Closing keeps what the box did; nothing is read back over it.
            QCOMPARE(row.mark(widget), !before);
            QVERIFY2(row.shows(widget, !before), row.box);
        }
    }

    // Every way of closing applies what the controls show.
    void closingAppliesTheControls_data()
    {
        QTest::addColumn<QString>("closeBy");
        QTest::newRow("終了 button") << "ExitBtn";
        QTest::newRow("title bar close") << "close";
        QTest::newRow("Escape key") << "Escape";
    }

    void closingAppliesTheControls()
    {
        QFETCH(QString, closeBy);
        DialogFixture fixture([](FakePlatform &platform) {
            platform.setLocalDrives({"/", "/data"});
        });
        fixture.create();
        TForm1 &widget = *fixture.widget;
        changeSettings(widget, [&](SettingsValues &v) {
            v.isGradient = false;
            v.Direction = 0;
            v.isShowTask = true;
            v.DriveStr = std::string("/");
        });
        widget.setTimerInterval(1000);
        widget.setPlateOpacity(0.5);
        bool alphaOffered = false;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            // Starting from gradient off, Direction 0, show in taskbar on, 1 s, 0.5 and "/": each
            // action below changes exactly one of these.
            click(part<QCheckBox>(dialog, "GraCheck"));
            QTest::keyClick(part<QComboBox>(dialog, "DirectionBox1"), Qt::Key_Down);
            QTest::keyClick(part<QComboBox>(dialog, "DirectionBox1"), Qt::Key_Down);
            pickColor(part<ColorPicker>(dialog, "ComboColorBox1"), 0xFF112233, &alphaOffered);
            pickColor(part<ColorPicker>(dialog, "ComboColorBox2"), 0x80445566);
            pickColor(part<ColorPicker>(dialog, "FontColorBox1"), 0xCC778899);
            click(part<QCheckBox>(dialog, "ShowTaskCheck"));
            QTest::keyClick(part<QSpinBox>(dialog, "SpinBox1"), Qt::Key_Up);
            // One step down from 0.5 gives 0.4, applied in single precision as 0.4f.
            QTest::keyClick(part<QDoubleSpinBox>(dialog, "OpSpin"), Qt::Key_Down);
            QTest::keyClick(part<QComboBox>(dialog, "ComboDriveBox"), Qt::Key_Down);
            // Nothing of this reaches the widget before the dialog closes.
            QCOMPARE(widget.settings().FontColor, Argb(0xFF000000));
            QCOMPARE(widget.timerInterval(), 1000);
            if (closeBy == "ExitBtn")
                click(part<QPushButton>(dialog, "ExitBtn"));
            else if (closeBy == "close")
                dialog.close();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
        }));
        QVERIFY(!fixture.dialog->isVisible());
        QVERIFY(alphaOffered);
        QCOMPARE(widget.settings().FontColor, Argb(0xCC778899));
        QCOMPARE(widget.settings().BC0, Argb(0xFF112233));
        QCOMPARE(widget.settings().BC1, Argb(0x80445566));
        QVERIFY(widget.settings().isGradient);
        // Two Down presses from index 0 give Direction 2.
        QCOMPARE(widget.settings().Direction, 2);
        QVERIFY(!widget.settings().isShowTask);
        // The spin box showed 1 s, and Up made it 2, applied as 2000 ms.
        QCOMPARE(widget.timerInterval(), 2000);
        QCOMPARE(widget.plateOpacity(), static_cast<double>(0.4f));
        QCOMPARE(widget.settings().DriveStr, std::string("/data"));
        // Text colour and background are applied again.
        QCOMPARE(widget.face().content.Label3.color, Argb(0xCC778899));
        QCOMPARE(widget.face().content.Text1.color, Argb(0xCC778899));
        const PlateFill &fill = widget.face().Rectangle1.fill;
        QCOMPARE(fill.kind, FillKind::Gradient);
        QCOMPARE(fill.gradientStart, Argb(0xFF112233));
        QCOMPARE(fill.gradientStop, Argb(0x80445566));
        // Direction 2 gives a stop point of (1,1). In unchangedControlsGiveTheWidgetItsOwnState,
        // Direction 1 gives (1,0).
        QCOMPARE(fill.stopPoint, (RelativePoint{1, 1}));
    }

    void unchangedControlsGiveTheWidgetItsOwnState()
    {
        DialogFixture fixture([](FakePlatform &platform) { platform.setLocalDrives({"/"}); });
        fixture.create();
        TForm1 &widget = *fixture.widget;
        changeSettings(widget, [&](SettingsValues &v) {
            // Alphas such as 0x40 and 0x01 must come back as they were, so the pickers neither
            // drop nor force transparency when left alone.
            v.FontColor = 0x40ABCDEF;
            v.BC0 = 0x01020304;
            v.BC1 = 0xFFFEFDFC;
            v.isGradient = true;
            v.Direction = 1;
            v.isGazou = false;
            v.isShowTask = false;
        });
        widget.setTimerInterval(3000);
        QVERIFY(fixture.open([](TForm2 &dialog) { click(part<QPushButton>(dialog, "ExitBtn")); }));
        QCOMPARE(widget.settings().FontColor, Argb(0x40ABCDEF));
        QCOMPARE(widget.settings().BC0, Argb(0x01020304));
        QCOMPARE(widget.settings().BC1, Argb(0xFFFEFDFC));
        QVERIFY(widget.settings().isGradient);
        QCOMPARE(widget.settings().Direction, 1);
        QVERIFY(!widget.settings().isGazou);
        QVERIFY(!widget.settings().isShowTask);
        QCOMPARE(widget.timerInterval(), 3000);
        QCOMPARE(widget.face().Rectangle1.fill.stopPoint, (RelativePoint{1, 0}));
    }

    void directionOutsideTheListSelectsNothing_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<int>("applied");
        // A Direction beyond the three items, or a negative one, selects no item. It is kept
        // unless the user picks one, and Down from no selection picks item 0.
        QTest::newRow("no pick keeps it") << 5 << false << 5;
        QTest::newRow("negative, no pick keeps it") << -1 << false << -1;
        QTest::newRow("picking the first item gives 0") << 5 << true << 0;
    }

    void directionOutsideTheListSelectsNothing()
    {
        QFETCH(int, stored);
        QFETCH(bool, pick);
        QFETCH(int, applied);
        DialogFixture fixture;
        fixture.create();
        changeSettings(*fixture.widget, [&](SettingsValues &v) { v.Direction = stored; });
        int shown = -2;
        QVERIFY(fixture.open([&](TForm2 &dialog) {
            shown = part<QComboBox>(dialog, "DirectionBox1")->currentIndex();
            if (pick)
                QTest::keyClick(part<QComboBox>(dialog, "DirectionBox1"), Qt::Key_Down);
        }));
        QCOMPARE(shown, -1);
        QCOMPARE(fixture.widget->settings().Direction, applied);
    }

    // An undecodable picture fails in the very last step, after everything
    // else, the text colour included, has reached the widget.
    void undecodablePictureFailsAfterEverythingElseIsApplied()
    {
        DialogFixture fixture;
        fixture.create();
        const QString broken = fixture.file("broken.png");
        writeBytes(broken, "not a picture");
        TForm1 &widget = *fixture.widget;
        changeSettings(widget, [&](SettingsValues &v) {
            v.isGazou = true;
            v.GazouFile = broken.toStdString();
        });
        widget.setTimerInterval(1000);
        // The menu item's handler reports the error in the error report box.
        QStringList messages;
        QObject owner;
        // The report box is caught by its object name and accepted, and its text is recorded.
        whenModal<QMessageBox>(&owner, "ErrorReport", [&](QMessageBox *box) {
            messages << box->text();
            box->accept();
        });
        QVERIFY(fixture.open([](TForm2 &dialog) {
            pickColor(part<ColorPicker>(dialog, "FontColorBox1"), 0xFF00FF00);
            QTest::keyClick(part<QSpinBox>(dialog, "SpinBox1"), Qt::Key_Up);
        }));
        // The message names the failing picture's path in parentheses.
        QCOMPARE(messages, QStringList{"ビットマップの読み込みに失敗しました (" + broken + ")。"});
        QCOMPARE(widget.face().content.Label1.color, Argb(0xFF00FF00));
        // Both the text colour and the interval were applied even though the picture failed last.
        QCOMPARE(widget.timerInterval(), 2000);
    }

    void destroyedDialogLeavesTheMenuItemHarmless()
    {
        DialogFixture fixture;
        fixture.create();
        // Destroying the dialog leaves the widget's menu item in place.
        fixture.dialog.reset();
        QSignalSpy requests(fixture.widget.get(), &TForm1::settingsDialogRequested);
        part(*fixture.widget, "SetMenu")->trigger();
        // The request signal is still emitted, but no dialog is created and no modal window
        // appears.
        QCOMPARE(requests.size(), 1);
        QVERIFY(fixture.widget->findChildren<TForm2 *>().isEmpty());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A widget gone while the dialog is open takes nothing back, and the
    // event editor finds no list to change.
    void aWidgetGoneWhileOpenTakesNothing()
    {
        DialogFixture fixture;
        fixture.create();
        QObject owner;
        bool ran = false;
        whenModal<TForm2>(&owner, "Form2", [&](TForm2 *shown) {
            // The widget is destroyed while the dialog is shown. Add, Bold and Exit then have no
            // widget to act on.
            fixture.widget.reset();
            part<QLineEdit>(*shown, "Edit1")->setText("旅行");
            click(part<QPushButton>(*shown, "AddBtn"));
            click(part<QCheckBox>(*shown, "BoldCheck"));
            click(part<QPushButton>(*shown, "ExitBtn"));
            ran = true;
        });
        fixture.dialog->SetMenuClick();
        QVERIFY(ran);
        // No event list file is written when the link has no widget.
        QVERIFY(!QFile::exists(fixture.file("PerchletDay2.csv")));
    }

    // The dialog works on what its link gives it and nothing else: the
    // settings it shows and hands back, the event list and the files named.
    void worksThroughItsLinkAlone()
    {
        QTemporaryDir home;
        FakePlatform platform;
        platform.setLocalTime({2024, 5, 3, 10, 30, 0, 0, 5});
        SettingsValues held;
        held.Interval = 2000;
        std::vector<SettingsValues> handedBack;
        DayList events;
        const FilePlaces files = filePlacesIn(home.path().toStdString() + "/");
        // In order, the link holds: the platform, the file places, a getter returning a copy of
        // held, a change callback applied to held at once, a collector for the values handed back
        // on close, and the event list.
        TForm2 dialog({platform, files, [&] { return held; },
                       [&](const std::function<void(SettingsValues &)> &change) { change(held); },
                       [&](const SettingsValues &values) { handedBack.push_back(values); },
                       [&] { return &events; }});

        QObject owner;
        whenModal<TForm2>(&owner, "Form2", [&](TForm2 *shown) {
            QCOMPARE(part<QSpinBox>(*shown, "SpinBox1")->value(), 2);
            click(part<QCheckBox>(*shown, "BoldCheck"));
            // Bold reaches the settings through the change callback while the dialog is still
            // open.
            QVERIFY(held.Bold); // at once
            part<QLineEdit>(*shown, "Edit1")->setText("旅行");
            // Add stores the fake platform's local date with the entered text, giving
            // "2024/5/3,旅行".
            click(part<QPushButton>(*shown, "AddBtn"));
            QTest::keyClick(part<QSpinBox>(*shown, "SpinBox1"), Qt::Key_Up);
            click(part<QPushButton>(*shown, "ExitBtn"));
        });
        dialog.SetMenuClick();

        // Closing hands the values back exactly once. The interval, shown as 2 and raised to 3,
        // comes back as 3000.
        QCOMPARE(handedBack.size(), std::size_t(1));
        QCOMPARE(handedBack.front().Interval, 3000);
        QVERIFY(handedBack.front().Bold);
        QCOMPARE(events.lines, std::vector<std::string>{"2024/5/3,旅行"});
        // The event list is also written to the file the link names, and reading it back gives the
        // same lines.
        const std::optional<DayList> stored = readListFile(files.eventList);
        QVERIFY(stored);
        QCOMPARE(stored->lines, events.lines);
    }
};

PERCHLET_DIALOG_TEST_MAIN(SettingsDialogTest)

#include "SettingsDialogTest.moc"
