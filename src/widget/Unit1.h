#pragma once

// TForm1, the widget: a frameless translucent plain window (no widgets) that
// paints the face model, refreshes it on every tick of Timer1 and is driven
// from the context menu PopupMenu1 and the pointer. The menu is the only
// widget, made when it first opens.

#include "Face.h"
#include "FacePainter.h"
#include "FilePlaces.h"
#include "ListFile.h"
#include "MenuPosition.h"
#include "PanelMenu.h"
#include "PlatePicture.h"
#include "Platform.h"
#include "PointerTracker.h"
#include "Settings.h"

#include <QImage>
#include <QRasterWindow>
#include <functional>
#include <memory>
#include <string>

class QAction;
class QPainter;
class QTimer;

namespace perchlet {

class PlacingWindowManager;

// The smallest width and height of the widget window.
inline constexpr int MinimumWindowSize = 60;

class TForm1 : public QRasterWindow
{
    Q_OBJECT

public:
    // files are the places of the program's files. Creation runs FormCreate
    // and throws whatever it throws.
    TForm1(Platform &platform, FilePlaces files, QWindow *parent = nullptr);
    ~TForm1() override;

    Platform &platform() { return platform_; }
    Face &face() { return face_; }
    const Face &face() const { return face_; }
    FacePainter &facePainter() { return painter_; }
    const QImage &picture() const { return picture_.image(); }
    // Paints the whole window's pixels as they are now, over what the painter
    // already holds: cleared to transparent, then the face.
    void paintFace(QPainter &painter);
    // The content area ScaledLayout1, the only part that takes presses, in
    // window coordinates.
    QRect ScaledLayout1() const;
    // The context menu, made the first time it is asked for.
    PanelMenu &PopupMenu1();

    // The folder of the program's files, ending in a separator.
    const std::string &HomePath() const { return files_.home; }
    const FilePlaces &filePlaces() const { return files_; }
    // The event list, from creation until the close goes ahead; null after.
    DayList *Day2() { return day2_.get(); }
    const DayList *Day2() const { return day2_.get(); }

    // The settings the widget runs with, with the window's place and size as
    // they are now.
    SettingsValues settings() const;
    // Takes every value at once: the window moves and sizes, and everything
    // else is rendered from the values (applySettingsChanges). A shadow colour
    // that does not parse throws ConversionError before anything changes.
    // The taskbar entry follows at the next start.
    void applySettings(const SettingsValues &values);
    // Changes some of the settings and renders the widget from them.
    void changeSettings(const std::function<void(SettingsValues &)> &change);
    // The values the settings dialog hands back as it closes: taken as by
    // applySettings, the special-day line filled again for an edited event
    // or a new holiday list, and the background applied last, its picture
    // read again.
    void takeDialogSettings(const SettingsValues &values);

    // Life cycle.
    void FormCreate();
    void FormShow();
    // Saves the settings; the close goes ahead only when that succeeded.
    void FormCloseQuery();

    // Settings file.
    void LoadSettings();
    void SaveSettings();

    // Refresh cycle.
    void Timer1Timer();
    void ShowClock();
    // At the first tick of a new day the special-day line is filled for it.
    void followTheDay();
    // Fills the special-day line for today: the holiday list read anew, the
    // event looked up in Day2 as it stands.
    void fillSpecialDayLine();
    void ShowMemory();
    void ShowCpu();
    void ShowDrive(const std::string &drive);
    // 0 or less stops the timer; a new period restarts it, the same one
    // leaves the running rhythm alone.
    void setTimerInterval(int milliseconds);
    int timerInterval() const { return values_.Interval; }

