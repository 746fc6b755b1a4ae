// bare_qt: the floor for a Qt Widgets panel of Perchlet's size. A plain window
// with six labels and three progress bars whose texts and values change once a
// second; it samples nothing, so what it costs is Qt's own share of a ticking
// widget.

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <array>

namespace {

// Texts of the same kind and length as the widget's, made from the tick count
// alone so that nothing is read from the system.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

struct Panel
{
    QWidget window;
    std::array<QLabel *, 6> labels{};
    std::array<QProgressBar *, 3> bars{};
    int tick = 0;

    Panel()
    {
        window.setWindowTitle(QStringLiteral("bare_qt"));
        auto *layout = new QVBoxLayout(&window);
        for (QLabel *&label : labels) {
            label = new QLabel(&window);
            layout->addWidget(label);
        }
        for (QProgressBar *&bar : bars) {
            bar = new QProgressBar(&window);
            bar->setRange(0, 100);
            layout->addWidget(bar);
        }
        window.resize(240, 260);
        update();
    }

    void update()
    {
        const int second = tick % 60;
        const int minute = (tick / 60) % 60;
        labels[0]->setText(QStringLiteral("2025/01/01   12:") + twoDigits(minute) + ':' +
                           twoDigits(second));
        labels[1]->setText(QStringLiteral("令和 7年01月01日 ") + twoDigits(second));
        const int memory = 40 + tick % 7;
        const int cpu = (tick * 13) % 101;
        const int drive = 60 + tick % 3;
        labels[2]->setText(QStringLiteral("物理メモリ %1 %   %2 / 23.47 GB")
                               .arg(memory)
                               .arg(23.47 * memory / 100, 0, 'f', 2));
        labels[3]->setText(QStringLiteral("CPU使用率 %1 %").arg(cpu));
        labels[4]->setText(QStringLiteral("/ : Free: %1 GB  (98.3 GB)  %2%")
                               .arg(98.3 * (100 - drive) / 100, 0, 'f', 1)
                               .arg(drive));
        labels[5]->setText(tick % 2 ? QStringLiteral("元日") : QStringLiteral("元日 ・ 初詣"));
        bars[0]->setValue(memory);
        bars[1]->setValue(cpu);
        bars[2]->setValue(drive);
        ++tick;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    Panel panel;
    QTimer timer;
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, [&panel] { panel.update(); });
    timer.start();
    panel.window.show();
    return application.exec();
}
