#pragma once
// Random (version 4) UUIDs as texts.

#include <QString>

namespace kit {

class Uuid {
public:
    // Upper-case with dashes: "E621E1F8-C36C-495A-93FC-0C247A3E6E5F".
    static QString string();
    // 32 upper-case hexadecimal digits without dashes.
    static QString hex();
};

} // namespace kit
