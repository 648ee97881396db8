// The lines of the magic file: every line becomes an entry, is skipped with a reason, or is empty, and
// a password given on a line, wherever on the line it stands (as the value of the password option, or
// as a word of its own such as an FTP login or password), never appears in the reason the line is
// skipped, nor four of its characters in a row.
#include "FuzzSupport.h"
#include "orchestration/MagicLine.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace {

const TDateTime kNow = TDateTime::fromDateAndTime(QDate(2026, 12, 15), QTime(10, 0, 0));
constexpr qsizetype kPiece = 4;
// Lines with more words, and lines after these many, are only read, not varied.
constexpr qsizetype kMostWordsVaried = 16;
constexpr qsizetype kMostLinesVaried = 64;

bool ShowsAPieceOf(const QString& reason, const QString& secret)
{
    for (qsizetype at = 0; at + kPiece <= secret.size(); ++at) {
        if (reason.contains(QStringView(secret).mid(at, kPiece), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// A password the line does not hold already, so that what the reason may show of the line itself (a
// misspelt command word) is never taken for it.
std::optional<QString> PasswordFor(const QString& line)
{
    for (const QString& candidate : {QStringLiteral("Qz7Vw2Xk9"), QStringLiteral("Jm4Rt9Lp3"),
                                     QStringLiteral("Hx8Nc5Bd1")}) {
        if (!ShowsAPieceOf(line, candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

QString Quoted(const QString& token)
{
    return u'"' + QString(token).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

QString LineOf(const QStringList& tokens)
{
    QStringList quoted;
    for (const QString& token : tokens) {
        quoted << Quoted(token);
    }
    return quoted.join(u' ');
}

TMagicLine Read(const QString& line)
{
    const TMagicLine read = TMagicLine::Parse(line, kNow);
    const int outcomes = (read.Empty ? 1 : 0) + (read.Error.isEmpty() ? 0 : 1) + (read.Entry.Action.isEmpty() ? 0 : 1);
    fuzzing::check(outcomes == 1, "a line is not exactly one of empty, skipped or an entry", line.toStdString());
    return read;
}

void CheckPasswordAt(const QStringList& tokens, qsizetype at, const QString& word, const QString& password)
{
    QStringList varied = tokens;
    varied.insert(at, word);
    const QString line = LineOf(varied);
    const TMagicLine read = Read(line);
    fuzzing::check(!ShowsAPieceOf(read.Error, password), "the reason a line is skipped shows its password",
                   (line + QStringLiteral("\n  reason: ") + read.Error).toStdString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(lineBreak);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Read(lines[i]);
        const QStringList tokens = TMagicLine::Tokenize(lines[i]);
        const auto password = PasswordFor(lines[i]);
        if (i >= kMostLinesVaried || tokens.size() > kMostWordsVaried || !password) {
            continue;
        }
        for (qsizetype at = 0; at <= tokens.size(); ++at) {
            CheckPasswordAt(tokens, at, QStringLiteral("/overrideserverpassword:") + *password, *password);
            // The first word is the command: a word of its own there is no password given on the line.
            if (at > 0) {
                CheckPasswordAt(tokens, at, *password, *password);
            }
        }
    }
    return 0;
}
