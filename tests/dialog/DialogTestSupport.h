#pragma once

// Helpers for the settings dialog's GUI tests: a widget with its dialog in a
// temporary home folder, and actions that run once a given modal window is up,
// so a test can drive the dialog while its modal loop runs.

#include "Application.h"
#include "DialogLink.h"
#include "ErrorReport.h"
#include "FakePlatform.h"
#include "FileBytes.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WidgetParts.h"
#include "uTotalCpuUsagePct.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace perchlet::testing {

// Runs the action once, as soon as the top modal window satisfies the test.
// The poll stops with the owner, so a window that never opens leaves nothing
// behind.
inline void whenModal(QObject *owner, std::function<bool(QWidget *)> matches,
                      std::function<void(QWidget *)> action)
{
    auto *timer = new QTimer(owner);
    timer->setInterval(10);
    auto seen = std::make_shared<QPointer<QWidget>>();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, matches, action, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !matches(modal))
            return;
        // Acts on the second sighting, so the window's own modal loop runs.
        if (*seen != modal) {
            *seen = modal;
            return;
        }
        timer->stop();
        timer->deleteLater();
        action(modal);
    });
    timer->start();
}

template <class Window>
void whenModal(QObject *owner, const QString &objectName, std::function<void(Window *)> action)
{
    whenModal(
        owner,
        [objectName](QWidget *modal) {
            return qobject_cast<Window *>(modal) && modal->objectName() == objectName;
        },
        [action](QWidget *modal) { action(qobject_cast<Window *>(modal)); });
}

// A widget in a fresh home folder with its settings dialog installed.
class DialogFixture
{
public:
    explicit DialogFixture(std::function<void(FakePlatform &)> setUp = {})
    {
        if (setUp)
            setUp(platform);
    }

    // Creates the widget (reading whatever files the test put in the home
    // folder) and the dialog, which answers the widget's menu item as in the
    // program.
    void create()
    {
        widget = std::make_unique<TForm1>(platform, filePlacesIn(homePath()));
        dialog = makeSettingsDialog(*widget);
        QObject::connect(
            widget.get(), &TForm1::settingsDialogRequested, dialog.get(),
            [shown = dialog.get()] { reportErrors([shown] { shown->SetMenuClick(); }); });
    }

    std::string homePath() const { return home.path().toStdString() + "/"; }
    QString file(const char *name) const { return home.filePath(QString::fromUtf8(name)); }

    // Opens the dialog through the widget's menu item, runs the action while
    // it is modal and closes it afterwards unless the action did. Returns
    // whether the action ran.
    bool open(const std::function<void(TForm2 &)> &action)
    {
        bool ran = false;
        QObject owner;
        whenModal<TForm2>(&owner, "Form2", [&](TForm2 *shown) {
            ran = true;
            action(*shown);
            if (shown->isVisible())
                shown->close();
        });
        part(*widget, "SetMenu")->trigger();
        return ran;
    }

    QTemporaryDir home;
    FakePlatform platform;
    std::unique_ptr<TForm1> widget;
    std::unique_ptr<TForm2> dialog;
};

inline void click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton);
}

} // namespace perchlet::testing

// The tests run under the program's own application object, so an exception
// that leaves a handler is reported as in the program; the CPU sampler the
// widget reads lives as long as they run.
#define PERCHLET_DIALOG_TEST_MAIN(TestClass)                                                       \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        perchlet::FakePlatform cpuPlatform;                                                        \
        perchlet::CpuUsageModule cpuUsage(cpuPlatform);                                            \
        perchlet::Application application(argc, argv);                                             \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
