/*
 * Looks up a patient's place in a clinic queue, starting from a card number or from a chosen
 * department. The card page checks the number, saves it in CommonInfo and passes it on; the record
 * page takes the passed number or else the saved one, sends a WaitingInfoTask and shows each
 * returned record as a table section. The department page passes just a title, so the saved card
 * number is what links it to the queue. Each page builds its widgets in viewDidLoad, which has to
 * run before the methods that use them, and frames are computed by hand.
 */
#include "QueuePages.h"

#include "RecordPages.h"
#include "VisitRecords.h"

#include "session/CommonInfo.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/TextFieldExtend.h"
#include "ui/Theme.h"
#include "util/ImageUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Image.h"
#include "kit/ui/TextMeasurer.h"

#include <QRegularExpression>

namespace records {

namespace {
QColor serialNumberTeal() { return QColor(47, 183, 155); }
QColor lineGrey() { return QColor(226, 226, 226); }

// Makes the wide button used by both the card page and the department page, so a new font or image
// here changes both. The caller attaches the action.
kit::Button* bigButton(const QRectF& frame, const QString& title, QWidget* parent) {
    auto* button = new kit::Button(frame, parent);
    button->setTitle(title);
    button->setTitleFont(kit::systemFont(15));
    button->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_nomol.png")));
    button->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_press.png")),
                               kit::ControlState::Highlighted);
    return button;
}

} // namespace

bool isPlausibleCardNo(const QString& card) {
    // The lookahead asks for a digit somewhere in the leading letters and digits, then the main
    // part limits the whole text to 1 to 20 such characters. "A12" passes; "ABC" has no digit,
    // "12-3" has a foreign character, and an empty text is too short. Static, so the pattern is
    // built once.
    static const QRegularExpression form(QStringLiteral("^(?=[A-Za-z0-9]*[0-9])[A-Za-z0-9]{1,20}$"));
    return form.match(card).hasMatch();
}

// ---- the card-number query (S40006) ----

NewWaitingViewController::NewWaitingViewController() = default;

void NewWaitingViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    setTitle(QStringLiteral("排队候诊"));
    view()->setBackgroundColor(QColor(240, 240, 240));
    // A page-sized control made before the field and the button, so it lies beneath them and
    // receives the taps that miss both; such a tap closes the keyboard.
    auto* background = new kit::Control(QRectF(QPointF(0, 0), view()->frame().size()), view());
    background->addAction(kit::ControlEvent::TouchUpInside, [this] { view()->endEditing(); });
    m_inputTextField = new kit::TextField(QRectF(10, 94, 300, 50), view());
    m_inputTextField->setBackgroundColor(Qt::white);
    m_inputTextField->setPlaceholder(QStringLiteral(" 就诊卡号"));
    m_inputTextField->setFont(kit::systemFont(15));
    auto* query = bigButton(QRectF(10, 94 + 50 + 40, 300, 40), QStringLiteral("查询"), view());
    query->addAction(kit::ControlEvent::TouchUpInside, [this] { buttonClicked(); });
}

// Runs at each appearance, so text that was typed but not queried is replaced by the saved number.
void NewWaitingViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // The number queried last on this device, also after a restart.
    m_inputTextField->setText(session::CommonInfo::getWaitCardNumber());
}

// Trims, checks, saves, then moves on. The number is saved after the check, so a rejected text
// does not replace the last good one: " A12 " is saved and passed as "A12", while "ABC" leaves the
// saved number alone. Empty input gets a prompt of its own instead of the format error.
void NewWaitingViewController::buttonClicked() {
    m_inputTextField->resignFirstResponder();
    const QString card = m_inputTextField->text().trimmed();
    if (!isPlausibleCardNo(card)) {
        ui::MixProgressHUD::showError(card.isEmpty() ? QStringLiteral("请输入就诊卡号") : badCardNoText());
        return;
    }
    session::CommonInfo::setWaitCardNumber(card);
    gotoPage(QStringLiteral("S40004"), {{QStringLiteral("cardNo"), card}});
}

// ---- the card-number list (S10008) ----

