#include "FacePainter.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cmath>
#include <vector>

namespace perchlet {

namespace {

QColor toColor(Argb argb)
{
    return QColor::fromRgba(argb);
}

// Offset of the face's two drop shadows in window pixels, and their blur in
// device pixels.
QPoint shadowOffset()
{
    const double radians = qDegreesToRadians(design::ShadowDirectionDegrees);
    return {qRound(design::ShadowDistance * std::cos(radians)),
            qRound(design::ShadowDistance * std::sin(radians))};
}

int shadowBlur(qreal devicePixelRatio)
{
    return std::max(1, qRound(design::ShadowSoftness * 10 * devicePixelRatio));
}

// One pass of a box blur over a line of alpha values with stride.
void blurLine(const std::uint8_t *source, std::uint8_t *target, int count, int stride, int radius)
{
    const int window = 2 * radius + 1;
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += source[std::clamp(i, 0, count - 1) * stride];
    for (int i = 0; i < count; ++i) {
        target[i * stride] = static_cast<std::uint8_t>(sum / window);
        const int leaving = std::clamp(i - radius, 0, count - 1);
        const int entering = std::clamp(i + radius + 1, 0, count - 1);
        sum += source[entering * stride] - source[leaving * stride];
    }
}

void drawText(QPainter &painter, const FaceText &text, const QRectF &box,
              const QStringList &families)
{
    if (text.text.empty() || qAlpha(text.color) == 0)
        return;
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(text.fontSize);
    font.setBold(text.bold);
    font.setItalic(text.italic);
    font.setUnderline(text.underline);
    font.setStrikeOut(text.strikeOut);
    painter.setFont(font);
    painter.setPen(toColor(text.color));
    const int horizontal = text.align == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
    // Long texts wrap onto further lines beyond the row rather than being cut.
    painter.drawText(box, horizontal | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextDontClip,
                     QString::fromStdString(text.text));
}

void drawBar(QPainter &painter, const LevelBar &bar, double rowTop)
{
    const QRectF track(0, rowTop + design::BarMargin, design::RowWidth,
                       design::RowHeight - 2 * design::BarMargin);
    painter.setOpacity(bar.opacity);
    painter.setPen(QPen(QColor(0xB4, 0xB4, 0xB4), 1));
    painter.setBrush(QColor(0xE6, 0xE6, 0xE6));
    painter.drawRect(track.adjusted(0.5, 0.5, -0.5, -0.5));

    // The indicator lies inside the track with a margin of 1 and carries the
    // level colour with a 1-pixel black outline.
    const QRectF inner = track.adjusted(1, 1, -1, -1);
    const double length = inner.width() * bar.value() / 100.0;
    if (length > 0) {
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(toColor(bar.Rectangle2));
        painter.drawRect(
            QRectF(inner.left() + 0.5, inner.top() + 0.5, length - 1, inner.height() - 1));
    }
    painter.setOpacity(1);
}

} // namespace

QStringList FaceFontFamilies(bool evenDigits)
{
    // Japanese faces show the Japanese texts with their own glyphs; the clock
    // line takes one whose digits are all of one width, so the ticking seconds
    // neither shift the line nor push it past its row. The first installed
    // family wins; the user interface font stands in where none is.
    if (evenDigits)
        return {"IPAGothic", "Noto Sans Mono CJK JP", "IPAPGothic", QApplication::font().family()};
    return {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic", "VL PGothic",
            QApplication::font().family()};
}

QRectF PlateRect(QSize windowSize)
{
    return QRectF(0, 0, windowSize.width() - design::Padding,
                  windowSize.height() - design::Padding);
}

QRectF ContentRect(QSize windowSize)
{
    return PlateRect(windowSize)
        .adjusted(design::ContentMargin, design::ContentMargin, -design::ContentMargin,
                  -design::ContentMargin);
}

QImage MakeShadow(const QImage &source, Argb color, double opacity, int blurRadius)
{
    const int width = source.width();
    const int height = source.height();
    QImage shadow(source.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    if (width == 0 || height == 0)
        return shadow;

    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * height);
    std::vector<std::uint8_t> scratch(alpha.size());
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(qAlpha(line[x]));
    }
    // Two box passes in each direction come close to a gaussian.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < height; ++y)
            blurLine(&alpha[static_cast<std::size_t>(y) * width],
                     &scratch[static_cast<std::size_t>(y) * width], width, 1, blurRadius);
        for (int x = 0; x < width; ++x)
            blurLine(&scratch[x], &alpha[x], height, width, blurRadius);
    }

    const double strength = opacity * qAlpha(color) / 255.0;
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int a = qRound(alpha[static_cast<std::size_t>(y) * width + x] * strength);
            line[x] = qPremultiply(qRgba(qRed(color), qGreen(color), qBlue(color), a));
        }
    }
    return shadow;
}

void FacePainter::invalidate()
{
    plateDrawn_.reset();
    contentDrawn_.reset();
}

