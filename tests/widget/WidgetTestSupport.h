#pragma once

// Helpers for the widget's GUI tests: rendering the real widget into pixels,
// comparing colours, and closing the message boxes that open meanwhile.

#include "FakePlatform.h"
#include "FileBytes.h"
#include "Unit1.h"
#include "WidgetParts.h"
#include "uTotalCpuUsagePct.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace perchlet::testing {

// The surroundings of a widget under test: a home folder of its own (made anew
// by each test's init()), the fake platform it reads, and the CPU sampler's
// module on a platform of its own.
class WidgetTestBase : public QObject
{
protected:
    std::unique_ptr<QTemporaryDir> home_;
    FakePlatform platform_;
    FakePlatform cpuPlatform_;
    CpuUsageModule cpuUsage_{cpuPlatform_};

    std::unique_ptr<TForm1> makeForm()
    {
        return std::make_unique<TForm1>(platform_, filePlacesIn(home_->path().toStdString() + "/"));
    }

    std::unique_ptr<TForm1> makeShownForm()
    {
        auto form = makeForm();
        form->show();
        form->setPosition(100, 100);
        return form;
    }
};

// The widget as it shows on screen, over a fully transparent background.
inline QImage renderWidget(TForm1 &form)
{
    QImage image(form.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        form.paintFace(painter);
    }
    return image;
}

inline bool near(int actual, int expected, int tolerance)
{
    return std::abs(actual - expected) <= tolerance;
}

inline bool isColor(QRgb pixel, QRgb expected, int tolerance = 2)
{
    return near(qRed(pixel), qRed(expected), tolerance) &&
           near(qGreen(pixel), qGreen(expected), tolerance) &&
           near(qBlue(pixel), qBlue(expected), tolerance) &&
           near(qAlpha(pixel), qAlpha(expected), tolerance);
}

inline QString describe(QRgb pixel)
{
    return QString("rgba(%1, %2, %3, %4)")
        .arg(qRed(pixel))
        .arg(qGreen(pixel))
        .arg(qBlue(pixel))
        .arg(qAlpha(pixel));
}

// Closes every modal message box that opens, noting its title and text.
class BoxCloser
{
public:
    BoxCloser()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                titles << box->windowTitle();
                texts << box->text();
                objectNames << box->objectName();
                box->accept();
            }
        });
        timer_.start();
    }
    QStringList titles;
    QStringList texts;
    QStringList objectNames;

private:
    QTimer timer_;
};

} // namespace perchlet::testing