WaitingInfoCell::WaitingInfoCell(const QString& reuseIdentifier) : kit::TableViewCell(Style::Default, reuseIdentifier) {
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(pageBackground());
    const double width = 300;
    // 5 points of offset plus 159 of height fill the 164-point row height set in
    // WaitingInfoViewController::viewDidLoad; change them together.
    m_card = new kit::View(QRectF(0, 5, width, 159), contentView());
    m_card->setBackgroundColor(Qt::white);
    m_card->setCornerRadius(6);
    // The labels get font and colour here but no frame, because their widths depend on the
    // record's texts; setWaitingInfo places them.
    auto label = [this](double size, const QColor& color = QColor(80, 80, 80)) {
        auto* l = new kit::Label(m_card);
        l->setFont(kit::systemFont(size));
        l->setTextColor(color);
        return l;
    };
    m_userNameLabel = label(17);
    m_userNameLabel->setText(QStringLiteral("就诊人："));
    m_userNameValue = label(17);
    m_deptName = label(13);
    m_doctorName = label(13);
    m_serialNumberOfOther = label(20, serialNumberTeal());
    m_clinicStatus = label(15);
    m_clinicStatus->setText(QStringLiteral("已就诊"));
    m_honorific = label(15);
    m_honorific->setText(QStringLiteral("您是第 "));
    m_serialNumberOfUser = label(15, serialNumberTeal());
    m_visitingStatus = label(15);
    m_visitingStatus->setText(QStringLiteral(" 号"));
    m_clinicLocationLable = label(15);
    // The two lines frame the middle rows: the name row ends at 35, the rows between run from 45
    // to 126, and the hint starts at 137.
    for (double y : {40.0, 131.0}) {
        auto* line = new kit::View(QRectF(10, y, width - 20, 1), m_card);
        line->setBackgroundColor(lineGrey());
    }
    auto* hint = new kit::Label(QRectF(0, 137, width, 20), m_card);
    hint->setText(QStringLiteral("请合理安排您的就诊时间"));
    hint->setTextAlignment(Qt::AlignCenter);
    hint->setTextColor(QColor(190, 190, 190));
    hint->setFont(kit::systemFont(13));
}

// Fills the labels and lays them out again from their measured widths, so it can be called
// repeatedly on a reused cell. A null record returns at once and leaves the cell as it was.
void WaitingInfoCell::setWaitingInfo(const WaitingInfoPtr& record) {
    if (!record) return;
    const double w = m_card->frame().width();
    // Measures the label's present text on a practically unlimited line, so nothing wraps. Text
    // and font must be set before a label is measured or placed.
    auto widthOf = [](kit::Label* l) {
        return kit::TextMeasurer::shared().boundingSize(l->text(), l->font(), 10000, 25).width();
    };
    // Returns the label's right edge, which is where the next one can start: placed at 15 with a
    // width of 68, it returns 83.
    auto place = [&](kit::Label* l, double x, double y, double h) {
        l->setFrame(QRectF(x, y, widthOf(l), h));
        return x + widthOf(l);
    };
    QString name = shown(record->name);
    // A record whose name is blank or just spaces shows the name of the signed-in user instead.
    if (name.trimmed().isEmpty()) name = session::UserCenter::shareCenter().userNameMy();
    m_userNameValue->setText(name);
    m_deptName->setText(shown(record->deptName));
    m_doctorName->setText(shown(record->doctorName));
    double x = place(m_userNameLabel, 15, 10, 25);
    x = place(m_userNameValue, x, 10, 25);
    x = place(m_deptName, x + 25, 10, 25);
    place(m_doctorName, x + 5, 10, 25);

    const QString visited = shown(record->visitedNum);
    // "12" becomes "12 人"; without a number the unit stands alone.
    m_serialNumberOfOther->setText(visited.isEmpty() ? QStringLiteral("人") : QStringLiteral("%1 人").arg(visited));
    const double statusWidth = widthOf(m_clinicStatus);
    // Centres the number and the status as a pair. With w = 300, a number 60 wide and a status 50
    // wide, the number starts at (300 - 110) / 2 = 95 and returns 155.
    x = place(m_serialNumberOfOther, (w - (widthOf(m_serialNumberOfOther) + statusWidth)) / 2, 45, 25);
    // The status takes the room left up to a 15-point margin: starting at 158 in that example, it
    // gets 300 - 158 - 15 = 127. The max keeps a very long number from producing a negative width.
    m_clinicStatus->setFrame(QRectF(x + 3, 45, std::max(0.0, w - (x + 3) - 15), 25));

    m_serialNumberOfUser->setText(shown(record->mySeq));
    // The three labels are centred as one sentence: widths of 50, 20 and 25 add up to 95, so the
    // first starts at 102.5 and the others follow at 152.5 and 172.5.
    const double row3 = widthOf(m_honorific) + widthOf(m_serialNumberOfUser) + widthOf(m_visitingStatus);
    x = place(m_honorific, (w - row3) / 2, 80, 18);
    x = place(m_serialNumberOfUser, x, 80, 18);
    place(m_visitingStatus, x, 80, 18);

    m_clinicLocationLable->setText(QStringLiteral("诊区位置：%1").arg(shown(record->waitingRoomAddress)));
    // A long address is capped at w - 20, which leaves 10 points on either side; a shorter one is
    // centred at its own width.
    const double room = std::min(widthOf(m_clinicLocationLable), w - 20);
    m_clinicLocationLable->setFrame(QRectF((w - room) / 2, 108, room, 18));
}

