/*
 * Turns a place search into one HTTP request and its answer into a result for the delegate.
 * start() checks the option and the service address, gives the search a new epoch and hops to the
 * main thread, where the session sends the request. The reply goes through parseAnswer() and
 * reaches the delegate only if the epoch still matches. Work under way holds State through weak
 * pointers, so it finds nothing once the search is gone.
 */
#include "NearbySearch.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/net/HttpSession.h"

#include <QUrlQuery>
#include <atomic>
#include <mutex>

namespace kit {

namespace {
std::atomic<int> g_refusals{0};

// Fifteen significant digits hide binary rounding: 0.1 stays 0.1, where seventeen would write
// 0.10000000000000001.
QString number(double v) { return QString::number(v, 'g', 15); }
} // namespace

// The mutex guards owner, delegate and epoch, since start() may run on another thread than the
// delivery.
struct NearbySearch::State {
    mutable std::mutex mutex;
    NearbySearch* owner = nullptr;
    NearbySearchDelegate* delegate = nullptr;
    // One per change of delegate: a result goes only to the delegate of the
    // search's own time.
    quint64 epoch = 0;
    std::unique_ptr<HttpSession> session;   // main thread
};

NearbySearch::NearbySearch() : d(std::make_shared<State>()) {
    d->owner = this;
    d->session = std::make_unique<HttpSession>();
}

NearbySearch::~NearbySearch() {
    {
        // Cleared under the lock, so a delivery that has not read them yet finds null and calls
        // nobody.
        std::lock_guard lock(d->mutex);
        d->owner = nullptr;
        d->delegate = nullptr;
    }
    // Outside the lock: the mutex is not recursive, and a callback run during the teardown would
    // need it.
    d->session.reset();
}

void NearbySearch::setDelegate(NearbySearchDelegate* delegate) {
    std::lock_guard lock(d->mutex);
    // Setting the same delegate again keeps the epoch, so its search under way is still delivered.
    if (d->delegate != delegate) ++d->epoch;
    d->delegate = delegate;
}

NearbySearchDelegate* NearbySearch::delegate() const {
    std::lock_guard lock(d->mutex);
    return d->delegate;
}

QUrl NearbySearch::requestUrl(const QUrl& service, const NearbySearchOption& option) {
    QUrl url = service;
    QUrlQuery query;
    // Fully escaped, so a keyword cannot add or change parameters.
    auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
    // A keyword of a&b=1 goes out as a%26b%3D1, still one value. The setQuery() below replaces any
    // query the service address already had.
    query.setQueryItems({{QStringLiteral("keyword"), enc(option.keyword)},
                         {QStringLiteral("lat"), number(option.centre.latitude)},
                         {QStringLiteral("lng"), number(option.centre.longitude)},
                         {QStringLiteral("radius"), QString::number(option.radius)},
                         {QStringLiteral("page"), QString::number(option.pageIndex)}});
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

NearbySearchResult NearbySearch::parseAnswer(const QVariant& json) {
    NearbySearchResult result;
    if (!isMap(json)) {
        result.error = NearbySearchResult::BadAnswer;
        return result;
    }
    QVariantMap map = json.toMap();
    result.error = intValue(map.value(QStringLiteral("error")));
    // The service's own code is passed on as it is, and no places are read.
    if (result.error != NearbySearchResult::NoError) return result;
    for (const QVariant& item : map.value(QStringLiteral("places")).toList()) {
        if (!isMap(item)) continue;
        QVariantMap p = item.toMap();
        result.places.append({stringValue(p.value(QStringLiteral("name"))),
                              {doubleValue(p.value(QStringLiteral("latitude"))),
                               doubleValue(p.value(QStringLiteral("longitude")))}});
    }
    return result;
}

bool NearbySearch::start(const NearbySearchOption& option) {
    int left = g_refusals.load();
    // A failed exchange reloads left, so threads starting together each use up one refusal and the
    // count does not drop below zero.
    while (left > 0) {
        if (g_refusals.compare_exchange_weak(left, left - 1)) return false;
    }
    QUrl service(Settings::string(QStringLiteral("mapSearchURL")).trimmed());
    // A refused start returns before the epoch moves, so an earlier search is still delivered.
    if (option.keyword.isEmpty() || !service.isValid() || service.host().isEmpty()) return false;

    QUrl url = requestUrl(service, option);
    std::weak_ptr<State> weak = d;
    // A search taken on supersedes the ones still on their way: only the
    // latest one's result is delivered.
    quint64 epoch;
    {
        std::lock_guard lock(d->mutex);
        epoch = ++d->epoch;
    }
    kit::async([weak, url, epoch] {
        auto state = weak.lock();
        if (!state || !state->session) return;
        state->session->get(url, {}, [weak, epoch](const HttpResult& r) {
            auto st = weak.lock();
            // A cancelled request ends here without a word to the delegate; other failures go on
            // as an error code.
            if (!st || r.isCancelled()) return;
            NearbySearchResult result;
            if (r.ok()) result = parseAnswer(r.json);
            else if (r.error == HttpResult::Error::Parse || r.error == HttpResult::Error::ContentType)
                result.error = NearbySearchResult::BadAnswer;
            else result.error = NearbySearchResult::NetworkError;
            NearbySearchDelegate* delegate;
            NearbySearch* owner;
            {
                // Both are copied under the lock and used after it, so the delegate can call
                // start() or setDelegate() from its callback without a deadlock.
                std::lock_guard lock(st->mutex);
                if (st->epoch != epoch) return;
                delegate = st->delegate;
                owner = st->owner;
            }
            if (delegate && owner) delegate->nearbySearchDidFinish(*owner, result);
        });
    });
    return true;
}

void NearbySearch::refuseNextStarts(int count) { g_refusals = std::max(0, count); }

void NearbySearch::resetForTesting() { g_refusals = 0; }

} // namespace kit
