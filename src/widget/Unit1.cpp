#include "Unit1.h"

#include "ErrorReport.h"
#include "PanelMenu.h"
#include "Readouts.h"
#include "Settings.h"
#include "SpecialDays.h"
#include "WindowSystem.h"
#include "uTotalCpuUsagePct.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QSurfaceFormat>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace perchlet {

TForm1::TForm1(Platform &platform, FilePlaces files, QWindow *parent)
    : QRasterWindow(parent)
    , files_(std::move(files))
    , platform_(platform)
{
    setObjectName("Form1");
    setTitle("Perchlet");
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    // Translucent: the alpha of every pixel reaches the screen (on Windows a
    // layered window).
    QSurfaceFormat translucent = format();
    translucent.setAlphaBufferSize(8);
    setFormat(translucent);
    // Some content is always left to press.
    setMinimumSize(QSize(MinimumWindowSize, MinimumWindowSize));
    holdSizeWithinDesktop();
    resize(design::WindowWidth, design::WindowHeight);

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    connect(Timer1, &QTimer::timeout, this, [this] { reportErrors([this] { Timer1Timer(); }); });
    // Started by the settings, with their interval.

    pictureTimer_ = new QTimer(this);
    pictureTimer_->setObjectName("pictureTimer");
    pictureTimer_->setSingleShot(true);
    pictureTimer_->setInterval(200);
    connect(pictureTimer_, &QTimer::timeout, this,
            [this] { reportErrors([this] { refitPicture(); }); });

    // sway and i3 place windows only when asked over their IPC; the window is
    // known to them a moment after it is shown.
    windowManager_ = placingWindowManager();
    placeTimer_ = new QTimer(this);
    placeTimer_->setInterval(50);
    connect(placeTimer_, &QTimer::timeout, this,
            [this] { reportErrors([this] { placeThroughWindowManager(); }); });

    buildMenuItems();
    watchScreens();
    FormCreate();
}

TForm1::~TForm1() = default;

// The menu's items belong to the widget, which keeps their marks from the
// start; the menu that shows them is made when it first opens.
void TForm1::buildMenuItems()
{
    // Check marks are the program's own: each item's handler inverts its mark,
    // so Qt's automatic toggle is taken back before the handler runs.
    const auto addItem = [this](const char *name, const QString &text, bool checkable,
                                void (TForm1::*handler)()) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setCheckable(checkable);
        connect(action, &QAction::triggered, this, [this, action, checkable, handler] {
            if (checkable)
                action->setChecked(!action->isChecked());
            reportErrors([this, handler] { (this->*handler)(); });
        });
        return action;
    };
    SetMenu = addItem("SetMenu", "設定", false, &TForm1::SetMenuClick);
    ReSize = addItem("ReSize", "サイズ変更", true, &TForm1::ReSizeClick);
    WhiteChar = addItem("WhiteChar", "白/黒文字", true, &TForm1::WhiteCharClick);
    Bold = addItem("Bold", "太字", true, &TForm1::BoldClick);
    Shadow = addItem("Shadow", "影を付ける", true, &TForm1::ShadowClick);
    TopStay = addItem("TopStay", "Top", true, &TForm1::TopStayClick);
    Save = addItem("Save", "保存", false, &TForm1::SaveClick);
    Exit = addItem("Exit", "Exit", false, &TForm1::ExitClick);
}

PanelMenu &TForm1::PopupMenu1()
{
    if (popupMenu_)
        return *popupMenu_;
    auto menu = std::make_unique<PanelMenu>();
    menu->setObjectName("PopupMenu1");
    menu->addAction(SetMenu);
    menu->addAction(ReSize);
    menu->addSeparator()->setObjectName("MenuItem1");
    auto *MenuItem2 = new PanelMenu(menu.get());
    MenuItem2->setTitle("クイック設定");
    MenuItem2->setObjectName("MenuItem2");
    menu->addMenu(MenuItem2);
    MenuItem2->addActions({WhiteChar, Bold, Shadow, TopStay});
    menu->addSeparator()->setObjectName("MenuItem3");
    menu->addAction(Save);
    menu->addAction(Exit);
    // The menu opens for this window, which it stands beside on Wayland.
    menu->winId();
    if (QWindow *menuWindow = menu->windowHandle())
        menuWindow->setTransientParent(this);
    popupMenu_ = std::move(menu);
    return *popupMenu_;
}

