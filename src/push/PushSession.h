#pragma once
// Who is signed in, as far as push messaging needs to know: the login token
// and the loaded profile's user id, from the login session (UserCenter).

#include <QString>
#include <QVariant>
#include <functional>

class PushSession {
public:
    struct Info {
        bool isLogined = false;
        QString authToken;
        QVariant userId;   // the profile's user id (text, or a number)
    };
    using Provider = std::function<Info()>;

    // From the login session, unless a provider was set.
    static Info current();
    // Replaces the provider (null: the login session again).
    static void setProvider(Provider provider);
};
