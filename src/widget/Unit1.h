#pragma once

// TForm1, the widget: a frameless translucent window that paints the face
// model, refreshes it on every tick of Timer1 and is driven from the context
// menu PopupMenu1.

#include "Face.h"
#include "FacePainter.h"
#include "Platform.h"

#include <QImage>
#include <QWidget>
#include <string>

class QAction;
class QMenu;
class QTimer;

namespace perchlet {

class TForm1 : public QWidget
{
public:
    // homePath is the folder of the program's files, ending in a separator;
    // empty means the default one (see DefaultHomePath). Creation runs
    // FormCreate and throws whatever it throws.
    explicit TForm1(Platform &platform, std::string homePath = {}, QWidget *parent = nullptr);
    ~TForm1() override;

    Face &face() { return face_; }
    const Face &face() const { return face_; }
    FacePainter &facePainter() { return painter_; }

    // Life cycle.
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();

    // Refresh cycle.
    void Timer1Timer();
    void ShowClock();
    void ShowMemory();
    void ShowCpu();
    void ShowDrive(const std::string &drive);
    // 0 or less stops the timer; a new period restarts it, the same one
    // leaves the running rhythm alone.
    void setTimerInterval(int milliseconds);
    int timerInterval() const { return timerInterval_; }

    // Menu actions.
    void SaveClick();
    void ExitClick();

    std::string HomePath;
    std::string DriveStr = "/";

    QTimer *Timer1 = nullptr;
    QWidget *ScaledLayout1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *SetMenu = nullptr;
    QAction *ReSize = nullptr;
    QMenu *MenuItem2 = nullptr;
    QAction *WhiteChar = nullptr;
    QAction *Bold = nullptr;
    QAction *Shadow = nullptr;
    QAction *TopStay = nullptr;
    QAction *Save = nullptr;
    QAction *Exit = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void ScaledLayout1MouseDown(Qt::MouseButton button);
    void faceChanged();

    Platform &platform_;
    Face face_;
    FacePainter painter_;
    QImage picture_;
    int timerInterval_ = 1000;
    bool shownOnce_ = false;
};

// The folder of the program's files: the executable's own folder when it is
// writable, otherwise the per-user configuration folder (~/.config/Perchlet/).
std::string DefaultHomePath();

} // namespace perchlet
