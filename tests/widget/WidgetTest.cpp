// The widget on the offscreen platform: real windows, real events, real pixels.

#include "Application.h"
#include "FakePlatform.h"
#include "Unit1.h"
#include "WidgetTestSupport.h"
#include "uTotalCpuUsagePct.h"

#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <memory>
#include <stdexcept>

using namespace perchlet;

using namespace perchlet::testing;

// Each slot passes its own FakePlatform to makeForm, so settings for the clock, memory and drive
// stay within one test.
class WidgetTest : public QObject
{
    Q_OBJECT

private:
    // Files are placed in home_ with a trailing "/"; home_ lasts the whole run, so every form
    // shares this one folder.
    std::unique_ptr<TForm1> makeForm(FakePlatform &platform)
    {
        return std::make_unique<TForm1>(platform, filePlacesIn(home_.path().toStdString() + "/"));
    }

    QTemporaryDir home_;
    // cpuPlatform_ is declared before cpuUsage_ and is therefore built first; the CPU readout
    // reads its system times through this platform, as the "cpu" entry in
    // ticksRefreshEveryReadoutInOrder shows.
    FakePlatform cpuPlatform_;
    CpuUsageModule cpuUsage_{cpuPlatform_};

private slots:
    void windowIsFramelessTranslucentAndNamed()
    {
        FakePlatform platform;
        auto form = makeForm(platform);
        QVERIFY(form->flags() & Qt::FramelessWindowHint);
        QVERIFY(form->format().hasAlpha());
        QCOMPARE(form->title(), QString("Perchlet"));
        // The scaled layout lies wholly inside the window and is not empty.
        QVERIFY(!form->ScaledLayout1().isEmpty());
        QVERIFY(QRect(QPoint(0, 0), form->size()).contains(form->ScaledLayout1()));
        QVERIFY(form->findChild<QTimer *>("Timer1"));
    }

    void contextMenuHasItsItemsInOrder()
    {
        FakePlatform platform;
        auto form = makeForm(platform);
        QStringList texts;
        // Separators are written as "-", so the list captures order and gaps in one comparison.
        for (QAction *action : menuPart(*form, "PopupMenu1")->actions())
            texts << (action->isSeparator() ? "-" : action->text());
        QCOMPARE(texts,
                 QStringList({"設定", "サイズ変更", "-", "クイック設定", "-", "保存", "Exit"}));
        QStringList quick;
        // The quick-settings submenu is listed by object name, text and checkability, so a renamed
        // or uncheckable item fails.
        for (QAction *action : menuPart(*form, "MenuItem2")->actions())
            quick << action->objectName() + ":" + action->text() +
                         (action->isCheckable() ? ":check" : "");
        QCOMPARE(quick, QStringList({"WhiteChar:白/黒文字:check", "Bold:太字:check",
                                     "Shadow:影を付ける:check", "TopStay:Top:check"}));
        QVERIFY(part(*form, "ReSize")->isCheckable());
        QVERIFY(!part(*form, "SetMenu")->isCheckable());
    }

    void creationFillsTheClockAndTheDriveLine()
    {
        FakePlatform platform;
        // With no drive set on the fake platform, the drive line is still rewritten at creation.
        platform.setLocalTime({2021, 9, 14, 8, 5, 9, 0, 2});
        // A drive that cannot be read still replaces the design text.
        auto form = makeForm(platform);
        const FaceContent &face = form->face().content;
        // Creation fills the clock, the date with its weekday and the era date from the platform's
        // local time, before any tick.
        QCOMPARE(QString::fromStdString(face.Label1.text), QString("2021/09/14   08:05:09"));
        QCOMPARE(QString::fromStdString(face.Text1.text), QString("14日 ( 火 )"));
        QCOMPARE(QString::fromStdString(face.Label2.text), QString("令和 3年09月14日"));
        QVERIFY(QString::fromStdString(face.Label5.text)
                    .startsWith(QString::fromStdString(std::string(defaultDrive())) + " : Free: "));
    }

