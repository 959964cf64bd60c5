/*
 * Holds the common part of the booking confirm screens: a panel of visit details, a table of
 * choices and the confirm button. loadOrderConfig fetches the configuration and hands it to a
 * callback, the add methods build the fixed rows and preselect choices, and refresh redraws and
 * lays out the page. Choices live in the shared OrderInfoManager and in the entries of the
 * selected configuration, not in the cells. The table shows the fixed rows first and those entries
 * after them, an order that counting, drawing and tapping all rely on.
 */
#include "ConfirmScreenBase.h"

#include "MyOrdersTask.h"
#include "OrderResultTask.h"
#include "SubInfoView.h"
#include "ValidatorPattern.h"

#include "app/PageManager.h"
#include "net/List.h"
#include "session/OrderInfoManager.h"
#include "ui/CustomArrowCell.h"
#include "ui/MixProgressHUD.h"
#include "ui/TextEditorCell.h"
#include "ui/Theme.h"
#include "ui/UITextFieldEx.h"
#include "util/ImageUtils.h"
#include "util/StrUtils.h"

#include "kit/foundation/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TapGestureRecognizer.h"

namespace booking {

using session::OrderInfoManager;
using util::StrUtils;

namespace {

const QString kSelectCell = QStringLiteral("selectCellIdentifier");
const QString kEditCell = QStringLiteral("editCellIdentifier");
const QString kInertCell = QStringLiteral("inertCellIdentifier");

QString text(const QVariant& v) { return kit::stringValue(v); }

bool present(const QVariant& v) { return !kit::isAbsent(v) && !kit::isNull(v); }

OrderInfoManager& selection() { return *OrderInfoManager::shareManager(); }

} // namespace

ConfirmScreenBase::ConfirmScreenBase() = default;

ConfirmScreenBase::~ConfirmScreenBase() {
    // Covers a screen destroyed without a viewDidDisappear before it: the observer callbacks hold
    // a plain this and must not outlive it.
    for (kit::ObserverId id : m_keyboardObservers) kit::NotificationCenter::defaultCenter().removeObserver(id);
}

void ConfirmScreenBase::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    view()->setBackgroundColor(ui::theme::cardPageBackground());
    // m_originY and m_pageHeight must be set before the scroll view is built, because
    // restingScrollHeight reads both. While the view has no size yet, the page counts as 320 by
    // 568.
    m_originY = ui::theme::kTopBarHeight;
    m_pageHeight = view()->frame().height() > 0 ? view()->frame().height() : 568;
    const double width = view()->frame().width() > 0 ? view()->frame().width() : 320;

    m_scrollView = new kit::ScrollView(QRectF(0, m_originY, width, restingScrollHeight()));
    m_scrollView->setBackgroundColor(ui::theme::cardPageBackground());
    m_scrollView->setBorderWidth(1);
    m_scrollView->setBorderColor(ui::theme::lightGrey());
    m_scrollView->setClipsToBounds(true);
    m_scrollView->setDelegate(this);
    view()->addSubview(m_scrollView);

    // The panel and the table start with no height; refresh sizes both and moves the table below
    // the panel.
    m_subInfoView = new SubInfoView(QRectF(10, 10, width - 20, 0));
    m_scrollView->addSubview(m_subInfoView);

