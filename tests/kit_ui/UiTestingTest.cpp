// The UI test helpers: typing goes through the field's own key handling,
// text is found in the platform's labels and buttons, taps respect what
// takes touches.

#include "kit/testing/Testing.h"
#include "kit/testing/UiTesting.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace kit;

TEST(UiTesting, TypesFindsAndTapsLikeAPerson) {
    Window window;
    auto screen = std::make_shared<ViewController>();
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    kit::test::drainMain();

    auto* field = new TextField(QRectF(20, 100, 280, 40), screen->view());
    field->lineEdit()->setMaxLength(6);
    int edits = 0;
    // Qt emits `textEdited` for edits by the user and not for `setText`, so a count above zero
    // shows that the helper really typed.
    QObject::connect(field->lineEdit(), &QLineEdit::textEdited, [&] { ++edits; });
    // The limit of 6 is reached by "张三" (2), "ab" (2) and the emoji (2), so "xyz" is dropped. The
    // helper still reports success, as its result does not tell whether all the text was kept.
    ASSERT_TRUE(kit::test::typeText(field, QStringLiteral("张三ab😀xyz")));
    EXPECT_EQ(field->text(), QStringLiteral("张三ab😀")) << "the field's own length limit applies";
    EXPECT_GT(edits, 0);
    ASSERT_TRUE(kit::test::clearText(field));
    EXPECT_EQ(field->text(), QString());

    auto* label = new Label(QRectF(20, 160, 200, 20), screen->view());
    label->setText(QStringLiteral("就诊人"));
    auto* button = new Button(QRectF(20, 200, 120, 40), screen->view());
    button->setTitle(QStringLiteral("确定"));
    int taps = 0;
    button->addAction(ControlEvent::TouchUpInside, [&] { ++taps; });
    EXPECT_NE(kit::test::findViewByText(QStringLiteral("就诊人")), nullptr);
    // "就诊" is only part of the label's text, so this search matches within a text while the one
    // above is given the whole.
    EXPECT_EQ(kit::test::findViewsContainingText(QStringLiteral("就诊")).size(), 1);
    EXPECT_TRUE(kit::test::tapText(QStringLiteral("确定")));
    EXPECT_EQ(taps, 1);

    button->setEnabled(false);
    EXPECT_FALSE(kit::test::tap(button));
    button->setEnabled(true);
    button->setHidden(true);
    EXPECT_FALSE(kit::test::tap(button));
    EXPECT_EQ(kit::test::findViewByText(QStringLiteral("确定")), nullptr) << "hidden views are not on screen";
    // Shown and enabled again, so that the parent is the only thing left to refuse the tap.
    button->setHidden(false);
    screen->view()->setUserInteractionEnabled(false);
    EXPECT_FALSE(kit::test::tap(button)) << "inside a view that takes no touches";
    // Still 1 from the first tap: the three refused ones did not reach the action.
    EXPECT_EQ(taps, 1);
}