// Creation, in this order; each step acts on what the steps before it set.
void TForm1::FormCreate()
{
    // The event list, empty until the special days are read.
    day2_ = std::make_unique<DayList>();
    // Position, size and every setting, rendered but for the background,
    // which waits for the first show.
    LoadSettings();
    // The clock, memory, CPU and drive readouts: the face shows real values
    // from its first paint, whatever the timer's interval.
    ShowClock();
    ShowMemory();
    ShowCpu();
    ShowDrive(values_.DriveStr);
    // The taskbar entry, decided for the whole run.
    if (!values_.isShowTask)
        setFlag(Qt::Tool, true);
    // Today's holiday and event; the day is noted so that the first tick of
    // the next day fills the line again.
    specialDayKey_ = dayKey(platform_.localTime(), platform_.dateSeparator());
    face_.content.Label6.text = ShowSpecialDays(platform_, files_, *day2_);
    faceChanged();
}

void TForm1::FormShow()
{
    if (!shownOnce_) {
        if (!values_.isShowTask)
            hideTaskbarEntry(*this);
        placeOnScreen();
        if (windowManager_) {
            placeTries_ = 0;
            placeTimer_->start();
        }
    }
    shownOnce_ = true;
    ApplyBackground();
}

void TForm1::FormCloseQuery()
{
    SaveSettings();
    // Only now that the close goes ahead is the event list released; a failed
    // save above leaves it in use.
    day2_.reset();
    closeAllowed_ = true;
}

void TForm1::LoadSettings()
{
    const IniFile file(files_.settingsFile, platform_.decimalSeparator());
    SettingsValues values;
    perchlet::LoadSettings(file, values);
    applySettings(values);
}

void TForm1::SaveSettings()
{
    IniFile file(files_.settingsFile, platform_.decimalSeparator());
    followWindowManager();
    // A window partly above or left of the desktop comes back onto it. On
    // native Wayland the place read is written back as it was.
    if (windowManager_ || windowPlaceKnown()) {
        if (windowPlace().y() < 0)
            moveWindow(QPoint(windowPlace().x(), 0));
        if (windowPlace().x() < 0)
            moveWindow(QPoint(0, windowPlace().y()));
    }
    perchlet::SaveSettings(file, settings());
}

SettingsValues TForm1::settings() const
{
    SettingsValues values = values_;
    const QPoint place = windowPlace();
    values.Top = place.y();
    values.Left = place.x();
    values.Height = height();
    values.Width = width();
    return values;
}

void TForm1::applySettings(const SettingsValues &values)
{
    // Written as the file writes colours, "80ff0000" as "80FF0000".
    const std::string shadowColor = formatColor(parseColor(values.clShadow));
    values_ = values;
    values_.clShadow = shadowColor;
    knownPlace_ = QPoint(values.Left, values.Top);
    moveWindow(knownPlace_);
    resizeWithinLimits(QSize(values.Width, values.Height));
    applySettingsChanges();
}

void TForm1::changeSettings(const std::function<void(SettingsValues &)> &change)
{
    change(values_);
    applySettingsChanges();
}

// The one step from the settings to what the widget shows; each part is
// cheap and changes nothing when its setting did not change.
void TForm1::applySettingsChanges()
{
    values_.Opacity = std::clamp(values_.Opacity, 0.0f, 1.0f);
    face_.Rectangle1.opacity = values_.Opacity;

    TopStay->setChecked(values_.TopStay);
    setStayOnTop(values_.TopStay);
    WhiteChar->setChecked(values_.WhiteChar);
    Bold->setChecked(values_.Bold);
    if (values_.Bold)
        SetBold();
    else
        SetNormal();
    Shadow->setChecked(values_.Shadow);
    face_.content.ShadowEffect1.enabled = values_.Shadow;
    face_.content.ShadowEffect1.color = parseColor(values_.clShadow);
    ApplyFontColor();

    // A new period restarts the timer; the same one leaves the running
    // rhythm alone; 0 or less stops it.
    if (values_.Interval <= 0)
        Timer1->stop();
    else if (!Timer1->isActive() || Timer1->interval() != values_.Interval)
        Timer1->start(values_.Interval);
    faceChanged();
}