    m_subConfirmTable = new kit::TableView(QRectF(10, 20, width - 20, 0), kit::TableView::Style::Plain);
    m_subConfirmTable->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    // The table does not scroll by itself. refresh makes it as tall as all its rows, and the outer
    // scroll view moves it.
    m_subConfirmTable->setScrollEnabled(false);
    m_subConfirmTable->setCornerRadius(2);
    // refresh multiplies the same constant by the row count, so a different height here would cut
    // off rows or leave a gap.
    m_subConfirmTable->setRowHeight(kRowHeight);
    auto styleRow = [](kit::TableViewCell* cell) {
        cell->textLabel()->setFont(ui::theme::bodyFont());
        cell->textLabel()->setTextColor(kit::rgb(71, 71, 71));
    };
    m_subConfirmTable->registerCell(kSelectCell, [styleRow] {
        auto* cell = new ui::CustomArrowCell(kit::TableViewCell::Style::Default, kSelectCell);
        cell->setAccessoryType(kit::TableViewCell::AccessoryType::DisclosureIndicator);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::Gray);
        styleRow(cell);
        return cell;
    });
    // cellForRow casts cells of this identifier to TextEditorCell without a check, so the factory
    // must go on producing that type.
    m_subConfirmTable->registerCell(kEditCell, [this, styleRow] {
        auto* cell = new ui::TextEditorCell(kit::TableViewCell::Style::Default, kEditCell);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        styleRow(cell);
        ui::UITextFieldEx* field = cell->textEditor();
        field->setFont(ui::theme::bodyFont());
        field->setTextColor(kit::rgb(71, 71, 71));
        field->setReturnKeyType(kit::ReturnKeyType::Done);
        // As the field's delegate, the screen learns when editing ends and stores the typed text
        // in the entry.
        field->setDelegate(this);
        return cell;
    });
    // An entry of a type the screens do not handle: a row that shows its
    // label and does nothing.
    m_subConfirmTable->registerCell(kInertCell, [styleRow] {
        auto* cell = new kit::TableViewCell(kit::TableViewCell::Style::Default, kInertCell);
        cell->setSelectionStyle(kit::TableViewCell::SelectionStyle::None);
        styleRow(cell);
        return cell;
    });
    m_subConfirmTable->setDataSource(this);
    m_subConfirmTable->setDelegate(this);
    m_scrollView->addSubview(m_subConfirmTable);

    m_btnConfirm = new kit::Button(QRectF(10, 0, width - 20, 40));
    m_btnConfirm->setTitle(QStringLiteral("确定"), kit::ControlState::Normal);
    m_btnConfirm->setTitle(QStringLiteral("确定"), kit::ControlState::Highlighted);
    m_btnConfirm->setTitleFont(ui::theme::mainButtonFont());
    m_btnConfirm->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_nomol.png")));
    m_btnConfirm->setBackgroundImage(util::ImageUtils::stretchableImageNamed(QStringLiteral("bigbtn_press.png")),
                                     kit::ControlState::Highlighted);
    // One submission at a time: "确定" is busy while one is on its way.
    m_btnConfirm->addAction(kit::ControlEvent::TouchUpInside, [this] { btnConfirmClicked(); });
    // Stays hidden until the first refresh has put it in its place near the bottom of the page.
    m_btnConfirm->setHidden(true);
    view()->addSubview(m_btnConfirm);

    // A touch on the page outside the rows ends editing; rows and the
    // button keep their own touches.
    for (QWidget* background : {static_cast<QWidget*>(view()), static_cast<QWidget*>(m_scrollView.data()),
                                static_cast<QWidget*>(m_subInfoView.data())}) {
        auto* tap = new kit::TapGestureRecognizer(lifetime().guard([this](kit::GestureRecognizer&) {
            view()->endEditing(true);
        }), background);
        tap->setCancelsTouchesInView(false);
        tap->attachTo(background);
    }
}

void ConfirmScreenBase::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Only a push goes back to the top. On the way back from a picker the offset stays, and
    // m_openingAtTop is already false from didSelectRow, so the next refresh may scroll to the
    // table's end.
    if (!isPush()) return;
    m_openingAtTop = true;
    if (m_scrollView) m_scrollView->setContentOffset(QPointF(0, 0), false);
}

// The scroll area ends 80 above the page bottom, which leaves room for the button. On a page of
// 568 it ends at 488, and the button takes 508 to 548, with 20 free on either side.
double ConfirmScreenBase::restingScrollHeight() const { return m_pageHeight - m_originY - 80; }