// Labels that read as one phrase are joined directly, and '|' separates the six parts. The fixed
// hint at the foot of the card is left out, as no member refers to it.
QString WaitingInfoCell::text() const {
    return QStringList{m_userNameLabel->text() + m_userNameValue->text(), m_deptName->text(), m_doctorName->text(),
                       m_serialNumberOfOther->text() + m_clinicStatus->text(),
                       m_honorific->text() + m_serialNumberOfUser->text() + m_visitingStatus->text(),
                       m_clinicLocationLable->text()}
        .join(QLatin1Char('|'));
}

WaitingInfoViewController::WaitingInfoViewController() = default;

WaitingInfoViewController::~WaitingInfoViewController() {
    // The refresh control's action captures this controller, so the control is taken off the table
    // before the members go. The check covers a table that was never made or is already destroyed.
    if (m_table) m_table->setRefreshControl(nullptr);
}

void WaitingInfoViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(pageBackground());
    setTitle(QStringLiteral("排队候诊"));
    const double y = ui::theme::kTopBarHeight;
    const QSizeF size = view()->frame().size();
    m_table = new kit::TableView(QRectF(10, y, size.width() - 20, size.height() - y), kit::TableView::Style::Plain, view());
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_table->setRowHeight(164);
    m_table->setShowsVerticalScrollIndicator(false);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    m_table->registerCell(cellIdentifier(), [] { return new WaitingInfoCell(cellIdentifier()); });
    m_refresh = new kit::RefreshControl();
    m_refresh->setTitle(QStringLiteral("下拉刷新"));
    // Pulling down runs the same load as appearing does.
    m_refresh->addAction(kit::ControlEvent::ValueChanged, [this] { getTicketInfo(); });
    m_table->setRefreshControl(m_refresh);
    // Covers the same area as the table; showNoData switches between them.
    m_noDataView = makeEmptyState(m_table->frame(), QStringLiteral("暂无候诊信息"), 20, 30, 20, view());
    m_noDataView->setHidden(true);
}

// Drops the records and then reloads, since the table takes its section count from m_list. The
// table may not exist yet if this comes before viewDidLoad.
void WaitingInfoViewController::resetForNewVisit() {
    m_list.clear();
    if (m_table) m_table->reloadData();
}

void WaitingInfoViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // The department page hands its department as the title.
    const QString department = kit::stringValue(parameters().value(QStringLiteral("title")));
    setTitle(department.isEmpty() ? QStringLiteral("排队候诊") : department);
    // Clears an empty-queue message left by an earlier load before the new one starts.
    showNoData(false);
    getTicketInfo();
}

void WaitingInfoViewController::viewDidDisappear(bool animated) {
    app::PMViewController::viewDidDisappear(animated);
    // Keeps the old rows from showing when the page comes back; getTicketInfo unhides the table
    // once records arrive.
    m_table->setHidden(true);
}

