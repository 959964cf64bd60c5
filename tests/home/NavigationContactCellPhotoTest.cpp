// The hospital card's photo: only over http(s), fetched by the picture
// loader (never on the main thread here), and a photo that arrives after a
// newer configuration asked for another is dropped.

#include "HeldImageLoader.h"

#include "home/Hospital.h"
#include "home/NavigationContactCell.h"

#include "kit/foundation/RemoteImageLoader.h"
#include "kit/ui/Button.h"

#include <gtest/gtest.h>

namespace {

QImage filled(const QColor& color) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

home::HospitalPtr hospitalWithPhoto(const QString& photo) {
    auto h = std::make_shared<home::Hospital>();
    h->setDic({{"hospitalName", "湖滨院区"}, {"hospitalPhoto", photo}, {"hospitalPhone", "0571-1"}});
    return h;
}

} // namespace

TEST(NavigationContactCellPhotoTest, OnlyTheNewestRequestedHttpPhotoShows) {
    HeldImageLoader loader;
    home::NavigationContactCell cell(QStringLiteral("card"), QSizeF(300, 125));
    cell.setContantCell(hospitalWithPhoto("https://127.0.0.1:9/old.png"));
    cell.setContantCell(hospitalWithPhoto("https://127.0.0.1:9/new.png"));
    ASSERT_EQ(loader.requests.size(), 2);
    loader.requests[1].second(filled(Qt::green));
    loader.requests[0].second(filled(Qt::red));   // the older photo comes late
    const QImage shown = cell.icon()->backgroundImage(kit::ControlState::Normal).pixels();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(Qt::green));

    // Addresses that are not http(s) are never fetched, and clear the photo.
    for (const char* address : {"file:///etc/hosts", "ftp://127.0.0.1/p.png", "javascript:alert(1)", ""}) {
        cell.setContantCell(hospitalWithPhoto(QString::fromLatin1(address)));
        EXPECT_EQ(loader.requests.size(), 2) << address;
        EXPECT_TRUE(cell.icon()->backgroundImage(kit::ControlState::Normal).isNull()) << address;
    }
}
