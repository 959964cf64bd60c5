#pragma once
// One symptom of a body part. The id goes back to the back-end as it came.

#include "net/ModelBase.h"

#include <QVariant>

namespace triage {

class Symptom : public net::ModelBase {
public:
    void initWithDict(const QVariantMap& dict) override;

    QVariant uuid;      // "symptomUuid": starts the questionnaire
    QVariant name;      // "symptomName"
    QVariant content;   // "symptomContent": a description no screen shows
};

using SymptomPtr = std::shared_ptr<Symptom>;

} // namespace triage
