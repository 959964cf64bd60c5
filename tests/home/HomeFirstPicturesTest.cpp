// The home page's first pictures on a screen of one pixel a point: each comes
// from a plain file of its own (nothing halved at start), and a tile's has
// exactly the pixels its tile shows (nothing scaled when it is painted).

#include "home/HomePageViewController.h"
#include "home/HomeTileView.h"

#include "kit/foundation/Bundle.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"

#include <QFileInfo>
#include <gtest/gtest.h>

TEST(HomeFirstPictures, AScreenOfOnePixelAPointTakesPlainFilesOfTheShownSize) {
    for (const QString& name : home::HomePageViewController::firstPictures().forScreen) {
        EXPECT_TRUE(QFileInfo::exists(kit::Bundle::resourcePath() + QStringLiteral("/images/") + name)) << name.toStdString();
        EXPECT_EQ(kit::Image::named(name, 1.0).scale(), 1.0) << name.toStdString();
    }

    home::HomePageViewController page;
    const QList<home::HomeBtnInfo>& tiles = page.tiles();
    home::HomeTileView panel(320, tiles);
    const QList<kit::ImageView*> pictures = panel.findChildren<kit::ImageView*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(pictures.size(), tiles.size());
    for (int i = 0; i < tiles.size(); ++i) {
        const QSize shown = pictures[i]->frame().size().toSize();
        for (const QString& name : {tiles[i].imageName, tiles[i].imageNamePress})
            EXPECT_EQ(kit::Image::named(name, 1.0).pixels().size(), shown) << name.toStdString();
    }
}
