// The screen test harness itself: signing in against the sandbox, finding
// fields by placeholder or by the label beside them, and waiting for the
// answer to a given request rather than to any.

#include "ScreenTest.h"

#include "app/PageManager.h"
#include "net/VantoroHttpClient.h"
#include "session/UserCenter.h"

#include "kit/ui/Label.h"
#include "kit/ui/TextField.h"

namespace {

using ScreenHarnessTest = apptest::ScreenTest;

// Two labelled fields on a line each, and one known only by its placeholder.
class FormScreen : public app::PMViewController {
public:
    void viewDidLoad() override {
        app::PMViewController::viewDidLoad();
        setTitle(QStringLiteral("表单"));
        auto row = [this](double y, const QString& label) {
            (new kit::Label(QRectF(10, y, 60, 30), view()))->setText(label);
            return new kit::TextField(QRectF(80, y, 220, 30), view());
        };
        name = row(80, QStringLiteral("姓名"));
        mobile = row(120, QStringLiteral("手机号"));
        code = new kit::TextField(QRectF(80, 160, 220, 30), view());
        code->setPlaceholder(QStringLiteral("请输入验证码"));
    }
    kit::TextField* name = nullptr;
    kit::TextField* mobile = nullptr;
    kit::TextField* code = nullptr;
};

TEST_F(ScreenHarnessTest, SignsInWithASeededAccountOnly) {
    EXPECT_FALSE(signIn(seededAccount(), "wrong"));
    EXPECT_FALSE(session::UserCenter::shareCenter().isLogined());
    EXPECT_TRUE(signIn());
    EXPECT_TRUE(session::UserCenter::shareCenter().isLogined());
    EXPECT_EQ(requests("/user/account/login.json").size(), 2);
}

TEST_F(ScreenHarnessTest, TypesIntoTheFieldNamedByPlaceholderOrLabel) {
    auto form = std::make_shared<FormScreen>();
    app::PageManager::shareInstance()->curStack()->pushViewController(form, false);
    advance(1);
    EXPECT_TRUE(type("手机号", "13800000001"));
    EXPECT_TRUE(type("姓名", "张三"));
    EXPECT_TRUE(type("请输入验证码", "1234"));
    EXPECT_FALSE(type("邮箱", "x"));
    EXPECT_EQ(form->name->text(), "张三");
    EXPECT_EQ(form->mobile->text(), "13800000001");
    EXPECT_EQ(form->code->text(), "1234");
}

TEST_F(ScreenHarnessTest, WaitsForTheAnswerOfThePathAskedFor) {
    // A path the home page does not ask for by itself.
    fault("/common/route.json", "delay", {{"delayMs", 300}});
    bool slowDone = false;
    bool fastDone = false;
    auto& client = net::VantoroHttpClient::shareClient();
    client.POST("/common/route.json", QVariantMap{{"abbr", "cjwt"}}, [&](auto&&...) { slowDone = true; });
    client.POST("/external/news/article.json", QVariantMap{{"articleId", "A0001"}}, [&](auto&&...) { fastDone = true; });
    ASSERT_TRUE(waitForAnswer("/external/news/article.json"));
    EXPECT_TRUE(fastDone);
    ASSERT_TRUE(waitForAnswer("/common/route.json"));
    EXPECT_TRUE(slowDone) << "the answer has reached the app, not only left the sandbox";
    EXPECT_FALSE(waitForAnswer("/common/route.json", 2, 300)) << "only one was asked";
}

} // namespace
