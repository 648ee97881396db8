/*
 * Turns the bytes of an INI file into sections of lines and back, so that a line nobody changed
 * goes out with the bytes it came in with. Loading settles the encoding, cuts off the marks and
 * splits the rest into lines; the name indexes are built after the last line is in. Reads and
 * writes by name go through those indexes, typed values being wrapped around value and
 * writeString. The indexes hold positions in vectors, so code that inserts or erases must renew
 * the index it shifts. Saving picks, line by line, between the kept bytes and a fresh encoding of
 * the text.
 */
#include "IniDocument.h"

#include "FileFunctions.h"
#include "SystemCodePage.h"
#include "TextFunctions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// The result points into the caller's string and is good for a lookup, not for keeping.
QStringView trimmedName(QStringView name) { return name.trimmed(); }

using Encoding = TIniDocument::Encoding;
using LineEnding = TIniDocument::LineEnding;

const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kUtf16LEMark("\xFF\xFE");
const QByteArray kUtf16BEMark("\xFE\xFF");

QByteArray markOf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8WithBom:
        return kUtf8Mark;
    case Encoding::Utf16LE:
        return kUtf16LEMark;
    case Encoding::Utf16BE:
        return kUtf16BEMark;
    case Encoding::Utf8:
    case Encoding::SystemCodePage:
    case Encoding::Automatic:
        break;
    }
    return {};
}

// The length of the marks the bytes begin with: a file saved twice with a mark may hold two.
qsizetype markLength(QByteArrayView bytes, const QByteArray& mark)
{
    qsizetype length = 0;
    // An empty rest starts with no mark, which ends the loop at the end of the bytes; the mark
    // itself must not be empty. EF BB BF EF BB BF 5B gives 6.
    while (bytes.sliced(length).startsWith(mark)) {
        length += mark.size();
    }
    return length;
}

bool isUtf16(Encoding encoding) { return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE; }

// Lines in these two encodings are the same bytes; only the mark at the start differs.
bool sameLineBytes(Encoding a, Encoding b)
{
    // Automatic counts as UTF-8 here because encodeLine writes it as UTF-8.
    const auto utf8 = [](Encoding e) { return e == Encoding::Utf8 || e == Encoding::Utf8WithBom || e == Encoding::Automatic; };
    return a == b || (utf8(a) && utf8(b));
}

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Building the QString is what runs the decoder, so hasError() has an answer only after this
    // line, though the text itself is dropped.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The text of one line; a mark within the text is a character like any other.