void ConfirmScreenBase::viewDidAppear(bool animated) {
    app::PMViewController::viewDidAppear(animated);
    auto& center = kit::NotificationCenter::defaultCenter();
    // A second appearance without a disappearance between must not register the observers twice,
    // or each keyboard change would be handled twice.
    if (!m_keyboardObservers.isEmpty()) return;
    m_keyboardObservers << center.addObserver(kit::Keyboard::willShowNotification(), this,
                                              [this](const kit::Notification&) { keyboardWillShow(); });
    m_keyboardObservers << center.addObserver(kit::Keyboard::willHideNotification(), this,
                                              [this](const kit::Notification&) { keyboardWillHide(); });
}

void ConfirmScreenBase::viewDidDisappear(bool animated) {
    app::PMViewController::viewDidDisappear(animated);
    // Observing only while visible keeps a keyboard opened on another page from resizing this one.
    for (kit::ObserverId id : m_keyboardObservers) kit::NotificationCenter::defaultCenter().removeObserver(id);
    m_keyboardObservers.clear();
}

void ConfirmScreenBase::keyboardWillShow() {
    m_openingAtTop = false;
    if (!m_scrollView || !m_subConfirmTable) return;
    QRectF frame = m_scrollView->frame();
    // The part of the scroll view below the table may lie behind the keyboard, so it is added
    // back. With a page of 568, an origin of 64 and a keyboard of 216, 288 remain; a table ending
    // at 300 in a height of 424 adds 124, which makes 412. The result is held between 0 and the
    // resting height.
    const double freeBelowTable = frame.height() - m_subConfirmTable->frame().bottom();
    double height = m_pageHeight - m_originY - kit::Keyboard::height();
    if (freeBelowTable > 0) height += freeBelowTable;
    frame.setHeight(std::max(0.0, std::min(height, restingScrollHeight())));
    m_scrollView->setFrame(frame);
    scrollToEnd(true);
}

void ConfirmScreenBase::keyboardWillHide() {
    if (!m_scrollView) return;
    QRectF frame = m_scrollView->frame();
    frame.setHeight(restingScrollHeight());
    // The frame has to change before scrollToEnd, which works out its offset from the new height.
    m_scrollView->setFrame(frame);
    scrollToEnd(true);
}

void ConfirmScreenBase::scrollToEnd(bool animated) {
    // Content of 900 in a frame of 424 gives an offset of 476; content shorter than the frame
    // gives 0 instead of a negative offset.
    const double y = std::max(0.0, m_scrollView->contentSize().height() - m_scrollView->frame().height());
    m_scrollView->setContentOffset(QPointF(0, y), animated);
}

// --- rows ---

void ConfirmScreenBase::addRow(const QString& title, const QString& pageId, const QVariantMap& params,
                               ConfirmType type) {
    auto row = std::make_shared<ConfirmInfo>();
    row->cellTitle = title;
    row->pageId = pageId;
    row->pageParams = params;
    row->confirmType = type;
    m_confirmAry.append(row);
}

void ConfirmScreenBase::addContactRow() {
    addRow(QStringLiteral("请选择就诊人"), QStringLiteral("S30013"), {{QStringLiteral("selectMode"), true}},
           ConfirmTypeContact);
}

void ConfirmScreenBase::addTimeSectionRow() {
    if (!m_orderResult || !m_orderResult->timeSections) return;
    QVariantList all;
    // The picker gets the whole list, while the loop below looks for the first section with an ID
    // and adds a single row for it. If no section has an ID, there is no row and no preselection.
    for (const TimeSectionPtr& section : *m_orderResult->timeSections) all.append(kit::wrap(section));
    for (const TimeSectionPtr& section : *m_orderResult->timeSections) {
        if (!section || StrUtils::isEmpty(section->ID)) continue;
        addRow(QStringLiteral("时间段:%1").arg(text(section->section)), QStringLiteral("S10042"),
               {{QStringLiteral("curTimeSections"), all}}, ConfirmTypeTimeSection);
        // An earlier choice is kept. The title above names the first usable section, but rowText
        // prefers the selected one when it draws the row.
        if (!selection().selectedTimeSection) selection().selectedTimeSection = section;
        return;
    }
}

