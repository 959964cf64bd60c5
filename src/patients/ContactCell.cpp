/*
 * Lays out one patient card and fills it from a session::Contact. The constructor builds the
 * labels once; setContact then overwrites all the value texts, so a recycled cell keeps nothing of
 * the patient it showed before. setName also places the sex and age labels, because they follow
 * the width of the name. Selection and highlighting share one counter, m_resetGeneration, which
 * makes a delayed colour reset lapse once a newer touch has changed the card.
 */
#include "ContactCell.h"

#include "PatientPages.h"
#include "ui/Theme.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

namespace {

kit::Label* makeLabel(const QRectF& frame, QWidget* parent, const QFont& font, const QColor& color) {
    auto* label = new kit::Label(frame, parent);
    label->setFont(font);
    label->setTextColor(color);
    return label;
}

// A text shorter than minimum counts as missing. With a minimum of 1 that is just the empty text;
// the mobile asks for 2, so a lone character there reads as missing too.
QString orMissing(const QString& text, int minimum) {
    return text.size() >= minimum ? text : ContactCell::missingText();
}

} // namespace

ContactCell::ContactCell() : kit::TableViewCell(Style::Default, identifier()) {
    setSelectionStyle(SelectionStyle::Gray);
    const QColor caption = ui::theme::captionText();
    const QColor value = ui::theme::valueText();
    setBackgroundColor(ui::theme::cardPageBackground());
    contentView()->setBackgroundColor(ui::theme::cardPageBackground());
    m_bgView = new kit::View(QRectF(10, 0, 300, 110), contentView());
    m_bgView->setCornerRadius(3);
    m_bgView->setBorderWidth(0.5);
    m_nameLabel = makeLabel(QRectF(12, 10, 80, 22), m_bgView, ui::theme::nameFont(), ui::theme::nameText());
    m_sexLabel = makeLabel(QRectF(100, 10, 50, 22), m_bgView, ui::theme::smallFont(), value);
    m_age = makeLabel(QRectF(150, 10, 60, 22), m_bgView, ui::theme::smallFont(), value);
    m_verified = makeLabel(QRectF(205, 10, 85, 22), m_bgView, ui::theme::detailFont(), ui::theme::accent());
    m_verified->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QStringList captions = {QStringLiteral("手机号："), QStringLiteral("身份证："), QStringLiteral("就诊卡：")};
    QList<kit::Label*> values;
    for (int i = 0; i < captions.size(); ++i) {
        // The three rows start at 36, 59 and 82; the last ends at 102, inside the card's height of
        // 110.
        const double y = 36 + i * 23;
        makeLabel(QRectF(12, y, 60, 20), m_bgView, ui::theme::detailFont(), caption)->setText(captions[i]);
        values.append(makeLabel(QRectF(72, y, 220, 20), m_bgView, ui::theme::detailFont(), value));
    }
    m_phoneLabel = values[0];
    m_idLabel = values[1];
    m_healthCard = values[2];
    resetColor();
}

void ContactCell::setContact(const session::Contact& c) {
    setName(kit::stringValue(c.name));
    m_phoneLabel->setText(orMissing(kit::stringValue(c.mobile), 2));
    m_idLabel->setText(orMissing(kit::stringValue(c.cardNO), 1));
    m_sexLabel->setText(c.sex == session::ContactSexMale     ? QStringLiteral("男")
                        : c.sex == session::ContactSexFemale ? QStringLiteral("女")
                                                             : missingText());
    m_verified->setText(c.isDefault ? QStringLiteral("默认就诊人") : QString());
    m_healthCard->setText(orMissing(kit::stringValue(c.healthCard), 1));
    // An age of 0 or less counts as not filled in.
    m_age->setText(c.age >= 1 ? QStringLiteral("%1岁").arg(c.age) : missingText());
    setRelationWithId(c.relation);
}

void ContactCell::setName(const QString& name) {
    m_nameLabel->setText(orMissing(name, 1));
    QRectF frame = m_nameLabel->frame();
    // The label takes the width its text needs, up to 160. A name 48 wide ends at 12 + 48 = 60,
    // which puts the sex at 70 and the age at 122.
    frame.setWidth(qMin(m_nameLabel->sizeThatFits(QSizeF(1000, frame.height())).width(), 160.0));
    m_nameLabel->setFrame(frame);
    // Sex and age follow the name.
    m_sexLabel->setFrame(QRectF(frame.right() + 10, 10, 48, 22));
    m_age->setFrame(QRectF(frame.right() + 62, 10, 60, 22));
}

void ContactCell::setSelected(bool selected, bool animated) {
    kit::TableViewCell::setSelected(selected, animated);
    // The reset below waits 0.2 seconds, so the highlight outlasts a quick tap. It runs only if no
    // later selection or highlight change has raised the counter.
    const int generation = ++m_resetGeneration;
    if (selected) {
        hightColor();
        return;
    }
    kit::after(0.2, lifetime().guard([this, generation] {
        if (generation == m_resetGeneration) resetColor();
    }));
}

void ContactCell::setHighlighted(bool highlighted, bool animated) {
    kit::TableViewCell::setHighlighted(highlighted, animated);
    // Voids a reset still pending from setSelected, which would otherwise whiten a card touched
    // again within its 0.2 seconds.
    ++m_resetGeneration;
    if (highlighted)
        hightColor();
    else
        resetColor();
}

void ContactCell::resetColor() {
    m_bgView->setBackgroundColor(Qt::white);
    m_bgView->setBorderColor(ui::theme::cardBorder());
}

void ContactCell::hightColor() {
    m_bgView->setBackgroundColor(ui::theme::pressedCardFill());
    m_bgView->setBorderColor(ui::theme::accent());
}
