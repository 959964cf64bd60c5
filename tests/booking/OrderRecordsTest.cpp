// The order records: how each reads its reply (the server's spellings, the
// readings of numbers, texts and truth values, list fields) and what a new
// empty record holds.

#include "booking/ClinicInfo.h"
#include "booking/OrderResult.h"
#include "booking/OrderSuccessInfo.h"
#include "booking/SubscribeRule.h"
#include "models/TreatInfo.h"

#include "kit/foundation/Json.h"

#include <gtest/gtest.h>

namespace {

// Feeds inline JSON through net::makeModel and checks the resulting fields, so it needs no screen
// and no sandbox and the cases share no state. The helper turns a literal into a map; text that
// does not parse, or is not an object, gives an empty map, so a typo in a literal shows up as
// unset fields and not as a parse error. Two records in the last case are constructed directly, to
// check what they hold before anything is read.
QVariantMap parse(const char* json) { return kit::json::parse(QByteArray(json)).value_or(QVariant()).toMap(); }

TEST(OrderRecordsTest, OrderResultReadsItsKeysAsSpelledByTheServer) {
    // Near-duplicate keys carry different values to show which spelling is read: "hasEsort"
    // supplies 1 and the 7 under "hasEscort" is ignored; likewise "expertTechicalTitle" wins over
    // the "x".
    const auto order = net::makeModel<booking::OrderResult>(parse(R"({
        "hasEsort": 1, "hasEscort": 7, "expertTechicalTitle": "主任医师", "expertTechicalTile": "x",
        "orderType": "2", "clinicFee": 1500, "hospitalId": 1001, "payType": "alipay", "action": "1",
        "deptName": null, "timeSections": [{"timeId": "a", "timeSection": "08:00-09:00", "avaliable": "0"}, 5,
                                           {"timeId": "b"}],
        "requiredConfigs": "none", "payChannels": [{"payId": "wxpay", "payName": "微信支付"}]})"));
    EXPECT_EQ(order->hasEscort, 1);
    EXPECT_EQ(order->expertTechicalTile, QVariant(QStringLiteral("主任医师")));
    EXPECT_EQ(order->orderType, 2u);
    EXPECT_EQ(order->action, 1);
    // Ids keep the JSON type they came in.
    EXPECT_TRUE(kit::isNumber(order->hospitalId));
    EXPECT_EQ(kit::longLongValue(order->clinicFee), 1500);
    // A null leaves the field unset, not empty.
    EXPECT_TRUE(kit::isAbsent(order->deptName));
    ASSERT_TRUE(order->timeSections);
    // The bare 5 between the two objects is dropped, not kept as a null entry, so "b" moves up to
    // index 1.
    ASSERT_EQ(order->timeSections->size(), 2);
    EXPECT_EQ(order->timeSections->at(0)->avaliable, QVariant(QStringLiteral("0")));
    EXPECT_EQ(order->timeSections->at(1)->ID, QVariant(QStringLiteral("b")));
    EXPECT_FALSE(order->requiredConfigs);   // not an array: absent, not empty
    ASSERT_TRUE(order->payChannels);
    EXPECT_EQ(order->payChannels->at(0)->name, QVariant(QStringLiteral("微信支付")));
}

TEST(OrderRecordsTest, ListFieldsHoldingNullOrTextStayAbsent) {
    for (const char* json : {R"({"timeSections": null})", R"({"timeSections": "08:00"})", R"({})"}) {
        SCOPED_TRACE(json);
        EXPECT_FALSE(net::makeModel<booking::OrderResult>(parse(json))->timeSections);
    }
    // An empty array still gives a list, which lets callers tell "no sections" from "not sent".
    EXPECT_TRUE(net::makeModel<booking::OrderResult>(parse(R"({"timeSections": []})"))->timeSections);
}

TEST(OrderRecordsTest, NeedPayTakesTheTruthReading) {
    const struct {
        const char* json;
        bool needPay;
    } cases[] = {{R"({"needPay": "0"})", false}, {R"({"needPay": 1})", true}, {R"({"needPay": "Yes"})", true},
                 {R"({"needPay": true})", true}, {R"({"needPay": null})", false}, {R"({})", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(net::makeModel<booking::OrderSuccessInfo>(parse(c.json))->needPay, c.needPay);
    }
    const auto info = net::makeModel<booking::OrderSuccessInfo>(parse(R"({"orderNo": 77, "clinicDate": "2026-12-20"})"));
    // The order's ID is filled from "orderNo", not from a key named after the field.
    EXPECT_EQ(info->ID, QVariant(qlonglong(77)));
}

TEST(OrderRecordsTest, RulesAndEmptyRecords) {
    const auto rule = net::makeModel<booking::SubscribeRule>(
        parse(R"({"hospitalRule": "h", "hospDeptRule": "d", "doctorRule": null, "hospRule": "x"})"));
    // "hospitalRule" is the key that counts: the "x" under "hospRule" is ignored although that key
    // matches the field's own name.
    EXPECT_EQ(rule->hospRule, QVariant(QStringLiteral("h")));
    EXPECT_EQ(rule->deptRule, QVariant(QStringLiteral("d")));
    EXPECT_TRUE(kit::isAbsent(rule->doctorRule));

    // Constructed without makeModel, so the checks see the members' own initial values and not the
    // reading of an empty reply.
    const booking::TreatInfo treat;
    EXPECT_EQ(treat.firstVisitIndex + treat.visitReasonIndex + treat.confirmIndex + treat.timeSectionIndex +
                  treat.hasEscort,
              0);
    EXPECT_TRUE(treat.firstVisit.isNull() && treat.visitReason.isNull() && treat.confirm.isNull());
    EXPECT_FALSE(treat.timeSection);
    EXPECT_FALSE(treat.requireConfig);
    const booking::ClinicInfo clinic;
    EXPECT_TRUE(clinic.visitiType.isNull() && clinic.hasFirstVisit.isNull() && clinic.visitReason.isNull() &&
                clinic.visitReasonDesc.isNull() && clinic.hasConfirm.isNull() && clinic.hasConfirmDesc.isNull());
}

} // namespace
