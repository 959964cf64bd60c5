#pragma once
// The one way the application shows a busy indicator and short success or
// error texts: a single overlay over the whole window that lets touches
// through, so a new text replaces the one shown. A success or error text
// keeps its second whatever screen comes or goes: a dismissal meanwhile
// leaves it be, and a busy view asked for meanwhile follows it (if not
// dismissed by then). Main thread only.
//
// Every message is also written to a record that tests read.

#include <QList>
#include <QString>

namespace ui {

class MixProgressHUDView;

class MixProgressHUD {
public:
    enum class Kind { Busy, Success, Error, Dismiss };
    struct Record {
        QString text;
        Kind kind = Kind::Busy;
        double time = 0;   // kit clock seconds when it showed
    };

    // The spinner with the text, until dismissed or replaced; after the
    // success or error text on screen, if one is.
    static void show(const QString& text);
    // The busy view fades out (a success or error text stays its time).
    static void dismiss();
    // A mark with the text for one second, then the overlay fades out.
    static void showSuccess(const QString& text);
    static void showError(const QString& text);
    // The same, run on the main queue after `delay` seconds (0: the next
    // turn). Nothing cancels them: they show over whatever screen is current.
    static void showSuccess(const QString& text, double delay);
    static void showError(const QString& text, double delay);

    // --- what is on screen, and the record ---
    static bool isVisible();
    static QString currentText();
    static Kind currentKind();
    static MixProgressHUDView* view();   // nullptr until the first message
    static QList<Record> records();
    static void clearRecords();
    // Drops the overlay and the record (tests).
    static void reset();

private:
    static void present(const QString& text, Kind kind);
};

} // namespace ui
