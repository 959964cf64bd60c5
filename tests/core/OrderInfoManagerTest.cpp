/*
 * Checks how the shared order object turns the selections of a booking into request parameters.
 * The tests put models built from JSON into its fields, then call one of three builders.
 * getOrderParams checks the selections first and returns either a map or a message text, while
 * getOrderPayTypeParams and getOrderParamsNoRequire build their maps without those checks. Because
 * the object is shared, the fixture overwrites it with a default one before and after each test.
 */
#include "session/OrderInfoManager.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"
#include "kit/testing/Testing.h"

#include <gtest/gtest.h>

using namespace session;

namespace {

// Text that does not parse becomes an empty map, so a slip in a literal shows up as missing fields
// and not as a parse error.
QVariantMap dict(const QByteArray& json) { return kit::json::parse(json).value_or(QVariant()).toMap(); }

ContactPtr orderPatient(const char* json = R"({"id": "P1", "mobile": "13800138000"})") {
    return net::makeModel<Contact>(dict(json));
}

// Builds the answer to a typed entry. Both parts are QVariants, so a test can leave one invalid to
// stand for a missing part.
CtrlNameValuePtr typed(const QVariant& ctrlId, const QVariant& value) {
    auto v = std::make_shared<CtrlNameValue>();
    v->ctrlId = ctrlId;
    v->value = value;
    return v;
}

class OrderInfoManagerTest : public ::testing::Test {
protected:
    // The assignment resets the object in place, so the pointer stays valid and no selection from
    // another test remains.
    void SetUp() override {
        m = OrderInfoManager::shareManager();
        *m = OrderInfoManager();
    }
    void TearDown() override { *m = OrderInfoManager(); }

    // A visit type with a required choice, a required typed entry, an
    // optional choice and an entry of an unknown type.
    RequireConfigPtr visitType() {
        // Numbers and flags come in mixed forms on purpose: type as 2 or "0", require as true or
        // 1. Type 2 is a choice among nameValues and type 0 a typed entry; no option starts out
        // selected.
        return net::makeModel<RequireConfig>(dict(R"({
            "visitTypeId": 3, "visitTypeName": "初诊", "selected": true,
            "requireEntrys": [
                {"name": "disease", "memo": "病种", "type": 2, "require": true,
                 "nameValues": [{"name": "高血压", "value": "H"}, {"name": "糖尿病", "value": "D"}]},
                {"name": "height", "memo": "身高", "type": "0", "require": 1},
                {"name": "note", "memo": "备注", "type": 2, "require": false,
                 "nameValues": [{"name": "无", "value": "none"}]},
                {"name": "skip", "memo": "跳过", "type": 1, "require": true}
            ]})"));
    }

    OrderInfoManager* m = nullptr;
};

} // namespace

