#pragma once
// The doctor page's header: photo, name (its width fitted by the page),
// titles and a department text the doctor pages leave empty. The four
// subviews are made at the first layout; before it, setting the photo does
// nothing (the page sets it again when its records arrive).

#include "kit/ui/View.h"

namespace kit {
class Image;
class ImageView;
class Label;
}

class DoctorProfileView : public kit::View {
    Q_OBJECT
public:
    explicit DoctorProfileView(const QRectF& frame, QWidget* parent = nullptr);

    void setImageWithURL(const QString& address, const kit::Image& placeholder);

    kit::ImageView* header() const { return m_header; }
    kit::Label* lblName() const { return m_lblName; }
    kit::Label* lblAcademic() const { return m_lblAcademic; }
    kit::Label* lblDepartment() const { return m_lblDepartment; }

    void layoutSubviews() override;

private:
    kit::ImageView* m_header = nullptr;
    kit::Label* m_lblName = nullptr;
    kit::Label* m_lblAcademic = nullptr;
    kit::Label* m_lblDepartment = nullptr;
};
