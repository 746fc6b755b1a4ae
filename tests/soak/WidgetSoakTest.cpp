// The widget over a long run of refresh ticks, each one painted: once its
// caches are warm, its memory stays flat.

#include "Application.h"
#include "FakePlatform.h"
#include "TemporaryDirectory.h"
#include "Unit1.h"
#include "uTotalCpuUsagePct.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

// Freed memory is handed back at once rather than held in quarantine, so that
// the resident size shows what the program keeps.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options()
{
    return "quarantine_size_mb=0";
}
#endif

using namespace perchlet;
using perchlet::testing::TemporaryDirectory;

namespace {

// A field of /proc/self/status in bytes ("VmHWM", "VmRSS").
std::int64_t statusBytes(const std::string &field)
{
    std::ifstream status("/proc/self/status");
    std::string name;
    while (status >> name) {
        if (name == field + ":") {
            std::int64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(4096, '\n');
    }
    throw std::runtime_error("no " + field + " in /proc/self/status");
}

// Moves the fake system on by one tick: the clock by a second, memory, drive
// and process figures by a little, and now and then a process ends and
// another starts.
class MovingSystem
{
public:
    explicit MovingSystem(FakePlatform &platform)
        : platform_(platform)
    {
        platform_.setLocalDrives({"/"});
        for (std::uint32_t id = 0; id < 40; ++id)
            platform_.setProcess(id, {{id, 0, 0}, true, true});
        platform_.setClock([this] { return now_; });
        advance();
    }

    void advance()
    {
        ++tick_;
        const std::uint64_t t = tick_;
        now_.second = static_cast<int>(t % 60);
        now_.minute = static_cast<int>(t / 60 % 60);
        now_.hour = static_cast<int>(t / 3600 % 24);
        now_.day = static_cast<int>(t / 86400 % 28) + 1;
        now_.dayOfWeek = static_cast<int>((t / 86400 + 5) % 7);
        now_.millisecond = static_cast<int>(t * 37 % 1000);

        const std::uint64_t gib = std::uint64_t{1} << 30;
        platform_.setMemoryStatus(MemoryStatus{16 * gib, gib + (t * 7919 % (15 * gib))});
        const std::int64_t total = std::int64_t{500} << 30;
        platform_.setDrive("/", {static_cast<std::int64_t>(t * 104729 % 500) << 30, total});

        system_.kernel += 40000 + t % 1000;
        system_.user += 40000;
        platform_.setSystemTimes(system_);
        for (std::uint32_t id = 1; id < 40; ++id) {
            ProcessTimes &times = platform_.process(id).times;
            times.kernel += (t + id) % 900;
            times.user += (t * id) % 700;
        }
        // One process ends and its id goes to a new one.
        if (t % 7 == 0) {
            const auto id = static_cast<std::uint32_t>(t / 7 % 39 + 1);
            platform_.removeProcess(id);
            platform_.setProcess(id, {{1000 + t, 0, 0}, true, true});
        }
    }

private:
    FakePlatform &platform_;
    LocalDateTime now_{2021, 12, 1, 0, 0, 0, 0, 3};
    std::uint64_t tick_ = 0;
    SystemTimes system_{1'000'000, 1'000'000};
};

} // namespace

TEST(WidgetSoak, MemoryStaysFlatOverTenThousandPaintedTicks)
{
    TemporaryDirectory home;
    FakePlatform platform;
    MovingSystem system(platform);
    CpuUsageModule cpuUsage(platform);
    TForm1 form(platform, filePlacesIn(home.path() + "/"));
    form.findChild<QTimer *>("Timer1")->stop(); // the ticks below are the only ones
    form.show();
    QImage image(form.size(), QImage::Format_ARGB32_Premultiplied);

    auto tick = [&] {
        system.advance();
        form.Timer1Timer();
        QCoreApplication::processEvents();
        // Painted now rather than at the window system's next frame.
        QEvent paintNow(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&form, &paintNow);
    };
    for (int call = 0; call < 1000; ++call)
        tick();
    const std::int64_t peakAfterWarmUp = statusBytes("VmHWM");
    const std::int64_t residentAfterWarmUp = statusBytes("VmRSS");
    for (int call = 1000; call < 10000; ++call)
        tick();

    EXPECT_LT(statusBytes("VmHWM") - peakAfterWarmUp, 1 << 20);
    EXPECT_LT(statusBytes("VmRSS") - residentAfterWarmUp, 1 << 20);
    // The ticks really reached the face and the pixels.
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        form.paintFace(painter);
    }
    EXPECT_EQ(form.face().content.Label1.text, "2021/12/01   02:46:41");
    EXPECT_NE(image.pixel(image.width() / 2, image.height() / 2), 0u);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