void FacePainter::paint(QPainter &painter, const Face &face, QSize windowSize,
                        qreal devicePixelRatio, const QImage &picture)
{
    const LayerKey key{windowSize, devicePixelRatio};
    if (!(plateKey_ == key) || !plateDrawn_ || !(*plateDrawn_ == face.Rectangle1)) {
        plateKey_ = key;
        drawPlateLayer(face.Rectangle1, picture);
        plateDrawn_ = face.Rectangle1;
    }
    if (!(contentKey_ == key) || !contentDrawn_ || !(*contentDrawn_ == face.content)) {
        contentKey_ = key;
        drawContentLayer(face.content);
        contentDrawn_ = face.content;
    }
    painter.drawImage(QPointF(0, 0), plateLayer_);
    painter.drawImage(QPointF(0, 0), contentLayer_);
}

void FacePainter::drawPlateLayer(const Plate &plate, const QImage &picture)
{
    const QSize pixels = plateKey_.size * plateKey_.devicePixelRatio;
    plateLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    plateLayer_.setDevicePixelRatio(plateKey_.devicePixelRatio);
    plateLayer_.fill(Qt::transparent);
    const QRectF plateRect = PlateRect(plateKey_.size);
    if (plateRect.width() <= 0 || plateRect.height() <= 0)
        return;

    QPainterPath shape;
    shape.addRoundedRect(plateRect, design::CornerRadius, design::CornerRadius);

    // The plate's shadow falls into the strip at the right and bottom; it is
    // kept out from under the plate so that the plate shows its own colour.
    QImage silhouette(pixels, QImage::Format_ARGB32_Premultiplied);
    silhouette.setDevicePixelRatio(plateKey_.devicePixelRatio);
    silhouette.fill(Qt::transparent);
    {
        QPainter shapePainter(&silhouette);
        shapePainter.setRenderHint(QPainter::Antialiasing);
        shapePainter.fillPath(shape, QColor::fromRgba(qRgba(0, 0, 0, qRound(255 * plate.opacity))));
    }
    const QImage shadow = MakeShadow(silhouette, colors::Black, design::ShadowOpacity,
                                     shadowBlur(plateKey_.devicePixelRatio));

    QPainter painter(&plateLayer_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(shadowOffset(), shadow);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
    painter.fillPath(shape, Qt::black);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    painter.setOpacity(plate.opacity);
    painter.setPen(Qt::NoPen);
    const PlateFill &fill = plate.fill;
    switch (fill.kind) {
    case FillKind::Solid:
        painter.fillPath(shape, toColor(fill.color));
        break;
    case FillKind::Gradient: {
        // The points are relative to the plate, and so is the gradient's
        // geometry: a diagonal one meets its middle colour at the other two
        // corners whatever the plate's proportions.
        QLinearGradient gradient(fill.startPoint.x, fill.startPoint.y, fill.stopPoint.x,
                                 fill.stopPoint.y);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, toColor(fill.gradientStart));
        gradient.setColorAt(1, toColor(fill.gradientStop));
        painter.fillPath(shape, gradient);
        break;
    }
    case FillKind::Picture:
        if (!picture.isNull()) {
            painter.setClipPath(shape);
            painter.drawImage(plateRect, picture);
        }
        break;
    }
}

void FacePainter::drawContentLayer(const FaceContent &content)
{
    const QSize pixels = contentKey_.size * contentKey_.devicePixelRatio;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(contentKey_.devicePixelRatio);
    layer.fill(Qt::transparent);

    const QRectF area = ContentRect(contentKey_.size);
    if (area.width() > 0 && area.height() > 0) {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(area.topLeft());
        painter.scale(area.width() / design::ContentWidth, area.height() / design::ContentHeight);

        static const QStringList family = FaceFontFamilies(false);
        static const QStringList clockFamily = FaceFontFamilies(true);
        drawText(painter, content.Text1, QRectF(0, 0, design::ContentWidth, 30), family);
        double rowTop = design::FirstRowTop;
        for (const FaceRow &row : faceRows) {
            if (row.kind == RowKind::Text)
                drawText(painter, content.*(row.text),
                         QRectF(0, rowTop, design::RowWidth, design::RowHeight),
                         row.text == &FaceContent::Label1 ? clockFamily : family);
            else
                drawBar(painter, content.*(row.bar), rowTop);
            rowTop += design::RowHeight;
        }
    }

    if (!content.ShadowEffect1.enabled) {
        contentLayer_ = std::move(layer);
        return;
    }
    contentLayer_ = MakeShadow(layer, content.ShadowEffect1.color, design::ShadowOpacity,
                               shadowBlur(contentKey_.devicePixelRatio));
    // Shift the shadow by its offset, then lay the content over it.
    QImage shifted(pixels, QImage::Format_ARGB32_Premultiplied);
    shifted.setDevicePixelRatio(contentKey_.devicePixelRatio);
    shifted.fill(Qt::transparent);
    QPainter painter(&shifted);
    painter.drawImage(shadowOffset(), contentLayer_);
    painter.drawImage(QPoint(0, 0), layer);
    painter.end();
    contentLayer_ = std::move(shifted);
}

} // namespace perchlet
