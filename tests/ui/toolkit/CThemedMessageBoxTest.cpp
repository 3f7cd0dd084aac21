// Message boxes take their pictures from the icon theme and put none on their buttons (the
// built-in fallback drew a green check and hand on OK).
#include "ui/toolkit/CThemedMessageBox.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QStyle>

#include <gtest/gtest.h>

namespace hvx {
namespace {

TEST(ThemedMessageBox, ButtonsCarryNoPicturesAndTheIconComesFromTheTheme) {
    if (!QFileInfo(QStringLiteral("/usr/share/icons/Adwaita/index.theme")).isFile())
        GTEST_SKIP() << "no icon theme installed (adwaita-icon-theme)";
    for (const auto kind : {QMessageBox::Information, QMessageBox::Warning, QMessageBox::Critical,
                            QMessageBox::Question}) {
        SCOPED_TRACE(int(kind));
        CThemedMessageBox box(kind, QStringLiteral("Halvex 5"), QStringLiteral("text"),
                              QMessageBox::Ok | QMessageBox::Cancel);
        box.show();
        ASSERT_EQ(box.buttons().size(), 2);
        for (QAbstractButton* b : box.buttons())
            EXPECT_TRUE(b->icon().isNull()) << b->text().toStdString();
        const QIcon themed = CThemedMessageBox::ThemeIcon(kind);
        ASSERT_FALSE(themed.isNull());
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        EXPECT_EQ(box.iconPixmap().toImage(),
                  themed.pixmap(QSize(size, size), box.devicePixelRatio()).toImage());
        // The theme's own picture, not the built-in fallback.
        EXPECT_TRUE(themed.name().startsWith(QStringLiteral("dialog-")))
            << themed.name().toStdString();
        EXPECT_NE(QIcon::themeName(), QStringLiteral("hicolor"));
        EXPECT_FALSE(QIcon::themeName().isEmpty());
        box.hide();
    }
    EXPECT_TRUE(CThemedMessageBox::ThemeIcon(QMessageBox::NoIcon).isNull());
}

} // namespace
} // namespace hvx