TEST_F(OrderInfoManagerTest, AMissingMemoIsNamedAsTheMessageFormatWritesIt) {
    // An entry whose memo the reply left out or sent as null: the message
    // does not end in nothing but reads as the "%@" format writes a missing
    // object. An empty memo is a given (empty) text.
    struct Case {
        const char* entry;
        const char* message;
    };
    // The type picks the verb: 2 asks to choose, 0 asks to fill in. The second case also leaves
    // out nameValues, which counts as nothing chosen.
    const Case cases[] = {
        {R"({"name": "disease", "type": 2, "require": true, "nameValues": []})", "请选择(null)"},
        {R"({"name": "disease", "memo": null, "type": 2, "require": true})", "请选择(null)"},
        {R"({"name": "disease", "memo": "", "type": 2, "require": true})", "请选择"},
        {R"({"name": "height", "type": 0, "require": true})", "请填写(null)"},
        {R"({"name": "height", "memo": null, "type": 0, "require": true})", "请填写(null)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Needed in each case, because a missing patient is reported before any entry is looked
        // at.
        m->selectedContact = orderPatient();
        m->selectedRequiredConfig = net::makeModel<RequireConfig>(
            dict(QByteArray(R"({"visitTypeId": 3, "requireEntrys": [)") + c.entry + "]}"));
        EXPECT_EQ(m->getOrderParams(), QVariant(QString::fromUtf8(c.message)));
    }
}

TEST_F(OrderInfoManagerTest, OnlyAPatientChosen) {
    m->orderPayType = 1;
    m->selectedContact = orderPatient();
    const QVariant result = m->getOrderParams();
    ASSERT_TRUE(kit::isMap(result));
    // Selections that were never made leave no key behind, not even an empty one.
    EXPECT_EQ(result.toMap(), (QVariantMap{{"payType", 1}, {"backupMobile", "13800138000"}, {"patientId", "P1"}}));
    // The pay mode goes out as a number, the ids as they came.
    EXPECT_EQ(kit::json::serialize(result),
              QByteArray(R"({"backupMobile":"13800138000","patientId":"P1","payType":1})"));
}

TEST_F(OrderInfoManagerTest, EverythingButAPatient) {
    m->selectedHospitalId = "H1";
    m->selectedDeparment = net::makeModel<Department>(dict(R"({"deptId": "D1", "deptName": "内科"})"));
    m->selectedDoctor = net::makeModel<doctors::Doctor>(dict(R"({"doctorId": 77})"));
    m->selectedSchedule = net::makeModel<doctors::Schedule>(dict(R"({"shiftCaseId": "S9"})"));
    m->selectedTimeSection = net::makeModel<booking::TimeSection>(dict(R"({"timeId": "T1", "timeSection": "08:00-08:30"})"));
    m->selectedRequiredConfig = visitType();
    // The required entries are unanswered as well, so this also fixes the order of the checks:
    // patient first.
    EXPECT_EQ(m->getOrderParams(), QVariant(QStringLiteral("请选择就诊人")));

    // The id does not fit in 32 bits and must still come out as a whole number, digit for digit.
    m->selectedContact = orderPatient(R"({"id": 123456789012345, "mobile": ""})");
    m->selectedRequiredConfig->requireEntrys->at(0)->nameValues->at(1)->selected = true;
    m->selectedRequiredConfig->requireEntrys->at(1)->selectedNameValue = typed("height", "170");
    const QVariant result = m->getOrderParams();
    ASSERT_TRUE(kit::isMap(result)) << result.toString().toStdString();
    // Comparing the bytes fixes the types as well: 77 and 3 stay numbers while "D1" and "170" stay
    // quoted. The keys come out in alphabetical order.
    EXPECT_EQ(kit::json::serialize(result),
              QByteArray(R"({"backupMobile":"","expertId":77,"hospDeptId":"D1","hospitalId":"H1",)"
                         R"("patientId":123456789012345,"payType":0,"requiredDatas":[{"name":"disease","value":"D"},)"
                         R"({"name":"height","value":"170"}],"shiftCaseId":"S9","timeSection":"08:00-08:30",)"
                         R"("timeSectionId":"T1","visitType":3})"));
}

TEST_F(OrderInfoManagerTest, NullAndEmptyValues) {
    // An explicit null, like a field never set, leaves its key out.
    m->selectedHospitalId = kit::null();
    m->selectedDeparment = std::make_shared<Department>();   // no ID
    m->selectedContact = orderPatient(R"({"mobile": null})");     // no id, null mobile
    // The contact has no id but still passes the patient check. A message would turn into an empty
    // map here, so the payType entry shows that a real map came back.
    EXPECT_EQ(m->getOrderParams().toMap(), (QVariantMap{{"payType", 0}}));

    // Empty text is a value, unlike null, so these three keys are sent.
    m->selectedHospitalId = "";
    m->selectedDeparment->ID = "";
    m->selectedContact->mobile = "";
    EXPECT_EQ(m->getOrderParams().toMap(),
              (QVariantMap{{"payType", 0}, {"hospitalId", ""}, {"hospDeptId", ""}, {"backupMobile", ""}}));
}

TEST_F(OrderInfoManagerTest, MissingChoiceMessages) {
    m->selectedContact = orderPatient();
    m->selectedRequiredConfig = visitType();
    // This copies the list but not the entries it points to, so changes made through it reach the
    // selected configuration.
    auto entries = *m->selectedRequiredConfig->requireEntrys;

    // Nothing chosen: the first required entry decides.
    EXPECT_EQ(m->getOrderParams(), QVariant(QStringLiteral("请选择病种")));

    // The only selected option has an empty value.
    entries[0]->nameValues->at(0)->selected = true;
    entries[0]->nameValues->at(0)->value = "";
    EXPECT_EQ(m->getOrderParams(), QVariant(QStringLiteral("请选择病种")));

    // Choice made; the typed entry has text but no ctrlId.
    entries[0]->nameValues->at(1)->selected = true;
    entries[1]->selectedNameValue = typed(QVariant(), "170");
    // The choice now passes and the check moves on to the next required entry in list order.
    EXPECT_EQ(m->getOrderParams(), QVariant(QStringLiteral("请填写身高")));
    // The reverse case: a ctrlId without text. An answer needs both parts.
    entries[1]->selectedNameValue = typed("height", "");
    EXPECT_EQ(m->getOrderParams(), QVariant(QStringLiteral("请填写身高")));

    // Both answered: optional and unknown-type entries are left out quietly.
    entries[1]->selectedNameValue = typed("height", "170");
    const QVariantMap params = m->getOrderParams().toMap();
    // The first option is still selected, but its value was emptied above, so only "D" is sent for
    // the disease.
    EXPECT_EQ(params.value("requiredDatas").toList(),
              (QVariantList{QVariantMap{{"name", "disease"}, {"value", "D"}},
                            QVariantMap{{"name", "height"}, {"value", "170"}}}));
}

TEST_F(OrderInfoManagerTest, SeveralOptionsAndNoExtraEntries) {
    m->selectedContact = orderPatient();
    m->selectedRequiredConfig = visitType();
    auto entries = *m->selectedRequiredConfig->requireEntrys;
    entries[0]->nameValues->at(0)->selected = true;
    entries[0]->nameValues->at(1)->selected = true;
    entries[1]->selectedNameValue = typed("height", "170");
    const QVariantList datas = m->getOrderParams().toMap().value("requiredDatas").toList();
    // Each selected option gives an item of its own under the same name: two for disease and one
    // for height. The size is asserted first because the lines below index into the list.
    ASSERT_EQ(datas.size(), 3);
    EXPECT_EQ(datas[0].toMap().value("name"), "disease");
    EXPECT_EQ(datas[1].toMap().value("name"), "disease");

    // A visit type whose entries are all optional and unanswered: no key at all.
    m->selectedRequiredConfig = net::makeModel<RequireConfig>(dict(R"({"visitTypeId": "2",
        "requireEntrys": [{"name": "note", "memo": "备注", "type": 0}]})"));
    // An entry without a "require" field counts as optional, so leaving it unanswered gives no
    // message.
    const QVariant plain = m->getOrderParams();
    ASSERT_TRUE(kit::isMap(plain));
    EXPECT_FALSE(plain.toMap().contains("requiredDatas"));
    // The id came as text and stays text, where the number 3 stayed a number in the tests above.
    EXPECT_EQ(plain.toMap().value("visitType"), QVariant("2"));
}

TEST_F(OrderInfoManagerTest, PayTypeQueryNamesTheChoosingEntry) {
    m->selectedRequiredConfig = visitType();
    auto entries = *m->selectedRequiredConfig->requireEntrys;
    // Unanswered required entries never give a message here.
    EXPECT_EQ(m->getOrderPayTypeParams(), (QVariantMap{{"visitType", 3}}));

    entries[0]->nameValues->at(0)->selected = true;
    // The height was filled in by an option of the "disease" entry.
    entries[1]->selectedNameValue = typed("disease", "175");
    // The second item takes its name from the answer's ctrlId, "disease", although the answer
    // belongs to the height entry.
    EXPECT_EQ(m->getOrderPayTypeParams().value("requiredDatas").toList(),
              (QVariantList{QVariantMap{{"name", "disease"}, {"value", "H"}},
                            QVariantMap{{"name", "disease"}, {"value", "175"}}}));
    m->selectedContact = orderPatient();
    // The same selections through the other builder: getOrderParams names the item after the entry
    // itself.
    EXPECT_EQ(m->getOrderParams().toMap().value("requiredDatas").toList().at(1).toMap().value("name"), "height");
}

TEST_F(OrderInfoManagerTest, PlainSelectionsWithoutChecks) {
    m->orderPayType = 1;
    m->selectedHospitalId = "H1";
    m->payType = "afterpay";
    m->selectedRequiredConfig = visitType();   // required entries unanswered: no message
    // payType is taken from the payType text and not from orderPayType, and the hospital id is not
    // included.
    EXPECT_EQ(m->getOrderParamsNoRequire(), (QVariantMap{{"payType", "afterpay"}, {"visitType", 3}}));

    m->selectedPayChannel = net::makeModel<booking::PayChannel>(dict(R"({"payId": "wxpay"})"));
    m->selectedContact = orderPatient();
    // A chosen channel's payId takes the place of the payType text. The patient goes out as a
    // nested map holding the id, where getOrderParams sends the bare id.
    EXPECT_EQ(m->getOrderParamsNoRequire(),
              (QVariantMap{{"payType", "wxpay"}, {"visitType", 3}, {"backupMobile", "13800138000"},
                           {"patientId", QVariantMap{{"id", "P1"}}}}));
    m->selectedContact = orderPatient(R"({"name": "无号"})");
    // Without an id the key remains, with an empty map. A missing key would give an invalid
    // QVariant, which is not equal to that.
    EXPECT_EQ(m->getOrderParamsNoRequire().value("patientId"), QVariant(QVariantMap()));
}

TEST_F(OrderInfoManagerTest, ClearKeepsTheHospitalAndDropsThePayModeAndChannel) {
    // The fields checked below are all given a value first, so one that clear() leaves out would
    // show.
    m->selectedHospitalId = "H1";
    m->orderPayType = 2;
    m->orderType = 1;
    m->payType = "alipay";
    m->selectedDeparment = std::make_shared<Department>();
    m->selectedDoctor = std::make_shared<doctors::Doctor>();
    m->selectedSchedule = std::make_shared<doctors::Schedule>();
    m->selectedRequiredConfig = visitType();
    m->selectedContact = orderPatient();
    m->selectedTimeSection = std::make_shared<booking::TimeSection>();
    m->selectedPayChannel = std::make_shared<booking::PayChannel>();
    m->selectedPayOption = "在线支付";
    m->clear();
    // The hospital is the one selection that outlasts clear().
    EXPECT_EQ(m->selectedHospitalId, QVariant("H1"));
    EXPECT_EQ(m->orderPayType, session::OrderPayModeAtHospital);   // the next flow asks its own
    EXPECT_EQ(m->orderType, 0);
    EXPECT_FALSE(m->payType.isValid());
    EXPECT_FALSE(m->selectedDeparment || m->selectedDoctor || m->selectedSchedule || m->selectedRequiredConfig
                 || m->selectedContact || m->selectedTimeSection || m->selectedPayChannel);
    EXPECT_FALSE(m->selectedPayOption.isValid());
    // Clearing works on the object in place, so pointers to it held elsewhere stay valid.
    EXPECT_EQ(OrderInfoManager::shareManager(), m);
}
