/*
 * Lays out a small form for a card number and a name, checks both, and opens the report list with
 * them. The last accepted pair lives in session::CommonInfo: checkReportInfo writes it once all
 * checks pass, and viewWillAppear reads it back into the fields. resetForNewVisit clears the
 * fields, so it has to run before viewWillAppear fills them, and after viewDidLoad has created
 * them.
 */
#include "ReportViewController.h"

#include "RecordPages.h"

#include "session/CommonInfo.h"
#include "ui/MixProgressHUD.h"
#include "ui/TextFieldExtend.h"
#include "ui/Theme.h"
#include "util/ImageUtils.h"
#include "util/StringUtils.h"

#include "kit/ui/Button.h"
#include "kit/ui/Control.h"
#include "kit/ui/Label.h"

namespace records {

ReportViewController::ReportViewController() = default;

ReportViewController::~ReportViewController() = default;

void ReportViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(pageBackground());
    setTitle(QStringLiteral("检验报告"));
    const double top = 94;

    // A touch outside the fields ends editing.
    auto* background = new kit::Control(QRectF(QPointF(0, 0), view()->frame().size()), view());
    // The background is created before the other controls so that they lie above it and still get
    // their own touches.
    background->addAction(kit::ControlEvent::TouchUpInside, [this] { view()->endEditing(); });

    auto* prompt = new kit::Label(QRectF(10, top, 300, 30), view());
    prompt->setBackgroundColor(Qt::transparent);
    prompt->setText(QStringLiteral("请输入就诊卡号，查询最近90天的检查报告"));
    prompt->setFont(kit::systemFont(14));
    prompt->setTextColor(ui::theme::lightGrey());

    auto field = [this](double y, const QString& placeholder) {
        auto* f = new kit::TextField(QRectF(10, y, 300, 40), view());
        f->setPlaceholder(placeholder);
        f->setFont(kit::systemFont(15));
        f->setClearButtonMode(kit::ViewMode::WhileEditing);
        ui::TextFieldExtend::setBackgroundViewWithBorderColor(f, Qt::white, 10, 10);
        return f;
    };
    // With top at 94 the card field covers y 144 to 184 and the name field 194 to 234; the query
    // button starts at 304.
    m_inputTextField = field(top + 50, QStringLiteral("就诊卡号"));
    m_personName = field(top + 100, QStringLiteral("姓名"));

    auto* query = new kit::Button(QRectF(10, top + 210, 300, 40), view());
    query->setTitle(QStringLiteral("查询"));
    query->setTitleFont(kit::systemFont(15));
    query->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_nomol.png")));
    query->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_press.png")),
                              kit::ControlState::Highlighted);
    query->addAction(kit::ControlEvent::TouchUpInside, [this] { checkReportInfo(); });
}

void ReportViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // The last accepted query's card and name come back on every visit (also
    // after a restart); a field without a stored value keeps its text.
    if (const QString card = session::CommonInfo::getCardNumber(); !card.isEmpty()) m_inputTextField->setText(card);
    if (const QString name = session::CommonInfo::getPersonName(); !name.isEmpty()) m_personName->setText(name);
}

void ReportViewController::resetForNewVisit() {
    // A new opening shows the stored values of the account signed in now
    // (viewWillAppear), never what the last visit typed.
    m_inputTextField->setText(QString());
    m_personName->setText(QString());
}

// The checks run in order and the first that fails shows its message and stops, so nothing is
// stored or opened for a rejected entry. A long name in Latin letters is therefore told to use
// Chinese characters, not that it is too long.
void ReportViewController::checkReportInfo() {
    m_inputTextField->resignFirstResponder();
    const QString card = m_inputTextField->text();
    const QString name = m_personName->text();
    if (card.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入就诊卡号"));
        return;
    }
    if (name.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入姓名"));
        return;
    }
    if (!util::StringUtils::isChineseCharacter(name)) {
        ui::MixProgressHUD::showError(QStringLiteral("姓名必须为汉字"));
        return;
    }
    // size() counts UTF-16 units: 20 pass and 21 are refused, and a rare character outside the
    // basic plane counts as two.
    if (name.size() > 20) {
        ui::MixProgressHUD::showError(QStringLiteral("姓名长度过长"));
        return;
    }
    // Both values go into the slots of the account signed in at this moment, so another account's
    // form does not pick them up.
    session::CommonInfo::setCardNumber(card);
    session::CommonInfo::setPersonName(name);
    gotoPage(QStringLiteral("S10024"), {{QStringLiteral("cardNo"), card}, {QStringLiteral("name"), name}},
             QStringLiteral("S10007"));
}

} // namespace records
