#include "IniDocument.h"

#include "SystemCodePage.h"
#include "TextFunctions.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

using namespace Qt::Literals::StringLiterals;

namespace {

QStringView trimmedName(QStringView name) { return name.trimmed(); }

bool startsWith(const QByteArray& bytes, std::initializer_list<unsigned char> mark)
{
    if (bytes.size() < static_cast<qsizetype>(mark.size())) {
        return false;
    }
    qsizetype i = 0;
    for (const unsigned char byte : mark) {
        if (static_cast<unsigned char>(bytes[i++]) != byte) {
            return false;
        }
    }
    return true;
}

QString decodeUtf8(QByteArrayView bytes, bool* valid = nullptr)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (valid) {
        *valid = !decoder.hasError();
    }
    return text;
}

QString decode(const QByteArray& bytes, TIniDocument::Encoding withoutBom, TIniDocument::Encoding& found)
{
    using Encoding = TIniDocument::Encoding;
    if (startsWith(bytes, {0xEF, 0xBB, 0xBF})) {
        found = Encoding::Utf8WithBom;
        return decodeUtf8(QByteArrayView(bytes).sliced(3));
    }
    if (startsWith(bytes, {0xFF, 0xFE}) || startsWith(bytes, {0xFE, 0xFF})) {
        found = static_cast<unsigned char>(bytes[0]) == 0xFF ? Encoding::Utf16LE : Encoding::Utf16BE;
        QStringDecoder decoder(found == Encoding::Utf16LE ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return decoder.decode(QByteArrayView(bytes).sliced(2));
    }
    if (withoutBom == Encoding::Automatic) {
        bool valid = false;
        QString text = decodeUtf8(bytes, &valid);
        if (valid) {
            found = Encoding::Utf8;
            return text;
        }
        withoutBom = Encoding::SystemCodePage;
    }
    found = withoutBom == Encoding::SystemCodePage ? Encoding::SystemCodePage : Encoding::Utf8;
    return found == Encoding::SystemCodePage ? SystemCodePage::decode(bytes) : decodeUtf8(bytes);
}

QByteArray encode(const QString& text, TIniDocument::Encoding encoding)
{
    using Encoding = TIniDocument::Encoding;
    switch (encoding) {
    case Encoding::SystemCodePage:
        return SystemCodePage::encode(text);
    case Encoding::Utf16LE:
        return QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom).encode(text);
    case Encoding::Utf16BE:
        return QStringEncoder(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom).encode(text);
    case Encoding::Utf8WithBom:
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case Encoding::Utf8:
    case Encoding::Automatic:
        break;
    }
    return text.toUtf8();
}

QString singleLine(const QString& value)
{
    QString line = value;
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

} // namespace

std::size_t TIniDocument::NameHash::operator()(QStringView name) const noexcept
{
    std::size_t hash = 0;
    for (const QChar c : name) {
        hash = hash * 31 + QChar::toCaseFolded(c.unicode());
    }
    return hash;
}

void TIniDocument::Section::reindex()
{
    keyIndex.clear();
    for (qsizetype i = 0; i < static_cast<qsizetype>(lines.size()); ++i) {
        if (!lines[i].key.isEmpty()) {
            keyIndex.try_emplace(lines[i].key, i); // the first of duplicates wins
        }
    }
}

TIniDocument::TIniDocument() { clear(); }

bool TIniDocument::loadFromFile(const QString& fileName, Encoding withoutBom)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        fError = file.errorString();
        loadFromBytes({}, withoutBom);
        return false;
    }
    loadFromBytes(file.readAll(), withoutBom);
    return true;
}

void TIniDocument::loadFromBytes(const QByteArray& bytes, Encoding withoutBom)
{
    parse(decode(bytes, withoutBom, fEncoding));
}

void TIniDocument::parse(const QString& text)
{
    clear();
    const auto firstBreak = text.indexOf(u'\n');
    fLineEnding = firstBreak > 0 && text[firstBreak - 1] == u'\r' ? LineEnding::CrLf
                  : firstBreak >= 0                               ? LineEnding::Lf
                                                                  : LineEnding::CrLf;
    fEndsWithLineBreak = text.isEmpty() || text.endsWith(u'\n');

    QStringView rest(text);
    if (fEndsWithLineBreak && !rest.isEmpty()) {
        rest.chop(1);
    }
    if (text.isEmpty()) {
        return;
    }
    for (QStringView raw : rest.split(u'\n')) {
        if (raw.endsWith(u'\r')) {
            raw.chop(1);
        }
        const QStringView trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[')) {
            const auto close = trimmed.indexOf(u']');
            const QStringView name = close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1);
            fSections.push_back(Section{name.trimmed().toString(), {Line{raw.toString(), {}, 0}}, {}, true});
            continue;
        }
        Section& section = fSections.back();
        const auto equals = raw.indexOf(u'=');
        const QStringView key = equals > 0 ? raw.left(equals).trimmed() : QStringView();
        const bool isKey = section.hasHeader && !key.isEmpty();
        section.lines.push_back(Line{raw.toString(), isKey ? key.toString() : QString(), isKey ? equals + 1 : 0});
    }
    for (Section& section : fSections) {
        section.reindex();
    }
    reindexSections();
}

