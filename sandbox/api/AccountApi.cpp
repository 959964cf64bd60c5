// Account: registration, password recovery and changes of the account's
// profile (real name, bound mobile number, sex and health card).
//
// Passwords arrive RSA-encrypted with the back-end's public key and are kept
// as the upper-case MD5 of the decrypted text, the digest the login sends.
// Registration and recovery redeem the SMS code that "/common/checkcode/
// verify.json" accepted (or an unused valid one) for their type: 1 and 2; a
// bound-mobile change redeems a type-3 code sent to the new number.

#include "sandbox/Area.h"
#include "sandbox/ClientLimits.h"
#include "sandbox/Database.h"
#include "sandbox/HttpRoutes.h"
#include "sandbox/LoginLock.h"
#include "sandbox/Routes.h"
#include "sandbox/Sandbox.h"

#include "sandbox/UploadStore.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QCryptographicHash>
#include <QDate>
#include <QRegularExpression>
#include <QSize>

namespace sandbox {

namespace {

QVariantMap extraOf(const QVariantMap& account) {
    const auto extra = kit::json::parse(account.value(QStringLiteral("extra")).toString().toUtf8());
    return extra && kit::isMap(*extra) ? extra->toMap() : QVariantMap();
}

QString digestOf(const QByteArray& password) {
    return QString::fromLatin1(QCryptographicHash::hash(password, QCryptographicHash::Md5).toHex().toUpper());
}

bool isMobile(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{11}$"));
    return digits.match(text).hasMatch();
}

bool isRegistered(Database& db, const QString& mobile) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE login_id = ? OR mobile = ?"), {mobile, mobile})
               .toInt() > 0;
}

// The decrypted password, or nothing when it is not our encryption.
std::optional<QString> passwordOf(ApiContext& c) {
    const auto plain = c.sandbox.signVerifier().decryptBase64(c.text(QStringLiteral("password")).toLatin1());
    if (!plain) return std::nullopt;
    return QString::fromUtf8(*plain);
}

// A resident ID-card number: 18 characters with region, birth date and
// check character, or 15 digits with region and birth date.
bool isIdCard(QString card, const QDate& today) {
    static const QRegularExpression form18(QStringLiteral("^[0-9]{17}[0-9Xx]$"));
    static const QRegularExpression form15(QStringLiteral("^[0-9]{15}$"));
    if (form15.match(card).hasMatch()) {
        card = card.left(6) + QStringLiteral("19") + card.mid(6);
        static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
        int sum = 0;
        for (int i = 0; i < 17; ++i) sum += (card[i].unicode() - '0') * weights[i];
        card += QStringLiteral("10X98765432").at(sum % 11);
    }
    if (!form18.match(card).hasMatch()) return false;
    static const QList<int> regions = {11, 12, 13, 14, 15, 21, 22, 23, 31, 32, 33, 34, 35, 36, 37, 41, 42, 43,
                                       44, 45, 46, 50, 51, 52, 53, 54, 61, 62, 63, 64, 65, 71, 81, 82, 91};
    if (!regions.contains(card.left(2).toInt())) return false;
    if (!QDate::fromString(card.mid(6, 8), QStringLiteral("yyyyMMdd")).isValid()) return false;
    if (QDate::fromString(card.mid(6, 8), QStringLiteral("yyyyMMdd")) > today) return false;   // not yet born
    static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (card[i].unicode() - '0') * weights[i];
    return QStringLiteral("10X98765432").at(sum % 11) == card.at(17).toUpper();
}

bool isChineseName(const QString& name) {
    if (name.isEmpty() || name.size() > 30) return false;
    for (const QChar ch : name)
        if (ch.unicode() < 0x4E00 || ch.unicode() > 0x9FA6) return false;
    return true;
}

ApiReply registerAccount(ApiContext& c) {
    const QString mobile = c.text(QStringLiteral("loginId"));
    const QString code = c.text(QStringLiteral("checkCode"));
    if (!isMobile(mobile)) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("请输入正确的手机号"));
    if (isRegistered(c.db, mobile)) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("该手机号已注册"));
    const auto password = passwordOf(c);
    if (!password) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("密码格式错误"));
    if (password->size() < 6 || password->size() > 16)
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("密码长度应为6～16个字符"));
    if (!c.sandbox.sms().redeem(mobile, QStringLiteral("1"), code))
        return ApiReply::flagged(QStringLiteral("1"), c.sandbox.sms().refusal(mobile, QStringLiteral("1")));
    const QVariantMap extra{{QStringLiteral("userType"), QStringLiteral("1")},
                            {QStringLiteral("isModMobile"), QStringLiteral("0")},
                            {QStringLiteral("isRealNameVerify"), 0},
                            {QStringLiteral("gmtCreated"), c.sandbox.clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}};
    c.db.exec(QStringLiteral("INSERT INTO accounts (login_id, mobile, password_md5, created_at, extra) VALUES (?, ?, ?, ?, ?)"),
              {mobile, mobile, digestOf(password->toUtf8()), c.sandbox.clock().nowMs(),
               QString::fromUtf8(kit::json::serialize(extra))});
    return ApiReply::ok();
}