void TForm1::takeDialogSettings(const SettingsValues &values)
{
    applySettings(values);
    // An event edited or a holiday list downloaded shows at once.
    fillSpecialDayLine();
    // The background last: a picture that cannot be read fails only after
    // everything else has reached the widget.
    ApplyBackground();
}

void TForm1::Timer1Timer()
{
    ShowClock();
    followTheDay();
    ShowCpu();
    ShowMemory();
    ShowDrive(values_.DriveStr);
    faceChanged();
}

void TForm1::ShowClock()
{
    perchlet::ShowClock(face_.content, platform_);
}

void TForm1::followTheDay()
{
    if (dayKey(platform_.localTime(), platform_.dateSeparator()) != specialDayKey_)
        fillSpecialDayLine();
}

void TForm1::fillSpecialDayLine()
{
    // The day is noted first: a list that cannot be read is reported once,
    // not on every tick.
    specialDayKey_ = dayKey(platform_.localTime(), platform_.dateSeparator());
    face_.content.Label6.text = specialDayLine(platform_, files_, day2_.get());
    faceChanged();
}

void TForm1::ShowMemory()
{
    perchlet::ShowMemory(face_.content, platform_);
}

void TForm1::ShowCpu()
{
    perchlet::ShowCpu(face_.content, GetTotalCpuUsagePct());
}

void TForm1::ShowDrive(const std::string &drive)
{
    perchlet::ShowDrive(face_.content, platform_, drive);
}

void TForm1::setTimerInterval(int milliseconds)
{
    changeSettings([milliseconds](SettingsValues &values) { values.Interval = milliseconds; });
}

namespace {

// The seven texts of the face in the order the appearance operations visit them.
constexpr FaceText FaceContent::*faceTexts[] = {
    &FaceContent::Text1,  &FaceContent::Label1, &FaceContent::Label2, &FaceContent::Label3,
    &FaceContent::Label4, &FaceContent::Label5, &FaceContent::Label6,
};

} // namespace

void TForm1::SetBold()
{
    for (FaceText FaceContent::*text : faceTexts)
        (face_.content.*text).bold = true;
}

void TForm1::SetNormal()
{
    for (FaceText FaceContent::*text : faceTexts)
        (face_.content.*text).bold = false;
}

void TForm1::ApplyFontColor()
{
    for (FaceText FaceContent::*text : faceTexts)
        (face_.content.*text).color = values_.FontColor;
    faceChanged();
}

void TForm1::ApplyBackground()
{
    PlateFill &fill = face_.Rectangle1.fill;
    if (values_.isGazou) {
        // Nothing changes while no picture file is there.
        const QFileInfo file(QString::fromStdString(values_.GazouFile));
        if (values_.GazouFile.empty() || !file.isFile())
            return;
        face_.Rectangle1.stroke = false;
        fill.kind = FillKind::Picture;
        // Decoded at the size the plate shows it.
        if (!picture_.load(file.filePath(), platePixels()))
            throw std::runtime_error("ビットマップの読み込みに失敗しました (" + values_.GazouFile +
                                     ")。");
        ++fill.pictureSerial;
    } else if (values_.isGradient) {
        fill.kind = FillKind::Gradient;
        fill.gradientStart = values_.BC0;
        fill.gradientStop = values_.BC1;
        // Any other direction keeps the points of the last one applied.
        switch (values_.Direction) {
        case 0:
            fill.startPoint = {0, 0};
            fill.stopPoint = {0, 1};
            break;
        case 1:
            fill.startPoint = {0, 0};
            fill.stopPoint = {1, 0};
            break;
        case 2:
            fill.startPoint = {0, 0};
            fill.stopPoint = {1, 1};
            break;
        default:
            break;
        }
    } else {
        fill.kind = FillKind::Solid;
        fill.color = values_.BC0;
    }
    faceChanged();
}

void TForm1::setStayOnTop(bool stayOnTop)
{
    setWindowFlagKeepingPlace(Qt::WindowStaysOnTopHint, stayOnTop);
}

