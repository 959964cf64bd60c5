#include "DoctorPager.h"

#include "DoctorListTask.h"

DoctorPager::DoctorPager(Kind kind) : m_kind(kind) {}

DoctorPager::~DoctorPager() = default;

void DoctorPager::reset() {
    ++m_generation;
    m_list.reset();
    m_more = false;
    m_inFlight = false;
}

int DoctorPager::doctorCount() const { return m_list ? int(m_list->items.toList().size()) : 0; }

doctors::DoctorPtr DoctorPager::doctorAt(int index) const {
    if (!m_list || index < 0) return nullptr;
    return kit::unwrap<doctors::Doctor>(m_list->items.toList().value(index));
}

bool DoctorPager::shouldLoadNextPage() const {
    if (!m_more || !m_list) return false;
    if (m_kind != Kind::Appointment) {
        const int loaded = doctorCount();
        return loaded > 0 && loaded < m_list->recordCount;
    }
    return true;
}

void DoctorPager::requestFirstPage(const QVariantMap& query) {
    // The doctors held stay (and answer taps) until the new first page
    // replaces them; only replies of earlier requests are dropped.
    ++m_generation;
    m_inFlight = false;
    m_query = query;
    QVariantMap params = query;
    params.insert(QStringLiteral("pageNo"), QStringLiteral("1"));
    params.insert(QStringLiteral("pageSize"), QStringLiteral("10"));
    send(params, true);
}

void DoctorPager::requestNextPage() {
    if (m_inFlight || !shouldLoadNextPage()) return;
    QVariantMap params = m_query;
    params.insert(QStringLiteral("pageNo"), m_list->pageNo + 1);
    params.insert(QStringLiteral("pageSize"), m_list->pageSize);
    send(params, false);
}

void DoctorPager::send(const QVariantMap& params, bool firstPage) {
    if (!m_task) m_task = std::make_unique<DoctorListTask>();
    m_inFlight = true;
    const int generation = m_generation;
    auto done = m_lifetime.guard([this, generation, firstPage](const net::ResultPtr& result, const QVariant& data) {
        if (generation != m_generation) return;
        m_inFlight = false;
        // Anything but a page leaves the list as it is.
        const auto page = kit::unwrap<net::List>(data);
        if (page) take(page, firstPage);
        // A first page that failed leaves no doctors of an earlier request
        // behind (the screen redraws on the first reply).
        if (firstPage && !page) {
            m_list.reset();
            m_more = false;
        }
        if (firstPage && onFirstReply) onFirstReply();
        if (!page && onFailure) onFailure(result);
    });
    if (m_kind == Kind::SameDay) m_task->startTaskForImmediateDenghoWithParams(params, done);
    else m_task->startTaskWithParams(params, done);
}

void DoctorPager::take(const std::shared_ptr<net::List>& page, bool firstPage) {
    const int items = int(page->items.toList().size());
    if (firstPage || page->pageNo == 1) {
        m_list = page;
    } else {
        if (!m_list || page->pageNo != m_list->pageNo + 1) return;
        m_list->appendList(*page);
    }
    // A page without doctors ends the paging.
    m_more = items > 0 && (m_kind != Kind::Appointment || page->pageNo < page->pageCount);
    if (onPage) onPage(firstPage);
}
