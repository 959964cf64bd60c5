#pragma once
// What the back-end clients need from the layers above them, handed down at
// start-up so that the clients include nothing above themselves: the login
// session (its token and its two ways of ending) through a provider, and the
// router's and the store check's meeting points. The application's start-up
// connects them (app::AppHooks::connectClients); until then the clients see
// nobody signed in and the meeting points do nothing.

#include <QString>
#include <QVariantMap>
#include <functional>

namespace net {

struct ClientHooks {
    // The login session as the clients see it.
    struct Session {
        std::function<QString()> authToken;    // a null text when nobody is signed in
        std::function<void()> logout;          // the session's sign-out
        std::function<void()> clearUserState;  // forgets the user, no request
        // Whether the session's stored record is read yet (unset: it is).
        // Until it is, reading the token would wait for the store, so the
        // clients' requests wait in their queues instead and take the token
        // as they start; whenLoaded runs its function on the main thread
        // once the record is read.
        std::function<bool()> isLoaded;
        std::function<void(std::function<void()>)> whenLoaded;
    };
    static Session& session();
    static void setSession(Session session);   // an empty one: nobody signed in
    // Convenience readings of the provider.
    static QString authToken();
    static bool isLogined() { return !authToken().isNull(); }
    static bool sessionLoaded();
    // Runs `fn` on the main thread once sessionLoaded() (next turn when it is).
    static void whenSessionLoaded(std::function<void()> fn);

    // Page router: open a page by id with parameters; back one page.
    static std::function<void(const QString& pageId, const QVariantMap& params)>& gotoPage();
    static std::function<void()>& gotoBackPage();
    // Whom a request is made for now (the application names the screen on
    // top); a screen leaving cancels only a request made for it. Unset or
    // answering nullptr: nobody.
    static std::function<const void*()>& requester();
    static const void* currentRequester();
    // The application store's forced update check (the upload client's -4).
    static std::function<void()>& startForcedStoreCheck();
};

} // namespace net
