#pragma once
// The values the triage screens store and send.

#include <QString>

namespace triage {

// The sex the body map and the symptoms are chosen for: stored as a number
// under the disk flag "selectedSexForTriage", handed to the symptom page
// under the same key and sent as "gender". 0: none stored yet.
enum TriageSex : unsigned { TriageSexNone = 0, TriageSexMale = 1, TriageSexFemale = 2 };

inline QString selectedSexKey() { return QStringLiteral("selectedSexForTriage"); }

// The answer to a question of the questionnaire, sent as "isSelect".
enum SelfTestAnswer : int { SelfTestAnswerNo = 0, SelfTestAnswerYes = 1 };

} // namespace triage
