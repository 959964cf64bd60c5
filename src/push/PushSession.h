#pragma once
// Who is signed in, as far as push messaging needs to know: the login token
// and the loaded profile's user id. Read through a provider so the push code
// does not depend on how the session is kept.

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

    static Info current();
    // Replaces the provider (null: nobody is signed in).
    static void setProvider(Provider provider);
};
