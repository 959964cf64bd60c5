/*
 * Cuts a multipart body into parts in one forward pass. parse() takes the boundary from the
 * content type and finds its first occurrence; each round then reads one part's headers, copies
 * its data up to the next delimiter and moves past it, until the closing mark. parameter() reads
 * both the content type and the part headers. A failure at any step gives no form at all, not the
 * parts read so far.
 */
#include "MultipartForm.h"

namespace sandbox {

namespace {

// The value of a parameter in a header value like `form-data; name="a"`.
std::optional<QByteArray> parameter(const QByteArray& headerValue, const QByteArray& key) {
    // The text before the first semicolon is skipped, so a value without a semicolon has no
    // parameters.
    qsizetype i = headerValue.indexOf(';');
    while (i >= 0 && i < headerValue.size()) {
        ++i;
        while (i < headerValue.size() && (headerValue[i] == ' ' || headerValue[i] == '\t')) ++i;
        const auto eq = headerValue.indexOf('=', i);
        if (eq < 0) return std::nullopt;
        // Only the name found is lowered, so callers must pass key in lower case.
        const QByteArray name = headerValue.mid(i, eq - i).trimmed().toLower();
        QByteArray value;
        qsizetype j = eq + 1;
        if (j < headerValue.size() && headerValue[j] == '"') {
            ++j;
            while (j < headerValue.size() && headerValue[j] != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the value.
                if (headerValue[j] == '\\' && j + 1 < headerValue.size()) ++j;
                value += headerValue[j++];
            }
            if (j >= headerValue.size()) return std::nullopt;   // unterminated quote
            ++j;
            while (j < headerValue.size() && headerValue[j] != ';') ++j;
        } else {
            const auto end = headerValue.indexOf(';', j);
            value = headerValue.mid(j, end < 0 ? -1 : end - j).trimmed();
            j = end < 0 ? headerValue.size() : end;
        }
        if (name == key) return value;
        i = j;
    }
    return std::nullopt;
}

} // namespace

const MultipartPart* MultipartForm::part(const QString& name) const {
    for (const auto& p : m_parts) {
        // With repeated names the first part wins. The pointer refers into this form and must not
        // outlive it.
        if (p.name == name) return &p;
    }
    return nullptr;
}

std::optional<MultipartForm> MultipartForm::parse(const QByteArray& contentType, const QByteArray& body,
                                                  QString* error) {
    auto fail = [&](const QString& text) {
        if (error) *error = text;
        return std::optional<MultipartForm>();
    };
    const auto boundary = parameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty() || boundary->size() > 200)
        return fail(QStringLiteral("multipart body without a usable boundary"));
    const QByteArray dashBoundary = "--" + *boundary;
    // The CR LF before a boundary belongs to the delimiter, which keeps it out of the part's data.
    // For boundary "x" the delimiter is CR LF and "--x"; only a boundary at the very start of the
    // body lacks the CR LF.
    const QByteArray delimiter = "\r\n" + dashBoundary;

    // The first boundary may follow a preamble.
    qsizetype pos;
    if (body.startsWith(dashBoundary)) {
        pos = dashBoundary.size();
    } else {
        pos = body.indexOf(delimiter);
        if (pos < 0) return fail(QStringLiteral("multipart body without its boundary"));
        pos += delimiter.size();
    }

    MultipartForm form;
    while (true) {
        // Here pos stands just past a boundary. Two dashes end the form, and whatever follows them
        // is ignored.
        if (body.mid(pos, 2) == "--") return form;   // closing boundary
        // Transport padding, then CR LF.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
        if (body.mid(pos, 2) != "\r\n") return fail(QStringLiteral("malformed multipart boundary line"));
        pos += 2;
        const auto headEnd = body.indexOf("\r\n\r\n", pos);
        const auto next = body.indexOf(delimiter, pos);
        if (next < 0) return fail(QStringLiteral("multipart body is not closed"));
        MultipartPart part;
        qsizetype dataStart;
        if (body.mid(pos, 2) == "\r\n") {           // a part without headers
            dataStart = pos + 2;
        } else {
            // A blank line found only beyond the next delimiter belongs to a later part, so this
            // part's header never ended.
            if (headEnd < 0 || headEnd > next) return fail(QStringLiteral("malformed multipart part header"));
            for (const QByteArray& line : body.mid(pos, headEnd - pos).split('\n')) {
                QByteArray l = line;
                // Splitting at LF leaves a CR on each line but the last, whose CR LF is already
                // part of headEnd.
                if (l.endsWith('\r')) l.chop(1);
                const auto colon = l.indexOf(':');
                if (colon <= 0) return fail(QStringLiteral("malformed multipart part header"));
                part.headers.append({l.left(colon).trimmed(), l.mid(colon + 1).trimmed()});
            }
            dataStart = headEnd + 4;
        }
        part.data = body.mid(dataStart, next - dataStart);
        for (const auto& h : part.headers) {
            if (h.first.compare("Content-Disposition", Qt::CaseInsensitive) == 0) {
                if (const auto n = parameter(h.second, "name")) part.name = QString::fromUtf8(*n);
                if (const auto f = parameter(h.second, "filename")) {
                    part.fileName = QString::fromUtf8(*f);
                    // Set even for an empty filename, which tells a file field with no file chosen
                    // from a plain field.
                    part.hasFileName = true;
                }
            } else if (h.first.compare("Content-Type", Qt::CaseInsensitive) == 0) {
                part.contentType = h.second;
            }
        }
        form.m_parts.append(std::move(part));
        // Checked after the append: 64 parts pass, the 65th fails the whole form.
        if (form.m_parts.size() > kMaxParts) return fail(QStringLiteral("too many multipart parts"));
        pos = next + delimiter.size();
    }
}

} // namespace sandbox
