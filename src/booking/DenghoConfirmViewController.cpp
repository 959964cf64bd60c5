/*
 * Runs the same-day confirm screen on top of the base's table: a newly chosen patient loads a
 * configuration, buildRows() turns it into rows and default choices, and the confirm tap asks for
 * the pay mode before the order goes out. The choices live in the shared OrderInfoManager, which
 * also builds the order parameters, so buildRows() clears old choices before it fills in new ones.
 * A tap is chained through replies: btnConfirmClicked() checks the input, its reply sets
 * orderPayType, and submit() then builds the parameters again and sends them.
 */
#include "DenghoConfirmViewController.h"

#include "OrderSuccessInfo.h"
#include "SubmitOrderTask.h"

#include "app/PageManager.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "util/StrUtils.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"

namespace booking {

using session::OrderInfoManager;

namespace {

OrderInfoManager& denghoSelection() { return *OrderInfoManager::shareManager(); }

// Tells a value from an absent or null one. An empty string still counts as present, so
// buildRows() tests for that itself.
bool denghoValuePresent(const QVariant& v) { return !kit::isAbsent(v) && !kit::isNull(v); }

} // namespace

DenghoConfirmViewController::DenghoConfirmViewController() = default;
DenghoConfirmViewController::~DenghoConfirmViewController() = default;

void DenghoConfirmViewController::viewDidLoad() {
    ConfirmScreenBase::viewDidLoad();
    setTitle(QStringLiteral("挂号信息"));
    m_tipLabel = new kit::Label(QRectF(10, 0, scrollView()->frame().width(), 20));
    m_tipLabel->setText(QStringLiteral("请输入真实的卡号,就诊时携带就诊卡"));
    m_tipLabel->setTextColor(ui::theme::accent());
    m_tipLabel->setFont(ui::theme::smallFont());
    // Hidden until layoutBelowTable() finds a chosen patient; the top of 0 given above is replaced
    // there too.
    m_tipLabel->setHidden(true);
    scrollView()->addSubview(m_tipLabel);

    // The booking rules of the chosen department and doctor.
    auto* rules = new kit::Button(QRectF(0, 0, 70, 30));
    rules->setTitle(QStringLiteral("预约规则"));
    rules->setTitleColor(Qt::white);
    rules->setTitleFont(ui::theme::barButtonFont());
    rules->addAction(kit::ControlEvent::TouchUpInside, [this] { rightBtnClicked(); });
    setRightBarButton(rules);
}

void DenghoConfirmViewController::viewWillAppear(bool animated) {
    ConfirmScreenBase::viewWillAppear(animated);
    OrderInfoManager& s = denghoSelection();
    if (isPush()) {
        s.selectedContact.reset();
        // Forgotten together with the chosen patient, so that picking the same person again fails
        // the ID comparison below and loads a configuration instead of only refreshing.
        m_lastSelectedContact.reset();
        buildRows(nullptr);
        return;
    }
    if (!s.selectedContact) {
        refresh();
        return;
    }
    // Coming back with the same patient keeps the rows and the choices made in them; buildRows()
    // would reset the time section, visit type and pay channel.
    if (m_lastSelectedContact && kit::stringValue(m_lastSelectedContact->ID) == kit::stringValue(s.selectedContact->ID)) {
        refresh();
        return;
    }
    loadOrderConfig();
}

void DenghoConfirmViewController::loadOrderConfig() {
    // The qualified name is needed because this class's own loadOrderConfig() hides the base's.
    // Rows are rebuilt only when a configuration arrives.
    ConfirmScreenBase::loadOrderConfig(true, [this](const OrderResultPtr& config) { buildRows(config); });
}

// Rebuilds all fixed rows for one configuration, or for none when config is null, as on opening.
// The resets come first because addTimeSectionRow() chooses a section only when none is chosen, so
// an old one would survive. The order of the add calls is the order of the rows.
void DenghoConfirmViewController::buildRows(const OrderResultPtr& config) {
    OrderInfoManager& s = denghoSelection();
    m_orderResult = config;
    s.selectedTimeSection.reset();
    s.selectedRequiredConfig.reset();
    s.selectedPayChannel.reset();
    m_confirmAry.clear();
    addContactRow();
    if (config && config->payChannels) {
        QVariantList all;
        for (const auto& channel : *config->payChannels) all.append(kit::wrap(channel));
        // Only the first channel with an ID gets the row and becomes the choice, while the picker
        // is handed the whole list. With IDs "", "3" and "5", the row shows "3" and the picker
        // receives three entries. Without a usable ID there is no row and selectedPayChannel stays
        // empty.
        for (const auto& channel : *config->payChannels) {
            if (!channel || util::StrUtils::isEmpty(channel->ID)) continue;
            addRow(QStringLiteral("支付方式:%1").arg(kit::stringValue(channel->name)), QStringLiteral("S10049"),
                   {{QStringLiteral("curPayChannels"), all}}, ConfirmTypePayChannel);
            s.selectedPayChannel = channel;
            break;
        }
    }
    addTimeSectionRow();
    addVisitTypeRow(Preselect::EveryChoiceEntry);
    if (config) {
        // This order's hospital is the same-day configuration's, never the
        // one an earlier appointment left; its pay mode is settled at "确定".
        s.selectedHospitalId = config->hospitalId;
        if (denghoValuePresent(config->payType) && !kit::stringValue(config->payType).isEmpty()) s.payType = config->payType;
    }
    refresh();
}

double DenghoConfirmViewController::layoutBelowTable(double tableBottom) {
    // The label is created after the base's viewDidLoad(), so a layout before that has no tip to
    // place.
    if (!m_tipLabel) return tableBottom;
    const bool shown = denghoSelection().selectedContact != nullptr;
    m_tipLabel->setHidden(!shown);
    if (!shown) return tableBottom;
    QRectF frame = m_tipLabel->frame();
    frame.moveTop(tableBottom + 10);
    m_tipLabel->setFrame(frame);
    // Leaves a gap of 10 above and below the tip: a table ending at 300 puts the 20 high label at
    // 310 to 330, and the content ends at 340.
    return frame.bottom() + 10;
}

void DenghoConfirmViewController::btnConfirmClicked() {
    if (!typedEntriesPass()) return;
    OrderInfoManager& s = denghoSelection();
    const QVariant order = s.getOrderParams();
    // getOrderParams() answers a map when the order can be sent, otherwise a text to show.
    // Checking here stops an incomplete order before any request is made.
    if (!kit::isMap(order)) {
        ui::MixProgressHUD::showError(order.toString());
        return;
    }
    // The pay mode follows the chosen visit type: the back-end's word on it.
    ui::MixProgressHUD::show(QStringLiteral("正在为您下单"));
    if (!m_payTypeTask) m_payTypeTask = std::make_unique<SubmitOrderTask>();
    m_payTypeTask->startTaskForPayTypeWithParams(
        s.getOrderPayTypeParams(), busyUntilReply(btnConfirm(), [this](const net::ResultPtr& result, const QVariant& data) {
            if (!kit::isMap(data)) {
                ui::MixProgressHUD::dismiss();
                showFailure(result, QStringLiteral("下单失败"), 0.3);
                return;
            }
            OrderInfoManager& s = denghoSelection();
            // Either of the two known modes from the back-end is taken as it is and overrides the
            // chosen pay channel; only other values reach the default.
            switch (kit::intValue(data.toMap().value(QStringLiteral("payType")))) {
            case session::OrderPayModeAtHospital: s.orderPayType = session::OrderPayModeAtHospital; break;
            case session::OrderPayModeOnline: s.orderPayType = session::OrderPayModeOnline; break;
            default:   // the patient's choice: online while a pay channel is chosen
                s.orderPayType = s.selectedPayChannel ? session::OrderPayModeOnline : session::OrderPayModeAtHospital;
                break;
            }
            submit();
        }));
}

void DenghoConfirmViewController::submit() {
    // Built afresh, since orderPayType was set after the check in btnConfirmClicked(). The
    // progress display from that tap is still up, so each way out of here has to dismiss it.
    const QVariant order = denghoSelection().getOrderParams();
    if (!kit::isMap(order)) {
        ui::MixProgressHUD::dismiss();
        ui::MixProgressHUD::showError(order.toString());
        return;
    }
    if (!m_submitOrderTask) m_submitOrderTask = std::make_unique<SubmitOrderTask>();
    m_submitOrderTask->startTaskForImmediateDenghoWithParams(
        order.toMap(), busyUntilReply(btnConfirm(), [this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            // Shared by the direct answer and by submissionFailed(), which may find that the
            // booking already exists; both then open the same result page.
            auto placed = [this](const OrderSuccessInfoPtr& info) {
                gotoPage(QStringLiteral("S10033"), {{QStringLiteral("orderSucInfo"), kit::wrap(info)}}, QStringLiteral("S10000"));
            };
            if (!net::TaskBase::codeAndFlagZero(result)) {
                submissionFailed(result, placed);
                return;
            }
            if (const auto info = kit::unwrap<OrderSuccessInfo>(data)) placed(info);
        }));
}

void DenghoConfirmViewController::rightBtnClicked() {
    view()->endEditing(true);
    const OrderInfoManager& s = denghoSelection();
    // Both keys are passed even when no department or doctor is chosen; the value is then an
    // invalid QVariant.
    gotoPage(
        QStringLiteral("S10046"),
        {{QStringLiteral("departmentId"), s.selectedDeparment ? s.selectedDeparment->ID : QVariant()},
         {QStringLiteral("doctorId"), s.selectedDoctor ? s.selectedDoctor->ID : QVariant()}});
}

} // namespace booking
