#pragma once
// The campuses: the list of the last successful list request, the campus the
// user chose (kept across launches under "selectBranch") and that campus's
// code in the "hospital" header of both main clients.

#include "Branch.h"

#include "kit/foundation/Lifetime.h"

#include <QList>
#include <functional>
#include <memory>

namespace kit {
class SerialQueue;
}

namespace home {

class BranchTask;

class BranchManage {
public:
    static BranchManage& shareInstance();
    // Waits for pending saves and drops the manager (the app's state reset); the next
    // shareInstance() reads the stored campus again, as after a restart.
    static void resetShared();

    static QString parentHospitalCode();
    static QString storeKey() { return QStringLiteral("selectBranch"); }

    ~BranchManage();

    QList<BranchPtr> branchs() const { return m_branchs; }
    bool hasList() const { return m_hasList; }
    BranchPtr selectedBranch() const { return m_selected; }

    // Selects (or clears), sets both clients' header and saves.
    void setSelectedBranch(const BranchPtr& branch);
    void saveSelectedBranch();
    static BranchPtr readSelectedBranch();
    // Blocks until queued saves are written (tests).
    void waitForPendingSaves();

    // The list request with choice of campus; the completion gets whether it
    // succeeded. Runs on the main thread.
    void getBranchsWithComplete(std::function<void(bool)> complete);

private:
    BranchManage();
    static void setHospitalHeader(const QString& flag, bool mainClientToo);

    QList<BranchPtr> m_branchs;
    bool m_hasList = false;
    BranchPtr m_selected;
    std::unique_ptr<kit::SerialQueue> m_saveQueue;
    // Last: a list reply after the manager is gone does nothing.
    kit::Lifetime m_lifetime;
};

} // namespace home
