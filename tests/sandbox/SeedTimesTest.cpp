// The seed's records keep a hospital's hours whenever the sandbox starts:
// their dates follow the sandbox clock, their times of day do not.

#include "ClientSign.h"
#include "InProcessSandbox.h"

#include "sandbox/Sandbox.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

using namespace sandbox;

namespace {

// A sandbox whose clock starts in the evening.
std::unique_ptr<Sandbox> startInTheEvening(QString* error) {
    Sandbox::Options options;
    options.certsDir = testsupport::certsDir();
    options.seedDir = SandboxProcess::seedDir();
    options.listen = false;
    options.timeOfDay = QTime(20, 15);
    auto box = std::make_unique<Sandbox>(options);
    if (!box->start(error)) return nullptr;
    return box;
}

QDateTime hospitalTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone(8 * 3600)); }

} // namespace

TEST(SeedTimes, SeededRecordsKeepTheHospitalsHoursWhenTheSandboxStartsInTheEvening) {
    QString error;
    const auto box = startInTheEvening(&error);
    ASSERT_TRUE(box) << error.toStdString();
    const QDate today = box->clock().now().date();
    ASSERT_EQ(box->clock().now().time().hour(), 20);

    // Every seeded surgery, prescription and report, sampled and filed,
    // between 08:00 and 18:00.
    const char* const columns[][2] = {{"surgeries", "surgery_time"},
                                      {"recipes", "fee_time"},
                                      {"reports", "report_time"},
                                      {"reports", "sampled_time"}};
    for (const auto& column : columns) {
        SCOPED_TRACE(column[1]);
        const QVariantList times = box->db().rows(QStringLiteral("SELECT %1 AS t FROM %2").arg(QLatin1String(column[1]), QLatin1String(column[0])));
        ASSERT_FALSE(times.isEmpty());
        for (const QVariant& row : times) {
            const QTime at = hospitalTime(row.toMap().value(QStringLiteral("t")).toLongLong()).time();
            EXPECT_TRUE(at >= QTime(8, 0) && at < QTime(18, 0)) << at.toString(QStringLiteral("HH:mm")).toStdString();
        }
    }

    // As the patient reads them: the surgeries of 张三 (three days on, and
    // forty days ago) and the sampling of his blood test three days ago.
    const QByteArray token = box->sessions().issueToken(1).toUtf8();
    const QVariantMap surgeries = testsupport::callSigned(
        *box, QStringLiteral("/surgery/list.json"),
        {{QStringLiteral("patientId"), QStringLiteral("1001")}, {QStringLiteral("cardNo"), QStringLiteral("H0001")}}, token);
    ASSERT_TRUE(testsupport::ok(surgeries));
    QMap<QString, QString> surgeryTimes;
    for (const QVariant& item : surgeries.value(QStringLiteral("items")).toList())
        surgeryTimes.insert(item.toMap().value(QStringLiteral("surgeryName")).toString(),
                            item.toMap().value(QStringLiteral("surgeryTime")).toString());
    const auto day = [&](int offset) { return today.addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); };
    EXPECT_EQ(surgeryTimes.value(QStringLiteral("腹腔镜胆囊切除术")), day(3) + QStringLiteral(" 17:30"));
    EXPECT_EQ(surgeryTimes.value(QStringLiteral("右膝关节镜检查术")), day(-40) + QStringLiteral(" 08:30"));

    const QVariantMap bloodTest = testsupport::callSigned(*box, QStringLiteral("/report/textdetail.json"),
                                                          {{QStringLiteral("reportId"), 260301}}, token);
    ASSERT_TRUE(testsupport::ok(bloodTest));
    EXPECT_EQ(bloodTest.value(QStringLiteral("samplingTime")).toString(), day(-3) + QStringLiteral(" 14:00"));
}
