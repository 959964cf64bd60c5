#pragma once
// What the booking suites share: waiting for a task's completion, the order
// SMS code the sandbox sent, and reading orders and sessions back from the
// sandbox.

#include "ScreenTest.h"

#include "models/Doctor.h"
#include "doctors/DoctorInfoTask.h"
#include "models/Schedule.h"
#include "doctors/ScheduleListTask.h"
#include "net/DataTools.h"
#include "net/TaskBase.h"
#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"
#include "ui/TextEditorCell.h"
#include "ui/UITextFieldEx.h"

#include "kit/foundation/Json.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Label.h"

#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/TextField.h"

#include <QUrlQuery>
#include <functional>
#include <memory>

namespace booktest {

struct Answer {
    bool called = false;
    net::ResultPtr result;
    QVariant data;
};

// Runs `start` with a completion and waits for it.
inline Answer run(const std::function<void(net::TaskBase::Completion)>& start) {
    auto answer = std::make_shared<Answer>();
    start([answer](const net::ResultPtr& r, const QVariant& d) {
        answer->called = true;
        answer->result = r;
        answer->data = d;
    });
    kit::test::waitUntil([&] { return answer->called; }, 15000);
    return *answer;
}

// The last order SMS code sent for a patient and "<hospitalId>_<shiftCaseId>";
// empty when none.
inline QString orderCode(const sandbox::SandboxProcess& backend, const QString& patientId, const QString& extend) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mobile"), QStringLiteral("patient:") + patientId);
    query.addQueryItem(QStringLiteral("type"), extend);
    const auto reply = backend.control("GET", QStringLiteral("/ctl/sms?") + query.toString(QUrl::FullyEncoded));
    return reply.ok() ? reply.json.toMap().value(QStringLiteral("code")).toString() : QString();
}

// The JSON body the app sent with a logged request.
inline QVariantMap bodyOf(const QVariant& entry) {
    const QVariant body = entry.toMap().value(QStringLiteral("body"));
    if (kit::isMap(body)) return body.toMap();
    return kit::json::parse(body.toString().toUtf8()).value_or(QVariant()).toMap();
}

// The booking screens against the sandbox, starting as a doctor page leaves
// things: the chosen schedule, its department and the doctor written into
// the booking selection.
class BookingScreenTest : public apptest::ScreenTest {
protected:
    static constexpr const char* kConfig = "/order/orderconfig/getconfig.json";
    static constexpr const char* kSameDayConfig = "/order/orderconfig/getconfigfordengho.json";
    static constexpr const char* kPayType = "/pay/getpaytype.json";
    static constexpr const char* kCode = "/order/ordermsg/getcheckcode.json";
    static constexpr const char* kSubmit = "/order/submitorder/submit.json";
    static constexpr const char* kSameDaySubmit = "/order/submitorder/submitorderfordengho.json";
    static constexpr const char* kPatients = "/patient/list.json";
    static QString path(const char* p) { return QString::fromLatin1(p); }

    // What a doctor page writes when a bookable schedule row is tapped.
    void chooseSchedule(const QString& doctorId, const QString& shiftCaseId) {
        ScheduleListTask schedules;
        const Answer list = run([&](auto done) {
            schedules.startTaskWithParams({{QStringLiteral("doctorId"), doctorId}, {QStringLiteral("hospDeptId"), QString()},
                                           {QStringLiteral("type"), QStringLiteral("0")}}, done);
        });
        DoctorInfoTask doctorTask;
        const Answer doctor = run([&](auto done) {
            doctorTask.startTaskWithParams({{QStringLiteral("doctorId"), doctorId}, {QStringLiteral("returnQrCodeUrl"), 0},
                                            {QStringLiteral("departmentId"), QString()}}, done);
        });
        auto* s = session::OrderInfoManager::shareManager();
        s->selectedDoctor = kit::unwrap<doctors::Doctor>(doctor.data);
        for (const auto& schedule : net::DataTools::models<doctors::Schedule>(list.data)) {
            if (kit::stringValue(schedule->ID) != shiftCaseId) continue;
            s->selectedSchedule = schedule;
            auto dept = std::make_shared<session::Department>();
            dept->ID = schedule->hosDeptId;
            dept->name = schedule->hosDeptName;
            s->selectedDeparment = dept;
        }
        ASSERT_TRUE(s->selectedSchedule) << shiftCaseId.toStdString();
        ASSERT_TRUE(s->selectedDoctor);
    }
    // Opens the appointment confirm screen for the session and waits for its
    // patients, configuration and pay mode.
    void openConfirm(const QString& shiftCaseId) {
        open(QStringLiteral("S10041"), {{QStringLiteral("shiftCaseId"), shiftCaseId}, {QStringLiteral("action"), QStringLiteral("0")}});
        ASSERT_TRUE(waitForAnswer(path(kPayType)));
        advance(0.1);
    }
    // The texts of the confirm screen's rows, in order (typed entries give
    // their value, or their label while empty).
    QStringList rowTexts() const {
        QStringList texts;
        kit::TableView* t = table();
        if (!t) return texts;
        for (int row = 0; row < t->numberOfRows(0); ++row) {
            kit::TableViewCell* cell = t->cellForRow({0, row});
            if (auto* editor = qobject_cast<ui::TextEditorCell*>(cell))
                texts << (editor->textEditor()->text().isEmpty() ? QStringLiteral("[%1]").arg(editor->textEditor()->placeholder())
                                                                 : editor->textEditor()->text());
            else texts << (cell ? cell->textLabel()->text() : QStringLiteral("(not shown)"));
        }
        return texts;
    }
    // The SMS code the sandbox last sent for the patient and session.
    QString orderCodeFor(const QString& shiftCaseId, const QString& patientId = QStringLiteral("1001")) {
        return orderCode(sandbox(), patientId, QStringLiteral("1001_") + shiftCaseId);
    }
    QString lastError() const {
        const auto records = ui::MixProgressHUD::records();
        for (auto it = records.crbegin(); it != records.crend(); ++it)
            if (it->kind == ui::MixProgressHUD::Kind::Error) return it->text;
        return {};
    }
    // Types the code on the SMS page and submits it.
    void submitCode(const QString& code) {
        kit::TextField* field = nullptr;
        for (kit::TextField* f : kit::test::findViews<kit::TextField>())
            if (f->placeholder() == QStringLiteral("请输入验证码")) field = f;
        ASSERT_TRUE(field);
        kit::test::clearText(field);
        ASSERT_TRUE(kit::test::typeText(field, code));
        ASSERT_TRUE(tap(QStringLiteral("提   交")));
        advance(0.05);
    }
    QVariantMap lastBody(const char* p) const {
        const QVariantList sent = requests(path(p));
        return sent.isEmpty() ? QVariantMap() : bodyOf(sent.last());
    }
};

} // namespace booktest
