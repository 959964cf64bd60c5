#pragma once
// The requests about the account's patients and their visit cards. Each task
// posts the caller's dictionary and hands on the envelope and, by its own
// rule, the data:
//
//   QueryContactsTask        "/patient/list.json"          code and flag 0 → list of Contact
//   GetLastHealthCardNoTask  "/card/getlastusedcard.json"  code and flag 0 → "cardNo" (second client)
//   AddContactTask           "/patient/add.json"           code 0 → the reply (new id in the envelope)
//   ContantInfoTask          "/patient/getpatientbyid.json" code 0 → Contact of the reply
//   DeleteContactTask        "/patient/delete.json"        code 0 → the reply
//   UpdateContactTask        "/patient/update.json"        the reply, untested
//   AddHealthCardTask        "/card/add.json"              the reply, untested (second client)
//   VerifyContactCardTask    "/card/verify.json"           the reply, untested (second client)
//   CheckVerifyCodeTask      "/manager/my/contact/checkVerifiCode.json"  code 0 → the reply (no caller)

#include "net/TaskBase.h"

#include "session/Contact.h"

#include <QList>

namespace patients {

using ContactList = QList<session::ContactPtr>;

// The patients of a list reply's "items"; `ok` false when "items" is
// missing or not an array.
ContactList contactsOf(const QVariant& data, bool* ok = nullptr);
QVariant wrapContacts(const ContactList& contacts);

class QueryContactsTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/patient/list.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class GetLastHealthCardNoTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/card/getlastusedcard.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class AddContactTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/patient/add.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class ContantInfoTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/patient/getpatientbyid.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class DeleteContactTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/patient/delete.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class UpdateContactTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/patient/update.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class AddHealthCardTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/card/add.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class VerifyContactCardTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/card/verify.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
};

class CheckVerifyCodeTask : public net::TaskBase {
public:
    static QString path() { return QStringLiteral("/manager/my/contact/checkVerifiCode.json"); }
    void startTaskWithParams(const QVariantMap& params, Completion completion) override;
    void checkVerifyCodeTaskWithParams(const QVariantMap& params, Completion completion) {
        startTaskWithParams(params, std::move(completion));
    }
};

} // namespace patients
