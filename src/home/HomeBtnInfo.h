#pragma once
// One tile of the home page: its title, its two pictures and the page it
// opens (empty: not available yet).

#include <QString>

namespace home {

struct HomeBtnInfo {
    QString title;
    QString imageName;
    QString imageNamePress;
    QString targetPageId;
};

} // namespace home
