#pragma once
// The login session of the process: the signed-in account's record (kept
// across restarts), whether someone is signed in, the local sign-out, the
// account's profile once loaded, and the login and SMS-code requests.
//
// The record is saved on a background queue; the token goes to the secret
// store, the rest under "userInfo" in the user-defaults store. A sign-out
// always wins over a save still pending.
//
// The session object itself belongs to the main thread. Other threads (the
// push client's queues, the save queue) read state(): an unchanging copy of
// the record and the profile, replaced as a whole on the main thread after
// every change.

#include "Contact.h"
#include "Profile.h"
#include "User.h"

#include "net/Result.h"

#include "kit/foundation/Lifetime.h"

#include <QString>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kit {
class SerialQueue;
}

namespace net {
class CheckCodeTask;
class LoginTask;
}

namespace session {

class UserCenter {
public:
    using ResultCompletion = std::function<void(const net::ResultPtr& result)>;

    // What the session holds, as of its last change. Never changes once made.
    struct State {
        std::shared_ptr<const User> user;         // null before the record is first read
        std::shared_ptr<const Profile> profile;   // null until a profile is handed over
        bool isLogined() const { return user && !user->authToken.isNull(); }
        QString authToken() const { return user ? user->authToken : QString(); }
    };
    // Safe from any thread; never null.
    static std::shared_ptr<const State> state();

    static UserCenter& shareCenter();
    // Drops the session object (tests: the next use reads the stores again,
    // as after a restart). Pending saves finish first.
    static void resetShared();

    UserCenter();
    ~UserCenter();
    UserCenter(const UserCenter&) = delete;
    UserCenter& operator=(const UserCenter&) = delete;

    // The record, read from the stores on first use (when a read started by
    // loadAhead() is still under way, it waits for that one).
    std::shared_ptr<User> user();
    // Starts reading the stored record, the token from the secret store
    // included, on the save queue; the main thread takes it on its next turn
    // and then runs what waits for it (whenLoaded). For the launch, so that
    // the first frame never waits for the secret store. Main thread.
    void loadAhead();
    // Whether no read started by loadAhead() is still under way, so user()
    // answers without waiting.
    bool isLoaded() const { return !m_loading; }
    // Runs `fn` on the main thread once isLoaded() (next turn when it is).
    void whenLoaded(std::function<void()> fn);
    void setUser(std::shared_ptr<User> user);

    bool isLogined() { return !authToken().isNull(); }
    QString authToken() { return user()->authToken; }
    quint64 userType() { return user()->type; }
    QString userName() { return user()->userName; }

    // Local sign-out: "0" "退出登录成功" when signed in, else "-1" "重复退出登录".
    void logout(ResultCompletion completion);
    // Ends the session without an answer (the upload client's -6).
    void clearUserState();
    // Saves the record on the background queue.
    void saveUser();
    // Blocks until queued saves are written (tests, shutdown).
    void waitForPendingSaves();
    // The queue saves run on (tests hold it to see what a late save writes).
    kit::SerialQueue& saveQueue() { return *m_saveQueue; }
    // A new UUID as 32 upper-case hexadecimal digits.
    static QString generateUUID();

    std::shared_ptr<Profile> profile() const { return m_profile; }
    void setProfile(std::shared_ptr<Profile> profile);
    QString userNameMy() const { return m_userNameMy; }
    void setUserNameMy(const QString& name) { m_userNameMy = name; }

    // Login with the login name and the password digest.
    void loginUserName(const QString& loginName, const QString& passwd, ResultCompletion completion);
    // Copies token, user id and type from a login reply and saves.
    void fillUserInfo(const QVariantMap& reply);
    // The SMS-code request; the completion gets the envelope only.
    void sendCheckCodeParams(const QVariantMap& params, ResultCompletion completion);

    // The secret-store item names of the session.
    static QString secretService();

    // ---- account changes ----
    // What the screens keep belongs to one account. The router's part in a
    // change of account, set at start-up (app::AppHooks::connectClients):
    // `ended` runs when a session ends (a sign-out, the back-end's -2 and -6,
    // another account signing in over it), once the record is cleared, the
    // sign-out told and its asker's completion run; `began` runs when a sign-in's record is in place,
    // before anyone is told, with `otherAccount` true when the account is not
    // the one whose screens are kept: the one whose session ended last, or
    // the one signed in when another signs in over it. An account whose user
    // id is not known counts as another account.
    //
    // A sign-in as another account over a live session (the upload client's
    // -2 leaves the user signed in and opens the sign-in page) ends the live
    // session first, exactly as a sign-out does: record, profile and token
    // go, the sign-out is told (the push login ends with it) and the
    // screens' visits end, before the new account's record is put in place.
    struct AccountHooks {
        std::function<void()> ended;
        std::function<void(bool otherAccount)> began;
    };
    static AccountHooks& accountHooks();
    // The user id of the account signed in now; empty when nobody is. Values
    // a screen keeps on the device for an account are kept under it.
    QString signedInUserId() { return isLogined() ? user()->userId : QString(); }

private:
    struct Loading;
    // Clears the session; answers whose session ended (a null text: none).
    QString endSession();
    // Ends the session as a sign-out does, without an answer: clears it,
    // tells the sign-out and, when a session ended, the router.
    void endSessionAndTell();
    // The account's session ended: remembers whose it was and tells the router.
    void accountEnded(const QString& userId);
    // Takes the record loadAhead() read (or drops the read when `adopt` is
    // false) and runs what waited for it.
    void finishLoading(bool adopt);
    // Makes state() show the record and profile as they are now.
    void publish();

    std::unique_ptr<net::LoginTask> m_loginTask;
    std::unique_ptr<net::CheckCodeTask> m_checkCodeTask;
    std::shared_ptr<User> m_user;
    std::shared_ptr<Profile> m_profile;
    QString m_userNameMy;
    // The account whose session ended last in this run, until the next
    // sign-in: what the screens still keep is its. None: nobody's (no session
    // ended since); an empty id: an account whose id was not known.
    std::optional<QString> m_formerUserId;
    // The patient the booking selection held when that session ended.
    std::shared_ptr<Contact> m_formerContact;

    // Saves and removals of the stored record take turns under this lock; a
    // save made for an older session (generation) writes nothing.
    std::shared_ptr<std::mutex> m_storeLock = std::make_shared<std::mutex>();
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
    std::unique_ptr<kit::SerialQueue> m_saveQueue;
    std::shared_ptr<Loading> m_loading;                 // a read under way
    std::vector<std::function<void()>> m_loadWaiters;
    kit::Lifetime m_lifetime;
};

} // namespace session
