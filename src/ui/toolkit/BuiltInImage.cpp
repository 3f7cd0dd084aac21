#include "ui/toolkit/BuiltInImage.h"

namespace hvx {

QImage BuiltInImage(const QString& name) {
    for (std::size_t i = 0; i < kBuiltInPictureCount; ++i) {
        const BuiltInPicture& picture = kBuiltInPictures[i];
        if (name != QLatin1String(picture.name))
            continue;
        // The table is read-only: the image shares it until someone paints on a copy.
        return QImage(reinterpret_cast<const uchar*>(picture.pixels), picture.width, picture.height,
                      picture.width * 4, QImage::Format_ARGB32_Premultiplied);
    }
    return QImage();
}

} // namespace hvx
