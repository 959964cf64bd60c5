#pragma once
// One row of the weekly timetable: the weekday, then the morning and the
// afternoon column. In expert mode (group "专家门诊") the half-day columns
// name the experts; otherwise a mark shows that a clinic is held. The header
// row carries the captions "日期", "上午", "下午".

#include "WeekData.h"

#include "kit/ui/TableViewCell.h"

#include <QPointer>
#include <QStringList>

namespace kit {
class ImageView;
class Label;
class View;
}

class MenzhenCell : public kit::TableViewCell {
    Q_OBJECT
public:
    static QString identifier() { return QStringLiteral("menzhencellid"); }
    static QString expertMode() { return QStringLiteral("专家门诊"); }
    static constexpr double minimumHeight() { return 40; }

    explicit MenzhenCell(const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setfirstLine();
    // Fills the row from one weekday; `menzhenType` must be set first.
    void setData(const WeekDataPtr& data);
    void setsubframeWithHeight(double height);
    // The height the row took in setData.
    double cellHeight() const { return m_height; }

    QString menzhenType;
    const QStringList weeks{QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                            QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                            QStringLiteral("周日")};

    kit::Label* label1() const { return m_label1; }
    kit::Label* label2() const { return m_label2; }
    kit::Label* label3() const { return m_label3; }
    kit::ImageView* img1() const { return m_img1; }
    kit::ImageView* img2() const { return m_img2; }

    // The height the expert texts need in a row `width` wide (at least 40).
    static double expertRowHeight(const QString& morning, const QString& afternoon, double width);

    void layoutSubviews() override;

private:
    double rowWidth() const;

    QPointer<kit::Label> m_label1, m_label2, m_label3;
    QPointer<kit::ImageView> m_img1, m_img2;
    QPointer<kit::View> m_lineV1, m_lineV2, m_lineH;
    double m_height = minimumHeight();
};
