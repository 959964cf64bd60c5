#pragma once
// The patient screens against the sandbox: the seeded accounts and what the
// tests read off the screens.
//
// Seeded patients: account 13800000001 holds six (张三 the holder and default
// with cards H0001 (last used) and H1001, 王芳 with H0002, and one without
// name or ID card); 13800000003 holds 李四 (holder), 周敏 (default, sex 3,
// card H3002) and one without ID card whose mobile is "1"; 13800000004
// holds none. All passwords are "123456".

#include "ScreenTest.h"

#include "session/OrderInfoManager.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Clock.h"
#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/TextField.h"

#include <QJsonDocument>

namespace patientstest {

inline QString holderAccount() { return QStringLiteral("13800000001"); }
inline QString smallAccount() { return QStringLiteral("13800000003"); }
inline QString emptyAccount() { return QStringLiteral("13800000004"); }

class PatientsTest : public apptest::ScreenTest {
protected:
    // Signs in and lets the home page load the profile it asks for a second
    // after a sign-in, so a profile a test sets afterwards stays.
    bool signInAs(const QString& account) {
        const QString profilePath = QStringLiteral("/user/profile/getinfo.json");
        const int before = sent(profilePath);
        if (!signIn(account, seededPassword())) return false;
        advance(1);
        return waitForAnswer(profilePath, before + 1);
    }

    kit::TextField* field(const QString& placeholder) const {
        for (kit::TextField* f : kit::test::findViews<kit::TextField>())
            if (f->placeholder() == placeholder && f->isVisible()) return f;
        return nullptr;
    }
    QString fieldText(const QString& placeholder) const {
        kit::TextField* f = field(placeholder);
        return f ? f->text() : QStringLiteral("<no field>");
    }
    // Every success or error text shown in this test.
    bool shown(const QString& text) const {
        for (const auto& record : ui::MixProgressHUD::records())
            if (record.text == text) return true;
        return false;
    }
    // Taps whatever lies on top of the field (the sex fields are covered by
    // a control that opens the chooser).
    bool tapOnField(const QString& placeholder) {
        kit::TextField* f = field(placeholder);
        if (!f) return false;
        QWidget* top = f->window();
        QWidget* hit = top->childAt(f->mapTo(top, f->rect().center()));
        while (hit && !qobject_cast<kit::Control*>(hit)) hit = hit->parentWidget();
        const bool ok = hit && kit::test::tap(hit);
        advance(0.5);
        return ok;
    }
    bool chooseInSheet(const QString& option) {
        kit::ActionSheet* sheet = kit::ActionSheet::topSheet();
        if (!sheet || !sheet->clickButton(option)) return false;
        advance(0.5);
        return true;
    }
    // Waits (real time) until the field shows `text`; the card requests go
    // through the second client, which waitForAnswer does not watch.
    bool waitForField(const QString& placeholder, const QString& text) {
        const bool ok = kit::test::waitUntil([&] { return fieldText(placeholder) == text; }, 5000);
        kit::test::settle();
        return ok;
    }
    // Waits (real time) for the page on top to be `pageId`, moving the app's
    // clock on meanwhile: replies of the second client and the router's
    // delayed steps both get their turn.
    bool reach(const QString& pageId) {
        return kit::test::waitUntil([&] {
            advance(0.1);
            return topPageId() == pageId;
        }, 5000);
    }
    int sent(const QString& path) const { return int(requests(path).size()); }
    session::ContactPtr chosen() const { return session::OrderInfoManager::shareManager()->selectedContact; }
    // The JSON body of the last request to `path`, and the JSON type of each
    // of its keys ("number", "string" ...).
    QVariantMap lastBody(const QString& path) const {
        const QVariantList all = requests(path);
        if (all.isEmpty()) return {};
        return QJsonDocument::fromJson(all.last().toMap().value(QStringLiteral("body")).toString().toUtf8())
            .toVariant()
            .toMap();
    }
    QVariantMap lastBodyTypes(const QString& path) const {
        const QVariantList all = requests(path);
        return all.isEmpty() ? QVariantMap() : all.last().toMap().value(QStringLiteral("bodyTypes")).toMap();
    }
};

} // namespace patientstest
