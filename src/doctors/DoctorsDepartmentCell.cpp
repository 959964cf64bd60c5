/*
 * Shows a department name in one label, created when the first text is set and placed at layout.
 */
#include "DoctorsDepartmentCell.h"

#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "ui/Theme.h"

DoctorsDepartmentCell::DoctorsDepartmentCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {}

// A reused cell keeps its label and only changes the text. A new label starts with an empty frame,
// so the layout request is what gives it a size.
void DoctorsDepartmentCell::setNameLabelWithText(const QString& text) {
    if (!m_nameLabel) {
        m_nameLabel = new kit::Label(QRectF());
        m_nameLabel->setFont(ui::theme::bodyFont());
        contentView()->addSubview(m_nameLabel);
    }
    m_nameLabel->setText(text);
    setNeedsLayout();
}

void DoctorsDepartmentCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    if (!m_nameLabel) return;
    const QRectF b = contentView()->bounds();
    // Centres a label 25 high: in a row of 44 it starts at 9.5 and ends at 34.5.
    m_nameLabel->setFrame(QRectF(10, (b.height() - 25) / 2, b.width() - 20, 25));
}
