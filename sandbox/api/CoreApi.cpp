// App core: login, the account's profile, SMS codes and their check, the
// order check code, the version record and picture uploads.
//
// SMS codes are kept per (mobile, type); the order check code per patient
// and "extend" value, under the pair ("patient:<id>", <extend>), so tests
// read it with GET /ctl/sms?mobile=patient:<id>&type=<extend>.

#include "sandbox/Area.h"
#include "sandbox/ClientLimits.h"
#include "sandbox/Database.h"
#include "sandbox/LoginLock.h"
#include "sandbox/PatientAccess.h"
#include "sandbox/PictureCheck.h"
#include "sandbox/Routes.h"
#include "sandbox/Sandbox.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <QRegularExpression>
#include <QUuid>

namespace sandbox {

namespace {

// The account's further reply keys, kept as JSON text in "extra".
QVariantMap accountExtra(const QVariantMap& account) {
    const auto extra = kit::json::parse(account.value(QStringLiteral("extra")).toString().toUtf8());
    return extra && kit::isMap(*extra) ? extra->toMap() : QVariantMap();
}

QVariantMap accountById(Database& db, qint64 id) {
    return db.row(QStringLiteral("SELECT id, login_id, mobile, password_md5, extra FROM accounts WHERE id = ?"), {id});
}

// Failed logins are counted per login id, known or not (the answers say
// nothing about which accounts exist): the fifth in a row locks the id for
// 15 minutes on the sandbox clock, when even the right password is refused
// (LoginLock.h).
const QString kLoginLocked = QStringLiteral("登录失败次数过多，请15分钟后再试");

ApiReply login(ApiContext& c) {
    const QString loginId = c.text(QStringLiteral("loginId"));
    const QString digest = c.text(QStringLiteral("password"));
    if (loginId.isEmpty() || digest.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("请输入账号和密码"));
    const qint64 now = c.sandbox.clock().nowMs();
    if (loginlock::locked(c.db, loginId, now)) return ApiReply::error(QStringLiteral("1"), kLoginLocked);
    const QVariantMap account = c.db.row(
        QStringLiteral("SELECT id, login_id, mobile, password_md5, extra FROM accounts WHERE login_id = ? OR mobile = ?"),
        {loginId, loginId});
    // The same answer for an unknown account and a wrong password.
    if (account.isEmpty() || account.value(QStringLiteral("password_md5")).toString() != digest) {
        if (!loginlock::countFailure(c.db, loginId, now))
            return ApiReply::error(QStringLiteral("1"), QStringLiteral("账号或密码错误"));
        return ApiReply::error(QStringLiteral("1"), kLoginLocked);
    }
    loginlock::clear(c.db, loginId);
    const qint64 id = account.value(QStringLiteral("id")).toLongLong();
    const QString token = c.sandbox.sessions().issueToken(id);
    const QVariantMap extra = accountExtra(account);
    return ApiReply::ok({{QStringLiteral("authentication"), token},
                         {QStringLiteral("userId"), QString::number(id)},
                         {QStringLiteral("userType"), extra.value(QStringLiteral("userType"), QStringLiteral("1"))}});
}

ApiReply profile(ApiContext& c) {
    const QVariantMap account = accountById(c.db, c.accountId);
    if (account.isEmpty()) return ApiReply::error(QStringLiteral("-2"), QStringLiteral("请先登录"));
    QVariantMap reply = accountExtra(account);
    reply.remove(QStringLiteral("userType"));
    reply.insert(QStringLiteral("userId"), QString::number(c.accountId));
    reply.insert(QStringLiteral("loginName"), account.value(QStringLiteral("login_id")));
    reply.insert(QStringLiteral("mobile"), account.value(QStringLiteral("mobile")));
    // A head image kept as a path on the sandbox is answered as its address here.
    const QString head = reply.value(QStringLiteral("headImage")).toString();
    if (head.startsWith(QLatin1Char('/'))) reply.insert(QStringLiteral("headImage"), c.sandbox.baseUrl() + head);
    // Real-name state only when asked for.
    if (!c.has(QStringLiteral("showRealNameVerify"))) reply.remove(QStringLiteral("isRealNameVerify"));
    return ApiReply::ok(reply);
}

// The kind of SMS code asked for: 1, 2 or 3, or none (a patient's own
// number), which is kept as the empty text.
QString codeType(ApiContext& c) {
    const QString type = c.text(QStringLiteral("type"));
    return type.isNull() ? QStringLiteral("") : type;
}

// The kinds of code the app asks for: none, 1 registration, 2 recovery, 3 a
// new login number.
bool knownCodeType(const QString& type) {
    return type.isEmpty() || type == QLatin1String("1") || type == QLatin1String("2") || type == QLatin1String("3");
}

ApiReply sendCode(ApiContext& c, const QString& target, const QString& type) {
    const SmsCodes::Issued issued = c.sandbox.issueSmsCode(target, type);
    if (issued.tooSoon) return ApiReply::flagged(QStringLiteral("2"), QStringLiteral("验证码发送过于频繁，请稍后再试"));
    if (issued.dailyCap) return ApiReply::error(QStringLiteral("1"), SmsCodes::dailyCapMessage());
    return ApiReply::ok();
}

ApiReply getCode(ApiContext& c) {
    const QString mobile = c.text(QStringLiteral("mobile"));
    if (mobile.size() != 11) return ApiReply::error(QStringLiteral("1"), QStringLiteral("请输入正确的手机号"));
    const QString type = codeType(c);
    if (!knownCodeType(type)) return ApiReply::error(QStringLiteral("1"), QStringLiteral("验证码类型不正确"));
    // One account per mobile number: registration codes go only to new
    // numbers, recovery codes only to registered ones.
    const bool registered = c.db.scalar(QStringLiteral("SELECT COUNT(*) FROM accounts WHERE login_id = ? OR mobile = ?"),
                                        {mobile, mobile}).toInt() > 0;
    if (type == QLatin1String("1") && registered) return ApiReply::error(QStringLiteral("1"), QStringLiteral("该手机号已注册"));
    if (type == QLatin1String("2") && !registered) return ApiReply::error(QStringLiteral("1"), QStringLiteral("该手机号未注册"));
    return sendCode(c, mobile, type);
}

ApiReply verifyCode(ApiContext& c) {
    const QString mobile = c.text(QStringLiteral("mobile"));
    const QString code = c.text(QStringLiteral("checkCode"));
    if (mobile.isEmpty() || code.isEmpty()) return ApiReply::flagged(QStringLiteral("1"), QStringLiteral("请输入验证码"));
    // A code is good once, and only while it has not expired.
    const QString type = codeType(c);
    if (!c.sandbox.sms().check(mobile, type, code))
        return ApiReply::flagged(QStringLiteral("1"), c.sandbox.sms().refusal(mobile, type));
    // A patient's own number confirmed by a signed-in account: that
    // account's patients to be confirmed with it may now be read.
    if (type.isEmpty()) patientaccess::confirmByMobile(c.db, c.accountId, mobile);
    return ApiReply::ok();
}

ApiReply versionInfo(ApiContext& c) { return ApiReply::ok(c.sandbox.versionRecord()); }

constexpr qsizetype kMaxUploadBytes = 5 * 1024 * 1024;
constexpr int kUploadsPerHour = 30;
const QString kTooManyUploads = QStringLiteral("上传过于频繁，请一小时后再试");

// A picture for a feedback: within kMaxUploadBytes, a PNG or JPEG picture of
// at most the app's size that decodes whole, checked within bounds off the
// request thread (PictureCheck.h); kUploadsPerHour per client. Stored for its
// sender (UploadStore), who alone may name it in a feedback, once; signed-out
// senders share one pool of the store.
ApiReply upload(ApiContext& c) {
    const MultipartPart* part = c.form ? c.form->part(QStringLiteral("upload")) : nullptr;
    if (!part || part->data.isEmpty()) return ApiReply::error(QStringLiteral("1"), QStringLiteral("请选择文件"));
    if (part->data.size() > kMaxUploadBytes) return ApiReply::error(QStringLiteral("1"), QStringLiteral("文件过大"));
    const QString client = c.client();
    if (!clientlimits::allowed(c.db, client, QStringLiteral("upload"), kUploadsPerHour, c.sandbox.clock().nowMs()))
        return ApiReply::error(QStringLiteral("1"), kTooManyUploads);
    const QString pool = c.signedIn() ? QString() : QStringLiteral("signed-out");
    return ApiReply::later([data = part->data, fileName = part->fileName, client, pool,
                            sandbox = &c.sandbox]() -> ApiReply::Finish {
        const picturecheck::Verdict verdict = picturecheck::check(data);
        return [=] {
            using Kind = picturecheck::Verdict::Kind;
            if (verdict.kind == Kind::TooComplex)
                return ApiReply::error(QStringLiteral("1"), QStringLiteral("图片结构过于复杂，请重新选择图片"));
            if (verdict.kind != Kind::Picture)
                return ApiReply::error(QStringLiteral("1"), QStringLiteral("请上传960×960以内的PNG或JPEG图片"));
            // Uploads of one client checked at once: the count decides here.
            const qint64 now = sandbox->clock().nowMs();
            if (!clientlimits::allowed(sandbox->db(), client, QStringLiteral("upload"), kUploadsPerHour, now))
                return ApiReply::error(QStringLiteral("1"), kTooManyUploads);
            const QString uuid = QUuid::createUuid().toString(QUuid::Id128);
            // The stored name and type are ours, from what the picture is.
            const bool png = verdict.format == "png";
            const QString ext = png ? QStringLiteral("png") : QStringLiteral("jpg");
            const QString stored = uuid + u'.' + ext;
            const QByteArray type = png ? QByteArrayLiteral("image/png") : QByteArrayLiteral("image/jpeg");
            switch (sandbox->uploads().add(stored, {data, type, client, pool, verdict.size}, now)) {
            case UploadStore::Added::Ok: break;
            case UploadStore::Added::TooLarge: return ApiReply::error(QStringLiteral("1"), QStringLiteral("文件过大"));
            case UploadStore::Added::Full:
                return ApiReply::error(QStringLiteral("1"), QStringLiteral("上传的图片过多，请稍后再试"));
            }
            clientlimits::count(sandbox->db(), client, QStringLiteral("upload"), now);
            return ApiReply::ok({{QStringLiteral("data"),
                                  QVariantList{QVariantMap{
                                      {QStringLiteral("uuid"), uuid},
                                      {QStringLiteral("filePath"), QStringLiteral("/uploads/") + stored},
                                      {QStringLiteral("fileHostUrl"), sandbox->baseUrl()},
                                      {QStringLiteral("aimFileName"), stored},
                                      {QStringLiteral("oriFileName"), fileName},
                                      {QStringLiteral("fileSize"), qint64(data.size())},
                                      {QStringLiteral("fileExt"), ext},
                                  }}}});
        };
    });
}

void registerCoreApi(ApiRoutes& routes) {
    routes.add(QStringLiteral("/user/account/login.json"), login, ApiRoute::Login::Optional);
    routes.add(QStringLiteral("/user/profile/getinfo.json"), profile, ApiRoute::Login::Required);
    routes.add(QStringLiteral("/common/checkcode/getcode.json"), getCode, ApiRoute::Login::Optional);
    routes.add(QStringLiteral("/common/checkcode/verify.json"), verifyCode, ApiRoute::Login::Optional);
    routes.add(QStringLiteral("/common/version/getinfo.json"), versionInfo, ApiRoute::Login::Optional);
    // Feedback pictures may be sent signed out; a token that is sent must be
    // live (the upload client answers -2 and -6 as the main clients do).
    routes.add(QStringLiteral("/upload/commonupload"), upload, ApiRoute::Login::WhenPresented);
}

} // namespace

Area coreArea() {
    return {QStringLiteral("core"),
            {
                // Accounts of the app's users; seeded demo accounts, more by registration.
                QStringLiteral("CREATE TABLE accounts ("
                               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " login_id TEXT NOT NULL UNIQUE,"
                               " mobile TEXT,"
                               " password_md5 TEXT,"       // upper-case MD5 of the password
                               " created_at INTEGER,"      // sandbox clock, ms
                               " extra TEXT)"),
                // Login tokens: state is "active", "expired" or "elsewhere".
                QStringLiteral("CREATE TABLE tokens ("
                               " token TEXT PRIMARY KEY,"
                               " account_id INTEGER NOT NULL,"
                               " state TEXT NOT NULL DEFAULT 'active',"
                               " issued_at INTEGER NOT NULL,"
                               " used_at INTEGER NOT NULL)"),   // sandbox clock, ms: the idle limit counts from here
                QStringLiteral("CREATE INDEX tokens_account ON tokens (account_id)"),
                // Failed logins in a row per login id, and the end of its lock.
                QStringLiteral("CREATE TABLE login_failures ("
                               " login_id TEXT PRIMARY KEY,"
                               " failures INTEGER NOT NULL,"
                               " locked_until INTEGER NOT NULL)"),   // sandbox clock, ms
                // SMS codes per (mobile, type); single use.
                QStringLiteral("CREATE TABLE sms_codes ("
                               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                               " mobile TEXT NOT NULL,"
                               " type TEXT NOT NULL,"
                               " phone TEXT NOT NULL DEFAULT '',"   // the number it was sent to
                               " code TEXT NOT NULL,"
                               " issued_at INTEGER NOT NULL,"   // sandbox clock, ms
                               " expires_at INTEGER NOT NULL,"
                               " used INTEGER NOT NULL DEFAULT 0,"
                               " checked INTEGER NOT NULL DEFAULT 0,"   // 1 checked, 2 redeemed, 3 spent by wrong tries
                               " wrong INTEGER NOT NULL DEFAULT 0)"),   // wrong codes tried against it
                QStringLiteral("CREATE INDEX sms_codes_target ON sms_codes (mobile, type)"),
                QStringLiteral("CREATE INDEX sms_codes_phone ON sms_codes (phone, issued_at)"),
            },
            {QStringLiteral("accounts.json")},
            registerCoreApi};
}

} // namespace sandbox
