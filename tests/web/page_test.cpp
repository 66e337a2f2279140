// The class view's page as the server hands it out: one document that needs nothing from
// elsewhere, whose texts and configuration cannot break out of their places, and whose
// teacher's controls only the teacher gets.
#include "web/web_page.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "base/builtin_texts.h"
#include "model/channels.h"

namespace {
tWebPageConfig Config(bool teacher, const QStringList& balls = {QStringLiteral("/dev/pts/3")}) {
    tWebPageConfig config;
    config.teacher = teacher;
    config.key = QStringLiteral("0123456789abcdef0123456789abcdef");
    config.balls = balls;
    return config;
}

// The configuration block, read back as the page's script reads it.
QJsonObject ConfigOf(const QByteArray& page) {
    const QByteArray open = "<script type=\"application/json\" id=\"config\">";
    const qsizetype from = page.indexOf(open);
    const qsizetype to = page.indexOf("</script>", from);
    if (from < 0 || to < 0) return QJsonObject();
    return QJsonDocument::fromJson(page.mid(from + open.size(), to - from - open.size())).object();
}

int Count(const QByteArray& page, const char* what) {
    return static_cast<int>(QString::fromUtf8(page).count(QLatin1String(what), Qt::CaseInsensitive));
}

// Puts the built-in texts and channel names back, whatever a case changed.
struct ClassViewPageTexts : ::testing::Test {
    ~ClassViewPageTexts() override {
        LangConstants().RestoreBuiltIn();
        RestoreBuiltInChannelNames();
    }
};
}  // namespace

TEST(ClassViewPage, IsOneDocumentThatFetchesNothing) {
    for (const bool teacher : {false, true}) {
        const QByteArray page = ClassViewPage(Config(teacher));
        EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
        EXPECT_EQ(Count(page, "<style"), 1);
        EXPECT_EQ(Count(page, "<script"), 2) << "the configuration and the script, both inline";
        EXPECT_EQ(Count(page, "</script>"), 2);
        for (const char* external : {"http://", "https://", "src=", "href=", "url(", "@import", "<link", "<iframe"})
            EXPECT_EQ(Count(page, external), 0) << external;
        // The only "//" is the one that makes the stream's address from the page's own.
        EXPECT_EQ(Count(page, "//"), 1);
        EXPECT_EQ(Count(page, "'//' + location.host"), 1);
        EXPECT_TRUE(page.contains("connect-src 'self'")) << "the browser itself refuses anything else";
        EXPECT_FALSE(page.contains("{{")) << "a text placeholder left";
        EXPECT_FALSE(page.contains("/*CONFIG*/"));
        EXPECT_FALSE(page.contains("/*SCRIPT*/"));
    }
}

TEST(ClassViewPage, TeacherControlsComeOnlyWithTheTeachersKey) {
    const QByteArray viewer = ClassViewPage(Config(false));
    const QByteArray teacher = ClassViewPage(Config(true));
    for (const char* control : {"id=\"start\"", "id=\"stop\"", "id=\"mark\"", "id=\"label\""}) {
        EXPECT_FALSE(viewer.contains(control)) << control;
        EXPECT_TRUE(teacher.contains(control)) << control;
    }
    EXPECT_FALSE(ConfigOf(viewer).value("teacher").toBool());
    EXPECT_TRUE(ConfigOf(teacher).value("teacher").toBool());
    // Every control has a name a screen reader can say.
    const QString text = QString::fromUtf8(teacher);
    static const QRegularExpression control(QStringLiteral("<(button|input|select)\\b[^>]*>"));
    for (auto it = control.globalMatch(text); it.hasNext();)
        EXPECT_TRUE(it.next().captured(0).contains(QLatin1String("aria-label=\""))) << "a control without a name";
}

