/*
 * Builds a search field with a cancel button at its right and passes what the user does in them to
 * one delegate. Text changes and the cancel tap arrive as control actions, while the return key
 * and the clear button arrive through the field's own delegate interface, which the bar implements
 * privately. Without a delegate the bar still works and just reports nothing.
 */
#include "VTSearchBar.h"

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "ui/Theme.h"

VTSearchBar::VTSearchBar(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    const double cancelWidth = 44;
    // For a bar 320 wide the field takes 0 to 272 and the button 276 to 320, which leaves a gap of
    // 4.
    m_searchField = new kit::TextField(QRectF(0, 4, frame.width() - cancelWidth - 4, frame.height() - 8));
    m_searchField->setObjectName(QStringLiteral("searchField"));
    m_searchField->setPlaceholder(QStringLiteral("搜索医生、疾病"));
    m_searchField->setFont(kit::systemFont(14));
    m_searchField->setBorderStyle(kit::TextField::BorderStyle::RoundedRect);
    m_searchField->setClearButtonMode(kit::ViewMode::WhileEditing);
    m_searchField->setReturnKeyType(kit::ReturnKeyType::Search);
    // Our own grey magnifier: it shows on the white field.
    const kit::Image icon = kit::Image::named(QStringLiteral("search_magnifier.svg"));
    const double iconWidth = icon.isNull() ? 16 : icon.size().width();
    // Five wider than the icon, which is centred in it, so that it does not touch the text.
    auto* left = new kit::ImageView(QRectF(0, 0, iconWidth + 5, m_searchField->frame().height()));
    left->setImage(icon);
    left->setContentMode(kit::ContentMode::Center);
    m_searchField->setLeftView(left);
    m_searchField->setLeftViewMode(kit::ViewMode::Always);
    m_searchField->setDelegate(this);
    m_searchField->addAction(kit::ControlEvent::EditingChanged, [this] {
        // The delegate is a plain pointer that the bar does not own, so it must outlive the bar or
        // be unset first.
        if (m_delegate) m_delegate->searchBarTextChanged(m_searchField->text());
    });
    addSubview(m_searchField);

    m_cancelButton = new kit::Button(QRectF(frame.width() - cancelWidth, 4, cancelWidth, frame.height() - 8));
    m_cancelButton->setTitle(QStringLiteral("取消"));
    m_cancelButton->setTitleFont(kit::systemFont(15));
    m_cancelButton->setTitleColor(Qt::white);
    m_cancelButton->addAction(kit::ControlEvent::TouchUpInside, [this] {
        if (m_delegate) m_delegate->searchBarDidClickCancelButton();
    });
    addSubview(m_cancelButton);
}

bool VTSearchBar::textFieldShouldReturn(kit::TextField* field) {
    if (m_delegate) m_delegate->searchBarShouldBeginSearchWithText(this, field->text());
    // Gives up the focus once the delegate has had the text.
    field->resignFirstResponder();
    return false;   // no line break
}

bool VTSearchBar::textFieldShouldClear(kit::TextField*) {
    if (m_delegate) m_delegate->searchBarDidClearSearchText();
    // True lets the field go on and empty itself.
    return true;
}
