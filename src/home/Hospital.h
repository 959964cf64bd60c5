#pragma once
// The current hospital, one record for the process, filled from the
// hospital-detail reply. A key that is missing or null never clears a field.
// `needReload` stays true until the home page has loaded the record.

#include "net/ModelBase.h"

#include <QString>
#include <memory>

namespace home {

class Hospital : public net::ModelBase {
public:
    static std::shared_ptr<Hospital> shareInstance();
    static void resetShared();

    // A separate record built from a dictionary.
    static std::shared_ptr<Hospital> makeWithDict(const QVariantMap& dict);
    void initWithDict(const QVariantMap& dict) override {
        net::ModelBase::initWithDict(dict);
        setDic(dict);
    }
    void setDic(const QVariantMap& dict);

    bool needReload() const { return m_needReload; }
    void setNeedReload(bool reload) { m_needReload = reload; }

    QString hospitalId;
    QString hospitalIntroduction;
    QString hospitalAddress;
    QString hospitalLongitude;
    QString hospitalLatitude;
    QString hospitalName;
    QString hospitalPhone;
    QString hospitalLevel;
    QString hospitalPhoto;
    QString hospitalRule;
    QString hospitalHeadBgPic;
    QString reserveOpenTime;

private:
    bool m_needReload = true;
};

using HospitalPtr = std::shared_ptr<Hospital>;

} // namespace home
