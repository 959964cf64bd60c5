/*
 * Builds a card form from two small row controls and checks what was entered in it. The picker row
 * shows its options in a sheet, writes the chosen text into its own label and reports the index to
 * its delegate, which is the page. The page keeps just that index, and bindCard tests it together
 * with the text of the number field. The patient's name comes from the page parameters and is not
 * editable.
 */
#include "BindCardViewController.h"

#include "PatientPages.h"

#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"

#include "kit/foundation/Value.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ImageView.h"


// --- ContactInputControl ---

ContactInputControl::ContactInputControl(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    setBackgroundColor(Qt::white);
    setBackgroundViewWithBorderColor(ui::theme::lightGrey());
    m_titleLabel = new kit::Label(QRectF(13, 0, 90, frame.height()), this);
    m_titleLabel->setFont(ui::theme::bodyFont());
    m_titleLabel->setTextColor(ui::theme::fieldTitle());
    // Stands in until setTitle gives the row its real caption.
    m_titleLabel->setText(QStringLiteral("未定义"));
    // The field starts at 105 and is 115 narrower than the row, which keeps 10 free at the right:
    // in a row 300 wide it runs from 105 to 290.
    m_inputField = new kit::TextField(QRectF(105, 0, frame.width() - 115, frame.height()), this);
    m_inputField->setFont(ui::theme::bodyFont());
}

void ContactInputControl::setTitle(const QString& title, const QString& placeholder) {
    m_titleLabel->setText(title);
    m_inputField->setPlaceholder(placeholder);
}

void ContactInputControl::setBackgroundViewWithBorderColor(const QColor& color) {
    setBorderWidth(1);
    setBorderColor(color);
    setCornerRadius(3);
}

// --- ContactPickerControl ---

ContactPickerControl::ContactPickerControl(const QRectF& frame, const QString& title, const QStringList& options,
                                           QWidget* parent)
    : kit::Control(frame, parent), m_list(options) {
    setBackgroundColor(Qt::white);
    setBorderWidth(1);
    setBorderColor(ui::theme::lightGrey());
    setCornerRadius(3);
    m_titleLabel = new kit::Label(this);
    m_titleLabel->setFont(ui::theme::bodyFont());
    m_titleLabel->setTextColor(ui::theme::fieldTitle());
    m_titleLabel->setText(title);
    // The title is measured after its font and text are set, since both decide the width, and is
    // held to 120 at most. A title 80 wide puts the value at 13 + 80 + 5 = 98; one of 150 is cut
    // to 120 and the value starts at 138.
    const double titleWidth = qMin(120.0, m_titleLabel->sizeThatFits(QSizeF(1000, frame.height())).width());
    m_titleLabel->setFrame(QRectF(13, 0, titleWidth, frame.height()));
    // The labels and the arrow let touches through, so the whole row answers a tap.
    m_titleLabel->setUserInteractionEnabled(false);
    m_valueLabel = new kit::Label(QRectF(13 + titleWidth + 5, 0, 180, frame.height()), this);
    m_valueLabel->setFont(ui::theme::bodyFont());
    m_valueLabel->setUserInteractionEnabled(false);
    auto* arrow = new kit::ImageView(kit::Image::named(QStringLiteral("default_right_arrow")), this);
    const QSizeF arrowSize = arrow->frame().size();
    // Keeps the image's own size, places it 10 from the right edge and centres it vertically.
    arrow->setFrame(QRectF(frame.width() - 10 - arrowSize.width(), (frame.height() - arrowSize.height()) / 2,
                           arrowSize.width(), arrowSize.height()));
    arrow->setUserInteractionEnabled(false);
    addAction(kit::ControlEvent::TouchUpInside, [this] { handleTapEvent(); });
}

void ContactPickerControl::handleTapEvent() {
    auto* sheet = new kit::ActionSheet(QString(), m_list, QStringLiteral("取消"));
    // The sheet may still be open when this row is destroyed, so its handler carries a token that
    // tells whether the row lives.
    const kit::Lifetime::Token alive = lifetime().token();
    sheet->onClicked = [this, alive](kit::ActionSheet*, int index) {
        // The token must be tested first, because the range check already reads a member of this
        // row. An index outside the options is ignored, so neither the label nor the delegate
        // hears of it.
        if (!alive || index < 0 || index >= m_list.size()) return;   // cancel keeps the choice
        m_valueLabel->setText(m_list[index]);
        // The label is updated first, so a delegate that reads it finds the new choice. A row
        // without a delegate just shows the text.
        if (m_delegate) m_delegate->pickerDidSelectedAtIndex(this, index);
    };
    sheet->show(window());
}

// --- BindCardViewController ---

BindCardViewController::BindCardViewController() = default;

void BindCardViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("绑定就诊卡"));
    view()->setBackgroundColor(Qt::white);
    const double width = view()->frame().width();
    m_nameControl = new ContactInputControl(QRectF(10, ui::theme::kTopBarHeight + 10, width - 20, 38), view());
    m_nameControl->setTitle(QStringLiteral("就诊人"), QString());
    // Shows the name and takes no input; viewWillAppear fills it from the contact.
    m_nameControl->inputField()->setEnabled(false);
    m_cardTypeControl = new ContactPickerControl(QRectF(10, 122, width - 20, 38), QStringLiteral("就诊卡类型"),
                                                 {QStringLiteral("自费卡"), QStringLiteral("医保卡")}, view());
    // Without this the page would not learn the choice, and bindCard would keep asking for a card
    // type.
    m_cardTypeControl->setDelegate(this);
    m_cardControl = new ContactInputControl(QRectF(10, 170, width - 20, 38), view());
    m_cardControl->setTitle(QStringLiteral("就诊卡号"), QString());
    m_bindButton = patients::makeBigButton(QRectF(10, 248, width - 20, 40), QStringLiteral("绑  定"), view());
    m_bindButton->setTitleFont(ui::theme::bodyFont());
    m_bindButton->setTitle(QStringLiteral("绑  定"));
    m_bindButton->layoutSubviews();
    m_bindButton->addAction(kit::ControlEvent::TouchUpInside, [this] { bindCard(); });
    patients::endEditingOnTapOutside(this);
}

// Writes straight to the row controls, so it needs viewDidLoad to have run.
void BindCardViewController::resetForNewVisit() {
    // The type and number chosen for the last patient do not carry over.
    m_contact.reset();
    m_selectedCardTypeIndex = kNoType;
    m_cardTypeControl->valueLabel()->setText(QString());
    m_cardControl->inputField()->setText(QString());
    m_nameControl->inputField()->setText(QString());
}

void BindCardViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // A contact in the parameters replaces the held one; without one, the held contact stays.
    if (const auto contact = patients::contactParam(parameters())) m_contact = contact;
    if (m_contact) {
        m_selectedCardTypeIndex = kNoType;
        m_nameControl->inputField()->setText(kit::stringValue(m_contact->name));
    }
}

void BindCardViewController::pickerDidSelectedAtIndex(ContactPickerControl*, int index) {
    // The index follows the order of the options given in viewDidLoad: 0 is "自费卡" and 1 is "医保卡".
    m_selectedCardTypeIndex = index;
}

void BindCardViewController::bindCard() {
    // Index 0 is a real choice, so "nothing chosen" is marked by the largest int instead of zero.
    // The type is tested before the number, and one message is shown at a time.
    if (m_selectedCardTypeIndex == kNoType) {
        ui::MixProgressHUD::showError(QStringLiteral("请选择就诊卡类型"));
        return;
    }
    if (m_cardControl->inputField()->text().isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入就诊卡号"));
        return;
    }
    // Type and number given: this form goes no further.
}
