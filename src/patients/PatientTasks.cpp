/*
 * Posts the patient requests and turns each reply into the value its completion receives. A macro
 * gives the tasks one shared body: start the base task, post the parameters to the task's path on
 * its client, then pass the reply through a judging function. The completion gets the result
 * together with whatever the judge returned, and an invalid QVariant where a judge rejected the
 * reply.
 */
#include "PatientTasks.h"

#include "net/VantoroHttpClient.h"
#include "net/VantoroHttpClientNew.h"

namespace patients {

namespace {

// A list of patients travels in dictionaries as one wrapped object.
class ContactListObject : public kit::Object {
public:
    explicit ContactListObject(ContactList list) : contacts(std::move(list)) {}
    ContactList contacts;
};

// Passes the response on whatever the code says, so users of these tasks must check the result
// themselves, as the card pages do with codeAndFlagZero.
QVariant rawReply(const net::ResultPtr&, const QVariant& response) { return response; }

// Only the code counts here: a reply with code 0 and a nonzero flag still delivers its response.
QVariant replyWhenCodeZero(const net::ResultPtr& result, const QVariant& response) {
    return net::TaskBase::codeZero(result) ? response : QVariant();
}

} // namespace

// Reads two shapes: a list wrapped by wrapContacts, or a raw reply map with a list under "items".
// Since an unreadable value and a list without patients both return an empty list, `ok` is what
// tells them apart.
ContactList contactsOf(const QVariant& data, bool* ok) {
    if (ok) *ok = false;
    if (const auto object = kit::unwrap<ContactListObject>(data)) {
        if (ok) *ok = true;
        return object->contacts;
    }
    if (!kit::isMap(data)) return {};
    const QVariant items = data.toMap().value(QStringLiteral("items"));
    if (!kit::isList(items)) return {};
    if (ok) *ok = true;
    ContactList contacts;
    // Entries that are not maps are skipped without failing the whole: two maps and one text give
    // two contacts, with `ok` still true.
    for (const QVariant& item : items.toList())
        if (kit::isMap(item)) contacts.append(net::makeModel<session::Contact>(item.toMap()));
    return contacts;
}

QVariant wrapContacts(const ContactList& contacts) { return kit::wrap(std::make_shared<ContactListObject>(contacts)); }

// Every task here: post on its client, judge the reply by its rule.
#define PATIENT_TASK(Task, Client, judge)                                                              \
    void Task::startTaskWithParams(const QVariantMap& params, Completion completion) {                 \
        TaskBase::startTaskWithParams(params, completion);                                             \
        run([&](Reply reply) { return net::Client::shareClient().POST(path(), params, std::move(reply)); }, \
            false, [completion](const net::ResultPtr& result, const QVariant& response) {              \
                if (completion) completion(result, judge(result, response));                           \
            });                                                                                        \
    }

namespace {

// An empty "items" list is a valid answer and comes back as a wrapped empty list; a missing one
// gives an invalid QVariant.
QVariant contactList(const net::ResultPtr& result, const QVariant& response) {
    if (!net::TaskBase::codeAndFlagZero(result) || !kit::isMap(response)) return {};
    bool ok = false;
    const ContactList contacts = contactsOf(response, &ok);
    return ok ? wrapContacts(contacts) : QVariant();
}

// A reply without "cardNo" gives an invalid QVariant, the same as a refused one.
QVariant lastCardNumber(const net::ResultPtr& result, const QVariant& response) {
    if (!net::TaskBase::codeAndFlagZero(result) || !kit::isMap(response)) return {};
    return response.toMap().value(QStringLiteral("cardNo"));
}

QVariant contactRecord(const net::ResultPtr& result, const QVariant& response) {
    if (!net::TaskBase::codeZero(result) || !kit::isMap(response)) return {};
    return kit::wrap(net::makeModel<session::Contact>(response.toMap()));
}

} // namespace

// The third argument sets how strict a task is, so changing it changes what its callers may assume
// about the data. The completion is copied into the reply handler, which outlasts the call.
PATIENT_TASK(QueryContactsTask, VantoroHttpClient, contactList)
PATIENT_TASK(GetLastHealthCardNoTask, VantoroHttpClientNew, lastCardNumber)
PATIENT_TASK(AddContactTask, VantoroHttpClient, replyWhenCodeZero)
PATIENT_TASK(ContantInfoTask, VantoroHttpClient, contactRecord)
PATIENT_TASK(DeleteContactTask, VantoroHttpClient, replyWhenCodeZero)
PATIENT_TASK(UpdateContactTask, VantoroHttpClient, rawReply)
PATIENT_TASK(AddHealthCardTask, VantoroHttpClientNew, rawReply)
PATIENT_TASK(VerifyContactCardTask, VantoroHttpClientNew, rawReply)
PATIENT_TASK(CheckVerifyCodeTask, VantoroHttpClient, replyWhenCodeZero)

} // namespace patients
