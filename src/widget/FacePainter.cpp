#include "FacePainter.h"

#include "ShadowBlur.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextOption>
#include <QtMath>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace perchlet {

namespace {

QColor toColor(Argb argb)
{
    return QColor::fromRgba(argb);
}

// The premultiplied shadow pixel for each blurred alpha value.
std::array<QRgb, 256> shadowPixels(Argb color, double opacity)
{
    std::array<QRgb, 256> pixels{};
    const double strength = opacity * qAlpha(color) / 255.0;
    for (int alpha = 0; alpha < 256; ++alpha)
        pixels[static_cast<std::size_t>(alpha)] =
            qPremultiply(qRgba(qRed(color), qGreen(color), qBlue(color), qRound(alpha * strength)));
    return pixels;
}

// A premultiplied pixel laid over another.
inline QRgb over(QRgb top, QRgb bottom)
{
    const int remaining = 255 - qAlpha(top);
    if (remaining == 0 || bottom == 0)
        return top;
    if (remaining == 255)
        return bottom;
    const auto blend = [remaining](int high, int low) {
        return high + (low * remaining + 127) / 255;
    };
    return qRgba(blend(qRed(top), qRed(bottom)), blend(qGreen(top), qGreen(bottom)),
                 blend(qBlue(top), qBlue(bottom)), blend(qAlpha(top), qAlpha(bottom)));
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

QStringList faceFontFamilies()
{
    // Japanese faces show the Japanese texts with their own glyphs and have
    // digits of one width, so the ticking seconds do not shift the clock line.
    // The first installed family wins; the user interface font stands in
    // where none is.
#ifdef Q_OS_WIN
    // The Japanese faces Windows ships, newest first.
    return {"Meiryo",     "Yu Gothic",        "MS UI Gothic",
            "IPAPGothic", "Noto Sans CJK JP", QApplication::font().family()};
#else
    return {"IPAPGothic", "Noto Sans CJK JP", "IPAGothic", "VL PGothic",
            QApplication::font().family()};
#endif
}

QRectF plateRect(QSize windowSize)
{
    return QRectF(0, 0, windowSize.width() - design::Padding,
                  windowSize.height() - design::Padding);
}

QRectF contentRect(QSize windowSize)
{
    return plateRect(windowSize)
        .adjusted(design::ContentMargin, design::ContentMargin, -design::ContentMargin,
                  -design::ContentMargin);
}

QPoint shadowOffset()
{
    const double radians = qDegreesToRadians(design::ShadowDirectionDegrees);
    return {qRound(design::ShadowDistance * std::cos(radians)),
            qRound(design::ShadowDistance * std::sin(radians))};
}

int shadowBlurRadius(qreal devicePixelRatio)
{
    return std::max(1, qRound(design::ShadowSoftness * 10 * devicePixelRatio));
}

QImage makeShadow(const QImage &source, Argb color, double opacity, int blurRadius)
{
    QImage shadow(source.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.setDevicePixelRatio(source.devicePixelRatio());
    shadow.fill(Qt::transparent);
    if (source.isNull())
        return shadow;
    ShadowBlur blur;
    blur.reset(source.width(), source.height(), blurRadius);
    for (int y = 0; y < source.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        std::uint8_t *alpha = blur.sourceRow(y);
        for (int x = 0; x < source.width(); ++x)
            alpha[x] = static_cast<std::uint8_t>(qAlpha(line[x]));
    }
    blur.update(0, source.height() - 1);
    const std::array<QRgb, 256> pixels = shadowPixels(color, opacity);
    for (int y = 0; y < source.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        const std::uint8_t *alpha = blur.blurredRow(y);
        for (int x = 0; x < source.width(); ++x)
            line[x] = pixels[alpha[x]];
    }
    return shadow;
}

void FacePainter::invalidate()
{
    plateDrawn_.reset();
    contentDrawn_.reset();
    glyphs_ = QImage();
}

QRect FacePainter::refresh(const Face &face, QSize windowSize, qreal devicePixelRatio,
                           const QImage &picture)
{
    const LayerKey key{windowSize, devicePixelRatio};
    QRect changed;
    if (!(plateKey_ == key) || !plateDrawn_ || !(*plateDrawn_ == face.Rectangle1)) {
        plateKey_ = key;
        drawPlateLayer(face.Rectangle1, picture);
        plateDrawn_ = face.Rectangle1;
        changed = QRect(QPoint(0, 0), windowSize);
    }
    if (!(contentKey_ == key) || !contentDrawn_ || !(*contentDrawn_ == face.content)) {
        const bool anew = !(contentKey_ == key);
        contentKey_ = key;
        changedRows_ = {0, -1};
        drawContentLayer(face.content);
        contentDrawn_ = face.content;
        // The rows composed anew, in window pixels.
        if (anew)
            changed = QRect(QPoint(0, 0), windowSize);
        else if (changedRows_.second >= changedRows_.first) {
            const int top = static_cast<int>(std::floor(changedRows_.first / devicePixelRatio));
            const int bottom =
                static_cast<int>(std::ceil((changedRows_.second + 1) / devicePixelRatio));
            changed |= QRect(0, top, windowSize.width(), bottom - top);
        }
    }
    return changed;
}

void FacePainter::paint(QPainter &painter, const Face &face, QSize windowSize,
                        qreal devicePixelRatio, const QImage &picture)
{
    refresh(face, windowSize, devicePixelRatio, picture);
    painter.drawImage(QPointF(0, 0), plateLayer_);
    painter.drawImage(QPointF(0, 0), contentLayer_);
}

void FacePainter::drawPlateLayer(const Plate &plate, const QImage &picture)
{
    const QSize pixels = plateKey_.size * plateKey_.devicePixelRatio;
    plateLayer_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    plateLayer_.setDevicePixelRatio(plateKey_.devicePixelRatio);
    plateLayer_.fill(Qt::transparent);
    const QRectF plateRect = perchlet::plateRect(plateKey_.size);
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
    const QImage shadow = makeShadow(silhouette, colors::Black, design::ShadowOpacity,
                                     shadowBlurRadius(plateKey_.devicePixelRatio));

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

// A text laid out once and drawn from its glyphs until it changes: a tick
// changes two or three of the seven texts.
void FacePainter::drawText(QPainter &painter, int index, const FaceText &text, const QRectF &box,
                           bool tight)
{
    if (text.text.empty() || qAlpha(text.color) == 0)
        return;
    PreparedText &prepared = preparedTexts_[static_cast<std::size_t>(index)];
    const QTransform transform = painter.transform();
    if (!prepared.text || !(*prepared.text == text) || prepared.transform != transform) {
        static const QStringList families = faceFontFamilies();
        prepared.font = QFont();
        prepared.font.setFamilies(families);
        // The clock line sets its characters a tenth of a pixel closer, which
        // keeps the date and time on one row with the Japanese faces of Linux.
        if (tight)
            prepared.font.setLetterSpacing(QFont::AbsoluteSpacing, -0.1);
        prepared.font.setPixelSize(text.fontSize);
        prepared.font.setBold(text.bold);
        prepared.font.setItalic(text.italic);
        prepared.font.setUnderline(text.underline);
        prepared.font.setStrikeOut(text.strikeOut);
        // Long texts wrap onto further lines beyond the row rather than being cut.
        QTextOption option(text.align == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft);
        option.setWrapMode(QTextOption::WordWrap);
        prepared.staticText.setTextFormat(Qt::PlainText);
        prepared.staticText.setTextOption(option);
        prepared.staticText.setTextWidth(box.width());
        prepared.staticText.setText(QString::fromStdString(text.text));
        prepared.staticText.prepare(transform, prepared.font);
        prepared.text = text;
        prepared.transform = transform;
    }
    painter.setFont(prepared.font);
    painter.setPen(toColor(text.color));
    const double height = prepared.staticText.size().height();
    painter.drawStaticText(QPointF(box.left(), box.top() + (box.height() - height) / 2),
                           prepared.staticText);
}

void FacePainter::drawContentLayer(const FaceContent &content)
{
    const QSize pixels = contentKey_.size * contentKey_.devicePixelRatio;
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(contentKey_.devicePixelRatio);
    layer.fill(Qt::transparent);

    const QRectF area = contentRect(contentKey_.size);
    if (area.width() > 0 && area.height() > 0) {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(area.topLeft());
        painter.scale(area.width() / design::ContentWidth, area.height() / design::ContentHeight);

        drawText(painter, 0, content.Text1, QRectF(0, 0, design::ContentWidth, 30), false);
        double rowTop = design::FirstRowTop;
        int textIndex = 1;
        for (const FaceRow &row : faceRows) {
            if (row.kind == RowKind::Text)
                drawText(painter, textIndex++, content.*(row.text),
                         QRectF(0, rowTop, design::RowWidth, design::RowHeight),
                         row.text == &FaceContent::Label1);
            else
                drawBar(painter, content.*(row.bar), rowTop);
            rowTop += design::RowHeight;
        }
    }

    composeContent(std::move(layer), content.ShadowEffect1);
}

// Lays the content over its shadow. Only the rows whose pixels changed since
// the last layer, and the rows their shadow reaches, are computed again.
void FacePainter::composeContent(QImage glyphs, const DropShadow &shadow)
{
    if (!shadow.enabled) {
        changedRows_ = {0, glyphs.height() - 1};
        contentLayer_ = glyphs;
        glyphs_ = std::move(glyphs);
        shadowDrawn_ = shadow;
        return;
    }
    const int width = glyphs.width();
    const int height = glyphs.height();
    const int radius = shadowBlurRadius(contentKey_.devicePixelRatio);
    const bool anew = glyphs_.size() != glyphs.size() || !shadowDrawn_ ||
                      !(*shadowDrawn_ == shadow) || contentBlur_.radius() != radius ||
                      contentLayer_.size() != glyphs.size();
    if (anew) {
        contentBlur_.reset(width, height, radius);
        shadowPixels_ = shadowPixels(shadow.color, design::ShadowOpacity);
        shadowDrawn_ = shadow;
        contentLayer_ = QImage(glyphs.size(), QImage::Format_ARGB32_Premultiplied);
        contentLayer_.setDevicePixelRatio(glyphs.devicePixelRatio());
    }

    // Runs of changed rows: their alpha goes to the blur.
    std::vector<char> compose(static_cast<std::size_t>(height), anew ? 1 : 0);
    const QPoint offset = shadowOffset() * glyphs.devicePixelRatio();
    const auto bytesPerLine = static_cast<std::size_t>(width) * sizeof(QRgb);
    int y = 0;
    while (y < height) {
        const auto changed = [&](int row) {
            return anew || std::memcmp(glyphs.constScanLine(row), glyphs_.constScanLine(row),
                                       bytesPerLine) != 0;
        };
        if (!changed(y)) {
            ++y;
            continue;
        }
        const int first = y;
        while (y < height && changed(y))
            ++y;
        const int last = y - 1;
        for (int row = first; row <= last; ++row) {
            const auto *line = reinterpret_cast<const QRgb *>(glyphs.constScanLine(row));
            std::uint8_t *alpha = contentBlur_.sourceRow(row);
            for (int x = 0; x < width; ++x)
                alpha[x] = static_cast<std::uint8_t>(qAlpha(line[x]));
            compose[static_cast<std::size_t>(row)] = 1;
        }
        const auto [firstBlurred, lastBlurred] = contentBlur_.update(first, last);
        for (int row = firstBlurred + offset.y(); row <= lastBlurred + offset.y(); ++row)
            if (row >= 0 && row < height)
                compose[static_cast<std::size_t>(row)] = 1;
    }

    for (int row = 0; row < height; ++row) {
        if (!compose[static_cast<std::size_t>(row)])
            continue;
        changedRows_.first = changedRows_.second < changedRows_.first ? row : changedRows_.first;
        changedRows_.second = row;
        const auto *glyph = reinterpret_cast<const QRgb *>(glyphs.constScanLine(row));
        auto *out = reinterpret_cast<QRgb *>(contentLayer_.scanLine(row));
        const int shadowRow = row - offset.y();
        const std::uint8_t *alpha =
            shadowRow >= 0 && shadowRow < height ? contentBlur_.blurredRow(shadowRow) : nullptr;
        for (int x = 0; x < width; ++x) {
            const int shadowColumn = x - offset.x();
            const QRgb under = alpha && shadowColumn >= 0 && shadowColumn < width
                                   ? shadowPixels_[alpha[shadowColumn]]
                                   : 0;
            out[x] = over(glyph[x], under);
        }
    }
    glyphs_ = std::move(glyphs);
}

} // namespace perchlet