// Changes a window flag of the shown window without hiding it or letting it
// jump: the window system is told directly, the window is not made anew.
void TForm1::setWindowFlagKeepingPlace(Qt::WindowType flag, bool on)
{
    if (flags().testFlag(flag) != on)
        setFlag(flag, on);
}

void TForm1::setShadowEnabled(bool enabled)
{
    changeSettings([enabled](SettingsValues &values) { values.Shadow = enabled; });
}

void TForm1::setPlateOpacity(double opacity)
{
    changeSettings(
        [opacity](SettingsValues &values) { values.Opacity = static_cast<float>(opacity); });
}

void TForm1::SetMenuClick()
{
    emit settingsDialogRequested();
}

void TForm1::ReSizeClick()
{
    ReSize->setChecked(!ReSize->isChecked());
}

// White/black sets the text colour by its new mark, over a colour of the
// user's own.
void TForm1::WhiteCharClick()
{
    changeSettings([](SettingsValues &values) {
        values.WhiteChar = !values.WhiteChar;
        values.FontColor = values.WhiteChar ? colors::White : colors::Black;
    });
}

void TForm1::BoldClick()
{
    changeSettings([](SettingsValues &values) { values.Bold = !values.Bold; });
}

void TForm1::ShadowClick()
{
    changeSettings([](SettingsValues &values) { values.Shadow = !values.Shadow; });
}

void TForm1::TopStayClick()
{
    changeSettings([](SettingsValues &values) { values.TopStay = !values.TopStay; });
}

void TForm1::SaveClick()
{
    SaveSettings();
}

void TForm1::ExitClick()
{
    close();
}

// Everything that changes the face ends here; the layers are brought up to
// date once the current handler is done, and only the part of the window that
// changed is painted again.
void TForm1::faceChanged()
{
    if (refreshPending_)
        return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending_ = false;
        reportErrors([this] {
            const QRect changed =
                painter_.refresh(face_, size(), devicePixelRatio(), picture_.image());
            if (!changed.isEmpty())
                update(changed);
        });
    });
}

QSize TForm1::platePixels() const
{
    const QSizeF plate = plateRect(size()).size() * devicePixelRatio();
    return {static_cast<int>(std::ceil(plate.width())),
            static_cast<int>(std::ceil(plate.height()))};
}

void TForm1::refitPictureSoon()
{
    if (face_.Rectangle1.fill.kind == FillKind::Picture && picture_.wantsDecoding(platePixels()))
        pictureTimer_->start();
}

// A failed decoding keeps the picture shown: the file was read when it was
// applied, and a resize is no moment for an error box.
void TForm1::refitPicture()
{
    if (face_.Rectangle1.fill.kind != FillKind::Picture || !picture_.wantsDecoding(platePixels()))
        return;
    if (picture_.decodeFor(platePixels())) {
        ++face_.Rectangle1.fill.pictureSerial;
        faceChanged();
    }
}

// The Qt entry points below catch at their own boundary: an error is shown by
// the error report and goes no further.

void TForm1::paintFace(QPainter &painter)
{
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.paint(painter, face_, size(), devicePixelRatio(), picture_.image());
}

// Only the part of the window that changed is painted and shown again.
void TForm1::paintEvent(QPaintEvent *event)
{
    reportErrors([this, event] {
        QPainter painter(this);
        painter.setClipRegion(event->region());
        paintFace(painter);
        // The device pixels change with the screen too, which no resize tells.
        if (!pictureTimer_->isActive())
            refitPictureSoon();
    });
}

void TForm1::showEvent(QShowEvent *event)
{
    QRasterWindow::showEvent(event);
    reportErrors([this, event] {
        updateInputShape();
        if (!event->spontaneous())
            FormShow();
    });
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Refuse first: an error while saving leaves the widget open and ticking.
    event->ignore();
    if (!closeAllowed_ && !reportErrors([this] { FormCloseQuery(); }))
        return;
    event->accept();
    QCoreApplication::quit();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QRasterWindow::resizeEvent(event);
    reportErrors([this] {
        update();
        updateInputShape();
        refitPictureSoon();
    });
}

