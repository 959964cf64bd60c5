/*
 * Shows one schedule slot: the time above, the clinic type, price and unit in a line below, and a
 * status picture at the right. The text setters call placePrice when a width in the lower line may
 * have changed, while layoutSubviews places only the parts that depend on the cell's size. The
 * status goes through statusTitle to a caption and from there through statusImage to a picture.
 * Since the department's name can change the caption, setDeptName has to be called before
 * setScheduleStatus.
 */
#include "ScheduleCell.h"

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextMeasurer.h"
#include "ui/Theme.h"

namespace {
const QColor kScheduleGrey = kit::rgb(131, 131, 131);
constexpr double kLeft = 15;
constexpr double kStatusWidth = 70;
constexpr double kStatusHeight = 30;

double lineWidthOf(const QString& text, const QFont& font) {
    // Rounded up so that a label is not a fraction narrower than its text.
    return std::ceil(kit::TextMeasurer::shared().singleLineSize(text, font).width());
}
} // namespace

ScheduleCell::ScheduleCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : ui::CustomArrowCell(style, reuseIdentifier, parent) {
    setAccessoryType(AccessoryType::None);
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::white);
    contentView()->setBackgroundColor(Qt::white);

    // Added before the other subviews because it covers the whole content view and has to lie
    // behind them.
    m_roundBottom = new kit::ImageView(QRectF());
    contentView()->addSubview(m_roundBottom);

    m_lblTime = new kit::Label(QRectF(kLeft, 10, 200, 22));
    m_lblTime->setFont(kit::systemFont(14));
    m_lblTime->setTextColor(kScheduleGrey);
    contentView()->addSubview(m_lblTime);

    auto small = [this](const QString& text) {
        // The width starts at 0; placePrice sets it from the text.
        auto* label = new kit::Label(QRectF(kLeft, 36, 0, 18));
        label->setFont(kit::systemFont(12));
        label->setTextColor(kScheduleGrey);
        label->setText(text);
        contentView()->addSubview(label);
        return label;
    };
    m_lblClinicType = small(QString());
    m_lblClinicPrice = small(QString());
    m_lblUnit = small(QStringLiteral("元"));

    m_status = new kit::Button(QRectF(0, 0, kStatusWidth, kStatusHeight));
    // The button only displays the status and takes no taps itself.
    m_status->setUserInteractionEnabled(false);
    m_status->setTitleFont(kit::systemFont(14));
    m_status->setTitleColor(Qt::white);
    contentView()->addSubview(m_status);
    // Gives the unit its width and place even before a type or price is set.
    placePrice();
}

void ScheduleCell::setTimeText(const QString& text) { m_lblTime->setText(text); }
void ScheduleCell::setTimeColor(const QColor& color) { m_lblTime->setTextColor(color); }

void ScheduleCell::setClinicTypeText(const QString& text) {
    m_lblClinicType->setText(text);
    placePrice();
}
void ScheduleCell::setClinicTypeColor(const QColor& color) { m_lblClinicType->setTextColor(color); }

void ScheduleCell::setClinicPriceText(const QString& text) {
    m_lblClinicPrice->setText(text);
    placePrice();
}
void ScheduleCell::setClinicPriceColor(const QColor& color) {
    m_lblClinicPrice->setTextColor(color);
    // The unit follows the price's colour so that the two read as one amount.
    m_lblUnit->setTextColor(color);
}

void ScheduleCell::placePrice() {
    // One font serves to measure all three labels, as they are made with the same size 12.
    const QFont font = m_lblClinicType->font();
    QRectF type = m_lblClinicType->frame();
    type.setWidth(lineWidthOf(m_lblClinicType->text(), font));
    m_lblClinicType->setFrame(type);
    QRectF price = m_lblClinicPrice->frame();
    // A type 36 wide ends at 51, so the price starts at 61; if that is 24 wide, the unit follows
    // directly at 85. An empty type leaves the price at 25.
    price.moveLeft(type.right() + 10);
    price.setWidth(lineWidthOf(m_lblClinicPrice->text(), font));
    m_lblClinicPrice->setFrame(price);
    QRectF unit = m_lblUnit->frame();
    unit.moveLeft(price.right());
    unit.setWidth(lineWidthOf(m_lblUnit->text(), font));
    m_lblUnit->setFrame(unit);
}

// Only stores the name; a status already shown is not worked out again.
void ScheduleCell::setDeptName(const QString& name) { m_deptName = name; }

QString ScheduleCell::statusTitle(int status, const QString& deptName) {
    // Matters for status 3 alone: these two departments read "现场预约" there, all others "约满".
    const bool onSite = deptName == QStringLiteral("产科") || deptName == QStringLiteral("围产医学");
    switch (status) {
    case 0: return QStringLiteral("截止");
    case 1: return QStringLiteral("停诊");
    case 2: return QStringLiteral("停止");
    case 3: return onSite ? QStringLiteral("现场预约") : QStringLiteral("约满");
    case 4: return QStringLiteral("预约");
    default: return QStringLiteral("未开");
    }
}

// Chosen by caption, not by number, so the on-site case needs no second look at the department.
// Captions other than the two tested share one picture.
QString ScheduleCell::statusImage(const QString& title) {
    if (title == QStringLiteral("现场预约")) return QStringLiteral("现场预约.png");
    if (title == QStringLiteral("预约")) return QStringLiteral("icon_youhao@2x.png");
    return QStringLiteral("icon_wuhao@2x.png");
}

void ScheduleCell::setScheduleStatus(int status) {
    const QString title = statusTitle(status, m_deptName);
    m_statusImage = statusImage(title);
    // The on-site picture carries its words itself.
    m_status->setTitle(title == QStringLiteral("现场预约") ? QString() : title);
    m_status->setBackgroundImage(kit::Image::named(m_statusImage));
}

void ScheduleCell::layoutSubviews() {
    ui::CustomArrowCell::layoutSubviews();
    if (!m_status) return;   // still being built
    const QRectF bounds = contentView()->bounds();
    m_roundBottom->setFrame(bounds);
    // In a content view 320 by 60 the button's corner is at 235, 15: 15 from the right edge and
    // centred in height.
    m_status->setFrame(QRectF(bounds.width() - kStatusWidth - 15, (bounds.height() - kStatusHeight) / 2,
                              kStatusWidth, kStatusHeight));
}
