/*
 * Fills a contact card for one hospital and works out its height. setContantCell creates each
 * subview the first time and only refills it later, placing the rows from the top down: the
 * measured address moves the phone row, and the bottom of the phone text sets the cell's height. A
 * tap on the photo goes to the delegate; the call button turns the phone text into a tel address
 * and has the application open it.
 */
#include "NavigationContactCell.h"

#include "ui/Theme.h"

#include "kit/ui/Application.h"
#include "kit/ui/Image.h"
#include "kit/ui/TextMeasurer.h"

#include <algorithm>
#include <cmath>

namespace home {

namespace {
const QColor kGrey(137, 137, 137);   // RGB(137, 137, 137)

// Whole points up, so the label draws the text in the lines it was measured in.
QSizeF measure(const QString& text, double width, double maxHeight = 0) {
    const QSizeF s = kit::TextMeasurer::shared().boundingSize(text, ui::theme::bodyFont(), width, maxHeight);
    // A measured 100.2 by 33.4 becomes 102 by 34: both are rounded up and the width gets one spare
    // point, but it is capped at the width allowed.
    return QSizeF(std::min(width, std::ceil(s.width()) + 1), std::ceil(s.height()));
}
} // namespace

NavigationContactCell::NavigationContactCell(const QString& reuseIdentifier, const QSizeF& size)
    : kit::TableViewCell(kit::TableViewCell::Style::Default, reuseIdentifier), m_width(size.width()), m_height(size.height()) {
    setFrame(QRectF(QPointF(0, 0), size));
}

QString NavigationContactCell::telephoneAddress(const QString& phoneText) {
    QString digits;
    for (const QChar c : phoneText)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || QStringLiteral("+*#,;").contains(c)) digits += c;
    return digits.isEmpty() ? QString() : QStringLiteral("tel://%1").arg(digits);
}

// The accessory type goes into the width, so it has to be set before setContantCell lays the card
// out.
double NavigationContactCell::cardWidth() const { return kit::TableViewCell::contentViewWidth(m_width, accessoryType()); }

// Takes off the same 70 points as setContantCell does for address and phone, so a height asked for
// ahead agrees with the label laid out there for the same card width.
double NavigationContactCell::valueHeight(const QString& text, double cardWidth) {
    return measure(text, cardWidth - 70).height();
}