    // Appearance. The text colour and the background are rendered from the
    // settings; the background, whose picture is read from its file each
    // time, only at the first show and when the settings dialog closes.
    void ApplyFontColor();
    void ApplyBackground();
    void setShadowEnabled(bool enabled);
    void setPlateOpacity(double opacity);
    // Brings a widget that lies on no screen's work area back to the centre
    // of the primary screen.
    void keepOnScreen();
    // Where the widget's top-left corner stands as far as the program knows:
    // the window's own place where the window system tells it; on native
    // Wayland the place read from the settings; once a window manager that
    // places windows (sway, i3) took the widget, the place it last reported
    // or was asked for.
    QPoint windowPlace() const;
    // Asks a window manager that places windows where the widget stands now.
    void followWindowManager();
    double plateOpacity() const { return face_.Rectangle1.opacity; }

    // Menu actions. Each toggle inverts its mark, then acts on the new state.
    void SetMenuClick();
    void ReSizeClick();
    void WhiteCharClick();
    void BoldClick();
    void ShadowClick();
    void TopStayClick();
    void SaveClick();
    void ExitClick();

signals:
    // The menu item "設定" asks for the settings dialog.
    void settingsDialogRequested();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildMenuItems();
    // The pointer events of the content area; false for those it leaves alone.
    bool contentPointerEvent(QEvent *event);
    void ScaledLayout1MouseDown(Qt::MouseButton button, QPoint pointer);
    // Opens the context menu with its top-left corner at the pointer, kept
    // inside the work area that holds it.
    void openMenuAt(QPoint pointer);
    void pointerMoved(QPoint globalPosition);
    void pointerReleased();
    void updateInputShape();
    void placeOnScreen();
    void watchScreens();
    bool liesOnNoScreen() const;
    void moveToScreenCentre();
    void holdSizeWithinDesktop();
    // Resizes the window to size held within its smallest and largest size.
    void resizeWithinLimits(QSize size);
    void moveWindow(QPoint place);
    void placeThroughWindowManager();
    void systemMoveEnded();
    void faceChanged();
    // The plate's size in device pixels, which a picture is decoded for.
    QSize platePixels() const;
    // A picture that the plate now shows at another size is decoded again a
    // moment after the last change of size, not at every step of a resize.
    void refitPictureSoon();
    void refitPicture();
    void setWindowFlagKeepingPlace(Qt::WindowType flag, bool on);
    // Renders the widget from values_: the option marks and what they switch,
    // the plate's opacity, the text shadow, the text colour and the timer.
    void applySettingsChanges();
    void SetBold();
    void SetNormal();
    void setStayOnTop(bool stayOnTop);

    FilePlaces files_;
    std::unique_ptr<DayList> day2_;
    // The settings: the one value that the settings file, the menu's
    // toggles and the settings dialog write to and the widget is rendered
    // from. The window's place and size are the window's own.
    SettingsValues values_;

    QTimer *Timer1 = nullptr;
    std::unique_ptr<PanelMenu> popupMenu_; // see PopupMenu1()
    bool contentPressed_ = false; // a press in the content area holds the pointer until released
    QAction *SetMenu = nullptr;
    QAction *ReSize = nullptr;
    QAction *WhiteChar = nullptr;
    QAction *Bold = nullptr;
    QAction *Shadow = nullptr;
    QAction *TopStay = nullptr;
    QAction *Save = nullptr;
    QAction *Exit = nullptr;

    Platform &platform_;
    Face face_;
    FacePainter painter_;
    PlatePicture picture_;
    QTimer *pictureTimer_ = nullptr;
    bool shownOnce_ = false;
    bool closeAllowed_ = false;
    bool refreshPending_ = false;

    std::unique_ptr<PlacingWindowManager> windowManager_;
    QPoint knownPlace_;            // see windowPlace()
    QTimer *placeTimer_ = nullptr; // asks the window manager until it knows the window
    int placeTries_ = 0;
    bool placedByWindowManager_ = false; // it took the window and answers for its place
    bool systemMoving_ = false;          // the window manager moves the widget for the pointer

    PointerTracker pointer_;    // drag and resize where the window system has none
    std::string specialDayKey_; // the day the special-day line was filled for
};

} // namespace perchlet