ApiReply findPassword(ApiContext& c) {
    const QString mobile = c.text(QStringLiteral("mobile"));
    const QString code = c.text(QStringLiteral("checkCode"));
    if (!isMobile(mobile) || !isRegistered(c.db, mobile))
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("该手机号未注册"));
    const auto password = passwordOf(c);
    static const QRegularExpression rule(QStringLiteral("^[A-Z,a-z,0-9]{6,16}$"));
    if (!password || !rule.match(*password).hasMatch())
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("请输入6-16位数字及字符组成的密码"));
    if (!c.sandbox.sms().redeem(mobile, QStringLiteral("2"), code))
        return ApiReply::flagged(QStringLiteral("1"), c.sandbox.sms().refusal(mobile, QStringLiteral("2")));
    c.db.exec(QStringLiteral("UPDATE accounts SET password_md5 = ? WHERE login_id = ? OR mobile = ?"),
              {digestOf(password->toUtf8()), mobile, mobile});
    return ApiReply::ok();
}

ApiReply updateProfile(ApiContext& c) {
    const QVariantMap account = c.db.row(QStringLiteral("SELECT id, mobile, extra FROM accounts WHERE id = ?"), {c.accountId});
    if (account.isEmpty()) return ApiReply::error(QStringLiteral("-2"), QStringLiteral("请先登录"));
    QVariantMap extra = extraOf(account);
    QString mobile = account.value(QStringLiteral("mobile")).toString();

    if (c.has(QStringLiteral("name")) || c.has(QStringLiteral("identityNo"))) {
        const QString name = c.text(QStringLiteral("name"));
        const QString idNo = c.text(QStringLiteral("identityNo"));
        const bool verified = kit::intValue(extra.value(QStringLiteral("isRealNameVerify"))) == 1;
        const QString verifiedName = verified ? kit::stringValue(extra.value(QStringLiteral("userName"))) : QString();
        const QString verifiedNo = verified ? kit::stringValue(extra.value(QStringLiteral("identityCard"))) : QString();
        // A verified real name and ID number stay as verified: the profile
        // page sends them back unchanged beside its other fields, and may
        // fill in one the account never had; a change is refused.
        if ((!verifiedName.isEmpty() && name != verifiedName)
            || (!verifiedNo.isEmpty() && idNo.compare(verifiedNo, Qt::CaseInsensitive) != 0))
            return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("已实名认证，姓名和身份证号码不能修改"));
        if (verifiedName.isEmpty() && !isChineseName(name))
            return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("姓名格式不正确"));
        if (verifiedNo.isEmpty() && !isIdCard(idNo, c.sandbox.clock().now().date()))
            return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("身份证号码不正确"));
        if (verifiedName.isEmpty()) extra.insert(QStringLiteral("userName"), name);
        if (verifiedNo.isEmpty()) extra.insert(QStringLiteral("identityCard"), idNo);
        extra.insert(QStringLiteral("isRealNameVerify"), 1);
    }
    if (c.has(QStringLiteral("sex"))) {
        // 1 or 2, as a whole number or its digits as text.
        const std::optional<qint64> sex = c.wholeNumber(QStringLiteral("sex"));
        if (sex != 1 && sex != 2) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("性别不正确"));
        extra.insert(QStringLiteral("sex"), *sex);
    }
    if (c.has(QStringLiteral("healthCard"))) {
        // A text: empty clears the card; blanks alone are no card number.
        const QVariant sent = c.param(QStringLiteral("healthCard"));
        const QString card = kit::isText(sent) ? sent.toString().trimmed() : QString();
        if (!kit::isText(sent) || (card.isEmpty() && !sent.toString().isEmpty()) || !ApiContext::isPlainText(card, 32))
            return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("健康卡号不正确"));
        extra.insert(QStringLiteral("healthCard"), card);
    }
    if (c.has(QStringLiteral("mobile"))) {
        const QString newMobile = c.text(QStringLiteral("mobile"));
        if (extra.value(QStringLiteral("isModMobile")).toString() == QLatin1String("1"))
            return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("半年内只能修改一次手机号"));
        if (!isMobile(newMobile)) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("请输入正确的手机号"));
        if (newMobile != mobile && isRegistered(c.db, newMobile))
            return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("该手机号已注册"));
        if (!c.sandbox.sms().redeem(newMobile, QStringLiteral("3"), c.text(QStringLiteral("checkCode"))))
            return ApiReply::flagged(QStringLiteral("1"), c.sandbox.sms().refusal(newMobile, QStringLiteral("3")));
        mobile = newMobile;
        extra.insert(QStringLiteral("isModMobile"), QStringLiteral("1"));
    }
    c.db.exec(QStringLiteral("UPDATE accounts SET login_id = ?, mobile = ?, extra = ? WHERE id = ?"),
              {mobile, mobile, QString::fromUtf8(kit::json::serialize(extra)), c.accountId});
    return ApiReply::ok({{QStringLiteral("userId"), QString::number(c.accountId)}});
}