// Adds the visit type row and preselects a configuration and its options. EveryChoiceEntry resets
// each choice entry to its first option, links all options, and lets a marked configuration
// replace the current selection, the last marked one winning. The other mode keeps an existing
// selection, takes the first marked configuration if there is none, and sets only first options
// without clearing the rest.
void ConfirmScreenBase::addVisitTypeRow(Preselect preselect) {
    if (!m_orderResult || !m_orderResult->requiredConfigs || m_orderResult->requiredConfigs->isEmpty()) return;
    const QList<session::RequireConfigPtr>& configs = *m_orderResult->requiredConfigs;
    QVariantList all;
    bool someHaveEntries = false;
    for (const auto& config : configs) {
        all.append(kit::wrap(config));
        if (config && config->requireEntrys && !config->requireEntrys->isEmpty()) someHaveEntries = true;
    }
    addRow(QStringLiteral("请选择初/复诊"), QStringLiteral("S10043"), {{QStringLiteral("curRequiredConfigs"), all}},
           ConfirmTypeVisitType);
    // Without entries in any configuration there is nothing to choose and the row goes again. The
    // pointer kept here stays valid after the removal, so the title can still be set at the end,
    // and the selection below is made either way.
    ConfirmInfoPtr row = m_confirmAry.last();
    if (!someHaveEntries) m_confirmAry.removeLast();

    // Resolves the entry name an option refers to into the entry itself, within the same
    // configuration; refresh fills values through this link. The first entry of that name wins,
    // and without a match refEntry stays as it was. It needs a non-null requireEntrys, which the
    // loop checks before calling it.
    auto link = [](const session::RequireConfigPtr& config, const session::CtrlNameValuePtr& option) {
        for (const auto& other : *config->requireEntrys) {
            if (other && present(option->refEnrtyName) && text(other->name) == text(option->refEnrtyName)) {
                option->refEntry = other;
                return;
            }
        }
    };
    for (const auto& config : configs) {
        if (!config) continue;
        const bool takeMarked = preselect == Preselect::EveryChoiceEntry ? true : !selection().selectedRequiredConfig;
        if (config->selected && takeMarked) selection().selectedRequiredConfig = config;
        if (!config->requireEntrys) continue;
        for (int e = 0; e < config->requireEntrys->size(); ++e) {
            const auto& entry = config->requireEntrys->at(e);
            // Only the entry at position 0 is looked at in this mode. If that one is not a choice,
            // the configuration gets no preselected option.
            if (preselect == Preselect::FirstEntryOfType && e > 0) break;
            if (!entry || entry->type != session::RequiredEntryTypeChoice || !entry->nameValues ||
                entry->nameValues->isEmpty())
                continue;
            const QList<session::CtrlNameValuePtr>& options = *entry->nameValues;
            for (int i = 0; i < options.size(); ++i) {
                if (!options[i]) continue;
                if (preselect == Preselect::EveryChoiceEntry) {
                    options[i]->selected = i == 0;
                    link(config, options[i]);
                } else if (i == 0) {
                    options[i]->selected = true;
                    link(config, options[i]);
                }
            }
        }
    }
    // With nothing marked and nothing chosen before, the first configuration is taken; the check
    // at the top has ruled out an empty list.
    if (!selection().selectedRequiredConfig && configs.first()) {
        configs.first()->selected = true;
        selection().selectedRequiredConfig = configs.first();
    }
    if (selection().selectedRequiredConfig)
        row->cellTitle = QStringLiteral("初/复诊:%1").arg(text(selection().selectedRequiredConfig->visitTypeName));
}

// The list is a copy but its entries are shared, so a change to an entry reaches the
// configuration. It is empty while no configuration is selected and may hold null entries, which
// callers have to skip.
QList<session::RequiredEntryPtr> ConfirmScreenBase::chosenEntries() {
    const auto& config = selection().selectedRequiredConfig;
    if (!config || !config->requireEntrys) return {};
    return *config->requireEntrys;
}

