/*
 * Runs the questionnaire on two cards that take turns, one on screen and one waiting outside the
 * view. An appearance for which isPush() holds loads the first node for the symptom in the
 * parameters. Each answer goes out with the uuid of the last node on the stack, and the reply
 * either opens the result page or slides in the other card with the next question. The stack, the
 * animation flag and the card's interaction setting together decide whether a tap counts.
 */
#include "SelfTestViewController.h"

#include "DiagnoseChooseTask.h"
#include "DiagnoseTask.h"
#include "Symptom.h"
#include "TriagePages.h"
#include "TriageValues.h"

#include "ui/MixProgressHUD.h"

namespace triage {

namespace {
constexpr double kCardTop = 84;
constexpr double kCardHeight = 180;
} // namespace

SelfTestViewController::SelfTestViewController() = default;

// A card with a parent widget is deleted by that parent, as Qt does with children; only a spare
// without one has to be deleted here.
SelfTestViewController::~SelfTestViewController() {
    // The spare card sits outside the view.
    if (m_nextTestView && !m_nextTestView->parentWidget()) delete m_nextTestView.data();
}

void SelfTestViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("分诊自测"));
    view()->setBackgroundColor(pages::pageColor());
    const double width = view()->frame().width();
    m_curTestView = new SelfTestView(QRectF(10, kCardTop, width - 20, kCardHeight), view());
    m_curTestView->delegate = this;
    m_curTestView->show();
    // Made without a parent: changeNextTestView() adds it to the view when its turn comes.
    m_nextTestView = new SelfTestView(QRectF(width + 10, kCardTop, width - 20, kCardHeight));
    m_nextTestView->delegate = this;
    // No answer before the first question has loaded.
    m_curTestView->setUserInteractionEnabled(false);
}

void SelfTestViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Other appearances leave the stack and the question as they are.
    if (isPush()) loadDiagnose();
}

void SelfTestViewController::resetForNewVisit() {
    // Another symptom's questions never show on a new visit, also when it
    // has none to load.
    finishCardChange();
    clearData();
    setTitle(QStringLiteral("分诊自测"));
    // Has to follow finishCardChange(), which turns interaction back on when it ends a slide.
    if (m_curTestView) m_curTestView->setUserInteractionEnabled(false);
}

void SelfTestViewController::visitDidEnd() {
    // A card cut short in its slide ends in place.
    finishCardChange();
}

void SelfTestViewController::clearData() {
    m_diagnoseStack.clear();
    // Without a card, as before viewDidLoad(), only the stack is emptied.
    if (!m_curTestView) return;
    m_curTestView->setNumber(1);
    m_curTestView->setContent(QString());
}

void SelfTestViewController::showNode(SelfTestView* card, const DiagnosePtr& node) {
    // The number shown is the node's own level, not the size of the stack.
    card->setNumber(static_cast<unsigned long>(kit::longLongValue(node->level)));
    card->setContent(kit::stringValue(node->content));
}

void SelfTestViewController::loadDiagnose() {
    const auto symptom = kit::unwrap<Symptom>(parameters().value(QStringLiteral("symptom")));
    if (!symptom) return;
    setTitle(QStringLiteral("%1分诊自测").arg(kit::stringValue(symptom->name)));
    clearData();
    ui::MixProgressHUD::show(QString());
    m_curTestView->setUserInteractionEnabled(false);
    if (!m_diagnoseTask) m_diagnoseTask = std::make_unique<DiagnoseTask>();
    m_diagnoseTask->startTaskWithParams(
        {{QStringLiteral("symptomUuid"), symptom->uuid}},
        visit().guard([this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            const auto node = kit::unwrap<Diagnose>(data);
            if (net::TaskBase::codeAndFlagZero(result) && node) {
                // The first node is shown as a question even when it is a
                // last one: only an answer ends the questionnaire.
                showNode(m_curTestView, node);
                m_diagnoseStack.append(node);
                // Only a loaded node turns the card on; after a failed reply it stays off, as
                // there is nothing to answer.
                m_curTestView->setUserInteractionEnabled(true);
                return;
            }
            // An empty message, as a cancelled request can give, shows no error.
            if (const QString message = pages::failureMessage(result); !message.isEmpty())
                ui::MixProgressHUD::showError(message);
        }));
}

