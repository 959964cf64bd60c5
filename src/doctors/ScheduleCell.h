#pragma once
// A schedule row of the doctor pages: time text, clinic kind, price with its
// unit "元" right after it, and the status label on its button. The label
// for a fully booked slot depends on the department given before the status:
// "产科" and "围产医学" read "现场预约" (an image carrying the words).

#include "ui/CustomArrowCell.h"

#include <QStringList>

namespace kit {
class Button;
class ImageView;
class Label;
}

class ScheduleCell : public ui::CustomArrowCell {
    Q_OBJECT
public:
    explicit ScheduleCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setTimeText(const QString& text);
    void setTimeColor(const QColor& color);
    void setClinicTypeText(const QString& text);
    void setClinicTypeColor(const QColor& color);
    // Also moves the price after the clinic kind and the unit after the price.
    void setClinicPriceText(const QString& text);
    void setClinicPriceColor(const QColor& color);
    void setDeptName(const QString& name);
    void setScheduleStatus(int status);

    // The label a status shows for a department.
    static QString statusTitle(int status, const QString& deptName);
    static QString statusImage(const QString& title);

    kit::Label* lblTime() const { return m_lblTime; }
    kit::Label* lblClinicType() const { return m_lblClinicType; }
    kit::Label* lblClinicPrice() const { return m_lblClinicPrice; }
    kit::Label* lblUnit() const { return m_lblUnit; }
    kit::Button* status() const { return m_status; }
    QString statusImageName() const { return m_statusImage; }
    kit::ImageView* roundBottomView() const { return m_roundBottom; }

    void layoutSubviews() override;

private:
    void placePrice();

    kit::Label* m_lblTime = nullptr;
    kit::Label* m_lblClinicType = nullptr;
    kit::Label* m_lblClinicPrice = nullptr;
    kit::Label* m_lblUnit = nullptr;
    kit::Button* m_status = nullptr;
    kit::ImageView* m_roundBottom = nullptr;
    QString m_deptName;
    QString m_statusImage;
};
