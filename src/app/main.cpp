// Perchlet: a small translucent desktop panel with the date and time, today's
// special day, and the load of memory, CPU and one drive.

#include "Application.h"
#include "LinuxPlatform.h"
#include "Unit1.h"

int main(int argc, char **argv)
{
    perchlet::LinuxPlatform platform;
    perchlet::Application application(argc, argv);
    return perchlet::RunApplication([&]() -> std::shared_ptr<void> {
        auto widget = std::make_shared<perchlet::TForm1>(platform);
        widget->show();
        return widget;
    });
}
