#pragma once
// The second back-end client: the main client's behaviour with a header set
// and a request queue of its own, so cancelling the last request of one
// client leaves the other's alone and each can carry its own campus.

#include "VantoroHttpClient.h"

namespace net {

class VantoroHttpClientNew : public VantoroHttpClient {
public:
    static VantoroHttpClientNew& shareClient();

private:
    explicit VantoroHttpClientNew(const QUrl& baseUrl) : VantoroHttpClient(baseUrl) {}
    friend class VantoroHttpClient;
};

} // namespace net
