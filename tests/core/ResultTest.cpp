// Envelope, models and paged lists.

#include "net/DataTools.h"
#include "net/List.h"
#include "net/Result.h"

#include "kit/foundation/Json.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

// A minimal model for the list tests. The name stays null when the reply leaves it out or sends
// null, so a test can tell that from an empty text, which is taken over.
class Item : public ModelBase {
public:
    void initWithDict(const QVariantMap& d) override {
        ModelBase::initWithDict(d);
        if (!DataTools::isEmpty(d.value("name"))) name = kit::stringValue(d.value("name"));
    }
    QString name;
};

// The parse result is used without a check, so the text must be valid JSON. Anything but an object
// gives an empty map.
QVariantMap parse(const char* json) { return kit::json::parse(json)->toMap(); }

} // namespace

// Missing and null values read as 0, the same as a real 0. A text is read up to its first
// character that is not part of the number, so "2abc" gives 2.
TEST(Result, ReadsCodeAndFlagFromTextsNumbersOrNothing) {
    struct Case { const char* json; int code; int flag; };
    const Case cases[] = {
        {R"({"code":0,"flag":"0"})", 0, 0},
        {R"({})", 0, 0},
        {R"({"code":"-2","flag":1})", -2, 1},
        {R"({"code":null,"flag":"2abc"})", 0, 2},
    };
    for (const Case& c : cases) {
        ResultPtr r = Result::fromDict(parse(c.json));
        EXPECT_EQ(r->codeValue(), c.code) << c.json;
        EXPECT_EQ(r->flagValue(), c.flag) << c.json;
    }
    EXPECT_EQ(Result::codeOf(nullptr), 0);
    EXPECT_EQ(Result::flagOf(nullptr), 0);
    ResultPtr r = Result::fromDict(parse(R"({"code":"1","message":"","errorInfo":"e","patientId":12})"));
    // code() keeps the value as it was sent, here a text; codeValue() is what turns it into a
    // number.
    EXPECT_TRUE(kit::isText(r->code()));
    EXPECT_EQ(r->message(), QString(""));
    EXPECT_EQ(r->patientId().toLongLong(), 12);
    // The missing flag and the empty message print the same way, with nothing after the colon.
    EXPECT_EQ(r->description(), QString("\ncode:1\nflag:\nmessage:\nerrorinfo:e\n"));
}

// The two local results differ in where their text is: a failure fills the message and leaves the
// error info null, and a cancelled request does the reverse.
TEST(Result, LocalEnvelopes) {
    ResultPtr failed = Result::failed();
    EXPECT_EQ(failed->code().toString(), QString("-8888"));
    EXPECT_EQ(failed->message(), QString("请求失败"));
    EXPECT_TRUE(failed->errInfo().isNull());
    ResultPtr cancelled = Result::cancelled();
    EXPECT_EQ(cancelled->codeValue(), -9999);
    EXPECT_EQ(cancelled->errInfo(), QString("请求取消"));
    EXPECT_TRUE(cancelled->message().isNull());
}

TEST(DataTools, EmptinessAndListExtraction) {
    EXPECT_TRUE(DataTools::isEmpty(QVariant()));
    EXPECT_TRUE(DataTools::isEmpty(kit::null()));
    // Empty means missing or null. An empty text and a zero are real values, which is why models
    // take them over.
    EXPECT_FALSE(DataTools::isEmpty(QString("")));
    EXPECT_FALSE(DataTools::isEmpty(0));

    EXPECT_FALSE(DataTools::extractList<Item>(QVariantList{}, "items").isValid());
    for (const char* json : {R"({})", R"({"items":null})", R"({"items":{}})", R"({"items":"x"})"})
        EXPECT_FALSE(DataTools::extractList<Item>(parse(json), "items").isValid()) << json;
    // An empty list is still a valid answer. An invalid result means that there was no list under
    // the key, so callers must not treat the two alike.
    QVariant empty = DataTools::extractList<Item>(parse(R"({"items":[]})"), "items");
    EXPECT_TRUE(empty.isValid());
    EXPECT_TRUE(empty.toList().isEmpty());
    // Of the four entries the number 1 is no object and is skipped. The empty object still makes
    // an item, so three remain.
    QVariant some = DataTools::extractList<Item>(parse(R"({"items":[{"name":"a"},1,{"name":null},{}]})"), "items");
    auto items = DataTools::models<Item>(some);
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0]->name, QString("a"));
    EXPECT_TRUE(items[1]->name.isNull());
}

TEST(List, PagesAppendAndEmptyPagesKeepNumbers) {
    auto first = List::make(parse(R"({"pageNo":"1","pageSize":10,"pageCount":3,"recordCount":25,"items":[{"name":"a"}]})"),
                            modelFactory<Item>());
    EXPECT_EQ(first->pageNo, 1);
    EXPECT_EQ(first->recordCount, 25);
    auto emptyPage = List::make(parse(R"({"pageNo":2,"pageSize":10,"pageCount":9,"items":[]})"), modelFactory<Item>());
    // The page has no items, so its page number 2 and page count 9 are ignored and the list keeps
    // 1 and 3.
    first->appendList(*emptyPage);
    EXPECT_EQ(first->pageNo, 1);
    EXPECT_EQ(first->pageCount, 3);
    // The last argument names the key that holds the items, here "rows" in place of "items".
    auto second = List::make(parse(R"({"pageNo":2,"pageSize":10,"pageCount":3,"recordCount":26,"rows":[{"name":"b"}]})"),
                             modelFactory<Item>(), "rows");
    // A page with items adds them at the end and brings its own numbers: page 2, and a record
    // count of 26 instead of 25.
    first->appendList(*second);
    EXPECT_EQ(first->pageNo, 2);
    EXPECT_EQ(first->recordCount, 26);
    auto all = DataTools::models<Item>(first->items);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[1]->name, QString("b"));
}
