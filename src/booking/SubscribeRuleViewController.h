#pragma once
// The booking rules of a department (S10046, "预约规则"): the hospital's,
// the department's and the doctor's rules as one text, or "暂无预约规则".
// Reads "departmentId" and "doctorId" and loads only with both.
//
// The rule texts come from the back-end and are shown as markup in a web
// view that runs no script and loads nothing from elsewhere (a content
// policy in the page), has no bridge and no base address, and follows no
// link.

#include "app/PMViewController.h"

#include "kit/ui/WebView.h"

#include <QPointer>
#include <memory>

class SubscribeRuleTask;

namespace booking {

class SubscribeRule;

class SubscribeRuleViewController : public app::PMViewController, public kit::WebViewDelegate {
    Q_OBJECT
public:
    SubscribeRuleViewController();
    ~SubscribeRuleViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // The page markup for the rules; empty when there are none.
    static QString ruleHtml(const SubscribeRule& rule);
    // What the web view was last given.
    QString shownHtml() const { return m_shownHtml; }
    kit::WebView* webView() const { return m_webView; }
    kit::View* noRuleTipView() const { return m_noRuleTipView; }

    bool webViewShouldStartLoad(kit::WebView*, const QUrl& url, NavigationType type) override;

private:
    void refreshRule(const SubscribeRule& rule);
    void showHtml(const QString& body);

    std::unique_ptr<SubscribeRuleTask> m_subRuleTask;
    QPointer<kit::WebView> m_webView;
    QPointer<kit::View> m_noRuleTipView;
    QString m_shownHtml;
};

} // namespace booking
