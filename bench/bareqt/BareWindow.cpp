// bare_window: the floor for a panel of Perchlet's size without Qt Widgets. A
// translucent frameless QRasterWindow under QGuiApplication that paints six
// texts of the widget's kind and three bars with QPainter once a second, the
// whole window each time; it samples nothing, so what it costs is the plain
// window's share of a ticking panel.
//
// Built a second time as bare_window_qapplication, the same window under
// QApplication: what the Widgets module's application object (style,
// palette, fonts) adds by itself.

#ifdef BARE_WINDOW_QAPPLICATION
#include <QApplication>
#endif
#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>
#include <array>

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

class Panel : public QRasterWindow
{
public:
    Panel()
    {
        setTitle(QStringLiteral("bare_window"));
        setFlags(Qt::FramelessWindowHint);
        QSurfaceFormat format = this->format();
        format.setAlphaBufferSize(8);
        setFormat(format);
        resize(222, 294);
        advance();
    }

    void advance()
    {
        const int second = tick_ % 60;
        const int minute = (tick_ / 60) % 60;
        texts_[0] =
            QStringLiteral("2025/01/01   12:") + twoDigits(minute) + ':' + twoDigits(second);
        texts_[1] = QStringLiteral("令和 7年01月01日 ") + twoDigits(second);
        values_[0] = 40 + tick_ % 7;
        values_[1] = (tick_ * 13) % 101;
        values_[2] = 60 + tick_ % 3;
        texts_[2] = QStringLiteral("物理メモリ %1 %   %2 / 23.47 GB")
                        .arg(values_[0])
                        .arg(23.47 * values_[0] / 100, 0, 'f', 2);
        texts_[3] = QStringLiteral("CPU使用率 %1 %").arg(values_[1]);
        texts_[4] = QStringLiteral("/ : Free: %1 GB  (98.3 GB)  %2%")
                        .arg(98.3 * (100 - values_[2]) / 100, 0, 'f', 1)
                        .arg(values_[2]);
        texts_[5] = tick_ % 2 ? QStringLiteral("元日") : QStringLiteral("元日 ・ 初詣");
        ++tick_;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xE0, 0xE0, 0xE0, 0xC0));
        painter.drawRoundedRect(QRectF(0, 0, width() - 4, height() - 4), 10, 10);
        painter.setPen(Qt::black);
        int y = 24;
        for (const QString &text : texts_) {
            painter.drawText(12, y, text);
            y += 28;
        }
        for (int value : values_) {
            painter.fillRect(12, y, (width() - 28) * value / 100, 8, QColor(0x32, 0xCD, 0x32));
            y += 14;
        }
    }

private:
    std::array<QString, 6> texts_;
    std::array<int, 3> values_{};
    int tick_ = 0;
};

} // namespace

int main(int argc, char **argv)
{
#ifdef BARE_WINDOW_QAPPLICATION
    QApplication application(argc, argv);
#else
    QGuiApplication application(argc, argv);
#endif
    Panel panel;
    QTimer timer;
    timer.setInterval(1000);
    QObject::connect(&timer, &QTimer::timeout, [&panel] { panel.advance(); });
    timer.start();
    panel.show();
    return QGuiApplication::exec();
}
