/*
 * Wraps a DoctorProfileView in a transparent, unselectable table cell. The constructor creates the
 * view and lays it out at once, later layouts fit it to the content view, and the photo setter and
 * the accessors forward to it.
 */
#include "DoctorProfileCell.h"

#include "DoctorProfileView.h"

#include "kit/ui/Image.h"

DoctorProfileCell::DoctorProfileCell(const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(kit::TableViewCell::Style::Default, reuseIdentifier, parent) {
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);
    m_profile = new DoctorProfileView(contentView()->bounds());
    contentView()->addSubview(m_profile);
    m_profile->show();
    // The header's parts exist once it is laid out, as the view's do.
    m_profile->layoutSubviews();
}

// The bounds used in the constructor may not be the row's final size, so the frame is taken again
// at each layout.
void DoctorProfileCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    m_profile->setFrame(contentView()->bounds());
}

void DoctorProfileCell::setImageWithURL(const QString& address, const kit::Image& placeholder) {
    m_profile->setImageWithURL(address, placeholder);
}

// These can be used straight after construction, because the constructor has already forced the
// layout that creates the parts.
kit::ImageView* DoctorProfileCell::header() const { return m_profile->header(); }
kit::Label* DoctorProfileCell::lblName() const { return m_profile->lblName(); }
kit::Label* DoctorProfileCell::lblAcademic() const { return m_profile->lblAcademic(); }
kit::Label* DoctorProfileCell::lblDepartment() const { return m_profile->lblDepartment(); }