// The current selection is read at each drawing, so a picker's choice shows after a reload without
// rebuilding the rows. The stored title serves only while nothing is chosen.
QString ConfirmScreenBase::rowText(const ConfirmInfo& row) {
    const OrderInfoManager& s = selection();
    switch (row.confirmType) {
    case ConfirmTypeTimeSection:
        if (s.selectedTimeSection) return QStringLiteral("时间段: %1").arg(text(s.selectedTimeSection->section));
        break;
    case ConfirmTypeContact:
        if (s.selectedContact) return QStringLiteral("就诊人: %1").arg(text(s.selectedContact->name));
        break;
    case ConfirmTypeVisitType:
        if (s.selectedRequiredConfig)
            return QStringLiteral("初/复诊: %1").arg(text(s.selectedRequiredConfig->visitTypeName));
        break;
    case ConfirmTypePayChannel:
        if (s.selectedPayChannel) return QStringLiteral("支付方式: %1").arg(text(s.selectedPayChannel->name));
        break;
    case ConfirmTypePayOption:
        if (present(s.selectedPayOption)) return QStringLiteral("支付: %1").arg(text(s.selectedPayOption));
        break;
    default:
        break;
    }
    return row.cellTitle;
}

QString ConfirmScreenBase::entryRowText(const session::RequiredEntry& entry) {
    if (entry.nameValues)
        for (const auto& option : *entry.nameValues)
            if (option && option->selected)
                return QStringLiteral("%1:%2").arg(text(entry.memo), text(option->name));
    return QStringLiteral("请选择%1").arg(text(entry.memo));
}

int ConfirmScreenBase::numberOfRows(kit::TableView*, int) {
    // With three fixed rows and two entries there are five rows: 0 to 2 come from m_confirmAry,
    // and 3 and 4 are entries 0 and 1. Another selected configuration can change the count, so the
    // table must then be reloaded.
    return int(m_confirmAry.size() + chosenEntries().size());
}

kit::TableViewCell* ConfirmScreenBase::cellForRow(kit::TableView* table, const kit::IndexPath& ip) {
    if (ip.row < m_confirmAry.size()) {
        kit::TableViewCell* cell = table->dequeueReusableCell(kSelectCell);
        cell->textLabel()->setText(rowText(*m_confirmAry.at(ip.row)));
        return cell;
    }
    const QList<session::RequiredEntryPtr> entries = chosenEntries();
    const int index = ip.row - int(m_confirmAry.size());
    // An index past the entries gives null and ends in the inert row with an empty text, so a cell
    // is still returned.
    const session::RequiredEntryPtr entry = index < entries.size() ? entries.at(index) : nullptr;
    if (entry && entry->type == session::RequiredEntryTypeChoice) {
        kit::TableViewCell* cell = table->dequeueReusableCell(kSelectCell);
        cell->textLabel()->setText(entryRowText(*entry));
        return cell;
    }
    if (entry && entry->type == session::RequiredEntryTypeInput) {
        auto* cell = static_cast<ui::TextEditorCell*>(table->dequeueReusableCell(kEditCell));
        ui::UITextFieldEx* field = cell->textEditor();
        // Cells are reused, so the field is tied to its entry at each drawing.
        // textFieldDidEndEditing finds the entry to write to through this reference.
        field->reference = entry;
        field->setPlaceholder(text(entry->memo));
        const QString value = entry->selectedNameValue ? text(entry->selectedNameValue->value) : QString();
        // Set even when empty, or a reused cell would go on showing the text of another entry.
        field->setText(value);
        return cell;
    }
    kit::TableViewCell* cell = table->dequeueReusableCell(kInertCell);
    cell->textLabel()->setText(entry ? text(entry->memo) : QString());
    return cell;
}

void ConfirmScreenBase::didSelectRow(kit::TableView* table, const kit::IndexPath& ip) {
    table->deselectRow(ip, true);
    m_openingAtTop = false;
    if (ip.row < m_confirmAry.size()) {
        const ConfirmInfoPtr& row = m_confirmAry.at(ip.row);
        gotoPage(row->pageId, row->pageParams);
        return;
    }
    const QList<session::RequiredEntryPtr> entries = chosenEntries();
    const int index = ip.row - int(m_confirmAry.size());
    if (index >= entries.size() || !entries.at(index)) return;
    // Only choice entries open a page. Input rows are edited in their own field, and entries of
    // other types do nothing.
    if (entries.at(index)->type == session::RequiredEntryTypeChoice)
        gotoPage(QStringLiteral("S10044"), {{QStringLiteral("curRequiredEntry"), kit::wrap(entries.at(index))}});
}

