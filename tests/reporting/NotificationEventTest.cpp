// The notification's body and message: fixed field names, values as the event has them, and a template
// that cannot be made to expand a value twice.

#include "core/NotificationEvent.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// 2026-07-04 14:05:09 UTC
constexpr qint64 kTime = 1783173909000;

TNotificationEvent raceEnded()
{
    TNotificationEvent event;
    event.Kind = TNotificationKind::RaceEnded;
    event.UtcMilliseconds = kTime;
    event.Server = u"Alps Cup"_s;
    event.Task = u"Lesce 100 km"_s;
    event.Leader = u"Anna B."_s;
    event.Pilots = 3;
    return event;
}

QByteArray compact(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace

TEST(NotificationEventTest, RaceEndedBodyHasTheDocumentedFields)
{
    const QJsonObject expected = QJsonDocument::fromJson(R"({"event": "race_ended", "time": "2026-07-04T14:05:09Z",
        "server": "Alps Cup", "task": "Lesce 100 km", "leader": "Anna B.", "pilots": 3})").object();
    EXPECT_EQ(compact(NotificationJson(raceEnded())), compact(expected));
}

TEST(NotificationEventTest, FieldsThatDoNotApplyAreLeftOut)
{
    TNotificationEvent event;
    event.Kind = TNotificationKind::ProgramStarted;
    event.UtcMilliseconds = kTime;
    EXPECT_EQ(compact(NotificationJson(event)), R"({"event":"program_started","time":"2026-07-04T14:05:09Z"})"_ba);
}

TEST(NotificationEventTest, ZeroPilotsIsANumberNotAnAbsence)
{
    TNotificationEvent event = raceEnded();
    event.Pilots = 0;
    EXPECT_EQ(NotificationJson(event).value(u"pilots"_s).toInt(-1), 0);
}

TEST(NotificationEventTest, TemplateTakesEachFieldBetweenPercentSigns)
{
    EXPECT_EQ(NotificationText(u"%SERVER%: %event% on %task%, won by %leader% of %pilots% (%unknown%) 100%"_s,
                               raceEnded()),
              u"Alps Cup: race_ended on Lesce 100 km, won by Anna B. of 3 (%unknown%) 100%"_s);
}

TEST(NotificationEventTest, TemplateDoesNotExpandAValueAgain)
{
    TNotificationEvent event = raceEnded();
    event.Leader = u"%server%"_s;
    EXPECT_EQ(NotificationText(u"%leader% leads on %server%"_s, event), u"%server% leads on Alps Cup"_s);
}

TEST(NotificationEventTest, EveryKindHasAUniqueNameThatReadsBack)
{
    QStringList names;
    for (const TNotificationKindInfo& info : NotificationKinds()) {
        EXPECT_FALSE(names.contains(info.Name)) << info.Name.toStdString();
        names << info.Name;
        ASSERT_TRUE(NotificationKindFromName(u" "_s + info.Name.toUpper() + u" "_s).has_value());
        EXPECT_EQ(*NotificationKindFromName(info.Name), info.Kind);
    }
    EXPECT_FALSE(NotificationKindFromName(u"race"_s).has_value());
}