TEST_F(ClassViewPageTexts, HostileTextsStayTextAndTheConfigurationReadsBackExactly) {
    const QString port = QStringLiteral("</script><script>alert(1)</script><!-- & \"'");
    const QString title = QStringLiteral("<img src=x onerror=alert(1)> & \"q\" 'a'");
    ASSERT_TRUE(LangConstants().SetCurrent(QStringLiteral("LC_WEB_PAGE_TITLE"), title));
    ASSERT_TRUE(LangConstants().SetCurrent(QStringLiteral("LC_WEB_PAGE_BALL"), QStringLiteral("/*SCRIPT*/ {{LC_WEB_PAGE_LANG}}")));
    ChannelNames[0] = QStringLiteral("a</style>x");
    tWebPageConfig config = Config(false, {port, QStringLiteral("/*STYLE*/")});
    config.key = QStringLiteral("</script>");
    config.ball = 2;
    const QByteArray page = ClassViewPage(config);

    EXPECT_EQ(Count(page, "</script"), 2) << "a text closed a script block";
    EXPECT_EQ(Count(page, "</style"), 1);
    EXPECT_EQ(Count(page, "<img"), 0);
    EXPECT_TRUE(page.contains("&lt;img src=x onerror=alert(1)&gt; &amp; &quot;q&quot; &#39;a&#39;"));
    // The text that looks like a marker and a placeholder stays itself, in the ball list's name
    // and in the configuration, and the script goes in once, in its place.
    EXPECT_EQ(Count(page, "/*SCRIPT*/ {{LC_WEB_PAGE_LANG}}"), 2);
    EXPECT_EQ(Count(page, "'//' + location.host"), 1);
    EXPECT_TRUE(page.trimmed().endsWith("})();\n</script>\n</body>\n</html>"));

    const QJsonObject read = ConfigOf(page);
    EXPECT_EQ(read.value("key").toString(), config.key);
    EXPECT_EQ(read.value("ball").toInt(), 2);
    EXPECT_EQ(read.value("balls").toArray(), QJsonArray({port, QStringLiteral("/*STYLE*/")}));
    EXPECT_EQ(read.value("texts").toObject().value("TITLE").toString(), title);
    EXPECT_EQ(read.value("texts").toObject().value("BALL").toString(), QStringLiteral("/*SCRIPT*/ {{LC_WEB_PAGE_LANG}}"));
    EXPECT_EQ(read.value("channels").toArray()[0].toObject().value("name").toString(), QStringLiteral("a</style>x"));
}

TEST_F(ClassViewPageTexts, TextsChannelsAndUnitsAreTheInterfacesOwn) {
    ASSERT_TRUE(LangConstants().SetCurrent(QStringLiteral("LC_WEB_PAGE_LANG"), QStringLiteral("kk")));
    ASSERT_TRUE(LangConstants().SetCurrent(QStringLiteral("LC_WEB_PAGE_MARKS"), QStringLiteral("Белгілер")));
    ASSERT_TRUE(LangConstants().SetCurrent(QStringLiteral("LC_UNIT_RATE"), QStringLiteral("deg/s")));
    ChannelNames[6] = QStringLiteral("roll");
    const QByteArray page = ClassViewPage(Config(false));
    EXPECT_TRUE(page.contains("<html lang=\"kk\">"));
    EXPECT_TRUE(page.contains(QStringLiteral("<h2>Белгілер</h2>").toUtf8()));

    const QJsonObject config = ConfigOf(page);
    EXPECT_EQ(config.value("lang").toString(), QStringLiteral("kk"));
    const QJsonArray channels = config.value("channels").toArray();
    ASSERT_EQ(channels.size(), kChannelCount);
    // The fields the stream's samples carry, in the stream's order.
    QStringList fields;
    for (const QJsonValue& c : channels) fields << c.toObject().value("field").toString();
    EXPECT_EQ(fields, QStringList({"ax", "ay", "az", "wx", "wy", "wz", "fx", "fy", "fz"}));
    EXPECT_EQ(channels[0].toObject().value("unit").toString(), LangConst(QStringLiteral("LC_UNIT_ACC")));
    EXPECT_EQ(channels[4].toObject().value("unit").toString(), QStringLiteral("deg/s"));
    EXPECT_EQ(channels[6].toObject().value("name").toString(), QStringLiteral("roll"));
    EXPECT_EQ(channels[6].toObject().value("decimals").toInt(), 0);
    EXPECT_EQ(channels[0].toObject().value("decimals").toInt(), 2);
    // The script's changing texts: every state a status can name has its words.
    const QJsonObject texts = config.value("texts").toObject();
    for (const char* state : {"OFFLINE", "DISCONNECTED", "CONNECTED", "MEASURING", "PAUSED", "LOST"})
        EXPECT_FALSE(texts.value(QStringLiteral("STATE_") + QLatin1String(state)).toString().isEmpty()) << state;
}
