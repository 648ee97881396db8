// The operator's guide lists every notification event, every field of the body and every field of the
// status page exactly as the program writes them, so that neither can drift from the other.

#include "core/NotificationEvent.h"
#include "web/StatusSnapshot.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

QString guideSection()
{
    QFile file(QStringLiteral(PENDREL_DOCS_DIR) + u"/guide.md"_s);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString guide = QString::fromUtf8(file.readAll());
    const qsizetype start = guide.indexOf(u"\n## Notifications and the status page\n"_s);
    EXPECT_GE(start, 0);
    const qsizetype end = guide.indexOf(u"\n## "_s, start + 1);
    return guide.mid(start, end - start);
}

// The rows "| `name` | text |" of the table whose header row starts with the given text.
QList<std::pair<QString, QString>> tableRows(const QString& section, const QString& header)
{
    QList<std::pair<QString, QString>> rows;
    const qsizetype at = section.indexOf(u"| "_s + header + u" |"_s);
    EXPECT_GE(at, 0) << header.toStdString();
    static const QRegularExpression row(u"^\\| `([^`]+)` \\| (.+) \\|$"_s);
    const QStringList lines = section.mid(at).split(u'\n');
    for (qsizetype i = 2; i < lines.size() && lines[i].startsWith(u'|'); ++i) {
        const QRegularExpressionMatch match = row.match(lines[i]);
        EXPECT_TRUE(match.hasMatch()) << lines[i].toStdString();
        rows.append({match.captured(1), match.captured(2)});
    }
    return rows;
}

template <typename Table, typename Name, typename Text>
void expectSame(const QList<std::pair<QString, QString>>& documented, const Table& table, Name name, Text text)
{
    ASSERT_EQ(documented.size(), static_cast<qsizetype>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(documented[static_cast<qsizetype>(i)].first, name(table[i]));
        EXPECT_EQ(documented[static_cast<qsizetype>(i)].second, text(table[i]));
    }
}

} // namespace

TEST(ReportingDocumentationTest, GuideListsEveryEventAsTheProgramNamesIt)
{
    expectSame(tableRows(guideSection(), u"event"_s), NotificationKinds(),
               [](const TNotificationKindInfo& info) { return info.Name; },
               [](const TNotificationKindInfo& info) { return info.Description; });
}

TEST(ReportingDocumentationTest, GuideListsEveryFieldOfTheBody)
{
    expectSame(tableRows(guideSection(), u"field"_s), NotificationFields(),
               [](const TNotificationField& field) { return field.Name; },
               [](const TNotificationField& field) { return field.Meaning; });
}

TEST(ReportingDocumentationTest, GuideListsEveryFieldOfTheStatusPage)
{
    expectSame(tableRows(guideSection(), u"field of each server"_s), StatusServerFields(),
               [](const TStatusField& field) { return field.Name; },
               [](const TStatusField& field) { return field.Meaning; });
}

TEST(ReportingDocumentationTest, GuideExampleBodyIsWhatTheProgramWrites)
{
    TNotificationEvent event;
    event.Kind = TNotificationKind::RaceEnded;
    event.UtcMilliseconds = 1783173909000;
    event.Server = u"Alps Cup"_s;
    event.Task = u"Lesce 100 km"_s;
    event.Leader = u"Anna B."_s;
    event.Pilots = 3;
    const QByteArray body = QJsonDocument(NotificationJson(event)).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(guideSection().contains(u"\n    "_s + QString::fromUtf8(body) + u"\n"_s)) << body.constData();
}