QString decodeLine(QByteArrayView raw, Encoding encoding, bool& failed)
{
    failed = false;
    if (encoding == Encoding::SystemCodePage) {
        // The code page path reports no failure, so such a document does not become undecodable.
        return SystemCodePage::decode(raw);
    }
    const bool ascii = std::ranges::all_of(raw, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
    // ASCII bytes mean the same in Latin-1 and UTF-8. UTF-16 must be kept out: its "[" is 5B 00,
    // two bytes below 0x80 that are one character.
    if (ascii && !isUtf16(encoding)) {
        return QString::fromLatin1(raw); // most lines: no decoder needed
    }
    const QStringDecoder::Encoding form = encoding == Encoding::Utf16LE   ? QStringDecoder::Utf16LE
                                          : encoding == Encoding::Utf16BE ? QStringDecoder::Utf16BE
                                                                          : QStringDecoder::Utf8;
    // Each line gets its own decoder, so each line start counts as the start of a text. Without
    // ConvertInitialBom a mark there would be dropped and be missing once the line is converted.
    QStringDecoder decoder(form, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(raw);
    failed = decoder.hasError();
    return text;
}

QByteArray encodeLine(const QString& text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::SystemCodePage:
        return SystemCodePage::encode(text);
    case Encoding::Utf16LE:
        // The encoder writes no mark unless told to; toBytes puts the marks once at the front, not
        // before every line.
        return QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case Encoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    case Encoding::Utf8:
    case Encoding::Utf8WithBom:
    case Encoding::Automatic:
        break;
    }
    return text.toUtf8();
}

// The encoding of the bytes after their marks, and the length of those marks.
std::pair<Encoding, qsizetype> detectEncoding(QByteArrayView bytes, Encoding withoutBom)
{
    if (const qsizetype marks = markLength(bytes, kUtf8Mark); marks > 0) {
        // A mark before 8-bit text: the program that wrote it wrote the mark, not the encoding.
        const bool eightBit = withoutBom != Encoding::Utf8 && withoutBom != Encoding::Utf8WithBom &&
                              !isValidUtf8(bytes.sliced(marks));
        // The marks are counted in both cases, so they are cut off before parsing and kept for
        // saving. EF BB BF E9 20 loaded as Automatic gives the code page and 3; loaded as Utf8 it
        // gives Utf8WithBom, and its line then fails to decode.
        return {eightBit ? Encoding::SystemCodePage : Encoding::Utf8WithBom, marks};
    }
    if (const qsizetype marks = markLength(bytes, kUtf16LEMark); marks > 0) {
        return {Encoding::Utf16LE, marks};
    }
    if (const qsizetype marks = markLength(bytes, kUtf16BEMark); marks > 0) {
        return {Encoding::Utf16BE, marks};
    }
    if (withoutBom == Encoding::Automatic) {
        return {isValidUtf8(bytes) ? Encoding::Utf8 : Encoding::SystemCodePage, 0};
    }
    // Without a mark, a request for UTF-16 or Utf8WithBom ends up as plain UTF-8. Automatic is not
    // returned from here, so a loaded document has a definite encoding.
    return {withoutBom == Encoding::SystemCodePage ? Encoding::SystemCodePage : Encoding::Utf8, 0};
}

QString lineBreakOf(LineEnding ending)
{
    switch (ending) {
    case LineEnding::Lf:
        return u"\n"_s;
    case LineEnding::Cr:
        return u"\r"_s;
    case LineEnding::CrLf:
        break;
    }
    return u"\r\n"_s;
}

// Replaces character by character, so a CR LF pair becomes two blanks.
QString singleLine(const QString& value)
{
    QString line = value;
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

} // namespace

// Must agree with NameEqual: names that differ only in case need the same hash or the index would
// miss them. Folding comes before mixing, so "Ab" and "aB" both give 97 * 31 + 98 = 3105. Overflow
// just wraps.
std::size_t TIniDocument::NameHash::operator()(QStringView name) const noexcept
{
    std::size_t hash = 0;
    for (const QChar c : name) {
        hash = hash * 31 + QChar::toCaseFolded(c.unicode());
    }
    return hash;
}

// Needed after each insertion or removal of a line, since the index stores positions. Headers,
// blank lines and other lines without a key are left out.
void TIniDocument::Section::reindex()
{
    keyIndex.clear();
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
        if (!lines[i].key.isEmpty()) {
            keyIndex.try_emplace(lines[i].key, i); // the first of duplicates wins
        }
    }
}

// The marks must match the initial fEncoding, because toBytes writes fMarks when asked for the
// document's own encoding.
TIniDocument::TIniDocument() : fMarks(kUtf8Mark) { clear(); }

TIniDocument::Line TIniDocument::newLine(QString text) const
{
    // With read false and no raw bytes, toBytes encodes the line from its text.
    return Line{std::move(text), {}, 0, {}, false, lineBreak()};
}

bool TIniDocument::loadFromFile(const QString& fileName, Encoding withoutBom)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fError = file.errorString();
        // The old content must not survive a failed load; parsing no bytes also resets the
        // encoding, marks and line ending.
        loadFromBytes({}, withoutBom);
        return false;
    }
    loadFromBytes(file.readAll(), withoutBom);
    return true;
}

