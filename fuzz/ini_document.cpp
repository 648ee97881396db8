// The INI document in every reading mode: reading what it holds, writing keys, and the promise that
// lines nobody changed are written back exactly as they were read.
#include "FuzzSupport.h"
#include "core/IniDocument.h"

using namespace Qt::Literals::StringLiterals;

namespace {

using Encoding = TIniDocument::Encoding;

struct Snapshot
{
    QStringList sections;
    std::vector<QStringList> keys;
    std::vector<QStringList> values;

    bool operator==(const Snapshot&) const = default;
};

// Everything a reader can see, read the ways the program reads it.
Snapshot snapshotOf(const TIniDocument& ini)
{
    Snapshot snapshot;
    snapshot.sections = ini.sectionNames();
    for (const QString& section : snapshot.sections) {
        fuzzing::check(ini.hasSection(section), "a listed section is not found");
        QStringList& keys = snapshot.keys.emplace_back(ini.keyNames(section));
        QStringList& values = snapshot.values.emplace_back();
        for (const QString& key : keys) {
            const std::optional<QString> value = ini.value(section, key);
            fuzzing::check(value.has_value() && ini.hasKey(section, key), "a listed key has no value");
            values << *value;
            ini.readInteger(section, key, 0);
            ini.readBool(section, key, false);
            ini.readReal(section, key, 0);
            ini.readMultiLine(section, key);
        }
    }
    return snapshot;
}

void checkRoundTrip(const QByteArray& bytes, Encoding withoutBom)
{
    TIniDocument ini;
    ini.loadFromBytes(bytes, withoutBom);
    const Snapshot loaded = snapshotOf(ini);

    const QByteArray saved = ini.toBytes(ini.encoding(), ini.lineEnding());
    fuzzing::check(saved == bytes, "load and save unchanged changed the bytes");
    // Whatever the bytes, what was saved reads back as what was loaded.
    const Encoding readBackMode =
        ini.encoding() == Encoding::SystemCodePage ? Encoding::SystemCodePage : Encoding::Utf8;
    TIniDocument reloaded;
    reloaded.loadFromBytes(saved, readBackMode);
    fuzzing::check(snapshotOf(reloaded) == loaded, "a saved document reads back otherwise");

    // A written key reads back as written and leaves every other key alone.
    const QString section = loaded.sections.isEmpty() ? u"Fuzz"_s : loaded.sections.first();
    const QString key =
        loaded.keys.empty() || loaded.keys.front().isEmpty() ? u"Key"_s : loaded.keys.front().first();
    ini.writeString(section, key, u" written\r\nvalue "_s);
    ini.writeInteger(u"Fuzz Section"_s, u"Fuzz Key"_s, 42);
    fuzzing::check(ini.readString(section, key) == u"written  value"_s, "a written key reads back otherwise");
    fuzzing::check(ini.readInteger(u"fuzz section"_s, u"FUZZ KEY"_s, 0) == 42,
                   "a new key reads back otherwise");
    const Snapshot written = snapshotOf(ini);
    for (std::size_t s = 0; s < loaded.keys.size(); ++s) {
        for (qsizetype k = 0; k < loaded.keys[s].size(); ++k) {
            const QString& name = loaded.sections[static_cast<qsizetype>(s)];
            const QString& other = loaded.keys[s][k];
            const auto is = [&](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) == 0;
            };
            const bool isWritten = (is(name, section) && is(other, key)) ||
                                   (is(name, u"Fuzz Section"_s) && is(other, u"Fuzz Key"_s));
            if (!isWritten) {
                fuzzing::check(ini.value(name, other) == loaded.values[s][k],
                               "writing a key changed another one");
            }
        }
    }
    // In the file's own encoding: a lone surrogate of a UTF-16 file has no UTF-8 form.
    TIniDocument afterWrite;
    afterWrite.loadFromBytes(ini.toBytes(ini.encoding(), ini.lineEnding()), readBackMode);
    fuzzing::check(snapshotOf(afterWrite) == written, "a written document reads back otherwise");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const Encoding mode : {Encoding::Utf8, Encoding::SystemCodePage, Encoding::Automatic}) {
        checkRoundTrip(bytes, mode);
    }
    return 0;
}
