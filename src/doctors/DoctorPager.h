#pragma once
// The paging of a department's doctors that both doctor lists share: the
// first page on a fresh opening, then one further page at a time.
//
// Only one page request is under way at a time; only the page after the
// last one held is appended (a repeated or stray page would list doctors
// twice); a page that brings no doctors ends the paging until the next first
// page; replies of an earlier opening are dropped.

#include "models/Doctor.h"

#include "net/List.h"
#include "net/Result.h"

#include "kit/foundation/Lifetime.h"

#include <QVariantMap>
#include <functional>
#include <memory>

class DoctorListTask;

class DoctorPager {
public:
    // Appointment: "/doctor/doctorsearch/list.json", a further page exists
    // while the last page's pageNo is below its pageCount. Same-day:
    // "/doctor/registereddoctor/list.json", while fewer doctors are loaded
    // than the list's recordCount. Search: the appointment request (by
    // "q"), a further page while fewer doctors are loaded than recordCount.
    enum class Kind { Appointment, SameDay, Search };

    explicit DoctorPager(Kind kind);
    ~DoctorPager();

    // Called after a page was taken in (true for a first page).
    std::function<void(bool firstPage)> onPage;
    // Called with every reply of a first page, taken in or not (one that
    // failed has emptied the list).
    std::function<void()> onFirstReply;
    // Called with the envelope of a reply that brought no page.
    std::function<void(const net::ResultPtr&)> onFailure;

    // Forgets the pages held and any reply still to come.
    void reset();
    // Asks for the first page: `query` ("department" or "departmentId", and
    // "haoyuan") with "pageNo" "1" and "pageSize" "10" as texts.
    void requestFirstPage(const QVariantMap& query);
    // Asks for the page after the last one held, with numbers, unless none
    // exists or a page request is under way.
    void requestNextPage();

    // Takes a page in as if it had just arrived (a first page replaces the
    // list; a later one is appended when it is the next).
    void takePage(const std::shared_ptr<net::List>& page, bool firstPage) { take(page, firstPage); }

    std::shared_ptr<net::List> docList() const { return m_list; }
    int doctorCount() const;
    doctors::DoctorPtr doctorAt(int index) const;
    int recordCount() const { return m_list ? m_list->recordCount : 0; }
    bool shouldLoadNextPage() const;
    bool isLoading() const { return m_inFlight; }

private:
    void send(const QVariantMap& params, bool firstPage);
    void take(const std::shared_ptr<net::List>& page, bool firstPage);

    Kind m_kind;
    std::unique_ptr<DoctorListTask> m_task;
    std::shared_ptr<net::List> m_list;
    QVariantMap m_query;
    bool m_more = false;
    bool m_inFlight = false;
    int m_generation = 0;
    kit::Lifetime m_lifetime;   // last: replies after the pager is gone do nothing
};