// Loads the queue for one card, both at appearance and on pull to refresh. The card is checked
// again here because it may come from the page parameters or from storage, not just from the card
// page.
void WaitingInfoViewController::getTicketInfo() {
    // The card handed over, else the one queried last on this device.
    QString card = kit::stringValue(parameters().value(QStringLiteral("cardNo")));
    if (card.isEmpty()) card = session::CommonInfo::getWaitCardNumber();
    // Ends a pull to refresh one second later, so the spinner does not vanish at once on a quick
    // reply. Loads that no pull started are left alone by the isRefreshing check. The reply
    // handler keeps its own copy of this closure, as it runs after this method has returned.
    auto endRefresh = [this] {
        kit::after(1.0, visit().guard([this] {
            if (m_refresh && m_refresh->isRefreshing()) m_refresh->endRefreshing();
        }));
    };
    if (!isPlausibleCardNo(card)) {
        // Having no card at all is not an error: the page just shows the empty state. A malformed
        // one gets the message as well.
        if (!card.isEmpty()) ui::MixProgressHUD::showError(badCardNoText());
        showNoData(true);
        endRefresh();
        return;
    }
    ui::MixProgressHUD::show(QStringLiteral("正在加载..."));
    // Set after the card check, so an attempt that sends nothing does not count as a refresh.
    m_lastRefreshDate = kit::currentDateTime();
    // Made at the first load and kept for later ones.
    if (!m_task) m_task = std::make_unique<WaitingInfoTask>();
    m_task->startTaskWithParams(
        {{QStringLiteral("cardNo"), card}},
        busyUntilReply(m_table, forSession([this, endRefresh](const net::ResultPtr& result, const QVariant& data) {
            // The progress display and the spinner are ended before any result is examined, so
            // each of the returns below leaves neither running.
            ui::MixProgressHUD::dismiss();
            endRefresh();
            // A non-zero flag means the request was answered with an error: its message is shown
            // if there is one, and the records already held stay as they are.
            if (net::Result::flagOf(result) != 0) {
                if (const QString message = messageOf(result); !message.isEmpty()) ui::MixProgressHUD::showError(message);
                return;
            }
            // A failed request or a reply that is no JSON object is a
            // failure, not an empty queue.
            if (!data.isValid()) {
                // A cancelled request ends silently, since nothing went wrong that the user needs
                // to hear of.
                if (!isCancelled(result)) ui::MixProgressHUD::showError(QStringLiteral("请求数据失败"));
                return;
            }
            const QList<WaitingInfoPtr> records = waitingInfosOf(data);
            if (records.isEmpty()) {
                showNoData(true);
                return;
            }
            // The list is replaced before the reload because the table reads m_list during it. The
            // table is then unhidden explicitly, as showNoData(false) does not do that.
            m_list = records;
            m_table->reloadData();
            m_table->setHidden(false);
            showNoData(false);
        })));
}

// Not symmetrical: showing the empty state hides the table, but hiding it does not bring the table
// back. This way viewWillAppear can clear the message without exposing old rows.
void WaitingInfoViewController::showNoData(bool show) {
    m_noDataView->setHidden(!show);
    if (show) {
        m_table->setHidden(true);
        m_noDataView->raise();
    }
}

QWidget* WaitingInfoViewController::viewForHeader(kit::TableView*, int) { return makeGap(Qt::transparent); }

kit::TableViewCell* WaitingInfoViewController::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    // The cast relies on viewDidLoad having registered a WaitingInfoCell factory under this
    // identifier.
    auto* cell = static_cast<WaitingInfoCell*>(table->dequeueReusableCell(cellIdentifier()));
    // Records are indexed by section, as each section has one row. value() returns a default
    // pointer for an index outside the list instead of asserting, and setWaitingInfo ignores a
    // null one.
    cell->setWaitingInfo(m_list.value(ip.section));
    return cell;
}

// Each unit is taken from what the larger ones leave. 93784 seconds give 1 day with 7384 left,
// then 2 hours with 184 left, then 3 minutes and 4 seconds: "1天2小时3分钟4秒之前更新". Equal times, or an
// end before the start, give just "之前更新".
QString WaitingInfoViewController::getLeftTimeWithStartDate(const QDateTime& start, const QDateTime& end) {
    const qint64 seconds = std::max<qint64>(0, start.secsTo(end));
    const qint64 days = seconds / 86400;
    const qint64 hours = seconds % 86400 / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QString text;
    if (days > 0) text += QStringLiteral("%1天").arg(days);
    if (hours > 0) text += QStringLiteral("%1小时").arg(hours);
    if (minutes > 0) text += QStringLiteral("%1分钟").arg(minutes);
    if (rest > 0) text += QStringLiteral("%1秒").arg(rest);
    return QStringLiteral("%1之前更新").arg(text);
}

