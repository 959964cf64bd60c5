/*
 * Formats QUuid's random UUIDs; toUpper is needed because QUuid writes lower-case digits.
 */
#include "Uuid.h"

#include <QUuid>

namespace kit {

QString Uuid::string() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(); }

QString Uuid::hex() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

} // namespace kit
