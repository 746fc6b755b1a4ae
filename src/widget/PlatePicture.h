#pragma once

// The plate's background picture, decoded no larger than the plate shows it:
// a photo of many megapixels costs the memory of the plate, not of the photo,
// and stays within the image decoder's allocation limit.

#include <QImage>
#include <QSize>
#include <QString>

namespace perchlet {

class PlatePicture
{
public:
    // Reads the file anew for a plate of the given device pixels. False when
    // it cannot be decoded; the picture held before stays.
    bool load(const QString &file, QSize platePixels);
    // Whether a plate of these device pixels wants the last file loaded
    // decoded at another size than it was last tried at.
    bool wantsDecoding(QSize platePixels) const;
    // Decodes the last file loaded again for the plate. False when it cannot
    // be decoded (the picture held stays, and that size is not tried again).
    bool decodeFor(QSize platePixels);

    const QImage &image() const { return image_; }

private:
    QString file_;
    QSize sourceSize_; // invalid while the decoder cannot tell it beforehand
    QSize triedSize_;  // the size of the last decoding tried
    QImage image_;
};

// The size a picture of sourceSize is decoded at for a plate of platePixels:
// each side as the plate's, as the picture is stretched over it, but never
// beyond the picture's own, so a small picture keeps its own pixels.
QSize pictureDecodeSize(QSize sourceSize, QSize platePixels);

} // namespace perchlet
