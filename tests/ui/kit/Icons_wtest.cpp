#include "ui/kit/Icons.h"

#include "platform/AppResources.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <filesystem>

namespace tavren {
namespace {

// Share of pixels with any coverage, and whether every covered pixel has the tint's hue.
struct Coverage {
    int covered = 0;
    bool onlyTint = true;
};

Coverage coverageOf(const QImage& image, QColor tint)
{
    Coverage result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 0) {
                continue;
            }
            ++result.covered;
            // Premultiplied edges round; compare the unpremultiplied colour loosely.
            if (pixel.alpha() > 64 && (std::abs(pixel.red() - tint.red()) > 8 || std::abs(pixel.green() - tint.green()) > 8
                                       || std::abs(pixel.blue() - tint.blue()) > 8)) {
                result.onlyTint = false;
            }
        }
    }
    return result;
}

// Pixels of `icon` laid over `tray` whose lightness differs from the tray's by more than a
// third of the whole range: what reads as a shape from arm's length.
int standingOut(const QPixmap& icon, QColor tray)
{
    QImage glyph = icon.toImage();
    glyph.setDevicePixelRatio(1);   // pixel for pixel
    QImage laid(glyph.size(), QImage::Format_ARGB32_Premultiplied);
    laid.fill(tray);
    {
        QPainter painter(&laid);
        painter.drawImage(0, 0, glyph);
    }
    int count = 0;
    for (int y = 0; y < laid.height(); ++y) {
        for (int x = 0; x < laid.width(); ++x) {
            count += std::abs(laid.pixelColor(x, y).lightness() - tray.lightness()) > 85 ? 1 : 0;
        }
    }
    return count;
}

TEST(Icons, TheTrayIconReadsOnLightAndDarkTrays)
{
    const QIcon icon = icons::trayIcon();
    ASSERT_FALSE(icon.isNull());
    const struct {
        const char* tray;
        QColor colour;
    } trays[] = {{"white", QColor(255, 255, 255)}, {"light grey", QColor(232, 232, 232)},
                 {"mid grey", QColor(128, 128, 128)}, {"dark grey", QColor(48, 48, 48)}, {"black", QColor(0, 0, 0)}};
    for (const int side : {16, 22, 24}) {
        for (const qreal ratio : {1.0, 2.0}) {
            const QPixmap image = icon.pixmap(QSize(side, side), ratio);
            ASSERT_EQ(image.size(), QSize(qCeil(side * ratio), qCeil(side * ratio))) << side << "@" << ratio;
            const int area = image.width() * image.height();
            for (const auto& tray : trays) {
                // A fifth of the square stands out on every tray.
                EXPECT_GT(standingOut(image, tray.colour), area / 5) << tray.tray << " tray, " << side << "@" << ratio;
            }
        }
    }
}

TEST(Icons, EveryIconFileDrawsInTheTintAtEachScale)
{
    const auto folder = applicationResourceFolder("Icons");
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".svg" || entry.path().stem() == "AppIcon"
            || entry.path().stem() == "MenuBarIcon") {
            continue;
        }
        ++count;
        const std::string name = entry.path().stem().string();
        const QColor tint(40, 200, 120);
        for (const qreal ratio : {1.0, 2.0, 1.5}) {
            const QPixmap pixmap = icons::pixmap(name, QSize(24, 24), tint, ratio);
            ASSERT_FALSE(pixmap.isNull()) << name;
            // Drawn at device pixels, so that HiDPI screens get sharp edges, not scaled-up ones.
            EXPECT_EQ(pixmap.size(), QSize(qCeil(24 * ratio), qCeil(24 * ratio))) << name;
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio) << name;
            const Coverage coverage = coverageOf(pixmap.toImage(), tint);
            EXPECT_GT(coverage.covered, pixmap.width() * pixmap.height() / 40) << name << " draws almost nothing";
            EXPECT_TRUE(coverage.onlyTint) << name << " keeps colours of its own";
        }
    }
    EXPECT_GE(count, 50);
}

TEST(Icons, NamesTheWindowsUseExist)
{
    for (const char* name : {"mic.fill", "mic.slash.fill", "video.fill", "video.slash.fill", "display", "window",
                             "rectangle.dashed", "pause.fill", "play.fill", "stop.fill", "trash", "arrow.counterclockwise",
                             "checkmark.circle.fill", "xmark.circle.fill", "exclamationmark.triangle.fill",
                             "shield.checkered", "rectangle.dashed.badge.record", "hand.point.up.left.fill",
                             "gearshape.fill", "square.and.arrow.up", "folder", "MenuBarIcon"}) {
        EXPECT_TRUE(icons::iconFile(name).has_value()) << name;
    }
    EXPECT_FALSE(icons::iconFile("no.such.icon").has_value());
    EXPECT_TRUE(icons::pixmap("no.such.icon", QSize(16, 16), Qt::white, 1).isNull());
}

TEST(Icons, PaintCentresTheIconInItsRectAtThePainterScale)
{
    QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        icons::paint(painter, QRectF(10, 10, 20, 20), "stop.fill", Qt::red);
    }
    // stop.fill is a rounded square covering the middle of its box: the middle of the
    // 20-point rect (device pixels 40,40) is red, outside the rect nothing is drawn.
    EXPECT_EQ(canvas.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(70, 70).alpha(), 0);
    EXPECT_EQ(canvas.pixelColor(15, 15).alpha(), 0);
    EXPECT_FALSE(icons::applicationIcon().isNull());
}

} // namespace
} // namespace tavren