// Only the plate takes presses: the transparent strip right of and below it
// and the rounded corners let them through to what lies below.
void TForm1::updateInputShape()
{
    if (!handle())
        return;
    QPainterPath plate;
    plate.addRoundedRect(plateRect(size()), design::CornerRadius, design::CornerRadius);
    setInputShape(*this, QRegion(plate.toFillPolygon().toPolygon()));
}

QRect TForm1::ScaledLayout1() const
{
    return contentRect(size()).toAlignedRect();
}

bool TForm1::event(QEvent *event)
{
    if (contentPointerEvent(event))
        return true;
    return QRasterWindow::event(event);
}

// The content area is the only part of the face that takes presses; the
// plate's rim around it does nothing. The first button pressed decides: a
// press in the content area holds the pointer, so the moves and releases
// count wherever they happen until every button is up again.
bool TForm1::contentPointerEvent(QEvent *event)
{
    switch (event->type()) {
    // A press that comes quickly after a click arrives as a press followed by
    // a double click: the press alone counts.
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() == mouse->button() || !contentPressed_)
            contentPressed_ = ScaledLayout1().contains(mouse->position().toPoint());
        if (!contentPressed_)
            return false;
        reportErrors([this, mouse] {
            systemMoveEnded();
            ScaledLayout1MouseDown(mouse->button(), mouse->globalPosition().toPoint());
        });
        return true;
    }
    case QEvent::MouseButtonDblClick:
        return contentPressed_;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!contentPressed_ || mouse->buttons() == Qt::NoButton) {
            // The pointer back over the content area after the window
            // manager moved the widget.
            if (ScaledLayout1().contains(mouse->position().toPoint()))
                reportErrors([this] { systemMoveEnded(); });
            return false;
        }
        const QPoint pointer = mouse->globalPosition().toPoint();
        reportErrors([this, pointer] {
            systemMoveEnded();
            pointerMoved(pointer);
        });
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!contentPressed_)
            return false;
        if (static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton)
            contentPressed_ = false;
        reportErrors([this] {
            systemMoveEnded();
            pointerReleased();
        });
        return true;
    }
    case QEvent::Enter: {
        const auto *enter = static_cast<QEnterEvent *>(event);
        if (ScaledLayout1().contains(enter->position().toPoint()))
            reportErrors([this] { systemMoveEnded(); });
        return false;
    }
    default:
        return false;
    }
}

void TForm1::ScaledLayout1MouseDown(Qt::MouseButton button, QPoint pointer)
{
    if (button == Qt::RightButton) {
        openMenuAt(pointer);
        return;
    }
    if (button != Qt::LeftButton && button != Qt::MiddleButton)
        return;

    // The window system's own move and resize work everywhere, Wayland
    // included; where it offers none, the pointer is tracked here.
    if (ReSize->isChecked()) {
        if (startSystemResize(Qt::BottomEdge | Qt::RightEdge))
            return;
        pointer_.startResize(pointer, size());
        setCursor(Qt::SizeFDiagCursor);
    } else {
        if (startSystemMove()) {
            systemMoving_ = windowManager_ != nullptr;
            return;
        }
        pointer_.startDrag(mapFromGlobal(pointer));
    }
}

void TForm1::openMenuAt(QPoint pointer)
{
    QList<QRect> workAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        workAreas << screen->availableGeometry();
    // Measured as it will open, shadow margin included.
    PanelMenu &menu = PopupMenu1();
    menu.decideDropShadow();
    menu.exec(menuPosition(pointer, menu.sizeHint(), workAreas));
}

// The Menu key and Shift+F10 open the context menu as a right click at the
// widget's top-left corner would.
void TForm1::keyPressEvent(QKeyEvent *event)
{
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (!menuKey && !shiftF10) {
        QRasterWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    reportErrors([this] { openMenuAt(mapToGlobal(QPoint(0, 0))); });
}

void TForm1::pointerMoved(QPoint globalPosition)
{
    if (const std::optional<QPoint> step = pointer_.dragStep(mapFromGlobal(globalPosition)))
        moveWindow(position() + *step);
    else if (const std::optional<QSize> size =
                 pointer_.resizeStep(globalPosition, MinimumWindowSize))
        resizeWithinLimits(*size);
}

void TForm1::pointerReleased()
{
    if (pointer_.resizing())
        unsetCursor();
    pointer_.release();
}

} // namespace perchlet
