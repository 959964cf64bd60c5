#pragma once
// One campus of the hospital: its code (sent as the "hospital" request
// header) and its name as shown (a long name keeps only its last four
// characters). Kept in the user defaults as the chosen campus.

#include "net/ModelBase.h"

#include <QString>

namespace kit {
class KeyedUnarchiver;
}

namespace home {

class Branch : public net::ModelBase {
public:
    static constexpr const char* kClassName = "Branch";

    Branch() = default;
    explicit Branch(const kit::KeyedUnarchiver& in);
    void initWithDict(const QVariantMap& dict) override;
    QString className() const override { return QString::fromLatin1(kClassName); }
    void encode(kit::KeyedArchiver& out) const override;

    // The name as shown: whole below 5 characters, else its last 4.
    static QString shortName(const QString& name);

    QString flag;   // "hospitalFlag"
    QString name;   // "hospitalName", cut
};

using BranchPtr = std::shared_ptr<Branch>;

} // namespace home
