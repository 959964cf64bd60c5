/*
 * Shows the app's name and version as the title and fills a read-only text view below it.
 * viewDidLoad() lays out the page at once and leaves the file to a global queue, so the view stays
 * empty until the text comes back through the main queue.
 */
#include "AboutViewController.h"

#include "ui/Theme.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Value.h"

#include <QFile>

QString AboutViewController::appName() {
    return kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleDisplayName")));
}

QString AboutViewController::appVersion() {
    return kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString")));
}

QString AboutViewController::aboutContent() {
    QFile file(kit::Bundle::pathForResource(QStringLiteral("AboutContent"), QStringLiteral("txt")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

void AboutViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("%1v%2").arg(appName(), appVersion()));
    setDefaultBackBtn();
    const double top = ui::theme::kTopBarHeight;
    const QRectF bounds = view()->frame();
    // Reaches the bottom of the page.
    m_contentTv = new kit::TextView(QRectF(10, top + 10, bounds.width() - 20, bounds.height() - top - 10));
    view()->addSubview(m_contentTv);
    m_contentTv->setEditable(false);
    m_contentTv->setFont(ui::theme::smallFont());
    m_contentTv->setTextColor(ui::theme::textDark());
    // The guard ties the callback to this page's lifetime, as the read may finish after the page
    // is gone; the QPointer covers the text view itself.
    auto show = lifetime().guard([this](const QString& text) {
        if (m_contentTv) m_contentTv->setText(text);
    });
    kit::DispatchQueue::global().async([show]() mutable {
        const QString text = aboutContent();
        // Views may be touched only on the main thread, so just the string crosses over.
        kit::DispatchQueue::main().async([show, text]() mutable { show(text); });
    });
}