void ConfirmScreenBase::scrollViewWillBeginDragging(kit::ScrollView*) {
    m_openingAtTop = false;
    view()->endEditing(true);
}

bool ConfirmScreenBase::textFieldShouldReturn(kit::TextField* field) {
    field->resignFirstResponder();
    return true;
}

void ConfirmScreenBase::textFieldDidEndEditing(kit::TextField* field) {
    auto* ex = qobject_cast<ui::UITextFieldEx*>(field);
    const QString typed = field->text();
    if (!ex || typed.isEmpty()) return;   // an emptied field keeps the earlier value
    const auto entry = std::dynamic_pointer_cast<session::RequiredEntry>(ex->reference);
    if (!entry) return;
    if (!ValidatorPattern::accepts(entry->validator, typed)) {
        ui::MixProgressHUD::showError(QStringLiteral("请填写正确的%1").arg(text(entry->memo)));
        // A refused text also drops the value accepted earlier, so typedEntriesPass cannot let
        // that older value through in its place.
        entry->selectedNameValue.reset();
        return;
    }
    if (!entry->selectedNameValue) entry->selectedNameValue = std::make_shared<session::CtrlNameValue>();
    entry->selectedNameValue->ctrlId = entry->name;
    entry->selectedNameValue->value = typed;
}

bool ConfirmScreenBase::typedEntriesPass() {
    // Comes first so that text still being edited is stored by textFieldDidEndEditing before the
    // entries are checked.
    view()->endEditing(true);
    for (const auto& entry : chosenEntries()) {
        if (!entry || entry->type != session::RequiredEntryTypeInput) continue;
        // An entry whose validator yields no pattern is not checked at all, so it may also stay
        // empty. With a pattern, a missing value fails, and the first failing entry ends the
        // check.
        if (!ValidatorPattern::compile(entry->validator)) continue;
        const bool has = entry->selectedNameValue && present(entry->selectedNameValue->value);
        if (!has || !ValidatorPattern::accepts(entry->validator, text(entry->selectedNameValue->value))) {
            ui::MixProgressHUD::showError(QStringLiteral("请填写正确的%1").arg(text(entry->memo)));
            return false;
        }
    }
    return true;
}

void ConfirmScreenBase::loadOrderConfig(bool sameDay, std::function<void(const OrderResultPtr&)> loaded) {
    const QVariant shiftCaseId = parameters().value(QStringLiteral("shiftCaseId"));
    const session::ContactPtr contact = selection().selectedContact;
    // Without a shift id or a contact with an ID, nothing is sent and the callback is not called.
    if (!present(shiftCaseId) || !contact || !present(contact->ID)) return;
    if (!m_orderResultTask) m_orderResultTask = std::make_unique<OrderResultTask>();
    ui::MixProgressHUD::show(QString());
    const QVariantMap body{{QStringLiteral("shiftCaseId"), shiftCaseId}, {QStringLiteral("patientId"), contact->ID}};
    auto reply = visit().guard([this, contact, loaded](const net::ResultPtr& result, const QVariant& data) {
        ui::MixProgressHUD::dismiss();
        if (const OrderResultPtr config = kit::unwrap<OrderResult>(data)) {
            // Remembers the contact the request was made for, not whatever is selected when the
            // reply arrives.
            m_lastSelectedContact = contact;
            loaded(config);
            return;
        }
        if (!net::TaskBase::codeAndFlagZero(result)) showFailure(result, QStringLiteral("请求失败"), 0.5);
        // Without a configuration the contact is dropped, so its row falls back to the prompt at
        // the next redraw.
        selection().selectedContact.reset();
        m_lastSelectedContact.reset();
    });
    if (sameDay) m_orderResultTask->startTaskForImmediateDenghoWithParams(body, reply);
    else m_orderResultTask->startTaskWithParams(body, reply);
}

