#include "PlaceholderViewController.h"

#include "ui/Theme.h"

#include <QLabel>

namespace app {

PlaceholderViewController::PlaceholderViewController(QString className) : m_className(std::move(className)) {}

void PlaceholderViewController::viewDidLoad() {
    PMViewController::viewDidLoad();
    auto* label = new QLabel(view());
    label->setObjectName(QStringLiteral("placeholderLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(ui::theme::bodyFont());
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ui::theme::grey().name()));
    label->setGeometry(20, int(ui::theme::kTopBarHeight) + 40, int(view()->frame().width()) - 40, 80);
    label->setText(m_className);
}

void PlaceholderViewController::viewWillAppear(bool animated) {
    PMViewController::viewWillAppear(animated);
    const QString pageId = pageInfo() ? pageInfo()->ID : QString();
    setTitle(pageId.isEmpty() ? m_className : m_className + QLatin1Char(' ') + pageId);
}

} // namespace app
