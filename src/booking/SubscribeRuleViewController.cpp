/*
 * Fetches a department's booking rules at each appearance and shows them as markup in a web view.
 * The reply goes to refreshRule, which has ruleHtml join the texts and then either passes them to
 * showHtml or shows a "no rules" notice in the web view's place. showHtml puts the content policy
 * around whatever is displayed, and webViewShouldStartLoad limits where the view may navigate.
 */
#include "SubscribeRuleViewController.h"

#include "SubscribeRule.h"
#include "SubscribeRuleTask.h"

#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StrUtils.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"

namespace booking {

namespace {

// Scripts, frames, plug-ins and every load from elsewhere are off; only
// the page's own markup and inline styles show.
const QString kPolicy = QStringLiteral(
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
    "img-src data:\">");

} // namespace

SubscribeRuleViewController::SubscribeRuleViewController() { setTitle(QStringLiteral("预约规则")); }

SubscribeRuleViewController::~SubscribeRuleViewController() = default;

void SubscribeRuleViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    const double top = ui::theme::kTopBarHeight;
    // A view that has no size yet counts as 320 by 568, which keeps the web view's frame positive.
    const double width = view()->frame().width() > 0 ? view()->frame().width() : 320;
    const double height = view()->frame().height() > 0 ? view()->frame().height() : 568;
    m_webView = new kit::WebView(QRectF(5, top, width - 10, height - top));
    m_webView->setDelegate(this);
    view()->addSubview(m_webView);
}

// Another navigation type is refused whatever its URL, and type Other passes with an empty, about:
// or data: URL, so an https address is stopped in both cases.
bool SubscribeRuleViewController::webViewShouldStartLoad(kit::WebView*, const QUrl& url, NavigationType type) {
    // Only the markup this page gives; a link in a rule leads nowhere.
    return type == NavigationType::Other && (url.isEmpty() || url.scheme() == QLatin1String("about") ||
                                             url.scheme() == QLatin1String("data"));
}

// The policy stands in the head, ahead of the body, because it governs the content that follows
// it. The full page is kept in m_shownHtml even when there is no web view to load it.
void SubscribeRuleViewController::showHtml(const QString& body) {
    m_shownHtml = QStringLiteral("<html><head>") + kPolicy + QStringLiteral("</head><body>") + body +
                  QStringLiteral("</body></html>");
    if (m_webView) m_webView->loadHtml(m_shownHtml);
}

void SubscribeRuleViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    const QVariant department = parameters().value(QStringLiteral("departmentId"));
    const QVariant doctor = parameters().value(QStringLiteral("doctorId"));
    // Both ids must be present, though the request sends just the department's; otherwise the page
    // stays as it was.
    if (!parameters().contains(QStringLiteral("departmentId")) || !parameters().contains(QStringLiteral("doctorId")) ||
        kit::isAbsent(department) || kit::isAbsent(doctor))
        return;
    // Blanks the previous rules first, so they do not stand under another department while the
    // request runs or after it fails.
    showHtml(QString());
    ui::MixProgressHUD::show(QString());
    if (!m_subRuleTask) m_subRuleTask = std::make_unique<SubscribeRuleTask>();
    m_subRuleTask->startTaskWithParams(
        {{QStringLiteral("hospDeptId"), department}},
        visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            if (const auto rule = kit::unwrap<SubscribeRule>(data)) {
                refreshRule(*rule);
                return;
            }
            const QString message = result ? result->message() : QString();
            if (!message.isEmpty()) ui::MixProgressHUD::showError(message, 0.5);
            else if (net::Result::codeOf(result) != -9999)
                ui::MixProgressHUD::showError(QStringLiteral("获取预约规则失败"), 0.5);
        }));
}

// Joins the filled texts under their headings and skips empty ones. With hospital "A", no
// department rule and doctor "B" the result is "医院规则:<br>A<br>医生规则:<br>B<br>"; with no text at all
// it is empty, which refreshRule takes as "no rules".
QString SubscribeRuleViewController::ruleHtml(const SubscribeRule& rule) {
    QString text;
    const std::pair<const char*, QVariant> parts[] = {
        {"医院规则:", rule.hospRule}, {"科室规则:", rule.deptRule}, {"医生规则:", rule.doctorRule}};
    for (const auto& [heading, value] : parts) {
        if (util::StrUtils::isEmpty(value) || kit::stringValue(value).isEmpty()) continue;
        text += QString::fromUtf8(heading) + QLatin1Char('\n') + kit::stringValue(value) + QLatin1Char('\n');
    }
    // Done once at the end, so line breaks inside the rule texts are turned as well as those added
    // here.
    text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return text;
}

void SubscribeRuleViewController::refreshRule(const SubscribeRule& rule) {
    const QString html = ruleHtml(rule);
    if (!html.isEmpty()) {
        if (m_noRuleTipView) m_noRuleTipView->setHidden(true);
        m_webView->setHidden(false);
        showHtml(html);
        return;
    }
    // The notice is built the first time it is needed, over the web view's frame, and afterwards
    // just shown or hidden. Both branches set both views, so an earlier outcome does not linger.
    if (!m_noRuleTipView) {
        m_noRuleTipView = new kit::View(m_webView->frame());
        m_noRuleTipView->setBackgroundColor(Qt::transparent);
        auto* label = new kit::Label(QRectF(0, 20, m_webView->frame().width(), 30));
        label->setFont(kit::systemFont(20));
        label->setTextColor(Qt::lightGray);
        label->setTextAlignment(Qt::AlignCenter);
        label->setText(QStringLiteral("暂无预约规则"));
        m_noRuleTipView->addSubview(label);
        view()->addSubview(m_noRuleTipView);
    }
    m_noRuleTipView->setHidden(false);
    m_webView->setHidden(true);
}

} // namespace booking