    // 222 x 294 is the design size, where the plate, its shadow and the empty edges land on known
    // pixels.
    void plateIsTranslucentGreyAndTheStripBeyondItsShadowEmpty()
    {
        FakePlatform platform;
        auto form = makeForm(platform);
        form->resize(222, 294);
        const QImage image = renderWidget(*form);

        // Inside the plate's rim, away from any text: E0E0E0 at opacity 0.5.
        QVERIFY2(isColor(image.pixel(5, 150), qRgba(0xE0, 0xE0, 0xE0, 128)),
                 qPrintable(QString::number(image.pixel(5, 150), 16)));
        // The shadow falls just beyond the plate's right and bottom edges ...
        QVERIFY(qAlpha(image.pixel(213, 150)) > 0);
        // The shadow shows both past the plate's right edge and below its bottom.
        QVERIFY(qAlpha(image.pixel(110, 285)) > 0);
        // ... and nothing at all is painted past it.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 221; x < image.width(); ++x)
                QCOMPARE(qAlpha(image.pixel(x, y)), 0);
        // Column 221 and row 293 are the window's last column and last row, and they stay fully
        // transparent.
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(qAlpha(image.pixel(x, 293)), 0);
        // The rounded corner leaves the very corner of the window empty.
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    void levelBarIndicatorHasItsColourAndLength_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<uint>("color");
        // Each row sets a fill value and colour; the bar's rendered run of that colour must end
        // where the value says.
        QTest::newRow("half, lime green") << 50 << uint(colors::LimeGreen);
        QTest::newRow("a quarter, red") << 25 << uint(colors::Red);
        QTest::newRow("full, yellow") << 100 << uint(colors::Yellow);
    }

    void levelBarIndicatorHasItsColourAndLength()
    {
        QFETCH(int, value);
        QFETCH(uint, color);
        FakePlatform platform;
        auto form = makeForm(platform);
        form->resize(222, 294);
        LevelBar &bar = form->face().content.ProgressBar3; // opacity 1
        bar.setValue(value);
        // Rectangle2 is the indicator's fill colour, which the loop below looks for.
        bar.Rectangle2 = color;
        const QImage image = renderWidget(*form);

        // The drive bar's row starts at 228 in the content area, which starts
        // at 10, 10; the bar is 4 pixels below the row's top and 16 high.
        const int y = 10 + 228 + 4 + 8;
        // Stays -1 when no pixel of the colour is found, which fails the end check below.
        int lastColored = -1;
        for (int x = 10; x < 10 + 190; ++x)
            if (isColor(image.pixel(x, y), color | 0xFF000000u, 3))
                lastColored = x - 10;
        // Inner width 188 from x 1; the black outline takes the last pixel.
        const int expectedEnd = 1 + 188 * value / 100 - 1;
        QVERIFY2(
            std::abs(lastColored - expectedEnd) <= 2,
            qPrintable(
                QString("indicator ends at %1, expected %2").arg(lastColored).arg(expectedEnd)));
        // A pixel halfway along the indicator, at 1 + 188*value/200, 48 for a value of 50, must
        // also carry the colour.
        QVERIFY(isColor(image.pixel(10 + 1 + 188 * value / 200, y), color | 0xFF000000u, 3));
    }