void TIniDocument::loadFromBytes(const QByteArray& bytes, Encoding withoutBom)
{
    const auto [encoding, marks] = detectEncoding(bytes, withoutBom);
    fEncoding = encoding;
    // Kept as found, so a doubled mark goes back doubled.
    fMarks = bytes.first(marks);
    parse(bytes.sliced(marks), encoding);
}

void TIniDocument::parse(const QByteArray& body, Encoding encoding)
{
    // Also sets up the section without a header, which addParsedLine needs as the place for the
    // first lines.
    clear();
    fUndecodable = false;
    fLineEnding = LineEnding::CrLf;
    bool foundLineEnd = false;
    const qsizetype unit = isUtf16(encoding) ? 2 : 1;
    // Reads one code unit, in UTF-16 from two bytes, so the caller must stay below whole. Looking
    // for line ends by single bytes would go wrong: 0A 01 in UTF-16LE is the character 0x010A, not
    // a line feed.
    const auto unitAt = [&body, encoding](qsizetype at) {
        const auto byte = [&body](qsizetype i) { return static_cast<unsigned>(static_cast<unsigned char>(body[i])); };
        if (encoding == Encoding::Utf16LE) {
            return static_cast<char16_t>(byte(at) | byte(at + 1) << 8);
        }
        return static_cast<char16_t>(encoding == Encoding::Utf16BE ? byte(at) << 8 | byte(at + 1) : byte(at));
    };
    // The raw bytes exclude the line end, which is kept apart so that it can be changed without
    // touching the line.
    const auto addLine = [this, &body, encoding](qsizetype from, qsizetype to, QString ending) {
        QByteArray raw = body.sliced(from, to - from);
        bool failed = false;
        QString text = decodeLine(raw, encoding, failed);
        fUndecodable = fUndecodable || failed;
        addParsedLine(std::move(text), std::move(raw), std::move(ending));
    };
    // Whole units only: an odd byte at the end of UTF-16 stays with the last line.
    const qsizetype whole = body.size() - body.size() % unit;
    qsizetype start = 0;
    for (qsizetype at = 0; at < whole;) {
        const char16_t c = unitAt(at);
        if (c != u'\r' && c != u'\n') {
            at += unit;
            continue;
        }
        const bool crLf = c == u'\r' && at + unit < whole && unitAt(at + unit) == u'\n';
        const LineEnding ending = crLf ? LineEnding::CrLf : c == u'\r' ? LineEnding::Cr : LineEnding::Lf;
        if (!foundLineEnd) {
            fLineEnding = ending;
            foundLineEnd = true;
        }
        addLine(start, at, lineBreakOf(ending));
        at += crLf ? 2 * unit : unit;
        start = at;
    }
    // Measured against the full size, not whole, so that an odd last byte is kept. A file that
    // ends in a line break gets no extra empty line.
    if (start < body.size()) {
        addLine(start, body.size(), QString());
    }
    for (Section& section : fSections) {
        section.reindex();
    }
    reindexSections();
}

void TIniDocument::addParsedLine(QString text, QByteArray raw, QString ending)
{
    Line line{std::move(text), {}, 0, std::move(raw), true, std::move(ending)};
    const QStringView trimmed = QStringView(line.text).trimmed();
    if (trimmed.startsWith(u'[')) {
        const auto close = trimmed.indexOf(u']');
        // Text after the bracket is ignored and a missing bracket is tolerated: "[Main] x" and
        // "[Main" both name the section Main.
        const QStringView name = close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
        fSections.push_back(Section{name.trimmed().toString(), {}, {}, true});
    } else {
        const auto equals = line.text.indexOf(u'=');
        // The first equals sign splits the line, and one at position 0 makes no key. "  Name =
        // a=b" has it at 7, so the key is "Name", valueAt is 8 and the value reads "a=b".
        const QStringView key = equals > 0 ? QStringView(line.text).left(equals).trimmed() : QStringView();
        if (fSections.back().hasHeader && !key.isEmpty()) {
            line.key = key.toString();
            line.valueAt = equals + 1;
        }
    }
    fSections.back().lines.push_back(std::move(line));
}

