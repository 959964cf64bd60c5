/*
 * Shows a department's introduction as the whole page and can ask for its recommended doctors.
 * viewDidLoad and resetForNewVisit both go through showDepartment, which builds a fresh view from
 * the current page parameters. loadData is a separate path: it shows progress until the reply and
 * changes nothing on the page, whatever the outcome.
 */
#include "SubscribeFeatureDetailViewController.h"

#include "doctors/ExpertTask.h"
#include "home/FeatureDetailView.h"

#include "net/Result.h"
#include "net/TaskBase.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"

namespace booking {

SubscribeFeatureDetailViewController::SubscribeFeatureDetailViewController() = default;
SubscribeFeatureDetailViewController::~SubscribeFeatureDetailViewController() = default;

void SubscribeFeatureDetailViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    showDepartment();
}

// Before the view is loaded there is nothing to refresh, as viewDidLoad will call showDepartment
// itself.
void SubscribeFeatureDetailViewController::resetForNewVisit() {
    // Each opening shows the department it was opened for, not the one the
    // page was first built with.
    if (isViewLoaded()) showDepartment();
}

// A missing name or introduction becomes an empty text, so nothing of the previous department
// remains.
void SubscribeFeatureDetailViewController::showDepartment() {
    const QVariant name = parameters().value(QStringLiteral("hospDeptName"));
    setTitle(net::isPresent(name) ? kit::stringValue(name) : QString());
    const QVariant introduction = parameters().value(QStringLiteral("hospDeptIntroduction"));
    auto* featured = new home::FeatureDetailView(nullptr, net::isPresent(introduction) ? kit::stringValue(introduction)
                                                                                      : QString());
    // The frame is copied from the current view, so this has to come before setView replaces it.
    featured->setFrame(view()->frame());
    // The view is the page's whole body, in place of the base screen's.
    setView(featured);
    m_featureDetailView = featured;
}

void SubscribeFeatureDetailViewController::loadData() {
    const QVariant department = parameters().value(QStringLiteral("hospDeptId"));
    if (!net::isPresent(department) || kit::stringValue(department).isEmpty()) return;
    if (!m_expertTask) m_expertTask = std::make_unique<ExpertTask>();
    ui::MixProgressHUD::show(QStringLiteral("加载中..."));
    m_expertTask->startExpertTaskWithParams(
        {{QStringLiteral("hospDeptId"), department}},
        visit().guard([this](const net::ResultPtr& result, const QVariant&) {
            ui::MixProgressHUD::dismiss();
            // Success leaves the page as it is; a cancelled request says nothing.
            if (net::TaskBase::codeAndFlagZero(result)) return;
            if (net::Result::codeOf(result) == -9999) return;
            const QString message = result ? result->message() : QString();
            const QString text = message.isEmpty() ? QStringLiteral("获取失败") : message;
            // The error follows the dismissed progress after a short delay, and is guarded again
            // because the visit may end in between.
            kit::after(0.3, visit().guard([text] { ui::MixProgressHUD::showError(text); }));
        }));
}

} // namespace booking
