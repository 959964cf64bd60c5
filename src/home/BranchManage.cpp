/*
 * Holds the chosen campus and the campus list, and keeps the "hospital" request header of two HTTP
 * clients in step with the choice. The first use of the shared instance restores the stored
 * choice. Loading the list then either confirms that choice or replaces it with the first campus.
 * Each choice made through setSelectedBranch sets the headers at once and is archived on a serial
 * queue, so the caller does not wait for the write.
 */
#include "BranchManage.h"

#include "BranchTask.h"

#include "net/List.h"
#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"

#include "kit/foundation/AppState.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/KeyedArchiver.h"
#include "kit/foundation/KeyedUnarchiver.h"
#include "kit/foundation/UserDefaults.h"

namespace home {

namespace {
std::unique_ptr<BranchManage>& slot() {
    static std::unique_ptr<BranchManage> manager;
    // A function-level static, so the reset hook is registered once, on the first call.
    static const bool registered = kit::registerStateReset(kit::StateLayer::Features, "campuses", &BranchManage::resetShared);
    (void)registered;
    return manager;
}
} // namespace

BranchManage& BranchManage::shareInstance() {
    auto& s = slot();
    if (!s) {
        // The class must be known to the unarchiver before the stored record is read.
        kit::KeyedUnarchiver::registerClass<Branch>(QString::fromLatin1(Branch::kClassName));
        s.reset(new BranchManage());
        s->setSelectedBranch(readSelectedBranch());
    }
    return *s;
}

void BranchManage::resetShared() {
    // Queued saves finish first, so none of them writes to the defaults after the reset.
    if (slot()) slot()->waitForPendingSaves();
    slot().reset();
}

QString BranchManage::parentHospitalCode() {
    return kit::Settings::string(QStringLiteral("hospitalCode"), QStringLiteral("QHEXXGZ_HJGLVUMS_JOPNPN"));
}

BranchManage::BranchManage() : m_saveQueue(std::make_unique<kit::SerialQueue>(QStringLiteral("branch.save"))) {}

BranchManage::~BranchManage() = default;

void BranchManage::setHospitalHeader(const QString& flag, bool mainClientToo) {
    auto apply = [&flag](net::VantoroHttpClient& client) {
        // A null flag removes the header altogether; an empty one that is not null would still be
        // sent.
        if (flag.isNull()) client.httpHeaders().remove(QStringLiteral("hospital"));
        else client.httpHeaders().insert(QStringLiteral("hospital"), flag);
    };
    apply(net::VantoroHttpClientNew::shareClient());
    if (mainClientToo) apply(net::VantoroHttpClient::shareClient());
}

void BranchManage::setSelectedBranch(const BranchPtr& branch) {
    m_selected = branch;
    setHospitalHeader(branch ? branch->flag : QString(), true);
    saveSelectedBranch();
}

void BranchManage::saveSelectedBranch() {
    // With no campus chosen nothing is written, and the stored record stays as it is.
    if (!m_selected) return;
    // The archive is made from a copy taken now, so the worker never reads
    // the record the main thread may change; saves run in order.
    auto snapshot = std::make_shared<Branch>(*m_selected);
    m_saveQueue->async([snapshot] {
        const QByteArray data = kit::KeyedArchiver::archivedData(snapshot);
        if (data.isNull()) return;
        kit::UserDefaults::standard().setValue(storeKey(), data);
        kit::UserDefaults::standard().synchronize();
    });
}

BranchPtr BranchManage::readSelectedBranch() {
    const QVariant stored = kit::UserDefaults::standard().value(storeKey());
    if (!stored.isValid()) return nullptr;
    kit::KeyedUnarchiver::registerClass<Branch>(QString::fromLatin1(Branch::kClassName));
    return kit::KeyedUnarchiver::unarchiveObject<Branch>(stored.toByteArray());
}

void BranchManage::waitForPendingSaves() { m_saveQueue->waitUntilIdle(); }

void BranchManage::getBranchsWithComplete(std::function<void(bool)> complete) {
    // The list is asked for under the parent hospital's code, set on the new client alone, so
    // requests of the main client keep the chosen campus meanwhile.
    setHospitalHeader(parentHospitalCode(), false);
    auto task = std::make_shared<BranchTask>();
    task->branchTaskWithParams({}, [alive = m_lifetime.token(), this, task, complete](const net::ResultPtr& result,
                                                                                        const QVariant& data) mutable {
        task.reset();   // the task lives until its reply
        // Tested before any member is touched, because the reply may come after the manager has
        // been destroyed.
        if (!alive) return;
        auto list = kit::unwrap<net::List>(data);
        if (net::Result::codeOf(result) != 0 || net::Result::flagOf(result) != 0 || !list) {
            if (complete) complete(false);
            return;
        }
        // Reached only by a good reply, so a failed one leaves the earlier list standing.
        m_branchs.clear();
        for (const QVariant& item : list->items.toList())
            if (auto branch = kit::unwrap<Branch>(item)) m_branchs.append(branch);
        m_hasList = true;
        if (m_selected) {
            for (const BranchPtr& branch : m_branchs) {
                if (!m_selected->flag.isNull() && branch->flag == m_selected->flag) {
                    // Only the new client had its header changed for this request, so only that
                    // one is put back, and nothing needs saving.
                    setHospitalHeader(m_selected->flag, false);
                    if (complete) complete(true);
                    return;
                }
            }
        }
        // With B chosen, a list of A and B keeps B, while a list of A and C ends here and chooses
        // A. An empty list clears the choice and removes both headers.
        setSelectedBranch(m_branchs.isEmpty() ? nullptr : m_branchs.first());
        if (complete) complete(true);
    });
}

} // namespace home
