#pragma once
// What the account suites add to the screen harness: the SMS code the
// sandbox sent, its clock, the field texts a person sees, the last toast,
// and waiting for the sign-in request, which goes through the second client.

#include "ScreenTest.h"

#include "net/VantoroHttpClientNew.h"
#include "ui/MixProgressHUD.h"

#include "kit/foundation/Json.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/TextField.h"

#include <QUrlQuery>

class AccountScreenTest : public apptest::ScreenTest {
protected:
    // The last code the sandbox texted to (mobile, type); empty when none.
    QString smsCode(const QString& mobile, const QString& type) const {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("mobile"), mobile);
        query.addQueryItem(QStringLiteral("type"), type);
        const auto reply = sandbox().control("GET", QStringLiteral("/ctl/sms?") + query.toString(QUrl::FullyEncoded));
        return reply.json.toMap().value(QStringLiteral("code")).toString();
    }

    // The sandbox keeps `password` (any text, as its digest) for that account;
    // the request log hides passwords, so what a typed password leaves as is
    // learnt from whether the sandbox accepts it.
    bool setAccountPassword(const QString& mobile, const QString& password) const {
        const auto reply = sandbox().control("POST", QStringLiteral("/ctl/account/password"),
                                             QVariantMap{{QStringLiteral("mobile"), mobile},
                                                         {QStringLiteral("password"), password}});
        return reply.json.toMap().value(QStringLiteral("ok")).toBool();
    }

    void advanceSandboxClock(int seconds) const {
        sandbox().control("POST", QStringLiteral("/ctl/clock"), QVariantMap{{QStringLiteral("advanceSeconds"), seconds}});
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
    // Replaces what the field holds by `text`, typed key by key.
    bool retype(const QString& placeholder, const QString& text) {
        kit::TextField* f = field(placeholder);
        if (!f) return false;
        f->setText(QString());
        return text.isEmpty() || type(placeholder, text);
    }

    // The newest toast or progress text of this test; empty when none.
    QString lastToast() const {
        const auto records = ui::MixProgressHUD::records();
        for (auto it = records.crbegin(); it != records.crend(); ++it)
            if (it->kind != ui::MixProgressHUD::Kind::Dismiss) return it->text;
        return {};
    }

    // The sign-in request (second client) has been answered and taken in.
    bool waitForSignIn(int count = 1) {
        const bool answered = waitForAnswer(QStringLiteral("/user/account/login.json"), count);
        const bool idle = kit::test::waitUntil(
            [] { return net::VantoroHttpClientNew::shareClient().operationCount() == 0; });
        kit::test::settle();
        return answered && idle;
    }

    // The JSON type ("string", "number" ...) of each key of that request.
    QVariantMap sentTypes(const QString& path, int index = -1) const {
        const QVariantList all = requests(path);
        if (all.isEmpty()) return {};
        return (index < 0 ? all.last() : all.value(index)).toMap().value(QStringLiteral("bodyTypes")).toMap();
    }

    // The body the app sent with the `index`-th request to `path`.
    QVariantMap sentBody(const QString& path, int index = -1) const {
        const QVariantList all = requests(path);
        if (all.isEmpty()) return {};
        const QVariantMap entry = (index < 0 ? all.last() : all.value(index)).toMap();
        const auto body = kit::json::parse(entry.value(QStringLiteral("body")).toString().toUtf8());
        return body ? body->toMap() : QVariantMap();
    }

    // Runs `act`, then waits for the answer to one more request to `path`
    // than were made before it (a dropped request may be sent twice).
    template <class F>
    bool oneMore(const QString& path, F act) {
        const int before = int(requests(path).size());
        act();
        return waitForAnswer(path, before + 1);
    }
};