// The signed-in account's password change: the current password (any text
// the account was given) must match; the new one follows the password rule.
// Wrong current passwords count with the sign-in's failures of the account's
// login id (LoginLock.h): the fifth locks both for 15 minutes.
ApiReply modifyPassword(ApiContext& c) {
    static const QString locked = QStringLiteral("原密码错误次数过多，请15分钟后再试");
    const QVariantMap account =
        c.db.row(QStringLiteral("SELECT login_id, password_md5 FROM accounts WHERE id = ?"), {c.accountId});
    const QString loginId = account.value(QStringLiteral("login_id")).toString();
    const qint64 now = c.sandbox.clock().nowMs();
    if (loginlock::locked(c.db, loginId, now)) return ApiReply::flagged(QStringLiteral("1"), locked);
    const auto oldPwd = c.sandbox.signVerifier().decryptBase64(c.text(QStringLiteral("oldPwd")).toLatin1());
    const auto newPwd = c.sandbox.signVerifier().decryptBase64(c.text(QStringLiteral("newPwd")).toLatin1());
    if (!oldPwd || !newPwd) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("密码格式不正确"));
    const QString stored = account.value(QStringLiteral("password_md5")).toString();
    if (stored.isEmpty() || stored != digestOf(*oldPwd)) {
        if (loginlock::countFailure(c.db, loginId, now)) return ApiReply::flagged(QStringLiteral("1"), locked);
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("原密码错误"));
    }
    loginlock::clear(c.db, loginId);
    static const QRegularExpression rule(QStringLiteral("^[A-Z,a-z,0-9]{6,16}$"));
    if (!rule.match(QString::fromUtf8(*newPwd)).hasMatch())
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("请输入6-16位新密码"));
    c.db.exec(QStringLiteral("UPDATE accounts SET password_md5 = ? WHERE id = ?"), {digestOf(*newPwd), c.accountId});
    return ApiReply::ok();
}

