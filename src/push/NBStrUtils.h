#pragma once
// Small text operations of the push library (emptiness, trimming, jid parts).

#include <QString>
#include <QVariant>

class NBStrUtils {
public:
    // Nil, null, the empty text, or a text that is empty without its trailing
    // blanks or without its line ends.
    static bool isEmpty(const QVariant& value);
    // Trimmed of white space and line ends, then without any "\r" or "\n".
    static QString removeLineFeedFrom(const QString& text);
    // Without the trailing run of horizontal white space.
    static QString removeEndSpaceFrom(const QString& text);
    // "uid/resource": the part before the first "/" (or the whole text).
    static QString nbUidFromNbJid(const QString& jid);
    // The part after the first "/", or a null text.
    static QString nbResourceFromNbJid(const QString& jid);
};
