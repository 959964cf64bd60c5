// Placeholder while the news tests are written.
#include "ScreenTest.h"
class NewsTest : public apptest::ScreenTest {};
TEST_F(NewsTest, Opens) {
    open("S10034");
    ASSERT_TRUE(waitForAnswer("/external/news/articleList.json"));
    EXPECT_EQ(title(), "健康资讯");
    screenshot("S10034-list");
}