void WaitingInfoViewController::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    // Rows lead nowhere from here, so a tap merely clears the selection.
    table->deselectRow(ip, true);
}

// ---- the drop-down list ----

DropListCell::DropListCell(const QString& reuseIdentifier) : kit::TableViewCell(Style::Default, reuseIdentifier) {}

// The first call fixes the label's position, size and font; later calls change the text alone, so
// a different space then has no effect. The cell's frame and the textLabel font must be set
// beforehand. A cell 270 wide with a space of 10 gets a label 250 wide.
void DropListCell::setNameLabelText(const QString& text, float space) {
    if (!m_nameLabel) {
        const QRectF cell = frame();
        m_nameLabel = new kit::Label(QRectF(space, 0, cell.width() - 2 * double(space), cell.height()));
        m_nameLabel->setFont(textLabel()->font());
        contentView()->addSubview(m_nameLabel);
    }
    m_nameLabel->setText(text);
}

// Starts closed: a 40-point field with the toggle button over its right end, and beneath it a
// table and its border, both of height zero until changeTableOpenStatu enlarges them.
CustomDropdownList::CustomDropdownList(const QRectF& frame, QWidget* parent) : kit::View(frame, parent) {
    const double w = frame.width();
    setBackgroundColor(Qt::transparent);
    m_selectedContent = new kit::TextField(QRectF(0, 0, w, 40), this);
    m_selectedContent->setFont(kit::systemFont(15));
    ui::TextFieldExtend::setBackgroundViewWithBorderColor(m_selectedContent, ui::theme::lightGrey(), 10, 10);
    m_selectButton = new kit::Button(QRectF(w - 40, 0, 40, 40), this);
    m_selectButton->setImage(kit::Image::named(QStringLiteral("close_normal.svg")));
    m_selectButton->addAction(kit::ControlEvent::TouchUpInside, [this] { changeTableOpenStatu(m_selectButton); });
    m_table = new kit::TableView(QRectF(0, 40, w, 0), kit::TableView::Style::Plain, this);
    m_table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    m_table->setRowHeight(40);
    // The list's border lies over its rows (as a layer's border does), else
    // the white rows would paint over its sides.
    m_tableBorder = new kit::View(m_table->frame(), this);
    m_tableBorder->setBackgroundColor(Qt::transparent);
    m_tableBorder->setBorderWidth(1);
    m_tableBorder->setBorderColor(ui::theme::lightGrey());
    // The border view lies on top of the table, so without this it would take the clicks meant for
    // the rows.
    m_tableBorder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    // The width is captured by value because the factory runs after the constructor has returned.
    // The font and frame are set here since setNameLabelText derives its label from them.
    m_table->registerCell(QStringLiteral("DropListCell"), [w] {
        auto* cell = new DropListCell(QStringLiteral("DropListCell"));
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::Gray);
        cell->textLabel()->setFont(kit::systemFont(15));
        cell->setFrame(QRectF(0, 0, w, 40));
        return cell;
    });
}

void CustomDropdownList::setDefaultTitleForPromt(const QString& prompt) { m_selectedContent->setPlaceholder(prompt); }

// Replaces the entries and the key together; leaving the key out means the entries are plain
// values. The text of an earlier choice stays in the field.
void CustomDropdownList::setCustomDropDownListDatas(const QVariantList& entries, const QString& contentKey) {
    m_entries = entries;
    m_contentKey = contentKey;
    m_table->reloadData();
}

void CustomDropdownList::setInputEnable(bool enable) { m_selectedContent->setEnabled(enable); }

// With the key "name", an entry {"name": "A"} gives "A"; with no key the entry itself is turned
// into text.
QString CustomDropdownList::textOf(const QVariant& entry) const {
    return m_contentKey.isEmpty() ? kit::stringValue(entry) : kit::stringValue(entry.toMap().value(m_contentKey));
}

