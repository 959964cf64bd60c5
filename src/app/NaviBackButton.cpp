/*
 * Draws a fixed-size back button from two bundle pictures loaded once in the constructor. Painting
 * picks one by the pressed state and centres it at its size in points.
 */
#include "NaviBackButton.h"

#include "kit/foundation/Bundle.h"

#include <QFileInfo>
#include <QPainter>

namespace app {

NaviBackButton::NaviBackButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("naviBackButton"));
    setGeometry(0, 0, 30, 40);
    setFocusPolicy(Qt::NoFocus);
    m_normal = bundleImage(QStringLiteral("navi_default_back.png"));
    m_highlighted = bundleImage(QStringLiteral("navi_default_back_press.png"));
}

QImage NaviBackButton::bundleImage(const QString& fileName) {
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString ext = info.suffix().isEmpty() ? QStringLiteral("png") : info.suffix();
    // The double-scale picture first, as the phone's screen would take it.
    for (const QString& name : {base + QStringLiteral("@2x.") + ext, fileName}) {
        const QString path = kit::Bundle::pathForResource(QStringLiteral("images/") + name);
        QImage image(path);
        if (image.isNull()) image = QImage(kit::Bundle::pathForResource(name));
        if (image.isNull()) continue;
        if (name.contains(QLatin1String("@2x"))) image.setDevicePixelRatio(2.0);
        return image;
    }
    return {};
}

void NaviBackButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Without a pressed picture the normal one stays while the button is down.
    const QImage& image = isDown() && !m_highlighted.isNull() ? m_highlighted : m_normal;
    if (image.isNull()) return;
    // At ratio 2, 60 x 80 pixels become 30 x 40 points.
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    p.drawImage(target, image);
}

} // namespace app
