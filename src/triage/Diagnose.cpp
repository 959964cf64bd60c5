/*
 * Reads one questionnaire node from a reply, its departments included. fromReplyItem() is the
 * decoder the questionnaire tasks pass along, so it returns the node wrapped in a QVariant.
 */
#include "Diagnose.h"

namespace triage {

void Diagnose::initWithDict(const QVariantMap& dict) {
    net::ModelBase::initWithDict(dict);
    net::copyPresent(dict, "diagnoseUuid", uuid);
    net::copyPresent(dict, "diagnoseContent", content);
    net::copyPresent(dict, "level", level);
    net::copyPresent(dict, "isEnd", isEnd);
    // Set in every case: no array under the key leaves no list.
    items = net::modelList<session::Department>(dict.value(QStringLiteral("deptInfoItemList")));
}

QList<session::DepartmentPtr> Diagnose::departments() const { return net::modelsOf<session::Department>(items); }

QVariant Diagnose::fromReplyItem(const QVariantMap& reply) {
    const QVariant item = reply.value(QStringLiteral("diagnoseItem"));
    // An invalid result lets the receiver tell a missing node from one with empty fields.
    if (!net::isPresent(item) || !kit::isMap(item)) return {};
    return kit::wrap(net::makeModel<Diagnose>(item.toMap()));
}

} // namespace triage
