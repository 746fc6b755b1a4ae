#include "FacePainter.h"

#include "ShadowBlur.h"
#include "SystemFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextOption>
#include <QtMath>
#include <algorithm>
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
    QStringList families;
    for (const std::string &family : japaneseFontFamilies())
        families << QString::fromStdString(family);
    families << QApplication::font().family();
    return families;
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
        changedColumns_ = {0, -1};
        drawContentLayer(face.content, anew);
        contentDrawn_ = face.content;
        // The pixels composed anew, in window pixels.
        if (anew)
            changed = QRect(QPoint(0, 0), windowSize);
        else if (changedRows_.second >= changedRows_.first &&
                 changedColumns_.second >= changedColumns_.first) {
            const auto toWindow = [devicePixelRatio](std::pair<int, int> span) {
                return std::pair{static_cast<int>(std::floor(span.first / devicePixelRatio)),
                                 static_cast<int>(std::ceil((span.second + 1) / devicePixelRatio))};
            };
            const auto [top, bottom] = toWindow(changedRows_);
            const auto [left, right] = toWindow(changedColumns_);
            changed |= QRect(left, top, right - left, bottom - top);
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
void FacePainter::prepareText(QPainter &painter, int index, const FaceText &text, const QRectF &box,
                              bool tight, bool keptWithinRow)
{
    PreparedText &prepared = preparedTexts_[static_cast<std::size_t>(index)];
    if (text.text.empty() || qAlpha(text.color) == 0)
        return;
    const QTransform transform = painter.transform();
    if (prepared.text && *prepared.text == text && prepared.transform == transform)
        return;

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
    // Long texts wrap onto further lines rather than being cut; a text kept
    // within its row breaks anywhere when a word is wider than the row.
    QTextOption option(text.align == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft);
    option.setWrapMode(keptWithinRow ? QTextOption::WrapAtWordBoundaryOrAnywhere
                                     : QTextOption::WordWrap);
    prepared.staticText.setTextFormat(Qt::PlainText);
    prepared.staticText.setTextOption(option);
    prepared.staticText.setTextWidth(box.width());

    // Laid out for the font and the transform the painter draws it with (the
    // painter's font as resolved for its device, the transform without its
    // translation): drawing it then takes the glyphs as they are, and its size
    // is the size it is drawn at.
    const auto layOut = [&painter, &prepared](const QString &shown) {
        prepared.staticText.setText(shown);
        painter.setFont(prepared.font);
        const QTransform combined = painter.combinedTransform();
        const QTransform layout(combined.m11(), combined.m12(), combined.m13(), combined.m21(),
                                combined.m22(), combined.m23(), 0, 0, combined.m33());
        prepared.staticText.prepare(layout, painter.font());
        return prepared.staticText.size();
    };
    const auto fits = [&box](QSizeF size) {
        return size.height() <= box.height() && size.width() <= box.width();
    };

    const QString whole = QString::fromStdString(text.text);
    QSizeF size = layOut(whole);
    if (keptWithinRow && !fits(size)) {
        // Smaller type first, then as much of the text as fits, ending in "…".
        int fontSize = text.fontSize;
        while (!fits(size) && fontSize > design::SmallestFontSize) {
            prepared.font.setPixelSize(--fontSize);
            size = layOut(whole);
        }
        if (!fits(size)) {
            // Cut only between whole characters (an emoji or a letter with its
            // marks stays whole): the longest beginning that fits with "…".
            std::vector<qsizetype> ends;
            QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, whole);
            for (qsizetype end = characters.toNextBoundary(); end > 0 && end < whole.size();
                 end = characters.toNextBoundary())
                ends.push_back(end);
            const auto shortened = [&whole](qsizetype end) {
                return whole.left(end).trimmed() + QChar(0x2026);
            };
            std::size_t low = 0;
            std::size_t high = ends.size();
            // ends[low - 1] fits (or low is 0); ends[high] and beyond do not.
            while (low < high) {
                const std::size_t middle = (low + high + 1) / 2;
                if (fits(layOut(shortened(ends[middle - 1]))))
                    low = middle;
                else
                    high = middle - 1;
            }
            layOut(low > 0 ? shortened(ends[low - 1]) : QString(QChar(0x2026)));
        }
    }
    prepared.text = text;
    prepared.transform = transform;
}

