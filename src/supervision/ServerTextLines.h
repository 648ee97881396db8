#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// A server's output text as lines. CR LF, CR or LF end a line and a final line without end is a line,
// as the output box shows them. The text is kept whole and the lines are spans of it, so a copy of a
// snapshot costs nothing and reading a line allocates nothing.
class TServerTextLines
{
public:
    TServerTextLines() = default;
    explicit TServerTextLines(QString text);

    qsizetype Count() const { return fLines.size(); }
    bool IsEmpty() const { return fLines.isEmpty(); }
    QStringView Line(qsizetype index) const;
    const QString& Text() const { return fText; }
    // True when both hold the same lines: their texts joined line by line are equal.
    bool SameLines(const TServerTextLines& other) const;
    void Clear();

private:
    struct TLineSpan
    {
        qsizetype Start;
        qsizetype Length;
    };

    QString fText;
    QList<TLineSpan> fLines;
};