// A feedback: the text, the contact and the pictures it names, each moved
// from the uploads into the database with its size, so what arrived can be
// read back (GET /ctl/feedback). Signed in or not; kFeedbackPerHour per
// client. Its texts are bounded as the app's form bounds them (the opinion
// kFeedbackContentLimit characters, the e-mail and the mobile
// kFeedbackFieldLimit each); a picture's address is one the upload answered.
// A picture must be one the same client uploaded (UploadStore's owner) and
// not used yet: each upload goes into one feedback, once.
constexpr int kFeedbackPerHour = 5;
constexpr int kFeedbackContentLimit = 200;
constexpr int kFeedbackFieldLimit = 50;
constexpr int kFeedbackAddressLimit = 200;

ApiReply submitFeedback(ApiContext& c) {
    const QVariant typed = c.param(QStringLiteral("content"));
    const QString content = kit::isText(typed) ? typed.toString() : QString();
    const QString email = c.text(QStringLiteral("email"));
    if (content.trimmed().isEmpty()) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("请输入意见反馈"));
    if (content.size() > kFeedbackContentLimit)
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("意见反馈不能超过%1字").arg(kFeedbackContentLimit));
    static const QRegularExpression mail(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!mail.match(email).hasMatch() || email.size() > kFeedbackFieldLimit)
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("请正确输入邮箱"));
    if (c.text(QStringLiteral("mobile")).size() > kFeedbackFieldLimit)
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("手机号码不能超过%1字").arg(kFeedbackFieldLimit));
    const QVariantList pictures = c.param(QStringLiteral("feedbackPic")).toList();
    if (pictures.size() > 9) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("最多只能上传9张图片"));
    const QString client = c.client();
    QStringList names;
    for (const QVariant& address : pictures) {
        const bool plausible = kit::isText(address) && address.toString().size() <= kFeedbackAddressLimit;
        const QString name = plausible ? address.toString().section(u'/', -1) : QString();
        const UploadStore::File* file = name.isEmpty() ? nullptr : c.sandbox.uploads().find(name);
        if (!file || file->owner != client) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("图片不存在，请重新上传"));
        if (names.contains(name)) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("同一张图片只能提交一次"));
        names.append(name);
    }
    const qint64 now = c.sandbox.clock().nowMs();
    if (!clientlimits::allowed(c.db, client, QStringLiteral("feedback"), kFeedbackPerHour, now))
        return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("反馈提交过于频繁，请一小时后再试"));
    const bool stored = c.db.transaction([&] {
        if (!c.db.exec(QStringLiteral("INSERT INTO feedback (account_id, content, email, mobile, created_at) VALUES (?, ?, ?, ?, ?)"),
                       {c.accountId ? QVariant(c.accountId) : QVariant(), content, email, c.text(QStringLiteral("mobile")), now}))
            return false;
        const qint64 id = c.db.lastInsertId();
        for (int position = 0; position < names.size(); ++position) {
            const UploadStore::File* file = c.sandbox.uploads().find(names[position]);
            const QSize size = file->size;   // as the upload's check found it
            if (!c.db.exec(QStringLiteral("INSERT INTO feedback_pictures (feedback_id, position, address, bytes, width, height, data)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           {id, position, kit::stringValue(pictures[position]), qint64(file->bytes.size()), size.width(),
                            size.height(), file->bytes}))
                return false;
        }
        return true;
    });
    if (!stored) return ApiReply::error(QStringLiteral("500"), QStringLiteral("提交失败"));
    for (const QString& name : std::as_const(names)) c.sandbox.uploads().take(name);
    clientlimits::count(c.db, client, QStringLiteral("feedback"), now);
    return ApiReply::ok();
}

// The address of the page listing the user's extra-slot applications.
ApiReply jiahaoEntry(ApiContext& c) {
    return ApiReply::ok({{QStringLiteral("url"), c.sandbox.baseUrl() + QStringLiteral("/pages/jiahao.html?to=mine")}});
}