// --- refresh ---

void ConfirmScreenBase::refresh() {
    if (!m_subInfoView || !m_subConfirmTable) return;
    const OrderInfoManager& s = selection();
    const OrderResultPtr& o = m_orderResult;
    // The loaded configuration goes before what was picked on the way here, value by value: a
    // configuration with a department but no fee still shows the schedule's price.
    auto either = [](const QVariant& first, const QVariant& second) { return present(first) ? first : second; };
    const QVariant dept = either(o ? o->deptName : QVariant(), s.selectedDeparment ? s.selectedDeparment->name : QVariant());
    const QVariant date = either(o ? o->visitDate : QVariant(), s.selectedSchedule ? s.selectedSchedule->date : QVariant());
    const QVariant half = either(o ? o->visitTime : QVariant(), s.selectedSchedule ? s.selectedSchedule->apm : QVariant());
    const QVariant doctor = either(o ? o->expertName : QVariant(), s.selectedDoctor ? s.selectedDoctor->name : QVariant());
    const QVariant clinicType =
        either(o ? o->clinicType : QVariant(), s.selectedSchedule ? s.selectedSchedule->clinicType : QVariant());
    const QVariant fee = either(o ? o->clinicFee : QVariant(), s.selectedSchedule ? s.selectedSchedule->price : QVariant());
    m_subInfoView->setDeptText(dept);
    QStringList when;
    if (present(date)) when << text(date);
    if (present(half)) when << text(half);
    m_subInfoView->setClinicTime(when.isEmpty() ? QVariant() : QVariant(when.join(QLatin1Char(' '))));
    m_subInfoView->setDoctorText(doctor);
    m_subInfoView->setClinicType(clinicType);
    m_subInfoView->setSubFee(fee);

    // Values filled through a chosen option: the first chosen option with a
    // referred entry fills it; options passed before it empty theirs.
    for (const auto& entry : chosenEntries()) {
        if (!entry || entry->type != session::RequiredEntryTypeChoice || !entry->nameValues) continue;
        for (const auto& option : *entry->nameValues) {
            if (!option) continue;
            const auto referred = std::dynamic_pointer_cast<session::RequiredEntry>(option->refEntry);
            if (option->selected && referred) {
                auto value = std::make_shared<session::CtrlNameValue>();
                value->ctrlId = entry->name;
                value->name = option->name;
                value->value = option->refValue;
                referred->selectedNameValue = value;
                break;
            }
            if (referred) referred->selectedNameValue.reset();
        }
    }

    kit::View::animate(0.3, [this, fee] {
        QRectF panel = m_subInfoView->frame();
        // The panel is 33 taller when there is a fee to show.
        panel.setHeight(present(fee) ? 165 : 132);
        m_subInfoView->setFrame(panel);
    });
    m_subConfirmTable->reloadData();
    // Read after the panel's new height is set, because the table hangs from it: a panel at 10
    // with a height of 165 ends at 175, and the table starts at 185.
    const double panelBottom = m_subInfoView->frame().bottom();
    kit::View::animate(0.3, [this, panelBottom] {
        QRectF table = m_subConfirmTable->frame();
        table.moveTop(panelBottom + 10);
        table.setHeight(kRowHeight * numberOfRows(m_subConfirmTable, 0));
        m_subConfirmTable->setFrame(table);
        // layoutBelowTable gets the table's lower edge and returns the content's lowest one. The
        // content is made at least as tall as the scroll view's frame.
        const double bottom = layoutBelowTable(table.bottom());
        m_scrollView->setContentSize(
            QSizeF(m_scrollView->frame().width(), std::max(bottom, m_scrollView->frame().height())));
    });
    // The button is placed and shown once; later refreshes leave its frame and visibility alone.
    if (!m_buttonPlaced) {
        m_buttonPlaced = true;
        QRectF button = m_btnConfirm->frame();
        button.moveTop(m_pageHeight - 60);
        m_btnConfirm->setFrame(button);
        m_btnConfirm->setHidden(false);
    }
    // The table's last row in view, once the patient has chosen or typed.
    const QRectF table = m_subConfirmTable->frame();
    if (!m_openingAtTop && table.bottom() > m_scrollView->frame().height())
        m_scrollView->scrollRectToVisible(QRectF(table.x(), table.bottom() - 1, table.width(), 1), true);
}

