/*
 * Lays out two kinds of white, rounded rows: a titled text card with an icon, and the booking
 * rules row with a button. Their constructors place the fixed parts, and the text setters then
 * measure the text, size its label and record the resulting row height in m_height. That makes
 * m_width an input of the setters: it must hold the row's width before a text is set, and a
 * changed width needs the text set again.
 */
#include "DoctorInfoCardCell.h"

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"
#include "ui/Theme.h"

namespace {
const QColor kCardGrey = kit::rgb(131, 131, 131);
// Both kinds of row share these, so their titles sit at the same height.
constexpr double kTitleTop = 10;
constexpr double kTitleHeight = 20;

// Rounded up so that the last wrapped line isn't cut off by a fraction.
double heightOf(const QString& text, const QFont& font, double width) {
    return std::ceil(kit::TextMeasurer::shared().boundingSize(text, font, width).height());
}
} // namespace

DoctorInfoCardCell::DoctorInfoCardCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setAccessoryType(AccessoryType::None);
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::white);
    contentView()->setCornerRadius(5);

    // The 16-point icon ends at kInset + 6, 2 before the title, and spans 12 to 28, centred on the
    // title's 10 to 30.
    m_imgView = new kit::ImageView(QRectF(kInset - 10, kTitleTop + 2, 16, 16));
    contentView()->addSubview(m_imgView);
    m_titleLabel = new kit::Label(QRectF(kInset + 8, kTitleTop, 260, kTitleHeight));
    m_titleLabel->setFont(kit::systemFont(14));
    m_titleLabel->setTextColor(ui::theme::accent());
    contentView()->addSubview(m_titleLabel);
    // Has no size until setDesLableText() measures a text.
    m_desLabel = new kit::Label(QRectF(kInset, kTitleTop + kTitleHeight, 0, 0));
    m_desLabel->setFont(kit::systemFont(14));
    m_desLabel->setTextColor(kCardGrey);
    m_desLabel->setNumberOfLines(0);
    m_desLabel->setLineBreakMode(kit::LineBreakMode::WordWrap);
    contentView()->addSubview(m_desLabel);
    // The height of a card without text: 10 + 20 + 10 = 40.
    m_height = kTitleTop + kTitleHeight + 10;
}

void DoctorInfoCardCell::setTitleLableText(const QString& text) { m_titleLabel->setText(text); }
void DoctorInfoCardCell::setTitleLableTextColor(const QColor& color) { m_titleLabel->setTextColor(color); }

// The label is 10 higher than its text, and the row ends another 10 below. A text 50 high gives a
// label from 30 to 90 and a row height of 100.
void DoctorInfoCardCell::setDesLableText(const QString& text) {
    const double width = m_width - 2 * kInset;
    m_desLabel->setText(text);
    m_desLabel->setFrame(QRectF(kInset, kTitleTop + kTitleHeight, width,
                                heightOf(text, m_desLabel->font(), width) + 10));
    m_height = m_desLabel->frame().bottom() + 10;
}

void DoctorInfoCardCell::setImgViewImage(const QString& name) { m_imgView->setImage(kit::Image::named(name)); }

// Hides the card's own three views and leaves the cell's built-in text label alone.
void DoctorInfoCardCell::hideSubviews() {
    m_imgView->setHidden(true);
    m_titleLabel->setHidden(true);
    m_desLabel->setHidden(true);
}

void DoctorInfoCardCell::showSubviews() {
    m_imgView->setHidden(false);
    m_titleLabel->setHidden(false);
    m_desLabel->setHidden(false);
}

// Shows a plain message in the cell's built-in label in place of the card's parts. It leaves
// m_height as it was.
void DoctorInfoCardCell::showMessage(const QString& text) {
    hideSubviews();
    textLabel()->setFont(kit::systemFont(14));
    textLabel()->setTextColor(kCardGrey);
    textLabel()->setText(text);
    textLabel()->setHidden(false);
}

// ---- the rules row ----

DoctorInfoLastCell::DoctorInfoLastCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : kit::TableViewCell(style, reuseIdentifier, parent) {
    setAccessoryType(AccessoryType::None);
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    contentView()->setBackgroundColor(Qt::white);
    contentView()->setCornerRadius(5);
    // If the row is made lower than m_height, the text is cut at the card's edge instead of
    // running over the next row.
    contentView()->setClipsToBounds(true);

    m_titleLabel = new kit::Label(QRectF(DoctorInfoCardCell::kInset, kTitleTop, 200, kTitleHeight));
    m_titleLabel->setFont(kit::systemFont(14));
    m_titleLabel->setTextColor(ui::theme::accent());
    m_titleLabel->setText(QStringLiteral("预约规则"));
    contentView()->addSubview(m_titleLabel);
    m_desLabel = new kit::Label(QRectF(DoctorInfoCardCell::kInset, kTitleTop + kTitleHeight + 5, 0, 0));
    m_desLabel->setFont(kit::systemFont(14));
    m_desLabel->setTextColor(kCardGrey);
    m_desLabel->setNumberOfLines(0);
    m_desLabel->setLineBreakMode(kit::LineBreakMode::WordWrap);
    contentView()->addSubview(m_desLabel);
    // The left position is provisional; setDesLabelText() moves the button to the right edge once
    // the width is known.
    m_orderBtn = new kit::Button(QRectF(0, kTitleTop - 2, 25, 25));
    m_orderBtn->setObjectName(QStringLiteral("rulesButton"));
    contentView()->addSubview(m_orderBtn);
    // Starts the row closed and gives the button its first image.
    setIsShowDetail(false);
}

// The height is measured from the plain text in the label's font, so the runs have no part in it.
// The label starts at 35, 5 below the title; a text 50 high ends at 85 and makes the row 90 high.
void DoctorInfoLastCell::setDesLabelText(const QString& text, const QList<kit::TextRun>& runs) {
    const double width = m_width - 2 * DoctorInfoCardCell::kInset;
    m_desLabel->setAttributedText(text, runs);
    m_desLabel->setFrame(QRectF(DoctorInfoCardCell::kInset, m_titleLabel->frame().bottom() + 5, width,
                                heightOf(text, m_desLabel->font(), width)));
    m_height = m_desLabel->frame().bottom() + 5;
    // Keeps the 25-point button 10 from the right edge: in a row 300 wide it spans 265 to 290.
    m_orderBtn->setFrame(QRectF(m_width - 25 - 10, kTitleTop - 2, 25, 25));
}

// Changes just the stored state and the button's image; m_height still describes the full text in
// both states.
void DoctorInfoLastCell::setIsShowDetail(bool show) {
    m_showDetail = show;
    m_orderImage = show ? QStringLiteral("button_close@2x.png") : QStringLiteral("button_open@2x.png");
    m_orderBtn->setImage(kit::Image::named(m_orderImage));
}
