#pragma once
// The doctor header as a table cell: the same photo, name, titles and
// department text as DoctorProfileView, on a clear background. No screen
// shows it; a table that lists doctors with the header's look can.

#include "kit/ui/TableViewCell.h"

class DoctorProfileView;

namespace kit {
class Image;
class ImageView;
class Label;
}

class DoctorProfileCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit DoctorProfileCell(const QString& reuseIdentifier = {}, QWidget* parent = nullptr);

    // As DoctorProfileView's: the photo at `address`, the placeholder until
    // it arrives (or for an empty or unusable address).
    void setImageWithURL(const QString& address, const kit::Image& placeholder);

    DoctorProfileView* profileView() const { return m_profile; }
    kit::ImageView* header() const;
    kit::Label* lblName() const;
    kit::Label* lblAcademic() const;
    kit::Label* lblDepartment() const;

    void layoutSubviews() override;

private:
    DoctorProfileView* m_profile = nullptr;
};
