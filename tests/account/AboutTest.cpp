// The about page: the name and version as its title and the bundled text,
// read off the main thread; no page id leads to it, so it is shown directly.

#include "AccountScreenTest.h"

#include "account/AboutViewController.h"
#include "app/PageManager.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Value.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class AboutTest : public AccountScreenTest {};

TEST_F(AboutTest, ShowsTheNameVersionAndTheBundledText) {
    auto about = std::make_shared<AboutViewController>();
    app::PageManager::shareInstance()->curStack()->pushViewController(about, false);
    advance(1);
    ASSERT_TRUE(waitUntil([&] { return !about->contentTv()->text().isEmpty(); }, 5000));
    const QString name = kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleDisplayName")));
    const QString version = kit::stringValue(kit::Bundle::infoValue(QStringLiteral("CFBundleShortVersionString")));
    EXPECT_EQ(about->title(), name + u'v' + version);
    QFile file(kit::Bundle::pathForResource(QStringLiteral("AboutContent"), QStringLiteral("txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(about->contentTv()->text(), QString::fromUtf8(file.readAll()));
    screenshot(QStringLiteral("About-text"));
}

TEST_F(AboutTest, MissingFileLeavesTheTextEmpty) {
    const QString kept = kit::Bundle::resourcePath();
    QTemporaryDir empty;
    kit::Bundle::setResourcePath(empty.path());
    EXPECT_TRUE(AboutViewController::aboutContent().isNull());
    kit::Bundle::setResourcePath(kept);
    EXPECT_FALSE(AboutViewController::aboutContent().isEmpty());
}

} // namespace
