#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <unordered_map>
#include <vector>

// An INI file held whole in memory, kept line by line: sections, keys, comments and blank lines
// stay in their order and lines nobody changed are written back exactly as they were read, byte for
// byte (their line ends and undecodable bytes included) as long as the file keeps its encoding and
// line ending. CR LF, LF and a lone CR all end a line.
// Sections and keys are looked up without regard to case, the first of duplicates wins, and keys
// before the first section are kept but not readable, as with the Windows profile functions.
class TIniDocument
{
public:
    enum class Encoding {
        Utf8,
        Utf8WithBom,
        Utf16LE, // always written with its byte-order mark
        Utf16BE, // always written with its byte-order mark
        // Also a file that starts with a UTF-8 byte-order mark but holds 8-bit text, when it is loaded
        // as SystemCodePage or Automatic; it keeps its mark.
        SystemCodePage,
        // Only for loading a file without byte-order mark: UTF-8 when the bytes are valid UTF-8,
        // the system code page otherwise.
        Automatic,
    };
    enum class LineEnding { CrLf, Lf, Cr };

    TIniDocument();

    // A byte-order mark decides the encoding; without one, the bytes are read as withoutBom.
    // A file that does not exist or cannot be read gives an empty document and false.
    bool loadFromFile(const QString& fileName, Encoding withoutBom = Encoding::Utf8);
    void loadFromBytes(const QByteArray& bytes, Encoding withoutBom = Encoding::Utf8);

    // In the encoding and line ending it was loaded with, lines are written back as they were read;
    // in another line ending every line gets that one, in another encoding every line is converted
    // (UTF-8 with and without mark differ only in the mark).
    QByteArray toBytes(Encoding encoding, LineEnding lineEnding) const;
    // False when the document cannot be written in that encoding without damage: it was loaded
    // from bytes that did not decode in its own encoding, and those lines cannot be converted.
    bool canConvertTo(Encoding encoding) const;
    // Writes the whole file at once: a new file is written and then swapped in, so that a failure
    // half-way leaves the old file intact. A document that cannot be written in the encoding is
    // not written. On failure, errorString() says why.
    bool saveToFile(const QString& fileName, Encoding encoding, LineEnding lineEnding);
    // Saves in the encoding and line ending the document was loaded with.
    bool saveToFile(const QString& fileName) { return saveToFile(fileName, fEncoding, fLineEnding); }
    QString errorString() const { return fError; }
    // The key of the first value written since the load that the system code page cannot hold;
    // empty when every written value fits.
    QString firstWrittenKeyOutsideCodePage() const;

    // As found by the last load (UTF-8 with byte-order mark and CR LF for a new document); the line
    // ending is that of the first line, and new lines get it.
    Encoding encoding() const { return fEncoding; }
    LineEnding lineEnding() const { return fLineEnding; }

    QStringList sectionNames() const;
    bool hasSection(const QString& section) const;
    QStringList keyNames(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    std::optional<QString> value(const QString& section, const QString& key) const;

    // Typed values by the program's file rules; a missing key gives the default.
    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    std::int32_t readInteger(const QString& section, const QString& key, std::int32_t defaultValue) const;
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;
    double readReal(const QString& section, const QString& key, double defaultValue) const;
    QString readMultiLine(const QString& section, const QString& key, const QString& defaultValue = {}) const;

    // A written key replaces only its own line; a new key goes to the end of its section and a new
    // section to the end of the document. Line breaks in a value would split the line and become blanks.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, std::int32_t value);
    void writeBool(const QString& section, const QString& key, bool value);
    void writeReal(const QString& section, const QString& key, double value);
    void writeMultiLine(const QString& section, const QString& key, const QString& value);

    void deleteKey(const QString& section, const QString& key);
    void eraseSection(const QString& section);
    void clear();

private:
    // Names compared without regard to case and found by a view, so a lookup allocates nothing.
    struct NameHash
    {
        using is_transparent = void;
        std::size_t operator()(QStringView name) const noexcept;
    };
    struct NameEqual
    {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const noexcept
        {
            return a.compare(b, Qt::CaseInsensitive) == 0;
        }
    };
    using NameIndex = std::unordered_map<QString, qsizetype, NameHash, NameEqual>;

    struct Line
    {
        QString text;          // as read, or as last written
        QString key;           // empty for lines that are no key
        qsizetype valueAt = 0; // where the value starts in text
        QByteArray raw;        // the bytes text was read from, while text is unchanged
        bool read = false;     // raw holds them
        QString ending;        // the line end read after it; empty: the document's (or none at the end)
    };
    struct Section
    {
        QString name;
        std::vector<Line> lines; // the header line first, except in the part before any section
        NameIndex keyIndex;
        bool hasHeader = true;

        void reindex();
    };

    void parse(const QByteArray& body, Encoding encoding);
    void addParsedLine(QString text, QByteArray raw, QString ending);
    Line newLine(QString text) const;
    QString lineBreak() const;
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    Section& sectionForWriting(const QString& name);
    const Line* findLine(const QString& section, const QString& key) const;
    void reindexSections();

    std::vector<Section> fSections; // the part before the first section header comes first
    NameIndex fSectionIndex;
    Encoding fEncoding = Encoding::Utf8WithBom;
    LineEnding fLineEnding = LineEnding::CrLf;
    QByteArray fMarks;          // the byte-order marks the file began with, written back with its encoding
    bool fUndecodable = false;  // some bytes did not decode: converting would lose them
    QString fError;
};
