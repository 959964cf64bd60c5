/*
 * Turns a server-sent validator into a compiled whole-text pattern, keeps it cached under its
 * text, and matches typed entries within step and heap limits. accepts() runs compile() and then
 * match(): without a usable pattern the text passes, and with one only a real match does. The
 * cache and the record of logged patterns are shared by all callers, each behind its own mutex.
 */
#include "ValidatorPattern.h"

#include "kit/foundation/Value.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QSet>

// Must stand before pcre2.h: it maps the generic pcre2 names to the 16-bit library, whose code
// units are those of QString.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace booking {

// A compiled pattern with its match limits.
class ValidatorPattern::Compiled {
public:
    // Takes ownership of both handles; the destructor frees them.
    Compiled(pcre2_code* code, pcre2_match_context* context) : m_code(code), m_context(context) {}
    ~Compiled() {
        pcre2_match_context_free(m_context);
        pcre2_code_free(m_code);
    }
    // A copy would free the same two handles a second time.
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;

    pcre2_code* code() const { return m_code; }
    pcre2_match_context* context() const { return m_context; }
    QString pattern;

private:
    pcre2_code* m_code;
    pcre2_match_context* m_context;
};

namespace {

void logOnce(const QString& pattern, const char* why) {
    static QMutex mutex;
    static QSet<QString> told;
    const QMutexLocker lock(&mutex);
    if (told.contains(pattern)) return;
    // Bounds the memory; after clearing, a pattern logged earlier can be logged once more.
    if (told.size() > 256) told.clear();
    told.insert(pattern);
    qWarning().noquote() << "booking: order-form pattern" << why << ":" << pattern.left(80);
}

// The group keeps alternatives inside the anchors: "a|b" becomes \A(?:a|b)\z, while without it \A
// would bind to a alone and \z to b alone.
std::shared_ptr<const ValidatorPattern::Compiled> build(const QString& pattern) {
    // The whole text, as QRegularExpression::anchoredPattern() writes it.
    const QString whole = QStringLiteral("\\A(?:") + pattern + QStringLiteral(")\\z");
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(whole.utf16()), PCRE2_SIZE(whole.size()), PCRE2_UTF, &error,
                                     &offset, nullptr);
    if (!code) return nullptr;
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    if (!context) {
        pcre2_code_free(code);
        return nullptr;
    }
    pcre2_set_match_limit(context, ValidatorPattern::kMatchSteps);
    pcre2_set_heap_limit(context, ValidatorPattern::kMatchHeapKiB);
    auto compiled = std::make_shared<ValidatorPattern::Compiled>(code, context);
    compiled->pattern = pattern;
    return compiled;
}

} // namespace

std::shared_ptr<const ValidatorPattern::Compiled> ValidatorPattern::compile(const QVariant& validator) {
    if (!kit::isText(validator) && !kit::isNumber(validator)) return nullptr;
    const QString pattern = kit::stringValue(validator);
    if (pattern.isEmpty()) return nullptr;
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<const Compiled>> cache;
    // Held across build(), so two threads never compile the same pattern side by side.
    const QMutexLocker lock(&mutex);
    const auto it = cache.constFind(pattern);
    if (it != cache.constEnd()) return *it;
    // Stays null for an unusable pattern. The null is cached too, which spares compiling it again
    // on each call.
    std::shared_ptr<const Compiled> compiled;
    if (pattern.size() > kMaxPatternLength) logOnce(pattern, "ignored (too long)");
    else if (!(compiled = build(pattern))) logOnce(pattern, "ignored (does not compile)");
    // Drops just the cache's references; a caller still holding a pattern keeps it alive.
    if (cache.size() > 256) cache.clear();
    cache.insert(pattern, compiled);
    return compiled;
}

ValidatorPattern::Result ValidatorPattern::match(const Compiled& pattern, const QString& text) {
    if (text.size() > kMaxTextLength) return Result::NoMatch;
    // Made afresh for each match, since the compiled pattern is shared and must stay unchanged.
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(pattern.code(), nullptr);
    if (!data) return Result::NoMatch;
    const int rc = pcre2_match(pattern.code(), reinterpret_cast<PCRE2_SPTR>(text.utf16()), PCRE2_SIZE(text.size()), 0, 0, data,
                               pattern.context());
    pcre2_match_data_free(data);
    if (rc >= 0) return Result::Match;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) {
        logOnce(pattern.pattern, "stopped at its budget");
        return Result::OverBudget;
    }
    // No match, or a text that is not valid UTF-16.
    return Result::NoMatch;
}

bool ValidatorPattern::accepts(const QVariant& validator, const QString& text) {
    const auto compiled = compile(validator);
    if (!compiled) return true;
    return match(*compiled, text) == Result::Match;
}

} // namespace booking
