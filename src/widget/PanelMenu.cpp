#include "PanelMenu.h"

#include "Face.h"
#include "FacePainter.h"
#include "MenuStyle.h"
#include "WindowSystem.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace perchlet {

namespace {

// The panel's look.
const QColor PanelColor = QColor::fromRgba(qRgba(0x8F, 0xBC, 0x8F, 252)); // dark sea green, 0.99
const QColor OpaquePanelColor(0x8F, 0xBC, 0x8F);
const QColor OutlineColor(0xC0, 0xC0, 0xC0); // silver
constexpr qreal CornerRadius = 5;

// The drop shadow is the face's (shadowOffset, shadowBlurRadius), black at
// opacity 0.6.
// Room right of and below the panel for the offset shadow and its blur,
// which reaches two box passes beyond the panel's silhouette.
int shadowMargin()
{
    const QPoint offset = shadowOffset();
    return std::max(offset.x(), offset.y()) + 2 * shadowBlurRadius(1) + 2;
}

std::function<bool()> &compositingProbe()
{
    static std::function<bool()> probe;
    return probe;
}

QPainterPath panelPath(const QRect &panel)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(panel).adjusted(0.5, 0.5, -0.5, -0.5), CornerRadius, CornerRadius);
    return path;
}

} // namespace

PanelMenu::PanelMenu(QWidget *parent)
    : QMenu(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowFlag(Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(MenuStyleSheet);
    // Before the menu measures itself for opening.
    connect(this, &QMenu::aboutToShow, this, [this] { decideDropShadow(); });
}

void PanelMenu::setCompositingProbe(std::function<bool()> probe)
{
    compositingProbe() = std::move(probe);
}

void PanelMenu::decideDropShadow()
{
    const std::function<bool()> &probe = compositingProbe();
    dropShadow_ = probe ? probe() : compositingAvailable();
    const int margin = dropShadow_ ? shadowMargin() : 0;
    setContentsMargins(0, 0, margin, margin);
}

QRect PanelMenu::panelRect() const
{
    const QMargins margins = contentsMargins();
    return rect().adjusted(0, 0, -margins.right(), -margins.bottom());
}

// The shadow of the panel over the whole menu window, made again when the
// menu's size changes.
const QImage &PanelMenu::shadow()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (shadow_.size() == pixels && shadow_.devicePixelRatio() == ratio)
        return shadow_;
    QImage silhouette(pixels, QImage::Format_ARGB32_Premultiplied);
    silhouette.setDevicePixelRatio(ratio);
    silhouette.fill(Qt::transparent);
    {
        QPainter painter(&silhouette);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(panelPath(panelRect()), Qt::black);
    }
    shadow_ = makeShadow(silhouette, colors::Black, design::ShadowOpacity, shadowBlurRadius(ratio));
    return shadow_;
}

void PanelMenu::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        if (dropShadow_) {
            const QPainterPath panel = panelPath(panelRect());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.drawImage(shadowOffset(), shadow());
            // The panel is nearly opaque: no shadow shows through it.
            painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            painter.fillPath(panel, Qt::black);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setPen(QPen(OutlineColor, 1));
            painter.setBrush(PanelColor);
            painter.drawPath(panel);
        } else {
            // Every pixel opaque, square corners included.
            painter.fillRect(rect(), OpaquePanelColor);
            painter.setPen(QPen(OutlineColor, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    // The items over the panel.
    QMenu::paintEvent(event);
}

} // namespace perchlet
