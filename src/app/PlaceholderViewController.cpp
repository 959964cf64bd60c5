/*
 * Builds one grey, centred label with the class name when the view loads, and sets the title again
 * whenever the screen is about to appear, because the page id is read at that point.
 */
#include "PlaceholderViewController.h"

#include "ui/Theme.h"

#include "kit/ui/Label.h"

namespace app {

PlaceholderViewController::PlaceholderViewController(QString className) : m_className(std::move(className)) {}

void PlaceholderViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    const double width = view()->frame().width();
    auto* label = new kit::Label(QRectF(20, ui::theme::kTopBarHeight + 40, width - 40, 80), view());
    label->setObjectName(QStringLiteral("placeholderLabel"));
    label->setTextAlignment(Qt::AlignHCenter);
    label->setNumberOfLines(0);
    label->setLineBreakMode(kit::LineBreakMode::CharWrap);
    label->setFont(ui::theme::bodyFont());
    label->setTextColor(ui::theme::grey());
    label->setText(m_className);
}

void PlaceholderViewController::viewWillAppear(bool animated) {
    PMViewController::viewWillAppear(animated);
    // Without page info, or with an empty ID, the title is the class name alone; class Foo on page
    // 12 gives "Foo 12".
    const QString pageId = pageInfo() ? pageInfo()->ID : QString();
    setTitle(pageId.isEmpty() ? m_className : m_className + QLatin1Char(' ') + pageId);
}

} // namespace app