QString TIniDocument::lineBreak() const { return lineBreakOf(fLineEnding); }

// Leaves one section without a header, so fSections.back() is valid at any time. Encoding, marks
// and line ending stay as they were.
void TIniDocument::clear()
{
    fSections.clear();
    fSections.push_back(Section{{}, {}, {}, false});
    fSectionIndex.clear();
}

// The section without a header is not indexed, so it can be neither found nor erased by name. A
// later section of the same name stays in the file but out of reach.
void TIniDocument::reindexSections()
{
    fSectionIndex.clear();
    for (qsizetype i = 0; i < static_cast<qsizetype>(fSections.size()); ++i) {
        if (fSections[i].hasHeader) {
            fSectionIndex.try_emplace(fSections[i].name, i);
        }
    }
}

QByteArray TIniDocument::toBytes(Encoding encoding, LineEnding lineEnding) const
{
    const bool keepLines = sameLineBytes(encoding, fEncoding);
    const bool keepEndings = lineEnding == fLineEnding;
    const QByteArray ownBreak = encodeLine(lineBreakOf(lineEnding), encoding);
    // The last line of the whole document, found past sections that hold no lines; its address is
    // compared below.
    const Line* last = nullptr;
    for (const Section& section : fSections) {
        if (!section.lines.empty()) {
            last = &section.lines.back();
        }
    }
    // The document's own encoding gets back the marks it was loaded with, also the mark before
    // 8-bit text; another encoding gets its standard mark or none.
    QByteArray bytes = encoding == fEncoding ? fMarks : markOf(encoding);
    for (const Section& section : fSections) {
        for (const Line& line : section.lines) {
            // Only the last line may go without a break. If "x=1" ended the file and "y=2" is
            // added after it, "x=1" has an empty ending but is no longer last, so it gets ownBreak
            // below.
            const bool endsFile = &line == last && line.ending.isEmpty();
            // The odd byte of a UTF-16 file can stay only where it was, at the very end; anywhere
            // else it would shift every following character by half.
            const bool rawFits = !isUtf16(encoding) || line.raw.size() % 2 == 0 || endsFile;
            // The raw bytes also carry what did not decode, which the text could not give back.
            bytes += keepLines && line.read && rawFits ? line.raw : encodeLine(line.text, encoding);
            if (endsFile) {
                break; // the file ended without a line break
            }
            // A file with mixed line ends stays mixed as long as its first kind is asked for;
            // asking for another kind makes them all alike.
            bytes += keepEndings && !line.ending.isEmpty() ? encodeLine(line.ending, encoding) : ownBreak;
        }
    }
    return bytes;
}

bool TIniDocument::canConvertTo(Encoding encoding) const
{
    // Within the same line bytes the raw form is written, so a failed decoding does no harm there.
    return sameLineBytes(encoding, fEncoding) || !fUndecodable;
}

bool TIniDocument::saveToFile(const QString& fileName, Encoding encoding, LineEnding lineEnding)
{
    // Checked before the file is opened, so a refusal touches nothing on disk.
    if (!canConvertTo(encoding)) {
        fError = u"The file holds bytes that do not convert to another encoding; it was left as it is."_s;
        return false;
    }
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        fError = file.errorString();
        return false;
    }
    const QByteArray bytes = toBytes(encoding, lineEnding);
    // Until commit succeeds the old file stands; a short write skips the commit, and QSaveFile
    // then discards the new file.
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        fError = file.errorString();
        return false;
    }
    // fEncoding and fLineEnding stay as loaded even after saving in another form, because the raw
    // bytes of the lines still belong to them.
    fError.clear();
    RemoveStaleSaveCopies(fileName);
    return true;
}

