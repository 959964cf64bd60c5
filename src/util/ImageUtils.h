#pragma once
// Image helpers: view snapshots, bundle images loaded without the image
// cache, stretchable button and panel backgrounds, upright redraws of camera
// pictures, and scaling before an upload.

#include "kit/ui/Image.h"

#include <QSizeF>
#include <QString>

namespace kit {
class ImageView;
class View;
}

namespace util {

class ImageUtils {
public:
    // The view rendered at the screen's scale.
    static kit::Image captureView(kit::View* view);
    // The bundle file of exactly that name (extension included), read
    // without entering the image cache; null when there is no such file.
    static kit::Image noCachedImageNamed(const QString& fileName);
    // A named image made stretchable with caps at half its width and height
    // (whole points, truncated).
    static kit::Image stretchableImageNamed(const QString& name);
    static kit::Image stretchableNotCachedImageNamed(const QString& fileName);
    // Pixels turned upright; an upright image comes back as it is.
    static kit::Image fixOrientation(const kit::Image& image);
    // The image itself when it fits `size` (or has no width or height);
    // otherwise exactly `size`, proportions not kept.
    static kit::Image scaleFromImage(const kit::Image& image, const QSizeF& size);
    // The text drawn in black Arial 20 at (10, 10) from the lower-left
    // corner; characters outside ASCII are left out.
    static kit::Image addText(const kit::Image& image, const QString& text);
    // Fits the image view's frame to its image's proportions.
    static void setImageCenterWihtImageView(kit::ImageView* imageView);

private:
    static kit::Image withHalfCaps(const kit::Image& image);
};

} // namespace util