void FacePainter::drawText(QPainter &painter, int index, const FaceText &text, const QRectF &box,
                           bool keptWithinRow)
{
    if (text.text.empty() || qAlpha(text.color) == 0)
        return;
    const PreparedText &prepared = preparedTexts_[static_cast<std::size_t>(index)];
    painter.setFont(prepared.font);
    painter.setPen(toColor(text.color));
    const double height = prepared.staticText.size().height();
    if (keptWithinRow) {
        // Laid out to fit its row; the clip keeps any glyph that reaches
        // beyond its line's height there too.
        painter.save();
        painter.setClipRect(box, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    painter.drawStaticText(QPointF(box.left(), box.top() + (box.height() - height) / 2),
                           prepared.staticText);
    if (keptWithinRow)
        painter.restore();
}

namespace {

// Where each element of the content lies: its box or bar in the content's
// design units, the same at every window size.
struct ContentElement
{
    FaceText FaceContent::*text = nullptr;
    LevelBar FaceContent::*bar = nullptr;
    QRectF box;
    bool tight = false;
    int textIndex = 0;
    bool keptWithinRow = false;
};

constexpr std::size_t ContentElementCount = 10;

// Text1 above the rows, then the nine rows top to bottom.
const std::array<ContentElement, ContentElementCount> &contentLayout()
{
    static const std::array<ContentElement, ContentElementCount> elements = [] {
        std::array<ContentElement, ContentElementCount> laidOut;
        laidOut[0] = {&FaceContent::Text1, nullptr, QRectF(0, 0, design::ContentWidth, 30)};
        double rowTop = design::FirstRowTop;
        int textIndex = 1;
        std::size_t index = 1;
        for (const FaceRow &row : faceRows) {
            const QRectF box(0, rowTop, design::RowWidth, design::RowHeight);
            if (row.kind == RowKind::Text)
                laidOut[index] = {row.text,    nullptr,
                                  box,         row.text == &FaceContent::Label1,
                                  textIndex++, row.keptWithinRow};
            else
                laidOut[index] = {nullptr, row.bar, box};
            ++index;
            rowTop += design::RowHeight;
        }
        return laidOut;
    }();
    return elements;
}

} // namespace

// Lays out the texts for the painter as it stands and tells, for each element,
// the device rows it may put ink on.
std::array<FacePainter::Rows, FacePainter::ElementCount>
FacePainter::elementRowsOf(QPainter &painter, const FaceContent &content, const QRectF &area)
{
    static_assert(ContentElementCount == ElementCount);
    const double ratio = contentKey_.devicePixelRatio;
    const double scaleY = area.height() / design::ContentHeight;
    // Design units to device rows, with two rows to spare for antialiasing.
    const auto deviceRows = [&](double top, double bottom) -> Rows {
        return {static_cast<int>(std::floor(ratio * (area.top() + scaleY * top))) - 2,
                static_cast<int>(std::ceil(ratio * (area.top() + scaleY * bottom))) + 2};
    };
    const auto &elements = contentLayout();
    std::array<Rows, ElementCount> rows{};
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const ContentElement &element = elements[index];
        if (element.bar) {
            rows[index] = deviceRows(element.box.top() + design::BarMargin,
                                     element.box.bottom() - design::BarMargin);
            continue;
        }
        const FaceText &text = content.*(element.text);
        prepareText(painter, element.textIndex, text, element.box, element.tight,
                    element.keptWithinRow);
        if (text.text.empty() || qAlpha(text.color) == 0) {
            rows[index] = {0, -1};
            continue;
        }
        // Glyphs keep within their lines' height; half the font size more on
        // either side leaves room for any that do not.
        const double height =
            preparedTexts_[static_cast<std::size_t>(element.textIndex)].staticText.size().height();
        const double top = element.box.top() + (element.box.height() - height) / 2;
        rows[index] = deviceRows(top - text.fontSize / 2.0, top + height + text.fontSize / 2.0);
    }
    return rows;
}

// The device rows to draw again: those of each element that changed since the
// last layer, where it was and where it is now.
std::vector<char> FacePainter::changedBands(const FaceContent &content,
                                            const std::array<Rows, ElementCount> &rows,
                                            int height) const
{
    std::vector<char> dirty(static_cast<std::size_t>(height), 0);
    const auto mark = [&](Rows span) {
        for (int row = std::max(0, span.first); row <= std::min(height - 1, span.second); ++row)
            dirty[static_cast<std::size_t>(row)] = 1;
    };
    const FaceContent &before = *contentDrawn_;
    const auto &elements = contentLayout();
    for (std::size_t index = 0; index < elements.size(); ++index) {
        const ContentElement &element = elements[index];
        const bool same = element.bar ? content.*(element.bar) == before.*(element.bar)
                                      : content.*(element.text) == before.*(element.text);
        if (same && rows[index] == elementRows_[index])
            continue;
        mark(elementRows_[index]);
        mark(rows[index]);
    }
    return dirty;
}

// Clears each band of marked rows and draws every element reaching into it,
// in the usual order; with keepPrevious the rows are kept first for the
// shadow's update, and drawing is clipped to the band.
void FacePainter::paintBands(QImage &layer, QPainter &painter, const FaceContent &content,
                             const std::array<Rows, ElementCount> &rows,
                             const std::vector<char> &dirty, bool keepPrevious)
{
    const QRectF area = contentRect(contentKey_.size);
    const auto placeContent = [&painter, &area] {
        painter.translate(area.topLeft());
        painter.scale(area.width() / design::ContentWidth, area.height() / design::ContentHeight);
    };
    const auto &elements = contentLayout();
    const int height = layer.height();
    const int width = layer.width();
    int first = 0;
    while (first < height) {
        if (!dirty[static_cast<std::size_t>(first)]) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < height && dirty[static_cast<std::size_t>(last + 1)])
            ++last;
        const std::size_t bytesPerLine = static_cast<std::size_t>(layer.bytesPerLine());
        if (keepPrevious)
            std::memcpy(&previousRows_[static_cast<std::size_t>(first) * width],
                        layer.constScanLine(first),
                        bytesPerLine * static_cast<std::size_t>(last - first + 1));
        std::memset(layer.scanLine(first), 0,
                    bytesPerLine * static_cast<std::size_t>(last - first + 1));
        painter.resetTransform();
        if (keepPrevious)
            painter.setClipRect(QRect(0, first, width, last - first + 1));
        placeContent();
        for (std::size_t index = 0; index < elements.size(); ++index) {
            if (rows[index].second < first || rows[index].first > last)
                continue;
            const ContentElement &element = elements[index];
            if (element.bar)
                drawBar(painter, content.*(element.bar), element.box.top());
            else
                drawText(painter, element.textIndex, content.*(element.text), element.box,
                         element.keptWithinRow);
        }
        first = last + 1;
    }
}