void registerAccountApi(ApiRoutes& routes) {
    routes.add(QStringLiteral("/user/account/register.json"), registerAccount, ApiRoute::Login::Optional);
    routes.add(QStringLiteral("/user/account/findpassword.json"), findPassword, ApiRoute::Login::Optional);
    routes.add(QStringLiteral("/user/profile/updateinfo.json"), updateProfile, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/my/jiahao/getentry.json"), jiahaoEntry, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/user/account/modifypassword.json"), modifyPassword, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/common/feedback/submit.json"), submitFeedback, ApiRoute::Login::Optional);
}

// POST /ctl/account/password {"mobile", "password"}: the account's password
// becomes the given text (any text, kept as its digest), so a test can learn
// what digest a typed password leaves as without reading it from the log.
HttpResponse setAccountPassword(const HttpRequest& request, Sandbox& sandbox) {
    kit::json::ParseError error;
    const auto body = kit::json::parse(request.body, &error);
    if (!body || !kit::isMap(*body)) return HttpResponse::error(400, QStringLiteral("the body must be a JSON object"));
    const QString mobile = kit::stringValue(body->toMap().value(QStringLiteral("mobile")));
    const QVariant password = body->toMap().value(QStringLiteral("password"));
    if (!kit::isText(password)) return HttpResponse::error(400, QStringLiteral("password must be a text"));
    if (!isRegistered(sandbox.db(), mobile)) return HttpResponse::error(404, QStringLiteral("no such account"));
    sandbox.db().exec(QStringLiteral("UPDATE accounts SET password_md5 = ? WHERE login_id = ? OR mobile = ?"),
                      {digestOf(password.toString().toUtf8()), mobile, mobile});
    return HttpResponse::json(QVariantMap{{QStringLiteral("ok"), true}});
}

// GET /ctl/feedback: every feedback, oldest first, with its pictures
// (address, bytes, width, height, in the order sent).
HttpResponse listFeedback(const HttpRequest&, Sandbox& sandbox) {
    QVariantList out;
    const QVariantList rows = sandbox.db().rows(
        QStringLiteral("SELECT id, account_id, content, email, mobile FROM feedback ORDER BY id"));
    for (const QVariant& r : rows) {
        QVariantMap row = r.toMap();
        row.insert(QStringLiteral("pictures"),
                   sandbox.db().rows(QStringLiteral("SELECT address, bytes, width, height FROM feedback_pictures"
                                                    " WHERE feedback_id = ? ORDER BY position"),
                                     {row.value(QStringLiteral("id"))}));
        out << row;
    }
    return HttpResponse::json(QVariantMap{{QStringLiteral("feedback"), out}});
}

void registerAccountControl(HttpRoutes& routes) {
    routes.add("POST", QStringLiteral("/ctl/account/password"), setAccountPassword);
    routes.add("GET", QStringLiteral("/ctl/feedback"), listFeedback);
}

} // namespace

Area accountArea() {
    return {QStringLiteral("account"),
            {
                // Feedback as it arrived; the account is null when sent signed out.
                QStringLiteral("CREATE TABLE feedback ("
                               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " account_id INTEGER,"
                               " content TEXT NOT NULL,"
                               " email TEXT NOT NULL,"
                               " mobile TEXT,"
                               " created_at INTEGER)"),
                clientlimits::table(),
                // The pictures a feedback named, taken from the uploads.
                QStringLiteral("CREATE TABLE feedback_pictures ("
                               " feedback_id INTEGER NOT NULL,"
                               " position INTEGER NOT NULL,"
                               " address TEXT NOT NULL,"
                               " bytes INTEGER NOT NULL,"
                               " width INTEGER,"
                               " height INTEGER,"
                               " data BLOB)"),
            },
            {},
            registerAccountApi,
            nullptr,
            registerAccountControl};
}

} // namespace sandbox
