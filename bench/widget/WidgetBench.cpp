// The cost of the widget's refresh: one tick's readouts and one repaint of the
// face at the design size, on the real platform and the offscreen Qt platform.

#include "FacePainter.h"
#include "LinuxPlatform.h"
#include "Readouts.h"
#include "Unit1.h"
#include "uTotalCpuUsagePct.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace perchlet;

namespace {

LinuxPlatform &platform()
{
    static LinuxPlatform instance;
    return instance;
}

void BM_ShowClock(benchmark::State &state)
{
    FaceContent face;
    for (auto _ : state) {
        ShowClock(face, platform());
        benchmark::DoNotOptimize(face.Label1.text.data());
    }
}
BENCHMARK(BM_ShowClock);

void BM_Timer1Timer(benchmark::State &state)
{
    TForm1 form(platform(), filePlacesIn("/tmp/"));
    form.findChild<QTimer *>("Timer1")->stop();
    for (auto _ : state)
        form.Timer1Timer();
}
BENCHMARK(BM_Timer1Timer);

// The readouts of one tick alone, with the CPU sampler over the real procfs.
void BM_TickReadouts(benchmark::State &state)
{
    TForm1 form(platform(), filePlacesIn("/tmp/"));
    form.findChild<QTimer *>("Timer1")->stop();
    for (auto _ : state) {
        form.ShowClock();
        form.ShowCpu();
        form.ShowMemory();
        form.ShowDrive("/");
    }
}
BENCHMARK(BM_TickReadouts);

// A repaint from nothing: both cached layers drawn anew.
void BM_FullRepaint(benchmark::State &state)
{
    TForm1 form(platform(), filePlacesIn("/tmp/"));
    form.findChild<QTimer *>("Timer1")->stop();
    QImage target(design::WindowWidth, design::WindowHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        form.facePainter().invalidate();
        QPainter painter(&target);
        form.facePainter().paint(painter, form.face(), target.size(), 1.0, QImage());
    }
}
BENCHMARK(BM_FullRepaint);

// The repaint of an ordinary tick: the clock changed, the plate did not.
void BM_TickRepaint(benchmark::State &state)
{
    TForm1 form(platform(), filePlacesIn("/tmp/"));
    form.findChild<QTimer *>("Timer1")->stop();
    QImage target(design::WindowWidth, design::WindowHeight, QImage::Format_ARGB32_Premultiplied);
    int second = 0;
    for (auto _ : state) {
        form.face().content.Label1.text = "2021/09/14   08:05:" + std::to_string(second++ % 60);
        QPainter painter(&target);
        form.facePainter().paint(painter, form.face(), target.size(), 1.0, QImage());
    }
}
BENCHMARK(BM_TickRepaint);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    CpuUsageModule cpuUsage(platform());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