// Draws the content without its shadow. When only some texts or bars changed
// since the last layer, the last layer is kept and only the bands of rows they
// cover, before and after the change, are cleared and drawn again, clipped to
// the band; every element reaching into a band is drawn there in its usual
// order, so the band holds the same pixels as a layer drawn whole.
void FacePainter::drawContentLayer(const FaceContent &content, bool anew)
{
    const QSize pixels = contentKey_.size * contentKey_.devicePixelRatio;
    const QRectF area = contentRect(contentKey_.size);
    if (area.width() <= 0 || area.height() <= 0) {
        QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(contentKey_.devicePixelRatio);
        layer.fill(Qt::transparent);
        elementRows_.fill({0, -1});
        composeContent(std::move(layer), content.ShadowEffect1);
        return;
    }

    // Only at a whole-pixel ratio of 1 are the bands' clip edges the layer's
    // pixel edges; at other ratios the layer is drawn whole.
    QImage layer;
    const bool partial =
        !anew && contentKey_.devicePixelRatio == 1 && contentDrawn_ && glyphs_.size() == pixels;
    if (partial) {
        // Drawn over in place; the rows drawn again are kept first.
        layer = std::move(glyphs_);
        glyphs_ = QImage();
        previousRows_.resize(static_cast<std::size_t>(pixels.width()) * pixels.height());
    } else {
        layer = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(contentKey_.devicePixelRatio);
    }
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(area.topLeft());
    painter.scale(area.width() / design::ContentWidth, area.height() / design::ContentHeight);

    const std::array<Rows, ElementCount> rows = elementRowsOf(painter, content, area);
    std::vector<char> dirty = partial
                                  ? changedBands(content, rows, pixels.height())
                                  : std::vector<char>(static_cast<std::size_t>(pixels.height()), 1);
    elementRows_ = rows;
    paintBands(layer, painter, content, rows, dirty, partial);
    painter.end();

    composeContent(std::move(layer), content.ShadowEffect1, partial ? &dirty : nullptr);
}