QString TIniDocument::firstWrittenKeyOutsideCodePage() const
{
    for (const Section& section : fSections) {
        for (const Line& line : section.lines) {
            // Tests the whole line, key included, and goes by the order in the document, not the
            // order of writing.
            if (!line.read && !line.key.isEmpty() && !SystemCodePage::canEncode(line.text)) {
                return line.key;
            }
        }
    }
    return {};
}

const TIniDocument::Section* TIniDocument::findSection(const QString& name) const
{
    const auto found = fSectionIndex.find(trimmedName(name));
    return found == fSectionIndex.end() ? nullptr : &fSections[found->second];
}

TIniDocument::Section* TIniDocument::findSection(const QString& name)
{
    // as_const selects the const overload; without it this function would call itself forever. The
    // cast is sound because the object is not const here.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const TIniDocument::Line* TIniDocument::findLine(const QString& sectionName, const QString& key) const
{
    const Section* section = findSection(sectionName);
    if (!section) {
        return nullptr;
    }
    const auto found = section->keyIndex.find(trimmedName(key));
    // The pointer holds only until lines are inserted into or erased from the section, or sections
    // are added or removed.
    return found == section->keyIndex.end() ? nullptr : &section->lines[found->second];
}

QStringList TIniDocument::sectionNames() const
{
    QStringList names;
    for (qsizetype i = 0; i < static_cast<qsizetype>(fSections.size()); ++i) {
        const Section& section = fSections[i];
        const auto found = fSectionIndex.find(QStringView(section.name));
        // A section counts only if the index points back at it, so names that can't be looked up
        // are not listed: [A], [B], [a] gives A and B.
        if (section.hasHeader && found != fSectionIndex.end() && found->second == i) {
            names << section.name;
        }
    }
    return names;
}

bool TIniDocument::hasSection(const QString& section) const { return findSection(section) != nullptr; }

QStringList TIniDocument::keyNames(const QString& sectionName) const
{
    QStringList names;
    if (const Section* section = findSection(sectionName)) {
        for (qsizetype i = 0; i < static_cast<qsizetype>(section->lines.size()); ++i) {
            const QString& key = section->lines[i].key;
            const auto found = section->keyIndex.find(QStringView(key));
            // The same test as in sectionNames drops repeated keys.
            if (!key.isEmpty() && found != section->keyIndex.end() && found->second == i) {
                names << key;
            }
        }
    }
    return names;
}

bool TIniDocument::hasKey(const QString& section, const QString& key) const
{
    return findLine(section, key) != nullptr;
}

std::optional<QString> TIniDocument::value(const QString& section, const QString& key) const
{
    const Line* line = findLine(section, key);
    if (!line) {
        return std::nullopt;
    }
    // A key with nothing after the equals sign gives an empty string, not nullopt, so the defaults
    // of the readers do not apply to it.
    return QStringView(line->text).mid(line->valueAt).trimmed().toString();
}

QString TIniDocument::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return value(section, key).value_or(defaultValue);
}

std::int32_t TIniDocument::readInteger(const QString& section, const QString& key, std::int32_t defaultValue) const
{
    const auto text = value(section, key);
    return text ? StrToIntDefault(*text, defaultValue) : defaultValue;
}

bool TIniDocument::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    const auto text = value(section, key);
    std::int32_t number = 0;
    // Any number other than 0 is true; text that TryStrToInt turns down gives the default, like a
    // missing key.
    return text && TryStrToInt(*text, number) ? number != 0 : defaultValue;
}

double TIniDocument::readReal(const QString& section, const QString& key, double defaultValue) const
{
    const auto text = value(section, key);
    // The default stands for a missing key only; text that is present goes to TextToReal whatever
    // it holds.
    return text ? TextToReal(*text) : defaultValue;
}

