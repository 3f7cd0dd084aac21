#pragma once

#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace hvx {

// One picture of the toolkit's resource list, decoded at build time.
struct BuiltInPicture {
    const char* name; // its resource path, ":/hvx/icons/128.png"
    int width;
    int height;
    const std::uint32_t* pixels; // premultiplied ARGB, row by row
};

extern const BuiltInPicture kBuiltInPictures[];
extern const std::size_t kBuiltInPictureCount;

// The picture of the resource path `name` (":/hvx/icons/128.png"), without an image reader
// and so without loading any image format plugin; a null image for a name not listed.
QImage BuiltInImage(const QString& name);

} // namespace hvx
