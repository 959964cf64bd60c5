#include "UserCenter.h"

#include "OrderInfoManager.h"

#include "net/CheckCodeTask.h"
#include "net/LoginTask.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/KeyedArchiver.h"
#include "kit/foundation/KeyedUnarchiver.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/SecretStore.h"
#include "kit/foundation/StartGate.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/Uuid.h"

namespace session {

namespace {

const char kUserInfoKey[] = "userInfo";
const char kTokenItem[] = "authentication";

std::unique_ptr<UserCenter>& instance() {
    static std::unique_ptr<UserCenter> center;
    static const bool registered = kit::registerStateReset(kit::StateLayer::Session, "user centre", &UserCenter::resetShared);
    (void)registered;
    return center;
}

// The published state; swapped whole under the lock, read by copying the pointer.
std::mutex g_stateLock;
std::shared_ptr<const UserCenter::State>& publishedState() {
    static std::shared_ptr<const UserCenter::State> state = std::make_shared<const UserCenter::State>();
    return state;
}

void setPublishedState(std::shared_ptr<const UserCenter::State> state) {
    std::lock_guard lock(g_stateLock);
    publishedState().swap(state);
    // The old state is released here, outside nothing the readers hold.
}

void registerArchivedClasses() {
    static kit::OnceFlag flag;
    kit::once(flag, [] {
        kit::KeyedUnarchiver::registerClass<User>(QString::fromLatin1(User::kClassName));
        kit::KeyedUnarchiver::registerClass<Profile>(QString::fromLatin1(Profile::kClassName));
    });
}

} // namespace

UserCenter& UserCenter::shareCenter() {
    auto& center = instance();
    if (!center) center = std::make_unique<UserCenter>();
    return *center;
}

void UserCenter::resetShared() {
    instance().reset();
    setPublishedState(std::make_shared<const State>());
}

std::shared_ptr<const UserCenter::State> UserCenter::state() {
    std::lock_guard lock(g_stateLock);
    return publishedState();
}

void UserCenter::publish() {
    auto state = std::make_shared<State>();
    if (m_user) state->user = std::make_shared<const User>(*m_user);
    if (m_profile) state->profile = std::make_shared<const Profile>(*m_profile);
    setPublishedState(std::move(state));
}

void UserCenter::setProfile(std::shared_ptr<Profile> profile) {
    m_profile = std::move(profile);
    publish();
}

UserCenter::UserCenter() : m_saveQueue(std::make_unique<kit::SerialQueue>(QStringLiteral("session.save"))) {
    registerArchivedClasses();
}

UserCenter::~UserCenter() {
    // The queue finishes what is queued before it stops.
    m_saveQueue.reset();
    // Whatever waits for a read ahead looks again (at the next session).
    for (auto& fn : m_loadWaiters) kit::async(std::move(fn));
}

QString UserCenter::secretService() {
    const QString id = kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleIdentifier")));
    return id.isEmpty() ? QStringLiteral("org.patientapp.client") : id;
}

QString UserCenter::generateUUID() { return kit::Uuid::hex(); }

namespace {
// The stored record with its token, or a new record. Any thread.
std::shared_ptr<User> readStoredRecord(const QString& service) {
    std::shared_ptr<User> record;
    const QByteArray data = kit::UserDefaults::standard().dataForKey(QString::fromLatin1(kUserInfoKey));
    if (!data.isEmpty()) record = kit::KeyedUnarchiver::unarchiveObject<User>(data);
    if (record) {
        if (auto token = kit::SecretStore::get(service, QString::fromLatin1(kTokenItem)))
            record->authToken = QString::fromUtf8(*token);
    } else {
        record = std::make_shared<User>();
    }
    if (record->uuid.isEmpty()) record->uuid = UserCenter::generateUUID();
    return record;
}
} // namespace

struct UserCenter::Loading {
    std::mutex mutex;
    std::shared_ptr<User> record;   // set by the save queue
};

std::shared_ptr<User> UserCenter::user() {
    if (m_user) return m_user;
    if (m_loading) {
        // Needed before the read ahead came back: wait for it here.
        m_saveQueue->waitUntilIdle();
        finishLoading(true);
        if (m_user) return m_user;
    }
    m_user = readStoredRecord(secretService());
    publish();
    return m_user;
}

void UserCenter::loadAhead() {
    if (m_user || m_loading) return;
    auto loading = std::make_shared<Loading>();
    m_loading = loading;
    auto storeLock = m_storeLock;
    auto arrived = m_lifetime.guard([this, loading] {
        if (m_loading == loading) finishLoading(true);
    });
    // Read once the first frame is up (the launch's requests start after it
    // anyway): the save queue starts its thread no earlier. Asked for before
    // that, the record is read where it is asked for (user()).
    kit::startgate::afterFirstFrame(m_lifetime.guard([this, loading, storeLock, arrived]() mutable {
        if (m_loading != loading) return;
        m_saveQueue->async([loading, storeLock, service = secretService(), arrived]() mutable {
            std::shared_ptr<User> record;
            {
                // Not in the middle of a save or a removal.
                std::lock_guard<std::mutex> guard(*storeLock);
                record = readStoredRecord(service);
            }
            {
                std::lock_guard<std::mutex> guard(loading->mutex);
                loading->record = std::move(record);
            }
            kit::async(std::move(arrived));
        });
    }));
}

void UserCenter::finishLoading(bool adopt) {
    std::shared_ptr<Loading> loading = std::move(m_loading);
    m_loading.reset();
    if (loading && adopt && !m_user) {
        std::lock_guard<std::mutex> guard(loading->mutex);
        m_user = loading->record;
    }
    if (loading && adopt) publish();
    // On the next turn: a session that ends here has ended by then.
    auto waiters = std::move(m_loadWaiters);
    m_loadWaiters.clear();
    for (auto& fn : waiters) kit::async(std::move(fn));
}

void UserCenter::whenLoaded(std::function<void()> fn) {
    if (!fn) return;
    if (isLoaded()) kit::async(std::move(fn));
    else m_loadWaiters.push_back(std::move(fn));
}

void UserCenter::setUser(std::shared_ptr<User> user) {
    // A record set now wins over one still being read.
    if (m_loading) finishLoading(false);
    m_user = std::move(user);
    publish();
}

void UserCenter::saveUser() {
    if (!m_user) return;
    // Edits made to the record in place since the last change show from now on.
    publish();
    const quint64 generation = m_generation->load();
    auto lock = m_storeLock;
    auto current = m_generation;
    const QString service = secretService();
    m_saveQueue->async([generation, lock, current, service] {
        std::lock_guard<std::mutex> guard(*lock);
        if (current->load() != generation) return;
        // The record the session holds when the save runs, not when it was
        // queued: a later change is never overwritten by an older copy.
        const std::shared_ptr<const User> record = state()->user;
        if (!record) return;
        const QByteArray archive = kit::KeyedArchiver::archivedData(std::make_shared<User>(*record));
        if (archive.isNull()) return;
        if (record->authToken.isNull()) kit::SecretStore::remove(service, QString::fromLatin1(kTokenItem));
        else kit::SecretStore::set(service, QString::fromLatin1(kTokenItem), record->authToken.toUtf8());
        auto& defaults = kit::UserDefaults::standard();
        defaults.setValue(QString::fromLatin1(kUserInfoKey), archive);
        defaults.synchronize();
    });
}

void UserCenter::waitForPendingSaves() { m_saveQueue->waitUntilIdle(); }

UserCenter::AccountHooks& UserCenter::accountHooks() {
    static AccountHooks hooks;
    return hooks;
}

void UserCenter::accountEnded(const QString& userId) {
    m_formerUserId = userId;
    // The patient a booking flow or card check holds is the ended account's:
    // nobody sees it while signed out, and only that account gets it back.
    m_formerContact = std::exchange(OrderInfoManager::shareManager()->selectedContact, nullptr);
    if (auto& ended = accountHooks().ended) ended();
}

QString UserCenter::endSession() {
    // A record still being read belongs to the session that ends.
    if (m_loading) finishLoading(false);
    const bool hadSession = m_user && !m_user->authToken.isNull();
    // Whose session ends (a null text when none did).
    const QString endedUserId = hadSession ? (m_user->userId.isNull() ? QStringLiteral("") : m_user->userId) : QString();
    m_user.reset();
    m_profile.reset();
    publish();
    {
        std::lock_guard<std::mutex> guard(*m_storeLock);
        m_generation->fetch_add(1);
        auto& defaults = kit::UserDefaults::standard();
        defaults.remove(QString::fromLatin1(kUserInfoKey));
        defaults.synchronize();
        kit::SecretStore::remove(secretService(), QString::fromLatin1(kTokenItem));
    }
    return endedUserId;
}

void UserCenter::logout(ResultCompletion completion) {
    auto result = net::Result::fromDict({{QStringLiteral("code"), QStringLiteral("0")}});
    auto record = user();
    QString ended;
    if (record && !record->authToken.isNull()) {
        ended = endSession();
        result->setFlag(QStringLiteral("0"));
        result->setMessage(QStringLiteral("退出登录成功"));
        kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginOutSuccessfullyNotification"));
    } else {
        result->setFlag(QStringLiteral("-1"));
        result->setMessage(QStringLiteral("重复退出登录"));
    }
    // The sign-out's own step (its asker going on to the sign-in page) runs
    // in the asker's visit; the visits of the ended account end after it.
    if (completion) completion(result);
    if (!ended.isNull()) accountEnded(ended);
}

void UserCenter::clearUserState() { endSessionAndTell(); }

void UserCenter::endSessionAndTell() {
    const QString ended = endSession();
    kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginOutSuccessfullyNotification"));
    if (!ended.isNull()) accountEnded(ended);
}

void UserCenter::loginUserName(const QString& loginName, const QString& passwd, ResultCompletion completion) {
    if (!m_loginTask) m_loginTask = std::make_unique<net::LoginTask>();
    QString deviceId = kit::UserDefaults::standard().stringForKey(QStringLiteral("pushtoken"));
    if (deviceId.isNull()) deviceId = QStringLiteral("");
    const QVariantMap params{{QStringLiteral("loginId"), loginName},
                             {QStringLiteral("password"), passwd},
                             {QStringLiteral("deviceId"), deviceId}};
    m_loginTask->startTaskWithParams(params, [this, alive = m_lifetime.token(), loginName, completion](const net::ResultPtr& result,
                                                                                 const QVariant& data) {
        if (alive && result && result->codeValue() == 0 && result->flagValue() == 0 && kit::isMap(data)) {
            const QString newUserId = kit::stringValue(data.toMap().value(QStringLiteral("userId")));
            // Whose screens are kept: the account signed in now (a sign-in
            // over a live session), else the one whose session ended last.
            const bool signedIn = isLogined();
            const std::optional<QString> keptFor = signedIn ? std::optional<QString>(user()->userId) : m_formerUserId;
            // An id that is not known (either side) is another account's.
            const bool otherAccount = keptFor && (keptFor->isEmpty() || newUserId.isEmpty() || *keptFor != newUserId);
            // The live session of another account ends first, as a sign-out:
            // nothing of it (its profile, its push login) outlives it into
            // the new one.
            if (signedIn && otherAccount) endSessionAndTell();
            user()->userName = loginName;
            fillUserInfo(data.toMap());
            // The same account again takes back the patient its pages held.
            ContactPtr& held = OrderInfoManager::shareManager()->selectedContact;
            if (otherAccount) held.reset();
            else if (m_formerUserId && !held) held = m_formerContact;
            m_formerContact.reset();
            m_formerUserId.reset();
            if (auto& began = accountHooks().began) began(otherAccount);
            kit::NotificationCenter::defaultCenter().post(QStringLiteral("LoginSuccessfullyNotification"), data);
        }
        if (completion) completion(result);
    });
}

void UserCenter::fillUserInfo(const QVariantMap& reply) {
    auto record = user();
    auto present = [&](const char* key) {
        const QVariant v = reply.value(QLatin1String(key));
        return !kit::isAbsent(v) && !kit::isNull(v);
    };
    if (present("authentication")) record->authToken = kit::stringValue(reply.value("authentication"));
    if (present("userId")) record->userId = kit::stringValue(reply.value("userId"));
    if (present("userType")) record->type = quint64(kit::intValue(reply.value("userType")));
    saveUser();
}

void UserCenter::sendCheckCodeParams(const QVariantMap& params, ResultCompletion completion) {
    if (!m_checkCodeTask) m_checkCodeTask = std::make_unique<net::CheckCodeTask>();
    m_checkCodeTask->startTaskWithParams(params, [completion](const net::ResultPtr& result, const QVariant&) {
        if (completion) completion(result);
    });
}

} // namespace session
