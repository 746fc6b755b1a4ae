#include "PlatePicture.h"

#include <QImageReader>
#include <algorithm>
#include <utility>

namespace perchlet {

QSize pictureDecodeSize(QSize sourceSize, QSize platePixels)
{
    if (!sourceSize.isValid() || sourceSize.isEmpty())
        return sourceSize;
    return {std::clamp(platePixels.width(), 1, sourceSize.width()),
            std::clamp(platePixels.height(), 1, sourceSize.height())};
}

bool PlatePicture::load(const QString &file, QSize platePixels)
{
    file_ = file;
    sourceSize_ = QSize();
    triedSize_ = QSize();
    return decodeFor(platePixels);
}

bool PlatePicture::wantsDecoding(QSize platePixels) const
{
    if (file_.isEmpty() || !sourceSize_.isValid())
        return false;
    return pictureDecodeSize(sourceSize_, platePixels) != triedSize_;
}

bool PlatePicture::decodeFor(QSize platePixels)
{
    QImageReader reader(file_);
    sourceSize_ = reader.size();
    triedSize_ = pictureDecodeSize(sourceSize_, platePixels);
    // The decoder scales while it reads where it can (JPEG, PNG); a picture
    // no larger than the plate is read as it is.
    if (sourceSize_.isValid() && triedSize_ != sourceSize_)
        reader.setScaledSize(triedSize_);
    QImage image = reader.read();
    if (image.isNull())
        return false;
    image_ = std::move(image);
    return true;
}

} // namespace perchlet