void ConfirmScreenBase::showFailure(const net::ResultPtr& result, const QString& fixedText, double delay) {
    // The result's own message goes first. Without one the fixed text is shown, except for code
    // -9999, which stays silent here.
    const QString message = result ? result->message() : QString();
    if (!message.isEmpty()) ui::MixProgressHUD::showError(message, delay);
    else if (net::Result::codeOf(result) != -9999) ui::MixProgressHUD::showError(fixedText, delay);
}

// A refusal because the patient already holds this booking is treated as a possible success: the
// order is looked up and passed to booked. The message must equal the text exactly, and both ids
// must be known; any other failure is just shown.
void ConfirmScreenBase::submissionFailed(const net::ResultPtr& result, std::function<void(const OrderSuccessInfoPtr&)> booked) {
    static const QString kAlreadyBooked = QStringLiteral("该就诊人已预约此号源，请勿重复预约");
    const OrderInfoManager& s = selection();
    const QVariant shiftCaseId = s.selectedSchedule ? s.selectedSchedule->ID : parameters().value(QStringLiteral("shiftCaseId"));
    const QVariant patientId = s.selectedContact ? s.selectedContact->ID : QVariant();
    if (!result || result->message() != kAlreadyBooked || !present(shiftCaseId) || !present(patientId)) {
        showFailure(result, QStringLiteral("下单失败"), 0.3);
        return;
    }
    // The newest orders hold the one just made.
    ui::MixProgressHUD::show(QStringLiteral("正在为您下单"));
    if (!m_ordersTask) m_ordersTask = std::make_unique<MyOrdersTask>();
    // Only the first ten orders are searched. The button stays busy during this lookup as well, so
    // isSubmitting remains true.
    m_ordersTask->startTaskWithParams(
        {{QStringLiteral("pageNo"), QStringLiteral("1")}, {QStringLiteral("pageSize"), QStringLiteral("10")}},
        busyUntilReply(m_btnConfirm, [this, result, shiftCaseId, patientId, booked](const net::ResultPtr&,
                                                                                    const QVariant& data) {
            ui::MixProgressHUD::dismiss();
            const auto list = kit::unwrap<net::List>(data);
            for (const OrderResultPtr& order : list ? net::modelsOf<OrderResult>(list->items) : QList<OrderResultPtr>()) {
                // Ids are compared as texts, so a number and a string with the same digits match.
                if (!order || text(order->shiftCaseId) != text(shiftCaseId) || text(order->patientId) != text(patientId)) continue;
                // A live order: one that waits for its money or is kept.
                if (order->action != 1 && order->action != 2) continue;
                // Rebuilds the success record from the order found; needPay is true for action 1
                // and false for action 2.
                booked(net::makeModel<OrderSuccessInfo>({{QStringLiteral("orderNo"), order->orderNo},
                                                         {QStringLiteral("clinicDate"), order->clinicDate},
                                                         {QStringLiteral("clinicTime"), order->clinicTime},
                                                         {QStringLiteral("clinicAddress"), order->clinicAddress},
                                                         {QStringLiteral("fetchAddress"), order->fetchAddress},
                                                         {QStringLiteral("needPay"), order->action == 1}}));
                return;
            }
            // Reached when the lookup itself fails or finds no match. The message comes from the
            // original refusal, not from the lookup's reply.
            showFailure(result, QStringLiteral("下单失败"), 0.3);
        }));
}

// The button's busy state is the only record of a submission under way; before viewDidLoad there
// is no button and the answer is false.
bool ConfirmScreenBase::isSubmitting() const { return m_btnConfirm && m_btnConfirm->isBusy(); }

} // namespace booking
