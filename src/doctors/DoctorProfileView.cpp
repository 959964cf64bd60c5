/*
 * Builds a photo and three labels at fixed positions on the first layout, then sends each photo
 * address either to the image loader or straight to the placeholder. The accessors return null
 * until that layout has run.
 */
#include "DoctorProfileView.h"

#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

DoctorProfileView::DoctorProfileView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    setBackgroundColor(Qt::transparent);
}

void DoctorProfileView::layoutSubviews() {
    kit::View::layoutSubviews();
    // The photo pointer doubles as the built flag. Later layouts stop here, so the parts are not
    // created twice and a name width set from outside is kept.
    if (m_header) return;
    m_header = new kit::ImageView(QRectF(15, 10, 60, 60));
    m_header->setBorderWidth(2);
    m_header->setBorderColor(Qt::white);
    m_header->setContentMode(kit::ContentMode::AspectFill);
    m_header->setCircular(true);
    addSubview(m_header);
    // The photo ends at 15 + 60 = 75, so text starting at 90 leaves a gap of 15. The lines run
    // from 18 to 42, 46 to 64 and 66 to 84 and do not overlap.
    m_lblName = new kit::Label(QRectF(90, 18, 100, 24));
    m_lblName->setFont(kit::boldSystemFont(19));
    m_lblName->setTextColor(Qt::white);
    addSubview(m_lblName);
    m_lblAcademic = new kit::Label(QRectF(90, 46, 220, 18));
    m_lblAcademic->setFont(kit::systemFont(13));
    m_lblAcademic->setTextColor(Qt::white);
    addSubview(m_lblAcademic);
    m_lblDepartment = new kit::Label(QRectF(90, 66, 220, 18));
    m_lblDepartment->setFont(kit::systemFont(13));
    m_lblDepartment->setTextColor(Qt::darkGray);
    addSubview(m_lblDepartment);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so each part
    // is shown explicitly.
    for (QWidget* w : {static_cast<QWidget*>(m_header), static_cast<QWidget*>(m_lblName),
                       static_cast<QWidget*>(m_lblAcademic), static_cast<QWidget*>(m_lblDepartment)})
        w->show();
}

void DoctorProfileView::setImageWithURL(const QString& address, const kit::Image& placeholder) {
    if (!m_header) return;
    // The address as text, escaped as a URL (UTF-8); the loader fetches and
    // decodes it off the main thread.
    const QUrl url = QUrl::fromUserInput(address);
    // The QUrl serves only as a check; the loader gets the original text. The placeholder is set
    // here because no load is started.
    if (address.isEmpty() || !url.isValid()) {
        m_header->setImage(placeholder);
        return;
    }
    m_header->setImageUrl(address, placeholder);
}
