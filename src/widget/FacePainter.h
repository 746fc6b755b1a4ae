#pragma once

// Paints the face model: the plate with its drop shadow, and over it the
// content area (large text, labels, level bars) stretched from its design size
// of 192 x 264 by independent horizontal and vertical factors, with the text
// shadow under it. Both layers are cached and redrawn only when what they show
// has changed, so a tick that changes a few texts costs one content layer.

#include "Face.h"
#include "ShadowBlur.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QStaticText>
#include <QTransform>
#include <array>
#include <optional>
#include <utility>
#include <vector>

class QPainter;

namespace perchlet {

class FacePainter
{
public:
    // Brings the cached layers up to date with the face and returns the part
    // of the window that changed (empty when nothing did). picture is the
    // decoded background picture, used when the plate's fill is a picture.
    QRect refresh(const Face &face, QSize windowSize, qreal devicePixelRatio,
                  const QImage &picture);

    // Paints the whole window of the given size, refreshing the layers first.
    void paint(QPainter &painter, const Face &face, QSize windowSize, qreal devicePixelRatio,
               const QImage &picture);

    // Drops the cached layers (for example after the font changed).
    void invalidate();

    // The layers as last drawn, for tests and benchmarks.
    const QImage &plateLayer() const { return plateLayer_; }
    const QImage &contentLayer() const { return contentLayer_; }

private:
    struct LayerKey
    {
        QSize size;
        qreal devicePixelRatio = 1;
        bool operator==(const LayerKey &) const = default;
    };

    void drawPlateLayer(const Plate &plate, const QImage &picture);
    // The device rows a text or bar may have put ink on; none when first > last.
    using Rows = std::pair<int, int>;
    // The ten elements of the content in drawing order: Text1, then the nine
    // rows top to bottom.
    static constexpr int ElementCount = 10;

    void drawContentLayer(const FaceContent &content, bool anew);
    std::array<Rows, ElementCount> elementRowsOf(QPainter &painter, const FaceContent &content,
                                                 const QRectF &area);
    std::vector<char> changedBands(const FaceContent &content,
                                   const std::array<Rows, ElementCount> &rows, int height) const;
    void paintBands(QImage &layer, QPainter &painter, const FaceContent &content,
                    const std::array<Rows, ElementCount> &rows, const std::vector<char> &dirty,
                    bool keepPrevious);
    // redrawn: the rows drawn again over the last layer in place, whose former
    // pixels are in previousRows_; null when the layer was drawn anew.
    void composeContent(QImage glyphs, const DropShadow &shadow,
                        const std::vector<char> *redrawn = nullptr);
    void prepareText(QPainter &painter, int index, const FaceText &text, const QRectF &box,
                     bool tight, bool keptWithinRow);
    void drawText(QPainter &painter, int index, const FaceText &text, const QRectF &box,
                  bool keptWithinRow);

    // The seven texts as last laid out: Text1, then the labels top to bottom.
    struct PreparedText
    {
        std::optional<FaceText> text;
        QTransform transform;
        QFont font;
        QStaticText staticText;
    };
    std::array<PreparedText, 7> preparedTexts_;
    // The elements' rows as last drawn.
    std::array<Rows, ElementCount> elementRows_{};

    LayerKey plateKey_;
    std::optional<Plate> plateDrawn_;
    QImage plateLayer_;

    LayerKey contentKey_;
    std::optional<FaceContent> contentDrawn_;
    QImage contentLayer_;

    // The content without its shadow as last drawn, the shadow's blur kept
    // between ticks, and the shadow's pixel for each alpha.
    QImage glyphs_;
    std::vector<QRgb> previousRows_;
    ShadowBlur contentBlur_;
    std::optional<DropShadow> shadowDrawn_;
    std::array<QRgb, 256> shadowPixels_{};
    // Device rows and columns composed by the last refresh.
    std::pair<int, int> changedRows_{0, -1};
    std::pair<int, int> changedColumns_{0, -1};
};

// The font families of the face's texts, first choice first.
QStringList faceFontFamilies();

// Plate and content rectangles of a window, in window pixels.
QRectF plateRect(QSize windowSize);
QRectF contentRect(QSize windowSize);

// The drop shadows of the face and of its menu: distance 3 at 45 degrees as an
// offset in window pixels, and softness 0.3 as a blur radius in device pixels.
QPoint shadowOffset();
int shadowBlurRadius(qreal devicePixelRatio);

// A soft shadow of the image's alpha: blurred, tinted and faded.
QImage makeShadow(const QImage &source, Argb color, double opacity, int blurRadius);

} // namespace perchlet