QString TIniDocument::readMultiLine(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto text = value(section, key);
    // The default is returned as given, without the conversion from one line.
    return text ? OneLineToLines(*text) : defaultValue;
}

// The reference holds only until the next section is added or erased.
TIniDocument::Section& TIniDocument::sectionForWriting(const QString& name)
{
    if (Section* section = findSection(name)) {
        return *section;
    }
    // A new section is set apart from the one before it by a blank line.
    Section& last = fSections.back();
    // An empty document gets no blank line at its top, and an existing blank line is not doubled.
    if (!last.lines.empty() && !last.lines.back().text.trimmed().isEmpty()) {
        last.lines.push_back(newLine(QString()));
    }
    const QString trimmedName = name.trimmed();
    // The header has no key, so the new section's empty index is already right.
    fSections.push_back(Section{trimmedName, {newLine(u'[' + trimmedName + u']')}, {}, true});
    fSectionIndex.try_emplace(trimmedName, static_cast<qsizetype>(fSections.size()) - 1);
    return fSections.back();
}

void TIniDocument::writeString(const QString& sectionName, const QString& key, const QString& value)
{
    const QString text = singleLine(value);
    Section& section = sectionForWriting(sectionName);
    const auto found = section.keyIndex.find(trimmedName(key));
    if (found != section.keyIndex.end()) {
        Line& line = section.lines[found->second];
        // Writing the value already there leaves the line alone with its spacing and bytes: "Name
        // = 5" stays when 5 is written, while 6 makes it "Name=6" with valueAt 5.
        if (QStringView(line.text).mid(line.valueAt).trimmed() != QStringView(text).trimmed()) {
            line.text = line.key + u'=' + text;
            line.valueAt = line.key.size() + 1;
            line.read = false;
            // The old bytes no longer match the text; the line's own ending is kept.
            line.raw.clear();
        }
        return;
    }
    // After the section's last non-blank line, so the blank lines before the next section stay there.
    auto position = static_cast<qsizetype>(section.lines.size());
    // Stops at 1 to stay behind the header. With "[A]", "x=1" and two blank lines, position goes
    // from 4 to 2.
    while (position > 1 && section.lines[position - 1].text.trimmed().isEmpty()) {
        --position;
    }
    const QString trimmedKey = key.trimmed();
    Line line = newLine(trimmedKey + u'=' + text);
    line.key = trimmedKey;
    line.valueAt = trimmedKey.size() + 1;
    section.lines.insert(section.lines.begin() + position, std::move(line));
    section.reindex();
}

void TIniDocument::writeInteger(const QString& section, const QString& key, std::int32_t value)
{
    writeString(section, key, QString::number(value));
}

void TIniDocument::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? u"1"_s : u"0"_s);
}

void TIniDocument::writeReal(const QString& section, const QString& key, double value)
{
    writeString(section, key, RealToText(value));
}

void TIniDocument::writeMultiLine(const QString& section, const QString& key, const QString& value)
{
    // Joins the lines first, since writeString turns any break still in the value into a blank.
    writeString(section, key, LinesToOneLine(value));
}

void TIniDocument::deleteKey(const QString& sectionName, const QString& key)
{
    Section* section = findSection(sectionName);
    if (!section) {
        return;
    }
    const auto found = section->keyIndex.find(trimmedName(key));
    if (found == section->keyIndex.end()) {
        return;
    }
    section->lines.erase(section->lines.begin() + found->second);
    // Brings a duplicate into view: after the first of "x=1" and "x=2" is deleted, x reads as 2.
    section->reindex();
}

void TIniDocument::eraseSection(const QString& sectionName)
{
    const auto found = fSectionIndex.find(trimmedName(sectionName));
    if (found == fSectionIndex.end()) {
        return;
    }
    fSections.erase(fSections.begin() + found->second);
    // Later sections have moved up by one, and a duplicate of the erased name now becomes the one
    // found.
    reindexSections();
}