// Lays the content over its shadow. Only the pixels that changed since the
// last layer, and those their shadow reaches, are computed again.
void FacePainter::composeContent(QImage glyphs, const DropShadow &shadow,
                                 const std::vector<char> *redrawn)
{
    if (!shadow.enabled) {
        changedRows_ = {0, glyphs.height() - 1};
        changedColumns_ = {0, glyphs.width() - 1};
        contentLayer_ = glyphs;
        glyphs_ = std::move(glyphs);
        shadowDrawn_ = shadow;
        return;
    }
    const int width = glyphs.width();
    const int height = glyphs.height();
    const int radius = shadowBlurRadius(contentKey_.devicePixelRatio);
    // Drawn over in place, the layer kept its size and the rows drawn again
    // are in previousRows_; drawn anew, it is compared with the last one.
    const bool sizeKept = redrawn ? true : glyphs_.size() == glyphs.size();
    const bool anew = !sizeKept || !shadowDrawn_ || !(*shadowDrawn_ == shadow) ||
                      contentBlur_.radius() != radius || contentLayer_.size() != glyphs.size();
    if (anew) {
        contentBlur_.reset(width, height, radius);
        shadowPixels_ = shadowPixels(shadow.color, design::ShadowOpacity);
        shadowDrawn_ = shadow;
        contentLayer_ = QImage(glyphs.size(), QImage::Format_ARGB32_Premultiplied);
        contentLayer_.setDevicePixelRatio(glyphs.devicePixelRatio());
    }

    // The first and last changed column of each row; none when first > last.
    using Span = std::pair<int, int>;
    const Span none{width, -1};
    const auto join = [](Span &span, Span other) {
        span = {std::min(span.first, other.first), std::max(span.second, other.second)};
    };
    std::vector<Span> changed(static_cast<std::size_t>(height), anew ? Span{0, width - 1} : none);
    if (!anew) {
        const auto bytesPerLine = static_cast<std::size_t>(width) * sizeof(QRgb);
        for (int row = 0; row < height; ++row) {
            if (redrawn && !(*redrawn)[static_cast<std::size_t>(row)])
                continue;
            const auto *now = reinterpret_cast<const QRgb *>(glyphs.constScanLine(row));
            const auto *before = redrawn
                                     ? &previousRows_[static_cast<std::size_t>(row) * width]
                                     : reinterpret_cast<const QRgb *>(glyphs_.constScanLine(row));
            if (std::memcmp(now, before, bytesPerLine) == 0)
                continue;
            int left = 0;
            while (now[left] == before[left])
                ++left;
            int right = width - 1;
            while (now[right] == before[right])
                --right;
            changed[static_cast<std::size_t>(row)] = {left, right};
        }
    }

    // Runs of changed rows: their alpha goes to the blur. Changed rows a few
    // rows apart (the strokes of a changed digit leave gaps) join one run, so
    // that the blur's start-up at either end of a run is paid once.
    std::vector<Span> compose(changed);
    const QPoint offset = shadowOffset() * glyphs.devicePixelRatio();
    const int joinGap = 4 * radius;
    const auto isChanged = [&](int row) {
        return changed[static_cast<std::size_t>(row)].first <=
               changed[static_cast<std::size_t>(row)].second;
    };
    int y = 0;
    while (y < height) {
        if (!isChanged(y)) {
            ++y;
            continue;
        }
        const int first = y;
        int last = y;
        Span columns = changed[static_cast<std::size_t>(y)];
        for (++y; y < height && y - last <= joinGap; ++y) {
            if (isChanged(y)) {
                last = y;
                join(columns, changed[static_cast<std::size_t>(y)]);
            }
        }
        y = last + 1;
        for (int row = first; row <= last; ++row) {
            const auto [left, right] = changed[static_cast<std::size_t>(row)];
            const auto *line = reinterpret_cast<const QRgb *>(glyphs.constScanLine(row));
            std::uint8_t *alpha = contentBlur_.sourceRow(row);
            for (int x = left; x <= right; ++x)
                alpha[x] = static_cast<std::uint8_t>(qAlpha(line[x]));
        }
        const ShadowBlur::Area blurred =
            contentBlur_.update(first, last, columns.first, columns.second);
        const Span shadowColumns{std::max(0, blurred.firstColumn + offset.x()),
                                 std::min(width - 1, blurred.lastColumn + offset.x())};
        for (int row = blurred.firstRow + offset.y(); row <= blurred.lastRow + offset.y(); ++row)
            if (row >= 0 && row < height && shadowColumns.first <= shadowColumns.second)
                join(compose[static_cast<std::size_t>(row)], shadowColumns);
    }

    for (int row = 0; row < height; ++row) {
        const auto [left, right] = compose[static_cast<std::size_t>(row)];
        if (left > right)
            continue;
        changedRows_.first = changedRows_.second < changedRows_.first ? row : changedRows_.first;
        changedRows_.second = row;
        changedColumns_ = changedColumns_.second < changedColumns_.first
                              ? Span{left, right}
                              : Span{std::min(changedColumns_.first, left),
                                     std::max(changedColumns_.second, right)};
        const auto *glyph = reinterpret_cast<const QRgb *>(glyphs.constScanLine(row));
        auto *out = reinterpret_cast<QRgb *>(contentLayer_.scanLine(row));
        const int shadowRow = row - offset.y();
        // The columns the shadow reaches; the others take the glyphs alone.
        int shadowFirst = right + 1;
        int shadowEnd = right + 1;
        const std::uint8_t *alpha = nullptr;
        if (shadowRow >= 0 && shadowRow < height) {
            alpha = contentBlur_.blurredRow(shadowRow) - offset.x();
            shadowFirst = std::clamp(offset.x(), left, right + 1);
            shadowEnd = std::clamp(width + offset.x(), shadowFirst, right + 1);
        }
        for (int x = left; x < shadowFirst; ++x)
            out[x] = glyph[x];
        for (int x = shadowFirst; x < shadowEnd; ++x) {
            const QRgb top = glyph[x];
            // Most pixels have no glyph over the shadow.
            if (top == 0)
                out[x] = shadowPixels_[alpha[x]];
            else
                out[x] = over(top, shadowPixels_[alpha[x]]);
        }
        for (int x = shadowEnd; x <= right; ++x)
            out[x] = glyph[x];
    }
    glyphs_ = std::move(glyphs);
}

} // namespace perchlet
