// Pointer presses on the face and the context menu, driven with real events:
// the menu opens only from the content area, its toggles change their marks
// and the face, and a drag or a resize follows the pointer.

#include "Application.h"
#include "FakePlatform.h"
#include "Unit1.h"
#include "WhenMenuOpens.h"
#include "WidgetTestSupport.h"
#include "uTotalCpuUsagePct.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

// Sends a mouse event to the content area at a global position.
void sendMouse(TForm1 &form, QEvent::Type type, Qt::MouseButton button, QPoint global)
{
    // A release reports no buttons held; a press or a move reports the given button as held, so a
    // move sent with a button counts as a drag. A move sent with Qt::NoButton reports nothing
    // held.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The form is a top-level window, so its local and window positions are the same point. A move
    // names no triggering button, as Qt expects of move events.
    QMouseEvent event(type, form.mapFromGlobal(global), form.mapFromGlobal(global), global,
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    // sendEvent delivers straight to the form, bypassing the window-system path, so no time stamp
    // is involved and Qt never turns a press into a double click.
    QApplication::sendEvent(&form, &event);
}

// A mouse event at a global position handed to Qt as the window system hands
// it, with its time stamp: Qt delivers a quick second press to the window as
// a press followed by a double click.
void systemMouse(TForm1 &form, QEvent::Type type, Qt::MouseButton button, QPoint global,
                 int timestamp)
{
    // The held buttons follow the same rule as in sendMouse.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The event goes through Qt's window-system input path with its time stamp. Qt compares that
    // stamp with the previous press to decide whether this press becomes a double click.
    qt_handleMouseEvent(&form, form.mapFromGlobal(global), global, held, button, type,
                        Qt::NoModifier, timestamp);
}

// A time stamp well after the last one Qt saw, for a new double click.
int freshTimestamp()
{
    // The value persists across calls and grows by 100000 each time. A burst spreads over only 20
    // units, so a new burst can never pair with the last press of an earlier one.
    static int timestamp = 1000000;
    timestamp += 100000;
    return timestamp;
}

// A press, a release and a quick second press, as the system delivers them.
void doubleClickAsTheSystemDelivers(TForm1 &form, Qt::MouseButton button, QPoint global)
{
    // The stamps are t, t+10 and t+20, so the second press follows the first closely enough to
    // arrive as a double click. No release follows it: the caller sends the move and the release
    // that finish the gesture.
    const int timestamp = freshTimestamp();
    systemMouse(form, QEvent::MouseButtonPress, button, global, timestamp);
    systemMouse(form, QEvent::MouseButtonRelease, button, global, timestamp + 10);
    systemMouse(form, QEvent::MouseButtonPress, button, global, timestamp + 20);
}

// Runs action once the menu is open; the menu itself blocks the press.
void clickItem(QMenu *menu, QAction *action)
{
    // The click goes to the centre of the item's rectangle in the menu's own coordinates. It must
    // run from inside a whenMenuOpens callback, because the press that opened the menu has not
    // returned yet.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

} // namespace

// Each slot builds its form through the fixture's helpers and drives it with real events. A press
// that opens a menu blocks, so every such test arms whenMenuOpens before it sends the press.
class PointerMenuTest : public WidgetTestBase
{
    Q_OBJECT

private:
    // Opens the menu with a right press on the content and picks an item,
    // opening the quick settings first when the item lives there.
    void pick(TForm1 &form, QAction *action)
    {
        // Which menu holds the action decides whether the quick settings submenu must be opened
        // first.
        const bool inSubmenu = menuPart(form, "MenuItem2")->actions().contains(action);
        // The callback runs inside the menu's event loop. It captures action and inSubmenu by
        // value and the form by reference.
        whenMenuOpens(menuPart(form, "PopupMenu1"), [&form, action, inSubmenu] {
            if (!inSubmenu) {
                clickItem(menuPart(form, "PopupMenu1"), action);
                return;
            }
            // Clicking the submenu's own action opens it. The nested callback then polls until the
            // submenu is visible before it clicks the wanted item.
            clickItem(menuPart(form, "PopupMenu1"), menuPart(form, "MenuItem2")->menuAction());
            whenMenuOpens(menuPart(form, "MenuItem2"),
                          [&form, action] { clickItem(menuPart(form, "MenuItem2"), action); });
        });
        // This press opens the menu and returns only once the menu has closed after the click, so
        // the callback must already be armed.
        sendMouse(form, QEvent::MouseButtonPress, Qt::RightButton,
                  form.mapToGlobal(QPoint(60, 60)));
    }

private slots:
    // Each test gets a fresh home directory, so a settings file written by one test never reaches
    // the next.
    void init() { home_ = std::make_unique<QTemporaryDir>(); }

    void rightPressOnTheContentOpensTheMenuAtThePointer()
    {
        auto form = makeShownForm();
        // The menu's position is compared with the cursor position, so the cursor is placed first.
        QCursor::setPos(form->mapToGlobal(QPoint(60, 60)));
        bool opened = false;
        QPoint menuAt;
        whenMenuOpens(menuPart(*form, "PopupMenu1"), [&] {
            opened = true;
            menuAt = menuPart(*form, "PopupMenu1")->pos();
            menuPart(*form, "PopupMenu1")->close();
        });
        // The press lands 50 pixels inside the content area's top-left corner.
        QTest::mousePress(form.get(), Qt::RightButton, {},
                          form->ScaledLayout1().topLeft() + QPoint(50, 50));
        QVERIFY(opened);
        QCOMPARE(menuAt, QCursor::pos());
    }

    void pressOnTheRimOpensNothing()
    {
        auto form = makeShownForm();
        bool opened = false;
        whenMenuOpens(menuPart(*form, "PopupMenu1"), [&] {
            opened = true;
            menuPart(*form, "PopupMenu1")->close();
        });
        const QPoint before = form->position();
        // Neither press here is on the content: the right press must open no menu, and the left
        // drag that follows must not move the form.
        QTest::mousePress(form.get(), Qt::RightButton, {}, QPoint(4, 120)); // the plate's rim
        QTest::mousePress(form.get(), Qt::LeftButton, {}, QPoint(4, 120));
        QTest::mouseMove(form.get(), QPoint(40, 160));
        QTest::mouseRelease(form.get(), Qt::LeftButton, {}, QPoint(40, 160));
        // The wait gives a wrongly opened menu time to show up before the checks run.
        QTest::qWait(50);
        QVERIFY(!opened);
        QCOMPARE(form->position(), before);
    }

    // Only the Menu key alone and Shift+F10 open the menu. F10 without Shift and Menu with Ctrl
    // leave it shut.
    void keyboardOpensTheMenuAtTheTopLeftCorner_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << Qt::KeyboardModifiers() << true;
        QTest::newRow("Shift+F10")
            << int(Qt::Key_F10) << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::newRow("F10 alone") << int(Qt::Key_F10) << Qt::KeyboardModifiers() << false;
        QTest::newRow("Ctrl+Menu")
            << int(Qt::Key_Menu) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    }

    void keyboardOpensTheMenuAtTheTopLeftCorner()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, opens);
        auto form = makeShownForm();
        // Key events reach only the active window, so the form is moved and activated first.
        // QTRY_COMPARE waits until the window system has applied the move.
        form->setPosition(100, 80);
        QTRY_COMPARE(form->position(), QPoint(100, 80));
        form->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        bool opened = false;
        QPoint menuAt;
        whenMenuOpens(menuPart(*form, "PopupMenu1"), [&] {
            opened = true;
            menuAt = menuPart(*form, "PopupMenu1")->pos();
            menuPart(*form, "PopupMenu1")->close();
        });
        QTest::keyClick(form.get(), Qt::Key(key), modifiers);
        // When no menu should open, this wait is what gives a wrong one the chance to appear and
        // set opened.
        QTest::qWait(50);
        QCOMPARE(opened, opens);
        if (opens)
            QCOMPARE(menuAt, form->mapToGlobal(QPoint(0, 0)));
    }

    void menuNearTheScreensCornerStaysInsideTheWorkArea()
    {
        auto form = makeShownForm();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // QRect::right() is inclusive, hence the +1. With an area ending at x=1919 and a width of
        // 200, x is 1720 and the form covers 1720..1919.
        form->setPosition(area.right() - form->width() + 1, area.bottom() - form->height() + 1);
        // The pointer sits 25 pixels inside the form's bottom-right corner, so the menu overflows
        // both the right and the bottom edge.
        QCursor::setPos(form->mapToGlobal(QPoint(form->width() - 25, form->height() - 25)));
        QRect menuGeometry;
        whenMenuOpens(menuPart(*form, "PopupMenu1"), [&] {
            menuGeometry = menuPart(*form, "PopupMenu1")->geometry();
            menuPart(*form, "PopupMenu1")->close();
        });
        QTest::mousePress(form.get(), Qt::RightButton, {}, form->mapFromGlobal(QCursor::pos()));
        QVERIFY(!menuGeometry.isEmpty());
        // Moved back just enough: flush with the work area's right and bottom
        // edges, not flipped to the other side of the pointer.
        QVERIFY2(menuGeometry.bottomRight() == area.bottomRight(),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(menuGeometry.x())
                                .arg(menuGeometry.y())
                                .arg(menuGeometry.width())
                                .arg(menuGeometry.height())));
    }

    void menuPositionRule_data()
    {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("expected");
        // Work areas: 0,0 1000x700 and a second screen 1000,0 800x600; menu 200 x 300.
        QTest::newRow("room enough") << QPoint(100, 100) << QPoint(100, 100);
        // 600 + 300 = 900 passes the bottom at 700, so y becomes 700 - 300 = 400, while x stays at
        // 100.
        QTest::newRow("bottom overflow") << QPoint(100, 600) << QPoint(100, 400);
        // 950 + 200 = 1150 passes 1000, so x becomes 1000 - 200 = 800.
        QTest::newRow("right overflow") << QPoint(950, 100) << QPoint(800, 100);
        QTest::newRow("both") << QPoint(990, 690) << QPoint(800, 400);
        // The pointer lies in the second area (1000..1800, 0..600). x: 1800 - 200 = 1600; y: 600 -
        // 300 = 300.
        QTest::newRow("second screen") << QPoint(1700, 500) << QPoint(1600, 300);
        // The pointer lies in no work area, so the pointer position is returned unchanged.
        QTest::newRow("outside every work area") << QPoint(500, 750) << QPoint(500, 750);
    }

    void menuPositionRule()
    {
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, expected);
        const QList<QRect> areas{QRect(0, 0, 1000, 700), QRect(1000, 0, 800, 600)};
        // menuPosition takes only the pointer, the menu's size and the work areas, so the rule is
        // checked without any window.
        QCOMPARE(menuPosition(pointer, QSize(200, 300), areas), expected);
        // A menu taller than the work area stops at its top.
        QCOMPARE(menuPosition(QPoint(10, 500), QSize(100, 900), areas), QPoint(10, 0));
    }

    void togglesChangeTheirMarksAndTheFace()
    {
        auto form = makeShownForm();
        // face is a reference, so each later check reads the state after the latest pick.
        const FaceContent &face = form->face().content;

        pick(*form, part(*form, "Bold"));
        QVERIFY(part(*form, "Bold")->isChecked());
        QVERIFY(face.Label3.bold && face.Text1.bold);
        pick(*form, part(*form, "Bold"));
        QVERIFY(!part(*form, "Bold")->isChecked());
        QVERIFY(!face.Label3.bold && !face.Text1.bold);

        // White/black overrides a custom colour by the new mark.
        changeSettings(*form, [&](SettingsValues &v) { v.FontColor = 0xFF123456; });
        // Applying first makes the custom colour current, so the pick can be seen replacing it:
        // checked gives white, unchecked gives black.
        form->ApplyFontColor();
        pick(*form, part(*form, "WhiteChar"));
        QVERIFY(part(*form, "WhiteChar")->isChecked());
        QCOMPARE(face.Label1.color, colors::White);
        pick(*form, part(*form, "WhiteChar"));
        QCOMPARE(face.Label1.color, colors::Black);

        // The shadow starts enabled, so picking Shadow turns it off.
        QVERIFY(face.ShadowEffect1.enabled);
        pick(*form, part(*form, "Shadow"));
        QVERIFY(!part(*form, "Shadow")->isChecked());
        QVERIFY(!face.ShadowEffect1.enabled);

        // Turning on stay-on-top must keep the form visible and in place.
        const QPoint place = form->position();
        pick(*form, part(*form, "TopStay"));
        QVERIFY(part(*form, "TopStay")->isChecked());
        QVERIFY(form->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(form->isVisible());
        QCOMPARE(form->position(), place);
        pick(*form, part(*form, "TopStay"));
        QVERIFY(!form->flags().testFlag(Qt::WindowStaysOnTopHint));

        pick(*form, part(*form, "ReSize"));
        QVERIFY(part(*form, "ReSize")->isChecked());
    }

    void saveWritesTheFileAndExitClosesAndWritesIt()
    {
        auto form = makeShownForm();
        const QString file = home_->filePath("Perchlet.ini");
        // The form starts at x=100, so the saved file holds Left=100. Exit saves the later
        // position, 140.
        pick(*form, part(*form, "Save"));
        QVERIFY(readBytes(file).contains("Left=100"));
        QVERIFY(form->isVisible());

        form->setPosition(140, 120);
        pick(*form, part(*form, "Exit"));
        QVERIFY(!form->isVisible());
        QVERIFY(readBytes(file).contains("Left=140"));
    }

    void timerKeepsTickingWhileTheMenuIsOpen()
    {
        auto form = makeShownForm();
        // 200 ms at a 20 ms interval allows about ten ticks. Requiring only three leaves slack for
        // a slow machine, yet fails if the open menu stops the timer.
        form->setTimerInterval(20);
        int ticksSeen = 0;
        whenMenuOpens(menuPart(*form, "PopupMenu1"), [&] {
            // Platform clock readings serve as the tick count.
            const int readings = platform_.clockReadings();
            QTest::qWait(200);
            ticksSeen = platform_.clockReadings() - readings;
            menuPart(*form, "PopupMenu1")->close();
        });
        QTest::mousePress(form.get(), Qt::RightButton, {},
                          form->ScaledLayout1().topLeft() + QPoint(50, 50));
        QVERIFY2(ticksSeen >= 3, qPrintable(QString::number(ticksSeen)));
    }

    void dragKeepsThePressedPointUnderThePointer_data()
    {
        QTest::addColumn<int>("button");
        // Left and middle buttons both drag.
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }

    void dragKeepsThePressedPointUnderThePointer()
    {
        QFETCH(int, button);
        auto form = makeShownForm();
        const QSize size = form->size();
        const QPoint press = form->mapToGlobal(QPoint(50, 60));
        sendMouse(*form, QEvent::MouseButtonPress, Qt::MouseButton(button), press);
        sendMouse(*form, QEvent::MouseMove, Qt::MouseButton(button), press + QPoint(30, 40));
        // The form starts at (100, 100), so a pointer offset of (30, 40) puts it at (130, 140).
        QCOMPARE(form->position(), QPoint(130, 140));
        sendMouse(*form, QEvent::MouseMove, Qt::MouseButton(button), press + QPoint(-20, 5));
        // The position follows the pointer's total offset from the press, not each step: (100 -
        // 20, 100 + 5) is (80, 105).
        QCOMPARE(form->position(), QPoint(80, 105));
        QCOMPARE(form->mapFromGlobal(press + QPoint(-20, 5)), QPoint(50, 60));
        sendMouse(*form, QEvent::MouseButtonRelease, Qt::MouseButton(button),
                  press + QPoint(-20, 5));
        // After the release, moving the pointer no longer moves the form.
        sendMouse(*form, QEvent::MouseMove, Qt::NoButton, press + QPoint(100, 100));
        QCOMPARE(form->position(), QPoint(80, 105));
        QCOMPARE(form->size(), size);
    }

    // A press that comes quickly after a click arrives as a double click; it
    // is a press all the same.
    void pressArrivingAsDoubleClickStartsADrag_data()
    {
        QTest::addColumn<int>("button");
        QTest::newRow("left") << int(Qt::LeftButton);
        QTest::newRow("middle") << int(Qt::MiddleButton);
    }

    void pressArrivingAsDoubleClickStartsADrag()
    {
        QFETCH(int, button);
        auto form = makeShownForm();
        const QPoint press = form->mapToGlobal(QPoint(50, 60));
        doubleClickAsTheSystemDelivers(*form, Qt::MouseButton(button), press);
        sendMouse(*form, QEvent::MouseMove, Qt::MouseButton(button), press + QPoint(30, 40));
        QCOMPARE(form->position(), QPoint(130, 140));
        sendMouse(*form, QEvent::MouseButtonRelease, Qt::MouseButton(button),
                  press + QPoint(30, 40));
    }

    void pressArrivingAsDoubleClickResizesInResizeMode()
    {
        auto form = makeShownForm();
        // ReSizeClick turns on resize mode, as its checked mark confirms elsewhere.
        form->ReSizeClick();
        const QSize size = form->size();
        const QPoint press = form->mapToGlobal(QPoint(150, 200));
        doubleClickAsTheSystemDelivers(*form, Qt::LeftButton, press);
        sendMouse(*form, QEvent::MouseMove, Qt::LeftButton, press + QPoint(7, 9));
        // The size grows by the pointer's offset from the press, while the top-left corner stays
        // at (100, 100).
        QCOMPARE(form->size(), size + QSize(7, 9));
        QCOMPARE(form->position(), QPoint(100, 100));
        sendMouse(*form, QEvent::MouseButtonRelease, Qt::LeftButton, press + QPoint(7, 9));
    }

    void quickSecondRightPressOpensTheMenuAgain()
    {
        auto form = makeShownForm();
        int opened = 0;
        // Each callback deletes its timer after firing once, so the callback is armed again before
        // each expected opening.
        const auto closeOnOpen = [&] {
            whenMenuOpens(menuPart(*form, "PopupMenu1"), [&] {
                ++opened;
                menuPart(*form, "PopupMenu1")->close();
            });
        };
        const QPoint press = form->mapToGlobal(QPoint(80, 80));
        closeOnOpen();
        const int timestamp = freshTimestamp();
        systemMouse(*form, QEvent::MouseButtonPress, Qt::RightButton, press, timestamp);
        systemMouse(*form, QEvent::MouseButtonRelease, Qt::RightButton, press, timestamp + 10);
        QCOMPARE(opened, 1);
        closeOnOpen();
        // This press comes 20 units after the first and arrives as a double click. QTRY_COMPARE
        // waits for the menu to open again.
        systemMouse(*form, QEvent::MouseButtonPress, Qt::RightButton, press, timestamp + 20);
        QTRY_COMPARE(opened, 2);
    }

    void resizeModeMovesTheBottomRightCornerAndNeverDrags()
    {
        auto form = makeShownForm();
        form->ReSizeClick();
        QVERIFY(part(*form, "ReSize")->isChecked());
        const QPoint place = form->position();
        const QSize size = form->size();
        const QPoint press = form->mapToGlobal(QPoint(150, 200));
        sendMouse(*form, QEvent::MouseButtonPress, Qt::LeftButton, press);
        // While resizing, the cursor shows a diagonal resize shape. The release later restores the
        // arrow.
        QCOMPARE(form->cursor().shape(), Qt::SizeFDiagCursor);
        sendMouse(*form, QEvent::MouseMove, Qt::LeftButton, press + QPoint(15, 25));
        sendMouse(*form, QEvent::MouseMove, Qt::LeftButton, press + QPoint(5, 40));
        QCOMPARE(form->size(), size + QSize(5, 40));
        QCOMPARE(form->position(), place);
        // The window stops at 60 x 60, however far the pointer goes; coming
        // back, the corner follows the pointer at its old offset again.
        sendMouse(*form, QEvent::MouseMove, Qt::LeftButton, press - QPoint(1000, 1000));
        // The pointer is far past the minimum, so both sides stop at 60.
        QCOMPARE(form->size(), QSize(60, 60));
        sendMouse(*form, QEvent::MouseMove, Qt::LeftButton, press + QPoint(-500, 12));
        // Only the height follows again: its offset of 12 is applied to the starting size, while
        // the width stays at its minimum of 60.
        QCOMPARE(form->size(), QSize(60, size.height() + 12));
        sendMouse(*form, QEvent::MouseMove, Qt::LeftButton, press + QPoint(5, 40));
        // The size is always the starting size plus the offset from the press, so returning to (5,
        // 40) restores exactly that.
        QCOMPARE(form->size(), size + QSize(5, 40));
        // Nor does it grow beyond the desktop.
        sendMouse(*form, QEvent::MouseMove, Qt::LeftButton, press + QPoint(50000, 50000));
        // The largest size equals the virtual desktop's size.
        QCOMPARE(form->size(), QGuiApplication::primaryScreen()->virtualGeometry().size());
        sendMouse(*form, QEvent::MouseMove, Qt::LeftButton, press + QPoint(5, 40));
        QCOMPARE(form->size(), size + QSize(5, 40));
        sendMouse(*form, QEvent::MouseButtonRelease, Qt::LeftButton, press);
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(form->position(), place);
    }

    void rightPressInResizeModeOnlyOpensTheMenu()
    {
        auto form = makeShownForm();
        form->ReSizeClick();
        const QRect geometry = form->geometry();
        bool opened = false;
        whenMenuOpens(menuPart(*form, "PopupMenu1"), [&] {
            opened = true;
            menuPart(*form, "PopupMenu1")->close();
        });
        const QPoint press = form->mapToGlobal(QPoint(80, 80));
        sendMouse(*form, QEvent::MouseButtonPress, Qt::RightButton, press);
        // The move carries no held button, so resize mode changes nothing and only the menu opens.
        sendMouse(*form, QEvent::MouseMove, Qt::NoButton, press + QPoint(30, 30));
        QVERIFY(opened);
        QCOMPARE(form->geometry(), geometry);
    }
};

int main(int argc, char **argv)
{
    // The application object must exist before the test object creates any widgets. qExec runs
    // every slot in order and calls init before each one.
    Application application(argc, argv);
    PointerMenuTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "PointerMenuTest.moc"
