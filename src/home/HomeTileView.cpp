#include "HomeTileView.h"

#include "ui/Theme.h"

#include "kit/ui/Image.h"
#include "kit/ui/Label.h"

namespace home {

namespace {
// Tile frames on a panel of width w: the booking tile large on the left,
// four small ones to its right, two wide ones below; a little taller
// than what the page shows at once, so the arrow has something to hint at.
QList<QRectF> tileFrames(double w) {
    const double half = w / 2, quarter = w / 4;
    return {QRectF(0, 0, half, 200),
            QRectF(half, 0, quarter, 100),
            QRectF(half + quarter, 0, quarter, 100),
            QRectF(half, 100, quarter, 100),
            QRectF(half + quarter, 100, quarter, 100),
            QRectF(0, 200, half, 140),
            QRectF(half, 200, half, 140)};
}
} // namespace

HomeTileView::HomeTileView(double width, const QList<HomeBtnInfo>& tiles, QWidget* parent) : kit::View(parent) {
    const QList<QRectF> frames = tileFrames(width);
    setFrame(QRectF(0, 0, width, 340));
    setBackgroundColor(Qt::white);
    for (int i = 0; i < tiles.size() && i < frames.size(); ++i) {
        const QRectF f = frames[i];
        auto* button = new kit::Button(f, this);
        button->setBackgroundColor(Qt::white);
        button->setBorderColor(ui::theme::tileBorder());
        button->setBorderWidth(0.5);
        const bool large = i == 0;
        const double icon = large ? 64 : 36;
        // Picture and title lie over the button and let touches through to it.
        auto* picture = new kit::ImageView(
            QRectF(f.x() + (f.width() - icon) / 2, f.y() + (f.height() - icon - 22) / 2, icon, icon), this);
        // The bundle has each tile's picture at the size shown here for a
        // screen of one pixel a point: decoded and drawn as it is.
        const double pixelsPerPoint = kit::Image::displayPixelsPerPoint();
        picture->setImage(kit::Image::named(tiles[i].imageName, pixelsPerPoint));
        picture->setHighlightedImage(kit::Image::named(tiles[i].imageNamePress, pixelsPerPoint));
        picture->setUserInteractionEnabled(false);
        auto* title = new kit::Label(QRectF(f.x(), picture->frame().bottom() + 6, f.width(), 18), this);
        title->setText(tiles[i].title);
        title->setFont(large ? ui::theme::bodyFont() : ui::theme::captionFont());
        title->setTextColor(ui::theme::tileTitle());
        title->setTextAlignment(Qt::AlignCenter);
        title->setUserInteractionEnabled(false);
        QPointer<kit::ImageView> shown(picture);
        button->addAction(kit::ControlEvent::TouchDown, [shown] {
            if (shown) shown->setHighlighted(true);
        });
        for (auto event : {kit::ControlEvent::TouchUpInside, kit::ControlEvent::TouchUpOutside})
            button->addAction(event, [shown] {
                if (shown) shown->setHighlighted(false);
            });
        m_buttons << button;
    }
}

QList<kit::Button*> HomeTileView::buttons() const {
    QList<kit::Button*> out;
    for (const auto& b : m_buttons) out << b.data();
    return out;
}

} // namespace home
