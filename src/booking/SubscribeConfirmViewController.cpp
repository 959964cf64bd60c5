#include "SubscribeConfirmViewController.h"

#include "OrderSuccessInfo.h"
#include "SubmitOrderTask.h"

#include "app/PageManager.h"
#include "patients/PatientTasks.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"
#include "util/StrUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"

namespace booking {

using session::OrderInfoManager;

namespace {

const QString kOnline = QStringLiteral("在线支付");
const QString kAtHospital = QStringLiteral("去医院支付");

OrderInfoManager& subscribeSelection() { return *OrderInfoManager::shareManager(); }

bool subscribeValuePresent(const QVariant& v) { return !kit::isAbsent(v) && !kit::isNull(v); }

} // namespace

SubscribeConfirmViewController::SubscribeConfirmViewController() = default;
SubscribeConfirmViewController::~SubscribeConfirmViewController() = default;

void SubscribeConfirmViewController::viewDidLoad() {
    ConfirmScreenBase::viewDidLoad();
    setTitle(QStringLiteral("预约信息"));
}

void SubscribeConfirmViewController::viewWillAppear(bool animated) {
    ConfirmScreenBase::viewWillAppear(animated);
    OrderInfoManager& s = subscribeSelection();
    if (isPush()) {
        // A new booking: nothing of an earlier one but the pay option.
        s.selectedContact.reset();
        m_lastSelectedContact.reset();
        m_orderResult.reset();
        m_payModeKnown = false;
        s.selectedTimeSection.reset();
        s.selectedRequiredConfig.reset();
        s.selectedPayChannel.reset();
        buildRows(nullptr);
        loadContacts();
        return;
    }
    if (!s.selectedContact) return;
    if (s.selectedContact != m_lastSelectedContact) {
        s.selectedTimeSection.reset();
        s.selectedRequiredConfig.reset();
        s.selectedPayChannel.reset();
    }
    loadOrderConfig();
}

void SubscribeConfirmViewController::loadContacts() {
    if (!m_contactsTask) m_contactsTask = std::make_unique<patients::QueryContactsTask>();
    m_contactsTask->startTaskWithParams({}, visit().guard([this](const net::ResultPtr&, const QVariant& data) {
        bool ok = false;
        const patients::ContactList list = patients::contactsOf(data, &ok);
        if (!ok) return;   // the patient row asks for a choice
        m_contacts = list;
        for (const auto& contact : list) {
            if (contact && contact->isDefault) {
                subscribeSelection().selectedContact = contact;
                loadOrderConfig();
                return;
            }
        }
    }));
}

void SubscribeConfirmViewController::loadOrderConfig() {
    m_payModeKnown = false;
    ConfirmScreenBase::loadOrderConfig(false, [this](const OrderResultPtr& config) {
        subscribeSelection().selectedHospitalId = config->hospitalId;
        // No pay-channel row here, and later pages get none either.
        config->payChannels.reset();
        buildRows(config);
        queryPayType();
    });
}

void SubscribeConfirmViewController::buildRows(const OrderResultPtr& config) {
    m_orderResult = config;
    m_confirmAry.clear();
    addContactRow();
    addTimeSectionRow();
    addVisitTypeRow(Preselect::FirstEntryOfType);
    if (config && subscribeValuePresent(config->payType) && !kit::stringValue(config->payType).isEmpty())
        subscribeSelection().payType = config->payType;
    refresh();
}

void SubscribeConfirmViewController::queryPayType(bool thenConfirm) {
    if (!m_payTypeTask) m_payTypeTask = std::make_unique<SubmitOrderTask>();
    ui::MixProgressHUD::show(QString());
    const OrderResultPtr config = m_orderResult;
    // Until the pay mode is known "确定" waits: a stale or default mode
    // never goes out with the order.
    m_payTypeTask->startTaskForPayTypeWithParams(
        subscribeSelection().getOrderPayTypeParams(),
        busyUntilReply(btnConfirm(), [this, config, thenConfirm](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            if (!kit::isMap(data)) {
                showFailure(result, QStringLiteral("请求失败"), 0.5);
                return;
            }
            if (config != m_orderResult) return;   // asked for a configuration since replaced
            m_payModeKnown = true;
            OrderInfoManager& s = subscribeSelection();
            s.orderPayType = kit::intValue(data.toMap().value(QStringLiteral("payType")));
            if (s.orderPayType == session::OrderPayModeChoose && config == m_orderResult) {
                addRow(QStringLiteral("支付"), QStringLiteral("S10057"),
                       {{QStringLiteral("items"), QVariantList{kOnline, kAtHospital}},
                        {QStringLiteral("orderResult"), kit::wrap(config)}},
                       ConfirmTypePayOption);
                if (!subscribeValuePresent(s.selectedPayOption)) s.selectedPayOption = kOnline;
            }
            refresh();
            if (thenConfirm) settlePayMode();
        }));
}

void SubscribeConfirmViewController::btnConfirmClicked() {
    if (!typedEntriesPass()) return;
    // The pay mode's query failed (or there was none yet): asked now, and
    // the order goes on once it is known.
    if (!m_payModeKnown) {
        queryPayType(true);
        return;
    }
    settlePayMode();
}

void SubscribeConfirmViewController::settlePayMode() {
    OrderInfoManager& s = subscribeSelection();
    switch (s.orderPayType) {
    case session::OrderPayModeChoose:
        s.orderPayType = kit::stringValue(s.selectedPayOption) == kAtHospital ? session::OrderPayModeAtHospital
                                                                              : session::OrderPayModeOnline;
        settlePayMode();
        return;
    case session::OrderPayModeOnline: {
        const QVariant order = s.getOrderParams();
        if (!kit::isMap(order)) {
            ui::MixProgressHUD::showError(order.toString());
            return;
        }
        openSmsStep(true);
        return;
    }
    case session::OrderPayModeAtHospital:
        s.payType = QStringLiteral("afterpay");
        openSmsStep(false);
        return;
    default:
        return;
    }
}

void SubscribeConfirmViewController::openSmsStep(bool online) {
    OrderInfoManager& s = subscribeSelection();
    const QVariant order = s.getOrderParams();
    if (!kit::isMap(order)) {
        ui::MixProgressHUD::showError(order.toString());
        return;
    }
    const session::ContactPtr contact = s.selectedContact;
    // The code goes to the patient's mobile: a patient without id or mobile
    // cannot confirm the booking.
    if (!contact || util::StrUtils::isEmpty(contact->ID) || util::StrUtils::isEmpty(contact->mobile)) {
        ui::MixProgressHUD::showError(QStringLiteral("联系人不合法"));
        return;
    }
    const QString hospitalId = m_orderResult && subscribeValuePresent(m_orderResult->hospitalId)
        ? kit::stringValue(m_orderResult->hospitalId) : QString();
    const QString scheduleId = s.selectedSchedule && subscribeValuePresent(s.selectedSchedule->ID)
        ? kit::stringValue(s.selectedSchedule->ID) : QString();
    const QVariantMap params{{QStringLiteral("extend"), QStringLiteral("%1_%2").arg(hospitalId, scheduleId)},
                             {QStringLiteral("patientId"), contact->ID}};
    // The order is fixed now; each code the page hands back submits it.
    const kit::Lifetime::Token alive = visit().token();
    auto held = std::make_shared<QVariantMap>(order.toMap());
    m_submitBlock = kit::wrapBlock([alive, this, held, online](const QVariantList& args) {
        if (!alive) {
            if (auto done = kit::unwrapBlock(args.value(1))) (*done)({});
            return QVariant();
        }
        // The submission is this screen's, asked for from the code page
        // shown over it.
        const app::ScreenVisit::Acting acting(this);
        // A later code replaces the earlier one in the same order.
        held->insert(QStringLiteral("checkCode"), args.value(0).toString());
        submit(*held, online, args.value(1));
        return QVariant();
    });
    gotoPage(QStringLiteral("S10056"), {{QStringLiteral("params"), params},
                                        {QStringLiteral("mobile"), contact->mobile},
                                        {QStringLiteral("block"), m_submitBlock}});
}

void SubscribeConfirmViewController::submit(const QVariantMap& order, bool online, const QVariant& done) {
    auto finished = [done] {
        if (auto block = kit::unwrapBlock(done)) (*block)({});
    };
    // One submission at a time: a second code while one is on its way
    // sends nothing, and the code page is told so at once.
    if (isSubmitting()) {
        finished();
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("正在为您下单"));
    if (!m_submitOrderTask) m_submitOrderTask = std::make_unique<SubmitOrderTask>();
    const OrderResultPtr config = m_orderResult;
    auto reply = busyUntilReply(btnConfirm(), [this, online, config](const net::ResultPtr& result, const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        if (!net::TaskBase::codeAndFlagZero(result)) {
            // Found booked: to the pay ways only while it waits for its money.
            submissionFailed(result, [this, online, config](const OrderSuccessInfoPtr& info) {
                orderPlaced(info, online && info->needPay, config);
            });
            return;
        }
        if (const auto info = kit::unwrap<OrderSuccessInfo>(data)) orderPlaced(info, online, config);
    });
    // The code page hears of every answer, also one for a visit that ended.
    m_submitOrderTask->startTaskWithParams(order, [finished, reply](const net::ResultPtr& result, const QVariant& data) mutable {
        finished();
        reply(result, data);
    });
}

void SubscribeConfirmViewController::orderPlaced(const OrderSuccessInfoPtr& info, bool toPay, const OrderResultPtr& config) {
    // An order to pay online goes to the pay ways; one paid at the hospital
    // to its placed-order page. The code page over this screen, on top while
    // the order was asked for, leads on.
    app::PMViewController* from = this;
    if (auto* top = qobject_cast<app::PMViewController*>(app::PageManager::shareInstance()->topViewController().get());
        top && top != this && top->pageInfo() && top->pageInfo()->ID == QLatin1String("S10056"))
        from = top;
    if (toPay)
        from->gotoPage(QStringLiteral("S10055"),
                       {{QStringLiteral("orderResult"), kit::wrap(config)}, {QStringLiteral("orderSucInfo"), kit::wrap(info)}},
                       QStringLiteral("S10041"));
    else
        from->gotoPage(QStringLiteral("S10021"), {{QStringLiteral("orderSucInfo"), kit::wrap(info)}}, QStringLiteral("S10000"));
}

} // namespace booking