void SelfTestViewController::selfTestViewDidTapBtnYesOrNO(SelfTestView* card, bool yes) {
    // A tap counts only on the current card and outside a slide. The stack must not be empty,
    // because loadDiagnoseChoose() reads its last node.
    if (m_bAnimating || card != m_curTestView || m_diagnoseStack.isEmpty()) return;
    loadDiagnoseChoose(yes);
}

void SelfTestViewController::loadDiagnoseChoose(bool yes) {
    ui::MixProgressHUD::show(QString());
    if (!m_diagnoseChooseTask) m_diagnoseChooseTask = std::make_unique<DiagnoseChooseTask>();
    // The card takes no second answer before the reply.
    m_diagnoseChooseTask->startTaskWithParams(
        {{QStringLiteral("diagnoseUuid"), m_diagnoseStack.last()->uuid},
         {QStringLiteral("isSelect"), int(yes ? SelfTestAnswerYes : SelfTestAnswerNo)}},
        busyUntilReply(m_curTestView, [this](const net::ResultPtr& result, const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            const auto node = kit::unwrap<Diagnose>(data);
            if (net::TaskBase::codeAndFlagZero(result) && node) {
                reloadDiagnoseChoose(node);
                return;
            }
            // The question stays and can be answered again.
            if (const QString message = pages::failureMessage(result); !message.isEmpty())
                ui::MixProgressHUD::showError(message);
        }));
}

void SelfTestViewController::reloadDiagnoseChoose(const DiagnosePtr& node) {
    // An end node goes to the result page and is neither shown nor pushed, so the stack still ends
    // with the question just answered.
    if (node->isEnd) {
        gotoPage(QStringLiteral("S10010"), {{QStringLiteral("diagnose"), kit::wrap(node)}}, QStringLiteral("S10001"));
        return;
    }
    // The swap comes first, so that showNode() writes on the incoming card while the outgoing one
    // keeps its old question until it is covered.
    changeNextTestView();
    showNode(m_curTestView, node);
    m_diagnoseStack.append(node);
}

void SelfTestViewController::changeNextTestView() {
    const double width = view()->frame().width();
    m_curTestView->setUserInteractionEnabled(false);
    std::swap(m_curTestView, m_nextTestView);
    SelfTestView* card = m_curTestView;
    // In a view 320 wide the card starts at x 330, past the right edge, and slides to x 10 with a
    // width of 300.
    card->setFrame(QRectF(width + 10, kCardTop, width - 20, kCardHeight));
    view()->addSubview(card);
    card->show();
    card->raise();
    m_bAnimating = true;
    kit::View::animate(0.3, [card, width] { card->setFrame(QRectF(10, kCardTop, width - 20, kCardHeight)); },
                       visit().guard([this](bool) { finishCardChange(); }));
}

// Ends a slide, whether it ran out or the visit ended or began anew in the middle of it. The first
// call clears the flag and later ones do nothing; both cards get their final frames directly, so
// it does not matter how far the slide had come.
void SelfTestViewController::finishCardChange() {
    if (!m_bAnimating) return;
    m_bAnimating = false;
    const double width = view()->frame().width();
    m_curTestView->setFrame(QRectF(10, kCardTop, width - 20, kCardHeight));
    // The card may still be off from its last turn, when changeNextTestView() disabled it as the
    // outgoing one.
    m_curTestView->setUserInteractionEnabled(true);
    m_nextTestView->setFrame(QRectF(width + 10, kCardTop, width - 20, kCardHeight));
    m_nextTestView->hide();
    m_nextTestView->removeFromSuperview();
}

} // namespace triage
