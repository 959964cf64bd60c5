#pragma once
// The card rows of the doctor pages: icon, title and a text of any height
// (the department strip's holder, the hospital card, speciality and
// introduction, the message row), and the rules row with its open/close
// button.

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

namespace kit {
class Button;
class ImageView;
}

class DoctorInfoCardCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit DoctorInfoCardCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    void setTitleLableText(const QString& text);
    void setTitleLableTextColor(const QColor& color);
    // Sizes the text to its height (plus 10) and the cell to its bottom
    // plus 10; cellHeight() reads that back.
    void setDesLableText(const QString& text);
    void setImgViewImage(const QString& name);
    void hideSubviews();
    void showSubviews();
    // A row showing only a message in the standard text label.
    void showMessage(const QString& text);
    double cellHeight() const { return m_height; }
    // The width the texts are measured at (the table's width).
    void setCardWidth(double width) { m_width = width; }

    kit::ImageView* imgView() const { return m_imgView; }
    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::Label* desLabel() const { return m_desLabel; }

    static constexpr double kInset = 15;

private:
    kit::ImageView* m_imgView = nullptr;
    kit::Label* m_titleLabel = nullptr;
    kit::Label* m_desLabel = nullptr;
    double m_height = 0;
    double m_width = 300;
};

class DoctorInfoLastCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit DoctorInfoLastCell(Style style, const QString& reuseIdentifier, QWidget* parent = nullptr);

    // The rules text: sized to its height at the label's width, 5 points
    // under the title; the cell ends 5 points below it.
    void setDesLabelText(const QString& text, const QList<kit::TextRun>& runs = {});
    void setIsShowDetail(bool show);
    bool isShowDetail() const { return m_showDetail; }
    QString orderButtonImage() const { return m_orderImage; }
    double cellHeight() const { return m_height; }
    void setCardWidth(double width) { m_width = width; }

    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::Label* desLabel() const { return m_desLabel; }
    kit::Button* orderBtn() const { return m_orderBtn; }

private:
    kit::Label* m_titleLabel = nullptr;
    kit::Label* m_desLabel = nullptr;
    kit::Button* m_orderBtn = nullptr;
    bool m_showDetail = false;
    QString m_orderImage;
    double m_height = 0;
    double m_width = 300;
};
