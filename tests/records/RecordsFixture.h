#pragma once
// The record screens against the sandbox: the seeded accounts, their
// patients' reports and what the tests read off the screens.
//
// 13800000001 holds 张三 (default; cards H0001, last used, and H1001: lab
// reports 血常规 (text only), 肝功能, 血脂四项, 尿常规; 腹部彩超; 胸部正位片(DR)
// and 胸部CT平扫 of 31 pages; no pathology report), 王芳 (H0002), 张小明 (to be
// confirmed by SMS), 赵丽, 孙强 and one without name or ID card. 13800000003
// holds 李四, 周敏 (default, H3002) and one without ID card; 13800000004
// holds none.

#include "ScreenTest.h"

#include "session/OrderInfoManager.h"
#include "ui/MixProgressHUD.h"

#include "kit/testing/ControlTesting.h"
#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/TextField.h"

#include <QJsonDocument>

namespace recordstest {

inline QString holderAccount() { return QStringLiteral("13800000001"); }
inline QString smallAccount() { return QStringLiteral("13800000003"); }
inline QString emptyAccount() { return QStringLiteral("13800000004"); }

class RecordsTest : public apptest::ScreenTest {
protected:
    // Signs in and lets the home page load the profile it asks for a second
    // after a sign-in.
    bool signInAs(const QString& account = holderAccount()) {
        const QString profilePath = QStringLiteral("/user/profile/getinfo.json");
        const int before = sent(profilePath);
        if (!signIn(account, seededPassword())) return false;
        advance(1);
        return waitForAnswer(profilePath, before + 1);
    }
    // Waits (real time) for the page on top to be `pageId`, moving the app's
    // clock on meanwhile.
    bool reach(const QString& pageId) {
        return kit::test::waitUntil([&] {
            advance(0.1);
            return topPageId() == pageId;
        }, 8000);
    }
    // Waits (real time, moving the clock a little) until `done` holds. The
    // requests' time-outs run on the app's clock: a busy machine must not
    // make an answer on its way look late.
    bool settleUntil(const std::function<bool()>& done, int ms = 8000) {
        return kit::test::waitUntil([&] {
            advance(0.005);
            return done();
        }, ms);
    }
    int sent(const QString& path) const { return int(requests(path).size()); }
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
    // Every success or error text shown in this test.
    bool shown(const QString& text) const {
        for (const auto& record : ui::MixProgressHUD::records())
            if (record.text == text) return true;
        return false;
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
    // The card check (S300111) opened as the home tile "取报告单" opens it for
    // a verified account, confirmed with the card it fills in.
    bool throughTheCardCheck(const QString& card) {
        if (!reach(QStringLiteral("S300111"))) return false;
        if (!kit::test::waitUntil([&] { return fieldText(QStringLiteral("请输入就诊卡号")) == card; }, 8000)) return false;
        if (!tap(QStringLiteral("确定"))) return false;
        return reach(QStringLiteral("S300114"));
    }
};

} // namespace recordstest