    void specialDayLineStaysWithinItsRow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        // Lines of 46 and 168 characters, one unbreakable word and 80 emoji, each laid out at
        // three window sizes.
        const QString sentence = "家族で温泉旅行に出かける日、朝八時に駅前で集合。";
        const QString event46 = (sentence + sentence).left(46);
        const QString event168 = QString(sentence).repeated(7).left(168);
        const QString word = QString("Donaudampfschifffahrtsgesellschaft").repeated(3);
        const QString cakes = QString("🎂").repeated(80);
        for (const QSize size : {QSize(222, 294), QSize(200, 240), QSize(320, 200)}) {
            const QByteArray at = QByteArray(" at ") + QByteArray::number(size.width()) + "x" +
                                  QByteArray::number(size.height());
            QTest::newRow("46 characters" + at) << event46 << size;
            QTest::newRow("168 characters" + at) << event168 << size;
            QTest::newRow("one word wider than the row" + at) << word << size;
            QTest::newRow("80 emoji" + at) << cakes << size;
        }
    }

    // A long event leaves every pixel outside the special-day row as a short
    // one does, and still shows in its row.
    void specialDayLineStaysWithinItsRow()
    {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        FakePlatform platform;
        auto form = makeForm(platform);
        form->resize(size);
        form->setShadowEnabled(false);
        FaceText &line = form->face().content.Label6;
        // Each call sets the special-day text and renders the whole widget, so the three images
        // differ only in that line.
        const auto shown = [&](const QString &lineText) {
            line.text = lineText.toStdString();
            return renderWidget(*form);
        };
        const QImage empty = shown(QString());
        const QImage shortLine = shown("元日");
        const QImage longLine = shown(text);
        // The text is kept exactly as set, not shortened, even when it cannot fit.
        QCOMPARE(QString::fromStdString(line.text), text);

        // The row in window pixels, with a pixel to spare for smoothing.
        const QRectF area = contentRect(size);
        // The row's design span, 84 to 108 down and 0 to 190 across, is scaled into window pixels
        // and widened by one pixel each way.
        const double scaleY = area.height() / design::ContentHeight;
        const int rowTop = static_cast<int>(std::floor(area.top() + 84 * scaleY)) - 1;
        const int rowBottom = static_cast<int>(std::ceil(area.top() + 108 * scaleY)) + 1;
        const int rowLeft = static_cast<int>(std::floor(area.left())) - 1;
        const int rowRight =
            static_cast<int>(std::ceil(area.left() + 190 * area.width() / design::ContentWidth)) +
            1;
        int outside = 0;
        int inside = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                // Inside the row the long text is compared with an empty line; outside it with the
                // two-character line, which must match pixel for pixel.
                if (y >= rowTop && y <= rowBottom && x >= rowLeft && x <= rowRight)
                    inside += longLine.pixel(x, y) != empty.pixel(x, y) ? 1 : 0;
                else
                    outside += longLine.pixel(x, y) != shortLine.pixel(x, y) ? 1 : 0;
            }
        QVERIFY2(outside == 0,
                 qPrintable(QString("%1 pixels changed outside the row").arg(outside)));
        // The row holds much more ink than a two-character event leaves.
        int shortInk = 0;
        // Ink for the short line is counted across the row's full width, as the measure the long
        // line must exceed three times.
        for (int y = rowTop; y <= rowBottom; ++y)
            for (int x = 0; x < size.width(); ++x)
                shortInk += shortLine.pixel(x, y) != empty.pixel(x, y) ? 1 : 0;
        QVERIFY2(inside > 3 * shortInk,
                 qPrintable(
                     QString("%1 pixels of ink, %2 for two characters").arg(inside).arg(shortInk)));
    }

    // The default 200 x 240 window scales the design's 192 x 264 by unequal factors, so width and
    // height must each follow their own.
    void contentStretchesByUnequalFactorsAtTheDefaultSize()
    {
        FakePlatform platform;
        auto form = makeForm(platform);
        form->resize(200, 240);
        LevelBar &bar = form->face().content.ProgressBar3;
        bar.setValue(100);
        bar.Rectangle2 = colors::Red;
        const QImage image = renderWidget(*form);

        // Content area 170 x 210 for a design of 192 x 264.
        const double sx = 170.0 / 192.0;
        const double sy = 210.0 / 264.0;
        // With sy = 210/264, the bar's middle at design 240 lands 191 pixels down, at window row
        // 201.
        const int barMiddle = 10 + qRound((228 + 4 + 8) * sy);
        const int barTop = 10 + qRound((228 + 4) * sy);
        const int barBottom = 10 + qRound((228 + 4 + 16) * sy);
        // At design x 100 (89 after scaling) the bar is red, since the value is 100.
        QVERIFY(isColor(image.pixel(10 + qRound(100 * sx), barMiddle), 0xFFFF0000u, 3));
        // The bar ends near 189 * sx, not at 189: the width shrank.
        QVERIFY(isColor(image.pixel(10 + qRound(185 * sx), barMiddle), 0xFFFF0000u, 3));
        // At design x 195 (173 after scaling) the pixel is no longer red, beyond where the bar
        // ends.
        QVERIFY(!isColor(image.pixel(10 + qRound(195 * sx), barMiddle), 0xFFFF0000u, 3));
        // And the height shrank by the other factor: red spans about 14 * sy rows.
        int redRows = 0;
        for (int y = barTop - 3; y <= barBottom + 3; ++y)
            redRows += isColor(image.pixel(10 + qRound(100 * sx), y), 0xFFFF0000u, 3) ? 1 : 0;
        // The red count is compared with qRound(12 * sy), 10 here, give or take 2.
        QVERIFY2(std::abs(redRows - qRound(12 * sy)) <= 2, qPrintable(QString::number(redRows)));
    }

    // The painter updates its content layer tick by tick; the rectangle it reports must cover
    // every changed pixel, and the final layer must match a fresh painter's.
    void contentLayerAfterManyTicksEqualsOneDrawnAnew()
    {
        // The design size, the smaller default one with unequal factors, a wide one.
        for (const QSize size : {QSize(222, 294), QSize(200, 240), QSize(320, 200)}) {
            FakePlatform platform;
            auto form = makeForm(platform);
            form->resize(size);
            FacePainter &painter = form->facePainter();
            // One target image is reused for every painting, so drawnAnew returns a copy.
            QImage target(form->size(), QImage::Format_ARGB32_Premultiplied);
            const auto paint = [&](FacePainter &facePainter) {
                QPainter device(&target);
                facePainter.paint(device, form->face(), form->size(), 1.0, QImage());
            };
            const auto drawnAnew = [&] {
                FacePainter fresh;
                target.fill(Qt::transparent);
                paint(fresh);
                return target.copy();
            };
            FaceContent &content = form->face().content;
            const char *clock[] = {"2021/09/14   08:05:09", "2021/09/14   08:05:10",
                                   "2021/09/14   08:05:11"};
            // The kept painter paints once before the loop so its later refreshes have a previous
            // layer to work from.
            paint(painter);
            QImage shown = drawnAnew();
            // Each tick changes the clock, the CPU bar and text, and at ticks 4, 6 and 8 the date
            // and the special-day line.
            for (int tick = 0; tick < 9; ++tick) {
                content.Label1.text = clock[tick % 3];
                content.ProgressBar2.setValue(tick * 11);
                content.Label4.text = "CPU使用率 " + std::to_string(tick * 11) + " %";
                if (tick == 4)
                    content.Text1.text = "15日 ( 水 )";
                // A line too long for its row, laid out smaller to fit it.
                if (tick == 6)
                    content.Label6.text =
                        "とても長い特定日の文字がこの行に収まらずに次の行へ折り返されます"
                        "、さらにその次の行へも折り返されて上下の行に重なります";
                if (tick == 8)
                    content.Label6.text = "元日";
                // The part told changed holds every pixel that did.
                const QRect changed = painter.refresh(form->face(), form->size(), 1.0, QImage());
                const QImage now = drawnAnew();
                for (int y = 0; y < now.height(); ++y)
                    for (int x = 0; x < now.width(); ++x)
                        if (now.pixel(x, y) != shown.pixel(x, y) && !changed.contains(x, y))
                            QFAIL(qPrintable(QString("%1,%2 changed outside %3,%4 %5x%6")
                                                 .arg(x)
                                                 .arg(y)
                                                 .arg(changed.x())
                                                 .arg(changed.y())
                                                 .arg(changed.width())
                                                 .arg(changed.height())));
                // The new drawing becomes the reference for the next tick, and the kept painter
                // paints the current face.
                shown = now;
                paint(painter);
            }
            FacePainter fresh;
            paint(fresh);
            // After nine ticks the kept painter's content layer must equal one drawn from nothing.
            QCOMPARE(painter.contentLayer(), fresh.contentLayer());
        }
    }

    void timerIntervalRules()
    {
        FakePlatform platform;
        auto form = makeForm(platform);
        // The default interval is 1000 ms and the timer starts with the form.
        QCOMPARE(part<QTimer>(*form, "Timer1")->interval(), 1000);
        QVERIFY(part<QTimer>(*form, "Timer1")->isActive());
        form->setTimerInterval(3000);
        QCOMPARE(part<QTimer>(*form, "Timer1")->interval(), 3000);
        QVERIFY(part<QTimer>(*form, "Timer1")->isActive());
        // Zero and negative intervals stop the timer rather than setting them.
        form->setTimerInterval(0);
        QVERIFY(!part<QTimer>(*form, "Timer1")->isActive());
        form->setTimerInterval(-5);
        QVERIFY(!part<QTimer>(*form, "Timer1")->isActive());
    }

    void timerIntervalSetAgainKeepsTheRunningRhythm()
    {
        FakePlatform platform;
        auto form = makeForm(platform);
        QTimer *timer = part<QTimer>(*form, "Timer1");
        // After 600 ms of a 1000 ms interval, about 400 ms remain until the next tick.
        QTest::qWait(600);
        // Setting the interval it already has leaves the timer running on, so the remaining time
        // stays below 450.
        form->setTimerInterval(1000);
        // About 400 ms remain; a restarted timer would have a whole second.
        QVERIFY2(timer->remainingTime() <= 450,
                 qPrintable(QString::number(timer->remainingTime())));
        // A different interval restarts the timer, so more than 1500 of the 2000 ms remain.
        form->setTimerInterval(2000);
        QVERIFY(timer->remainingTime() > 1500);
    }

    // Every tick reads the clock, then the CPU, memory and drive, and shows
    // what it read.
    void ticksRefreshEveryReadoutInOrder()
    {
        // Overrides record each reading in order, then pass it to the fake platform.
        struct RecordingPlatform : FakePlatform
        {
            QStringList *log = nullptr;
            // A repeat of the same source is dropped, so several reads of one source within a step
            // count once.
            void note(const char *what)
            {
                if (log && (log->isEmpty() || log->last() != what))
                    *log << what;
            }
            LocalDateTime localTime() override
            {
                note("clock");
                return FakePlatform::localTime();
            }
            std::optional<MemoryStatus> memoryStatus() override
            {
                note("memory");
                return FakePlatform::memoryStatus();
            }
            std::optional<std::int64_t> diskFreeBytes(const std::string &path) override
            {
                note("drive");
                return FakePlatform::diskFreeBytes(path);
            }
        } platform;
        QStringList log;
        // The drive the settings name when none is stored: "/", or "C" on Windows.
        const std::string drive(defaultDrive());
        platform.setDrive(drive, {100000000000, 255999995904});
        platform.setLocalTime({2021, 9, 14, 8, 5, 9, 0, 2});
        auto form = makeForm(platform);
        // The timer is stopped so that only the direct call below ticks.
        form->setTimerInterval(0);

        // Logging starts only now, so reads made during creation do not enter the log.
        platform.log = &log;
        // CPU reads go through cpuPlatform_, so its callback adds "cpu" to the same log.
        cpuPlatform_.setOnSystemTimesRead([&platform] { platform.note("cpu"); });
        platform.setLocalTime({2021, 9, 15, 23, 59, 58, 0, 3});
        // 1000 and 250 units of 2^20 bytes: shown as 0.98 total and 0.73 used in units of 2^30, 75
        // %.
        platform.setMemoryStatus(MemoryStatus{1000ull * 1048576, 250ull * 1048576});
        platform.setDrive(drive, {25000000000, 100000000000});
        form->Timer1Timer();
        // Callback and log are cleared before the checks, so nothing more is recorded.
        cpuPlatform_.setOnSystemTimesRead({});
        platform.log = nullptr;

        QCOMPARE(log, QStringList({"clock", "cpu", "memory", "drive"}));
        const FaceContent &face = form->face().content;
        QCOMPARE(QString::fromStdString(face.Label1.text), QString("2021/09/15   23:59:58"));
        QCOMPARE(QString::fromStdString(face.Text1.text), QString("15日 ( 水 )"));
        QCOMPARE(QString::fromStdString(face.Label2.text), QString("令和 3年09月15日"));
        QVERIFY(QString::fromStdString(face.Label4.text).startsWith("CPU使用率 "));
        QCOMPARE(QString::fromStdString(face.Label3.text),
                 QString("物理メモリ 75 %   0.73 / 0.98 GB"));
        QCOMPARE(QString::fromStdString(face.Label5.text),
                 QString::fromStdString(drive) + " : Free: 23.3 GB  (93.1 GB)  75%");
    }

    // A tick whose clock fails stops there: the readouts after it keep what
    // they last showed until a tick gets through again.
    void aFailingStepLeavesTheLaterReadoutsAsTheyWere()
    {
        // One tick, after setting known memory and drive figures, gives the readouts to compare
        // against.
        FakePlatform platform;
        const std::string drive(defaultDrive());
        platform.setDrive(drive, {100000000000, 255999995904});
        platform.setMemoryStatus(MemoryStatus{17079283712, 9431998464});
        auto form = makeForm(platform);
        form->setTimerInterval(0);
        form->Timer1Timer();
        const FaceContent before = form->face().content;

        platform.setMemoryStatus(MemoryStatus{1000ull * 1048576, 250ull * 1048576});
        platform.setDrive(drive, {25000000000, 100000000000});
        // Every clock read throws, so the tick stops at its first step.
        platform.setClock([]() -> LocalDateTime { throw std::runtime_error("時計が読めません"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form->Timer1Timer());
        const FaceContent &after = form->face().content;
        // Pointers to members pick the clock, memory, CPU and drive texts, each compared as it was
        // before the failed tick.
        for (auto text : {&FaceContent::Label1, &FaceContent::Label3, &FaceContent::Label4,
                          &FaceContent::Label5})
            QCOMPARE(QString::fromStdString((after.*text).text),
                     QString::fromStdString((before.*text).text));
        QCOMPARE(after.ProgressBar1.value(), before.ProgressBar1.value());
        QCOMPARE(after.ProgressBar3.value(), before.ProgressBar3.value());

        // An empty clock function returns the platform to its normal clock.
        platform.setClock({});
        form->Timer1Timer();
        // Both bars now show 75, from the memory and drive figures set before the failing tick.
        QCOMPARE(form->face().content.ProgressBar1.value(), 75);
        QCOMPARE(form->face().content.ProgressBar3.value(), 75);
    }

    void exceptionInATimerHandlerIsReportedAndTheTimerGoesOn()
    {
        FakePlatform platform;
        auto form = makeForm(platform);
        bool thrown = false;
        // A second handler on the timer's signal throws on its first call only.
        QObject::connect(part<QTimer>(*form, "Timer1"), &QTimer::timeout, form.get(), [&] {
            if (!thrown) {
                thrown = true;
                throw std::runtime_error("時計が壊れました");
            }
        });
        BoxCloser closer;
        form->setTimerInterval(20);
        // The exception's text is shown in one box, found by BoxCloser.
        QTRY_COMPARE(closer.texts.size(), 1);
        QCOMPARE(closer.texts.front(), QString("時計が壊れました"));
        const int readings = platform.clockReadings();
        // Six more clock readings show the timer kept running after the exception.
        QTRY_VERIFY(platform.clockReadings() >= readings + 6);
        // Still only one box: the handler did not throw again.
        QCOMPARE(closer.texts.size(), 1);
    }

    void failedCreationShowsTheErrorBoxAndEndsWithCode1()
    {
        BoxCloser closer;
        bool windowsMade = false;
        // The factory given to runApplication throws before creating any window.
        const int code = runApplication([&]() -> std::shared_ptr<void> {
            throw std::runtime_error("'$' は整数ではありません");
            windowsMade = true;
            return {};
        });
        // The application ends with code 1 after showing the error box with the exception's text.
        QCOMPARE(code, 1);
        QVERIFY(!windowsMade);
        QCOMPARE(closer.titles, QStringList{"アプリケーションエラー"});
        QCOMPARE(closer.texts, QStringList{"'$' は整数ではありません"});
    }

    void exitClosesTheWidget()
    {
        FakePlatform platform;
        auto form = makeForm(platform);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Triggering the Exit menu item hides the window at once.
        part(*form, "Exit")->trigger();
        QVERIFY(!form->isVisible());
    }
};

int main(int argc, char **argv)
{
    // The application object exists before any test slot creates a widget or timer.
    Application application(argc, argv);
    WidgetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WidgetTest.moc"
