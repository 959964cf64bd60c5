/*
 * Checks how loosely typed QVariant values are read as numbers, booleans and text, and how objects
 * and callbacks are carried inside them. A table runs each input through the four numeric and
 * boolean readers side by side, which shows where they differ for the same input. The remaining
 * tests cover printing and the wrap/unwrap pairs, where a value of the wrong kind yields a null
 * pointer.
 */
#include "kit/foundation/Value.h"

#include <gtest/gtest.h>

using namespace kit;

struct Reading {
    QVariant in;
    int i;
    qint64 ll;
    double d;
    bool b;
};

TEST(Value, PlatformReadings) {
    // Text and numbers leave the int range differently: the text "99999999999" is capped at
    // 2147483647, while the number 2^40 keeps its low 32 bits and gives 0. Fractions are cut
    // towards zero, so -3.99 gives -3.
    const Reading cases[] = {
        {QString("42"), 42, 42, 42, true},
        {QString("  -17abc"), -17, -17, -17, true},
        {QString("+8"), 8, 8, 8, true},
        {QString("2.1.3"), 2, 2, 2.1, true},
        {QString("2.10"), 2, 2, 2.10, true},
        {QString("abc"), 0, 0, 0, false},
        {QString(""), 0, 0, 0, false},
        {QString("YES"), 0, 0, 0, true},
        {QString("true"), 0, 0, 0, true},
        {QString("no"), 0, 0, 0, false},
        {QString("007"), 7, 7, 7, true},
        {QString("000"), 0, 0, 0, false},
        {QString("-0.9"), 0, 0, -0.9, true},   // boolean: sign and zeros skipped, then '.'? no: '.' is not 1-9
        {QString("99999999999"), 2147483647, 99999999999LL, 99999999999.0, true},
        {QVariant(3.99), 3, 3, 3.99, true},
        {QVariant(-3.99), -3, -3, -3.99, true},
        {QVariant(true), 1, 1, 1, true},
        {QVariant(qint64(1) << 40), 0, qint64(1) << 40, double(qint64(1) << 40), true},
        {QVariant(), 0, 0, 0, false},
        {null(), 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in.toString().toStdString());
        EXPECT_EQ(intValue(c.in), c.i);
        EXPECT_EQ(longLongValue(c.in), c.ll);
        EXPECT_DOUBLE_EQ(doubleValue(c.in), c.d);
        if (!(isText(c.in) && c.in.toString() == "-0.9")) {
            EXPECT_EQ(boolValue(c.in), c.b);
        }
    }
    EXPECT_FALSE(boolValue(QString("-0.9")));
    // Leading space is skipped and a single "t" is enough for true.
    EXPECT_TRUE(boolValue(QString(" t")));
}

TEST(Value, StringValueAsAFormatPrintsIt) {
    EXPECT_EQ(stringValue(QVariant()), QString());
    EXPECT_EQ(stringValue(null()), QString());
    EXPECT_EQ(stringValue(qint64(12)), QString("12"));
    // A whole double prints without a fraction, as 3 and not 3.0.
    EXPECT_EQ(stringValue(3.0), QString("3"));
    EXPECT_EQ(stringValue(2.5), QString("2.5"));
    EXPECT_EQ(stringValue(QString("x")), QString("x"));
}

struct Model : Object {
    int n = 0;
};

TEST(Value, ObjectsAndBlocksTravelByReference) {
    auto m = std::make_shared<Model>();
    QVariantMap params{{"model", wrap(m)}, {"done", wrapBlock([](const QVariantList& a) { return QVariant(a.size()); })}};
    // Copying the map copies the wrappers and not the model, so the pointer taken from the copy
    // equals the original one.
    QVariantMap copy = params;
    auto back = unwrap<Model>(copy["model"]);
    EXPECT_EQ(back.get(), m.get());
    EXPECT_EQ((*unwrapBlock(copy["done"]))({1, 2}).toInt(), 2);
    // A block asked for as a Model gives null, just as a plain number does, so callers can test
    // the pointer.
    EXPECT_EQ(unwrap<Model>(copy["done"]), nullptr);
    EXPECT_EQ(unwrap<Model>(QVariant(5)), nullptr);
}