void NavigationContactCell::setContantCell(const HospitalPtr& hospital) {
    const double W = cardWidth();
    // Made on the first run only; otherwise each reuse of the cell would stack another button with
    // another click action.
    if (!m_icon) {
        m_icon = new kit::Button(QRectF(10, 10, 50, 50), contentView());
        m_icon->setObjectName(QStringLiteral("hospitalPhoto"));
        // Half the button's side of 50, which cuts the photo to a circle.
        m_icon->setCornerRadius(25);
        m_icon->setClipsToBounds(true);
        m_icon->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { viewDetail(); }));
    }
    // The photo is fetched anew on every configuration, off the main thread,
    // over http(s) only; the button shows only the answer to its newest
    // request (an older photo arriving late is dropped).
    m_icon->setBackgroundImageUrl(hospital ? hospital->hospitalPhoto : QString(), kit::Image());

    if (!m_name) {
        m_name = new kit::Label(QRectF(70, 10, W - 70, 25), contentView());
        m_name->setFont(ui::theme::cardNameFont());
        m_name->setAdjustsFontSizeToFitWidth(true);
    }
    m_name->setText(hospital ? hospital->hospitalName : QString());
    if (!m_grade) {
        m_grade = new kit::Label(QRectF(70, 35, W - 70, 25), contentView());
        m_grade->setTextColor(kGrey);
        m_grade->setFont(ui::theme::bodyFont());
    }
    m_grade->setText(hospital ? hospital->hospitalLevel : QString());

    if (!m_addressLabel) {
        m_addressLabel = new kit::Label(contentView());
        m_addressLabel->setFont(ui::theme::bodyFont());
        m_addressLabel->setText(QStringLiteral("地址："));
    }
    const double captionWidth = kit::TextMeasurer::shared().singleLineSize(QStringLiteral("地址："), ui::theme::bodyFont()).width();
    m_addressLabel->setFrame(QRectF(10, 75, captionWidth, 20));
    if (!m_address) {
        m_address = new kit::Label(QRectF(m_addressLabel->frame().right(), 75, W - 70, 20), contentView());
        m_address->setTextColor(kGrey);
        m_address->setFont(ui::theme::bodyFont());
        m_address->setNumberOfLines(0);
    }
    const QString address = hospital ? hospital->hospitalAddress : QString();
    m_address->setText(address);
    // A null address isn't measured; a newly made label then keeps its height of 20, and the phone
    // row starts at 75 + 20 + 5 = 100.
    if (!address.isNull()) {
        const QSizeF s = measure(address, W - 70);
        m_address->setFrame(QRectF(m_addressLabel->frame().right(), m_addressLabel->frame().y(), s.width(), s.height()));
    }

    if (!m_phoneNumberLabel) {
        m_phoneNumberLabel = new kit::Label(contentView());
        m_phoneNumberLabel->setFont(ui::theme::bodyFont());
        m_phoneNumberLabel->setText(QStringLiteral("电话："));
    }
    // Placed from the address's bottom edge, so the address frame must be final by now: an address
    // 40 high ends at 115 and puts this row at 120.
    m_phoneNumberLabel->setFrame(QRectF(10, m_address->frame().bottom() + 5, captionWidth, 20));
    if (!m_phoneNumber) {
        m_phoneNumber = new kit::Label(QRectF(m_phoneNumberLabel->frame().right(), m_phoneNumberLabel->frame().y(), W - 70, 20), contentView());
        m_phoneNumber->setTextColor(kGrey);
        m_phoneNumber->setFont(ui::theme::bodyFont());
        m_phoneNumber->setNumberOfLines(0);
    }
    const QString phone = hospital ? hospital->hospitalPhone : QString();
    m_phoneNumber->setText(phone);
    if (!phone.isNull()) {
        const QSizeF s = measure(phone, W - 70);
        m_phoneNumber->setFrame(QRectF(m_phoneNumberLabel->frame().right(), m_phoneNumberLabel->frame().y(), s.width(), s.height()));
    }
    // The height given to the constructor holds only until here. A phone text 20 high at 120 ends
    // at 140 and makes the cell 150 high.
    m_height = m_phoneNumber->frame().bottom() + 10;
    setFrame(QRectF(frame().topLeft(), QSizeF(frame().width(), m_height)));

    if (!m_phoneCall) {
        m_phoneCall = new kit::Button(QRectF(W - 50, m_phoneNumber->frame().y() - 5, 30, 30), contentView());
        m_phoneCall->setObjectName(QStringLiteral("hospitalPhoneCall"));
        m_phoneCall->setBackgroundImage(kit::Image::named(QStringLiteral("icon-phone")));
        m_phoneCall->addAction(kit::ControlEvent::TouchUpInside, lifetime().guard([this] { callClick(); }));
    }
    // The labels take no touches themselves; the photo and the call button have their own actions.
    for (kit::Label* label : {m_name.data(), m_grade.data(), m_addressLabel.data(), m_address.data(),
                              m_phoneNumberLabel.data(), m_phoneNumber.data()})
        label->setUserInteractionEnabled(false);
}

void NavigationContactCell::callClick() {
    // Dials from the label's text, so the number called is the one on show.
    const QString address = telephoneAddress(m_phoneNumber ? m_phoneNumber->text() : QString());
    if (address.isEmpty()) return;
    kit::Application::shared().openURL(address);
}

void NavigationContactCell::viewDetail() {
    // The delegate can decline through answersShowDetail; otherwise it is handed the photo button
    // that was tapped.
    if (m_delegate && m_delegate->answersShowDetail()) m_delegate->showDetail(m_icon);
}

} // namespace home
