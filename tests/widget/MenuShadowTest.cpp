// The context menu's panel in real pixels: with a compositor it casts a soft
// black shadow down and to the right into a transparent margin; without one
// the whole menu is an opaque panel, so no corner or margin shows black.

#include "Application.h"
#include "FakePlatform.h"
#include "PanelMenu.h"
#include "Unit1.h"
#include "WhenMenuOpens.h"
#include "WidgetTestSupport.h"
#include "WindowSystem.h"
#include "uTotalCpuUsagePct.h"

#include <QAction>
#include <QMenu>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

using namespace perchlet;
using namespace perchlet::testing;

namespace {

struct Grabbed
{
    QImage image;
    QRect panel;
};

Grabbed grabMenu(PanelMenu *menu)
{
    return {menu->grab().toImage().convertToFormat(QImage::Format_ARGB32), menu->panelRect()};
}

QString at(const QImage &image, QPoint point)
{
    return QString("(%1, %2) %3").arg(point.x()).arg(point.y()).arg(describe(image.pixel(point)));
}

} // namespace

class MenuShadowTest : public WidgetTestBase
{
    Q_OBJECT

private:
    // Opens the menu and its quick settings submenu and grabs both.
    std::pair<Grabbed, Grabbed> grabBothMenus()
    {
        TForm1 form(platform_, filePlacesIn(home_->path().toStdString() + "/"));
        form.show();
        form.setPosition(100, 100);
        auto *menu = static_cast<PanelMenu *>(menuPart(form, "PopupMenu1"));
        auto *submenu = static_cast<PanelMenu *>(menuPart(form, "MenuItem2"));
        Grabbed main;
        Grabbed sub;
        whenMenuOpens(menu, [&] {
            main = grabMenu(menu);
            menu->setActiveAction(submenu->menuAction());
            QTest::keyClick(menu, Qt::Key_Right);
            whenMenuOpens(submenu, [&] {
                sub = grabMenu(submenu);
                menu->close();
            });
        });
        QTest::mousePress(&form, Qt::RightButton, {},
                          form.ScaledLayout1().topLeft() + QPoint(50, 50));
        return {main, sub};
    }

private slots:
    void init() { home_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() { PanelMenu::setCompositingProbe({}); }

    void withACompositorThePanelCastsASoftShadow()
    {
        PanelMenu::setCompositingProbe([] { return true; });
        const auto [main, sub] = grabBothMenus();
        for (const Grabbed &menu : {main, sub}) {
            const QImage &image = menu.image;
            const QRect panel = menu.panel;
            QVERIFY(!image.isNull());
            QVERIFY2(panel.right() < image.width() - 4 && panel.bottom() < image.height() - 4,
                     "no margin for the shadow");
            // Just right of and just below the panel: dark, partly transparent.
            for (const QPoint point : {QPoint(panel.right() + 2, panel.center().y()),
                                       QPoint(panel.center().x(), panel.bottom() + 2),
                                       QPoint(panel.right() + 2, panel.bottom() + 2)}) {
                const QRgb pixel = image.pixel(point);
                QVERIFY2(qAlpha(pixel) > 20 && qAlpha(pixel) < 230, qPrintable(at(image, point)));
                QVERIFY2(qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40,
                         qPrintable(at(image, point)));
            }
            // The shadow falls down and to the right: the far corners of the
            // margin, and the top-right one, stay clear.
            for (const QPoint point :
                 {QPoint(image.width() - 1, image.height() - 1), QPoint(image.width() - 1, 0),
                  QPoint(0, image.height() - 1)}) {
                QVERIFY2(qAlpha(image.pixel(point)) == 0, qPrintable(at(image, point)));
            }
            // The panel itself: dark sea green, nearly opaque.
            const QPoint inside(panel.left() + 2, panel.center().y());
            QVERIFY2(isColor(image.pixel(inside), qRgba(0x8F, 0xBC, 0x8F, 252), 3),
                     qPrintable(at(image, inside)));
        }
    }

    void withoutACompositorTheMenuIsOpaqueToItsCorners()
    {
        PanelMenu::setCompositingProbe([] { return false; });
        const auto [main, sub] = grabBothMenus();
        for (const Grabbed &menu : {main, sub}) {
            const QImage &image = menu.image;
            QVERIFY(!image.isNull());
            QCOMPARE(menu.panel, image.rect());
            // Every pixel of the outer ring is opaque and none is black.
            for (int x = 0; x < image.width(); ++x) {
                for (const int y :
                     {0, 1, 2, image.height() - 3, image.height() - 2, image.height() - 1}) {
                    const QRgb pixel = image.pixel(x, y);
                    QVERIFY2(qAlpha(pixel) == 255 &&
                                 qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 300,
                             qPrintable(at(image, {x, y})));
                }
            }
            for (int y = 0; y < image.height(); ++y) {
                for (const int x :
                     {0, 1, 2, image.width() - 3, image.width() - 2, image.width() - 1}) {
                    const QRgb pixel = image.pixel(x, y);
                    QVERIFY2(qAlpha(pixel) == 255 &&
                                 qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 300,
                             qPrintable(at(image, {x, y})));
                }
            }
        }
    }

    void offscreenHasNoCompositor()
    {
        // Without a probe of its own the menu asks the window system; the
        // offscreen platform offers no translucency.
        QVERIFY(!compositingAvailable());
    }
};

int main(int argc, char **argv)
{
    Application application(argc, argv);
    MenuShadowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MenuShadowTest.moc"