// The button's selected state is the record of whether the list is open, so flipping it decides
// the icon and the sizes. Open, the view is 240 high: 40 for the field and 200 for the table,
// which shows five rows of 40. The view has to grow along with its table, because a child widget
// is clipped to its parent.
void CustomDropdownList::changeTableOpenStatu(kit::Button* button) {
    button->setSelected(!button->isSelected());
    const bool open = button->isSelected();
    button->setImage(kit::Image::named(open ? QStringLiteral("open_normal.svg") : QStringLiteral("close_normal.svg")));
    const QRectF own = frame();
    const QRectF list = m_table->frame();
    kit::View::animate(0.3, [this, own, list, open] {
        setFrame(QRectF(own.x(), own.y(), own.width(), open ? 240 : 40));
        const QRectF shown(list.x(), list.y(), list.width(), open ? 200 : 0);
        // Checked because the animation may still run when the widgets are gone.
        if (m_table) m_table->setFrame(shown);
        if (m_tableBorder) m_tableBorder->setFrame(shown);
    });
    // Brings this view above its siblings, so the open list covers what lies below it on the page.
    raise();
}

kit::TableViewCell* CustomDropdownList::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    auto* cell = static_cast<DropListCell*>(table->dequeueReusableCell(QStringLiteral("DropListCell")));
    // The row's text, 10 points in from either side.
    cell->setNameLabelText(textOf(m_entries.value(ip.row)), 10);
    return cell;
}

void CustomDropdownList::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    // Without a delegate a tap changes nothing, not even the field's text.
    if (!m_delegate || ip.row < 0 || ip.row >= m_entries.size()) return;
    const QVariant entry = m_entries.at(ip.row);
    m_selectedContent->setText(textOf(entry));
    // A row can be tapped while the list is open, so firing the button's own action toggles it
    // closed and keeps icon, state and size in step. The delegate is told last, when the field
    // already shows the choice.
    m_selectButton->sendActions(kit::ControlEvent::TouchUpInside);
    m_delegate->selectCell(this, entry);
}

// ---- the department queue (S40007) ----

WaitingViewController::WaitingViewController() = default;

// Stacks the two lists and the button: the second list starts 50 below the first, which leaves 10
// between them, and the button sits 40 below the second.
void WaitingViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::white);
    setTitle(QStringLiteral("排队候诊"));
    const double width = view()->frame().width() - 50;
    const double top = ui::theme::kTopBarHeight + 110;
    m_hospitalTable = new CustomDropdownList(QRectF(25, top, width, 40), view());
    m_hospitalTable->setDefaultTitleForPromt(QStringLiteral("请选择医院"));
    // Typing is switched off, so the field can show nothing but an entry picked from the list.
    m_hospitalTable->setInputEnable(false);
    m_hospitalTable->setDelegate(this);
    m_hospitalTable->setCustomDropDownListDatas({QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("333")});
    m_departmentTable = new CustomDropdownList(QRectF(25, top + 50, width, 40), view());
    m_departmentTable->setDefaultTitleForPromt(QStringLiteral("请选择科室"));
    m_departmentTable->setInputEnable(false);
    m_departmentTable->setDelegate(this);
    m_departmentTable->setCustomDropDownListDatas({QStringLiteral("a"), QStringLiteral("bb"), QStringLiteral("ccc")});
    auto* check = bigButton(QRectF(25, top + 50 + 40 + 40, width, 40), QStringLiteral("查看候症"), view());
    check->addAction(kit::ControlEvent::TouchUpInside, [this] { checkWaitingInfo(); });
    // The lists open over the button.
    m_departmentTable->raise();
    // Raised last, so the hospital list also opens over the department field, which starts 50
    // points below its top and so within its 240-point open height.
    m_hospitalTable->raise();
}

// Whichever list is not the department list counts as the hospital list; a third list would need a
// branch of its own.
void WaitingViewController::selectCell(CustomDropdownList* list, const QVariant& entry) {
    if (list == m_departmentTable) m_selectedDepatartmentValue = entry;
    else m_selectedHospitalValue = entry;
}

// Both values start as invalid QVariants and become valid through selectCell, so isValid tells
// whether a choice was made. The hospital is asked for first, matching the order on the page.
void WaitingViewController::checkWaitingInfo() {
    if (!m_selectedHospitalValue.isValid()) {
        ui::MixProgressHUD::showError(QStringLiteral("请选择医院"));
        return;
    }
    if (!m_selectedDepatartmentValue.isValid()) {
        ui::MixProgressHUD::showError(QStringLiteral("请选择科室"));
        return;
    }
    // The department travels as the title of the next page. No cardNo goes with it, so
    // getTicketInfo there falls back on the saved card number.
    gotoPage(QStringLiteral("S10008"), {{QStringLiteral("title"), m_selectedDepatartmentValue}});
}

} // namespace records
