// The pictures compiled in as pixels are the resource list's PNG files, pixel for pixel,
// and the status window is built from them without loading any image format plugin.
#include "ui/toolkit/BuiltInImage.h"
#include "ui/toolkit/CommandImages.h"

#include <QImage>

#include <gtest/gtest.h>

namespace hvx {
namespace {

TEST(BuiltInImage, EveryPictureOfTheResourceListIsItsPngPixelForPixel) {
    EnsureToolkitResources();
    ASSERT_GE(kBuiltInPictureCount, 11u) << "the icons and both bitmaps";
    for (std::size_t i = 0; i < kBuiltInPictureCount; ++i) {
        const QString name = QString::fromLatin1(kBuiltInPictures[i].name);
        const QImage decoded = QImage(name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_FALSE(decoded.isNull()) << name.toStdString();
        const QImage built = BuiltInImage(name);
        EXPECT_EQ(built.size(), decoded.size()) << name.toStdString();
        EXPECT_TRUE(built == decoded) << name.toStdString();
    }
    EXPECT_TRUE(BuiltInImage(QStringLiteral(":/hvx/icons/0.png")).isNull());
    EXPECT_TRUE(BuiltInImage(QString()).isNull());

    // A copy painted on is its own: the table stays as it was.
    QImage copy = BuiltInImage(QStringLiteral(":/hvx/icons/128.png"));
    copy.fill(Qt::red);
    EXPECT_FALSE(copy == BuiltInImage(QStringLiteral(":/hvx/icons/128.png")));
}

TEST(BuiltInImage, TheProgramIconHasBothSizes) {
    const QIcon icon = ResourceIcon(128);
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(ResourceIcon(1).isNull());
}

} // namespace
} // namespace hvx
