/*
 * Tests helpers that dress up text fields, link them through the return key and show one shared
 * spinner. The helpers are static and take the field or view they act on, so each test builds a
 * small form, calls them and looks at the frames, the focus or the spinner. The spinner is a
 * single object for the whole process, so its test has to stop it before it ends.
 */
#include "ui/TextFieldExtend.h"
#include "ui/ViewActivityIndicator.h"

#include "kit/foundation/Bundle.h"
#include "kit/testing/Testing.h"
#include "kit/ui/ActivityIndicator.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

using ui::TextFieldExtend;
using ui::ViewActivityIndicator;

TEST(TextFieldExtend, BorderedBoxUnderTheField) {
    kit::View form(QRectF(0, 0, 320, 200));
    auto* field = new kit::TextField(QRectF(20, 30, 280, 40));
    form.addSubview(field);
    TextFieldExtend::setBackgroundViewWithBorderColor(field, kit::rgb(201, 201, 201), 10, 5);
    ASSERT_EQ(form.subviews().size(), 2);
    auto* box = qobject_cast<kit::View*>(form.subviews().at(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->frame(), QRectF(20, 30, 280, 40));
    EXPECT_EQ(box->borderColor(), kit::rgb(201, 201, 201));
    EXPECT_EQ(box->cornerRadius(), 3);
    // The box is at index 0 and the field at 1, so the box is drawn behind and does not cover the
    // text.
    EXPECT_EQ(form.subviews().at(1), field);
    // The paddings of 10 and 5 come off the field only: x = 20 + 10 and width = 280 - 10 - 5 =
    // 265, while the box keeps the old frame.
    EXPECT_EQ(field->frame(), QRectF(30, 30, 265, 40));

    // Older systems also centre the field at its font's height plus 4.
    kit::Settings::set("systemVersion", "6.1");
    auto* old = new kit::TextField(QRectF(20, 100, 280, 40));
    old->setFont(kit::systemFont(17));
    form.addSubview(old);
    TextFieldExtend::setBackgroundViewWithBorderColor(old, Qt::gray, 10, 10);
    // A font height of 17 plus 4 gives 21, centred in the old 40: y = 100 + (40 - 21) / 2 = 109.5.
    EXPECT_EQ(old->frame(), QRectF(30, 109.5, 260, 21));
}

TEST(TextFieldExtend, ReturnKeyChain) {
    kit::View form(QRectF(0, 0, 320, 200));
    auto* name = new kit::TextField(QRectF(0, 0, 300, 40));
    auto* mobile = new kit::TextField(QRectF(0, 50, 300, 40));
    auto* code = new kit::TextField(QRectF(0, 100, 300, 40));
    for (auto* f : {name, mobile, code}) form.addSubview(f);
    form.show();
    TextFieldExtend::setLogicNextField(name, mobile);
    // Were the link added twice, one return could move on twice or end editing in the next field.
    TextFieldExtend::setLogicNextField(name, mobile);   // set again: still one step
    // A null next field marks the end of the chain, much like setLogicEndField on the next line.
    TextFieldExtend::setLogicNextField(mobile, nullptr);
    TextFieldExtend::setLogicEndField(code);
    EXPECT_EQ(name->returnKeyType(), kit::ReturnKeyType::Next);
    EXPECT_EQ(code->returnKeyType(), kit::ReturnKeyType::Done);
    EXPECT_EQ(TextFieldExtend::nextField(name), mobile);

    name->becomeFirstResponder();
    name->pressReturn();
    EXPECT_FALSE(name->isEditing());
    EXPECT_TRUE(mobile->isEditing());
    // The last field of a chain ends editing instead of moving on.
    mobile->pressReturn();
    EXPECT_FALSE(mobile->isEditing());
    code->becomeFirstResponder();
    code->pressReturn();
    EXPECT_FALSE(code->isEditing());

    // The next field is not held: once gone, return ends editing.
    delete mobile;
    // The link has to notice the deletion, since a plain pointer would now dangle when return is
    // pressed.
    EXPECT_EQ(TextFieldExtend::nextField(name), nullptr);
    name->becomeFirstResponder();
    name->pressReturn();
    EXPECT_FALSE(name->isEditing());
}

TEST(ViewActivityIndicator, SharedSpinnerOnlyInViewsLargeEnough) {
    // Only 15 points wide; the height of 100 does not make up for it.
    kit::View small(QRectF(0, 0, 15, 100));
    ViewActivityIndicator::startActivityIndicator(&small);
    EXPECT_FALSE(ViewActivityIndicator::sharedIndicator()->isAnimating());

    kit::View big(QRectF(0, 0, 200, 100));
    ViewActivityIndicator::startActivityIndicatorWithColor(&big, Qt::red);
    kit::ActivityIndicator* spinner = ViewActivityIndicator::sharedIndicator();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->superview(), &big);
    // Centred in the view: half of 200 by 100.
    EXPECT_EQ(spinner->frame().center(), QPointF(100, 50));
    EXPECT_EQ(spinner->color(), QColor(Qt::red));
    // Stopping takes effect only from the view that holds the spinner, so one screen cannot stop
    // another's.
    ViewActivityIndicator::stopActivityIndicator(&small);   // not in this view
    EXPECT_TRUE(spinner->isAnimating());
    ViewActivityIndicator::stopActivityIndicator(&big);
    EXPECT_FALSE(spinner->isAnimating());
}
