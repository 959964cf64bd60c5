#pragma once
// What the triage screens share: their colours, the failure text of a
// reply, and the loading of the body map's pictures off the main thread.

#include "net/Result.h"

#include "kit/ui/Image.h"

#include <QColor>
#include <QHash>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace kit {
class TableView;
class TableViewDataSource;
class TableViewDelegate;
}

namespace triage::pages {

// The pages' background.
QColor pageColor();                 // RGB(235,237,240)
// The pale blue of heading bars and question numbers.
QColor headingColor();              // RGB(206,226,251)
// A question card's border.
QColor cardBorderColor();           // RGB(229,231,233)

// What a failed reply shows: its message, else "请求失败"; nothing for a
// cancelled request (code -9999).
QString failureMessage(const net::ResultPtr& result);

// `text` as an absolute http or https address with a host; an empty URL for
// anything else.
QUrl webAddress(const QString& text);

// The reuse id of a body part's or symptom's row.
inline QString nameCellIdentifier() { return QStringLiteral("triageCellIdentifier"); }
// A plain table of 50-point rows without separators whose rows are arrow
// cells (nameCellIdentifier()), in `parent` (none: the caller places it).
kit::TableView* makeNameTable(const QRectF& frame, QWidget* parent, kit::TableViewDataSource* source,
                              kit::TableViewDelegate* delegate);

// The body pictures of the screen height: those drawn for the 444-point page
// on a 568-point screen, those for the 356-point page otherwise.
QString bodyPictureName(unsigned sex, bool front, double screenHeight);

// Decodes the named bundle pictures on a worker, none through the image
// cache, each with the pixels the display shows; `done` gets them (a name
// that could not be read maps to a null image) on the main thread.
void loadPictures(const QStringList& names, std::function<void(const QHash<QString, kit::Image>&)> done);

} // namespace triage::pages
