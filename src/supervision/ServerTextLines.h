#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

// A server's output text as lines. CR LF, CR or LF end a line and a final line without end is a line,
// as the output box shows them. Snapshots share one store of lines that only grows at its end: a copy
// costs nothing, and a snapshot that gains new lines or loses its oldest ones costs only those lines,
// whatever the length of the output.
class TServerTextLines
{
public:
    TServerTextLines() = default;
    explicit TServerTextLines(const QString& text);

    qsizetype Count() const { return fCount; }
    bool IsEmpty() const { return fCount == 0; }
    QStringView Line(qsizetype index) const { return (*fStore)[static_cast<std::size_t>(fFirst + index)]; }
    // The characters of all lines, line ends not counted.
    qsizetype Characters() const { return fCharacters; }
    // The lines joined by CR LF.
    QString Text() const;
    // True when both hold the same lines: their texts joined line by line are equal.
    bool SameLines(const TServerTextLines& other) const;
    void Clear();

    void Append(QString line);
    void RemoveFirst(qsizetype count);
    void RemoveLast();

private:
    // Copies the lines into a store of their own, so that appending does not disturb other snapshots.
    void Detach();

    std::shared_ptr<std::vector<QString>> fStore;
    qsizetype fFirst = 0;
    qsizetype fCount = 0;
    qsizetype fCharacters = 0;
};