void TIniDocument::clear()
{
    fSections.clear();
    fSections.push_back(Section{{}, {}, {}, false});
    fSectionIndex.clear();
}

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
    const QString lineBreak = lineEnding == LineEnding::CrLf ? u"\r\n"_s : u"\n"_s;
    QString text;
    bool first = true;
    for (const Section& section : fSections) {
        for (const Line& line : section.lines) {
            if (!first) {
                text += lineBreak;
            }
            text += line.text;
            first = false;
        }
    }
    if (fEndsWithLineBreak && !first) {
        text += lineBreak;
    }
    return encode(text, encoding);
}

bool TIniDocument::saveToFile(const QString& fileName, Encoding encoding, LineEnding lineEnding)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        fError = file.errorString();
        return false;
    }
    const QByteArray bytes = toBytes(encoding, lineEnding);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        fError = file.errorString();
        return false;
    }
    fError.clear();
    return true;
}

const TIniDocument::Section* TIniDocument::findSection(const QString& name) const
{
    const auto found = fSectionIndex.find(trimmedName(name));
    return found == fSectionIndex.end() ? nullptr : &fSections[found->second];
}

TIniDocument::Section* TIniDocument::findSection(const QString& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const TIniDocument::Line* TIniDocument::findLine(const QString& sectionName, const QString& key) const
{
    const Section* section = findSection(sectionName);
    if (!section) {
        return nullptr;
    }
    const auto found = section->keyIndex.find(trimmedName(key));
    return found == section->keyIndex.end() ? nullptr : &section->lines[found->second];
}

QStringList TIniDocument::sectionNames() const
{
    QStringList names;
    for (qsizetype i = 0; i < static_cast<qsizetype>(fSections.size()); ++i) {
        const Section& section = fSections[i];
        const auto found = fSectionIndex.find(QStringView(section.name));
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
    return text && TryStrToInt(*text, number) ? number != 0 : defaultValue;
}

double TIniDocument::readReal(const QString& section, const QString& key, double defaultValue) const
{
    const auto text = value(section, key);
    return text ? TextToReal(*text) : defaultValue;
}

QString TIniDocument::readMultiLine(const QString& section, const QString& key, const QString& defaultValue) const
{
    const auto text = value(section, key);
    return text ? OneLineToLines(*text) : defaultValue;
}

TIniDocument::Section& TIniDocument::sectionForWriting(const QString& name)
{
    if (Section* section = findSection(name)) {
        return *section;
    }
    // A new section is set apart from the one before it by a blank line.
    Section& last = fSections.back();
    if (!last.lines.empty() && !last.lines.back().text.trimmed().isEmpty()) {
        last.lines.push_back(Line{});
    }
    const QString trimmedName = name.trimmed();
    fSections.push_back(Section{trimmedName, {Line{u'[' + trimmedName + u']', {}, 0}}, {}, true});
    fSectionIndex.try_emplace(trimmedName, static_cast<qsizetype>(fSections.size()) - 1);
    fEndsWithLineBreak = true;
    return fSections.back();
}

void TIniDocument::writeString(const QString& sectionName, const QString& key, const QString& value)
{
    const QString text = singleLine(value);
    Section& section = sectionForWriting(sectionName);
    const auto found = section.keyIndex.find(trimmedName(key));
    if (found != section.keyIndex.end()) {
        Line& line = section.lines[found->second];
        if (QStringView(line.text).mid(line.valueAt).trimmed() != QStringView(text).trimmed()) {
            line.text = line.key + u'=' + text;
            line.valueAt = line.key.size() + 1;
        }
        return;
    }
    // After the section's last non-blank line, so the blank lines before the next section stay there.
    auto position = static_cast<qsizetype>(section.lines.size());
    while (position > 1 && section.lines[position - 1].text.trimmed().isEmpty()) {
        --position;
    }
    const QString trimmedKey = key.trimmed();
    section.lines.insert(section.lines.begin() + position,
                         Line{trimmedKey + u'=' + text, trimmedKey, trimmedKey.size() + 1});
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
    section->reindex();
}

void TIniDocument::eraseSection(const QString& sectionName)
{
    const auto found = fSectionIndex.find(trimmedName(sectionName));
    if (found == fSectionIndex.end()) {
        return;
    }
    fSections.erase(fSections.begin() + found->second);
    reindexSections();
}
