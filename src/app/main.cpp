// Perchlet: a small translucent desktop panel with the date and time, today's
// special day, and the load of memory, CPU and one drive.

#include "Application.h"
#include "DialogLink.h"
#include "DisplayPlatform.h"
#include "ErrorReport.h"
#include "HomeFolder.h"
#include "InstanceLock.h"
#include "PlatformFactory.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WindowSystem.h"
#include "uTotalCpuUsagePct.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const std::unique_ptr<perchlet::Platform> systemServices = perchlet::makePlatform();
    perchlet::Platform &platform = *systemServices;
    // The CPU sampler takes its baseline before any window exists, so the
    // first readout covers the short span of the start-up.
    perchlet::CpuUsageModule cpuUsage(platform);
    // Sharp on high-density screens at any scale factor, fractional ones
    // included; positions and sizes stay in the same logical pixels.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // X11 through XWayland rather than native Wayland, where a window can
    // neither place itself nor stay on top. Qt reads the choice when the
    // application object is made.
    if (const std::string platformChoice =
            perchlet::chooseDisplayPlatform(perchlet::currentDisplayEnvironment());
        !platformChoice.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platformChoice));
#endif
    perchlet::Application application(argc, argv);
    // Qt's Wayland platform can wait for good while it takes down its
    // connection (its event thread waits for a read that never comes), and a
    // program that never ends keeps the next start from running. Everything
    // is saved and closed by the time the process ends, so there it ends at
    // once.
    const auto endProcess = [](int exitCode) {
        if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
            std::fflush(nullptr);
            std::_Exit(exitCode);
        }
        return exitCode;
    };
    // One running copy per folder of files: two would each write back their
    // own settings and events over the other's. A second start raises the
    // running widget and ends at once, having written nothing.
    const perchlet::FilePlaces files = perchlet::filePlacesIn(perchlet::defaultHomePath());
    perchlet::InstanceLock lock(files.instanceLock);
    if (lock.state() == perchlet::InstanceLock::State::HeldElsewhere) {
        perchlet::bringToFront(QString::fromStdString(lock.note()));
        return endProcess(0);
    }
    const int exitCode = perchlet::runApplication([&]() -> std::shared_ptr<void> {
        // The settings dialog belongs to the widget and goes before it. It is
        // made when first opened, which keeps the start quick and the memory
        // small for the many runs that never open it, and serves every later
        // opening. A failure (say, a picture that cannot be read when the
        // background is applied) is reported right here.
        struct Windows
        {
            std::unique_ptr<perchlet::TForm1> widget;
            std::unique_ptr<perchlet::TForm2> dialog;
        };
        auto windows = std::make_shared<Windows>();
        windows->widget = std::make_unique<perchlet::TForm1>(platform, files);
        perchlet::TForm1 &widget = *windows->widget;
        QObject::connect(&widget, &perchlet::TForm1::settingsDialogRequested, &widget,
                         [windows = windows.get()] {
                             perchlet::reportErrors([windows] {
                                 if (!windows->dialog)
                                     windows->dialog =
                                         perchlet::makeSettingsDialog(*windows->widget);
                                 windows->dialog->SetMenuClick();
                             });
                         });
        widget.show();
        lock.publish(perchlet::windowReference(widget).toStdString());
        return windows;
    });
    return endProcess(exitCode);
}
