// TForm1's place on the screens: where it first stands, how it is kept
// within reach when screens change, and how a window manager that places
// windows itself (sway, i3) learns and reports the place.

#include "ErrorReport.h"
#include "Unit1.h"
#include "WindowSystem.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>

namespace perchlet {

// The design placement, centred on the desktop, holds while no stored
// position moved the window from 0, 0; a stored position that lies on no
// screen at all (a monitor was removed) is replaced by it too, so the widget
// can always be reached.
void TForm1::placeOnScreen()
{
    if (knownPlace_ == QPoint(0, 0) || liesOnNoScreen())
        moveToScreenCentre();
}

void TForm1::keepOnScreen()
{
    if (liesOnNoScreen())
        moveToScreenCentre();
}

bool TForm1::liesOnNoScreen() const
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return !screens.isEmpty() &&
           std::none_of(screens.begin(), screens.end(), [this](const QScreen *screen) {
               return screen->availableGeometry().intersects(
                   QRect(windowPlace(), frameGeometry().size()));
           });
}

// Centred on the primary screen's work area; a widget larger than the area
// keeps its top-left corner, and with it the start of its content, inside.
void TForm1::moveToScreenCentre()
{
    if (const QScreen *primary = QGuiApplication::primaryScreen()) {
        const QRect area = primary->availableGeometry();
        const QPoint centred = area.center() - QPoint(width() / 2, height() / 2);
        moveWindow({std::max(area.left(), centred.x()), std::max(area.top(), centred.y())});
    }
}

// No larger than the desktop, whatever the file says or the pointer does, so
// the whole widget can always be brought into view and its menu reached. The
// window system holds its own resize within this; the program's resizes go
// through resizeWithinLimits.
void TForm1::holdSizeWithinDesktop()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    setMaximumSize(primary->virtualGeometry().size().expandedTo(minimumSize()));
    if (size().boundedTo(maximumSize()) != size())
        resizeWithinLimits(size());
}

void TForm1::resizeWithinLimits(QSize size)
{
    resize(size.expandedTo(minimumSize()).boundedTo(maximumSize()));
}

// A place the program chose. On native Wayland it changes nothing on the
// screen and nothing of the place to be saved.
void TForm1::moveWindow(QPoint place)
{
    setPosition(place);
    if (windowManager_) {
        knownPlace_ = place;
        if (shownOnce_ && !placeTimer_->isActive())
            windowManager_->place(*this, place);
    } else if (windowPlaceKnown()) {
        knownPlace_ = place;
    }
}

QPoint TForm1::windowPlace() const
{
    // A window manager that never answered (a socket left over from another
    // session) tells nothing; the window system does.
    return placedByWindowManager_ || !windowPlaceKnown() ? knownPlace_ : position();
}

// Until the window manager knows the window it is asked again; it then takes
// the place and reports where the window landed. After five seconds without
// an answer it is left alone.
void TForm1::placeThroughWindowManager()
{
    constexpr int placeTriesAtMost = 100;
    if (windowManager_->place(*this, knownPlace_)) {
        placedByWindowManager_ = true;
        placeTimer_->stop();
        followWindowManager();
    } else if (++placeTries_ >= placeTriesAtMost) {
        placeTimer_->stop();
    }
}

void TForm1::followWindowManager()
{
    if (!windowManager_)
        return;
    if (const std::optional<QPoint> place = windowManager_->placeOf(*this))
        knownPlace_ = *place;
}

// The pointer is back with the widget after the window manager moved it: the
// widget learns its new place and stays floating there.
void TForm1::systemMoveEnded()
{
    if (!systemMoving_)
        return;
    systemMoving_ = false;
    followWindowManager();
    windowManager_->place(*this, knownPlace_);
}

// A widget left on no screen by a change of the screens comes back to the
// primary screen's centre; one still partly on a screen stays where it is.
void TForm1::watchScreens()
{
    const auto watch = [this](QScreen *screen) {
        connect(screen, &QScreen::availableGeometryChanged, this,
                [this] { reportErrors([this] { keepOnScreen(); }); });
        connect(screen, &QScreen::virtualGeometryChanged, this,
                [this] { reportErrors([this] { holdSizeWithinDesktop(); }); });
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        reportErrors([this] {
            holdSizeWithinDesktop();
            keepOnScreen();
        });
    });
    // The removed screen still counts while its signal runs: look once it is gone.
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] {
        QTimer::singleShot(0, this, [this] {
            reportErrors([this] {
                holdSizeWithinDesktop();
                keepOnScreen();
            });
        });
    });
}

} // namespace perchlet
