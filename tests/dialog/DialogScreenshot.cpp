// Writes a picture of the settings dialog as it opens from the widget's menu,
// rendered offscreen: dialog_screenshot <output.png>

#include "Application.h"
#include "DialogLink.h"
#include "FakePlatform.h"
#include "SpecialDays.h"
#include "Unit1.h"
#include "Unit2.h"
#include "WidgetParts.h"
#include "uTotalCpuUsagePct.h"

#include <QAction>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace perchlet;
using perchlet::testing::part;

int main(int argc, char **argv)
{
    // A wrong argument count exits with 2, kept apart from 1, which means the picture could not be
    // written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: dialog_screenshot <output.png>\n");
        return 2;
    }
    FakePlatform platform;
    // A fixed clock and fixed drives make the dialog show the same content on every run, whatever
    // machine renders it.
    platform.setLocalTime({2024, 5, 3, 10, 30, 0, 0, 5});
    platform.setLocalDrives({"/", "/home", "/mnt/data"});
    CpuUsageModule cpuUsage(platform);
    Application application(argc, argv);

    QTemporaryDir home;
    const FilePlaces files = filePlacesIn(home.path().toStdString() + "/");
    DayList events{{"2024/5/3,家族で旅行"}, std::nullopt};
    // The event list is written before the widget exists, since the widget reads the files in its
    // home folder when it is created.
    writeListFile(files.eventList, events);

    TForm1 widget(platform, files);
    TForm2 dialog(settingsDialogLink(widget));
    SettingsValues look = widget.settings();
    look.BC0 = 0xFF3A6EA5;
    look.BC1 = 0xFFE8F0FA;
    look.isGradient = true;
    look.Direction = 0;
    widget.applySettings(look);

    bool saved = false;
    // SetMenuClick returns only once the dialog closes, so the capture is queued beforehand. After
    // 200 ms the dialog has been laid out and painted. Clicking ExitBtn then ends its modal loop,
    // so SetMenuClick returns and saved holds the result.
    QTimer::singleShot(200, &dialog, [&] {
        saved = dialog.grab().save(QString::fromLocal8Bit(argv[1]));
        part<QPushButton>(dialog, "ExitBtn")->click();
    });
    dialog.SetMenuClick();
    if (!saved) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
