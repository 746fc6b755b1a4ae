#include "Unit1.h"

#include "MenuStyle.h"
#include "Readouts.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWindow>

namespace perchlet {

TForm1::TForm1(Platform &platform, std::string homePath, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint)
    , HomePath(std::move(homePath))
    , platform_(platform)
{
    setObjectName("Form1");
    setWindowTitle("Perchlet");
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    resize(design::WindowWidth, design::WindowHeight);

    // The content area is the only part of the face that takes presses; the
    // plate's rim around it does nothing.
    ScaledLayout1 = new QWidget(this);
    ScaledLayout1->setObjectName("ScaledLayout1");
    ScaledLayout1->setAttribute(Qt::WA_NoSystemBackground);
    ScaledLayout1->installEventFilter(this);
    ScaledLayout1->setGeometry(ContentRect(size()).toAlignedRect());

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(timerInterval_);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    buildMenu();
    FormCreate();
    if (timerInterval_ > 0)
        Timer1->start();
}

TForm1::~TForm1() = default;

void TForm1::buildMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    PopupMenu1->setWindowFlag(Qt::FramelessWindowHint);
    PopupMenu1->setWindowFlag(Qt::NoDropShadowWindowHint);
    PopupMenu1->setAttribute(Qt::WA_TranslucentBackground);
    PopupMenu1->setStyleSheet(MenuStyleSheet);

    const auto addItem = [](QMenu *menu, const char *name, const QString &text, bool checkable) {
        QAction *action = menu->addAction(text);
        action->setObjectName(name);
        action->setCheckable(checkable);
        return action;
    };
    SetMenu = addItem(PopupMenu1, "SetMenu", "設定", false);
    ReSize = addItem(PopupMenu1, "ReSize", "サイズ変更", true);
    PopupMenu1->addSeparator()->setObjectName("MenuItem1");
    MenuItem2 = PopupMenu1->addMenu("クイック設定");
    MenuItem2->setObjectName("MenuItem2");
    MenuItem2->menuAction()->setObjectName("MenuItem2Action");
    MenuItem2->setWindowFlag(Qt::FramelessWindowHint);
    MenuItem2->setWindowFlag(Qt::NoDropShadowWindowHint);
    MenuItem2->setAttribute(Qt::WA_TranslucentBackground);
    MenuItem2->setStyleSheet(MenuStyleSheet);
    WhiteChar = addItem(MenuItem2, "WhiteChar", "白/黒文字", true);
    Bold = addItem(MenuItem2, "Bold", "太字", true);
    Shadow = addItem(MenuItem2, "Shadow", "影を付ける", true);
    TopStay = addItem(MenuItem2, "TopStay", "Top", true);
    PopupMenu1->addSeparator()->setObjectName("MenuItem3");
    Save = addItem(PopupMenu1, "Save", "保存", false);
    Exit = addItem(PopupMenu1, "Exit", "Exit", false);

    // The marks of the check items are the program's to set: a click reverts
    // Qt's own toggle and the handler inverts the mark itself.
    connect(Save, &QAction::triggered, this, [this] { SaveClick(); });
    connect(Exit, &QAction::triggered, this, [this] { ExitClick(); });
}

// Creation, in this order; each step below acts on what the steps before it set.
void TForm1::FormCreate()
{
    // 1. The folder of the program's files.
    if (HomePath.empty())
        HomePath = DefaultHomePath();
    // 4. The clock texts; memory and CPU follow, the drive waits for the
    //    first tick.
    ShowClock();
    faceChanged();
}

void TForm1::FormShow()
{
    // The design placement, centred on the desktop, holds only while no
    // stored position has moved the window away from 0, 0.
    if (!shownOnce_ && pos() == QPoint(0, 0)) {
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    shownOnce_ = true;
}

bool TForm1::FormCloseQuery()
{
    return true;
}

void TForm1::Timer1Timer()
{
    ShowClock();
    ShowDrive(DriveStr);
    faceChanged();
}

void TForm1::ShowClock()
{
    perchlet::ShowClock(face_.content, platform_);
}

void TForm1::ShowMemory()
{
    perchlet::ShowMemory(face_.content, platform_);
}

void TForm1::ShowCpu() {}

void TForm1::ShowDrive(const std::string &drive)
{
    perchlet::ShowDrive(face_.content, platform_, drive);
}

void TForm1::setTimerInterval(int milliseconds)
{
    if (milliseconds == timerInterval_)
        return;
    timerInterval_ = milliseconds;
    if (milliseconds <= 0) {
        Timer1->stop();
        return;
    }
    Timer1->start(milliseconds);
}

void TForm1::SaveClick() {}

void TForm1::ExitClick()
{
    close();
}

void TForm1::faceChanged()
{
    update();
}

void TForm1::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_.paint(painter, face_, size(), devicePixelRatioF(), picture_);
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // Refuse first: a failure while closing must leave the widget open.
    event->ignore();
    if (!FormCloseQuery())
        return;
    event->accept();
    QCoreApplication::quit();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    ScaledLayout1->setGeometry(ContentRect(size()).toAlignedRect());
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScaledLayout1 && event->type() == QEvent::MouseButtonPress) {
        ScaledLayout1MouseDown(static_cast<QMouseEvent *>(event)->button());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::ScaledLayout1MouseDown(Qt::MouseButton button)
{
    const QPoint pointer = QCursor::pos();
    if (button == Qt::RightButton) {
        PopupMenu1->exec(pointer);
        return;
    }
    if (button == Qt::LeftButton || button == Qt::MiddleButton) {
        if (QWindow *window = windowHandle())
            window->startSystemMove();
    }
}

std::string DefaultHomePath()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (!executableFolder.isEmpty() && QFileInfo(executableFolder).isWritable())
        return QDir(executableFolder).absolutePath().toStdString() + "/";
    const QString configFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Perchlet";
    QDir().mkpath(configFolder);
    return configFolder.toStdString() + "/";
}

} // namespace perchlet
