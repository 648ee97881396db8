#include "SystemCodePage.h"

#ifdef Q_OS_WIN
#include <QStringConverter>
#endif

#include <array>

namespace {

// Windows-1252 from 0x80 to 0x9F. The five bytes the code page leaves undefined map to the C1
// control of the same number, as Windows does, so that every byte survives a round trip.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encodeOne(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return static_cast<char>(unit);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == unit) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

} // namespace

namespace SystemCodePage {

QString decode(QByteArrayView bytes)
{
#ifdef Q_OS_WIN
    return QStringDecoder(QStringConverter::System).decode(bytes);
#else
    QString text(bytes.size(), Qt::Uninitialized);
    auto* out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = QChar(value >= 0x80 && value < 0xA0 ? kHighControls[value - 0x80] : char16_t(value));
    }
    return text;
#endif
}

QByteArray encode(QStringView text)
{
#ifdef Q_OS_WIN
    return QStringEncoder(QStringConverter::System).encode(text);
#else
    QByteArray bytes(text.size(), Qt::Uninitialized);
    auto* out = bytes.data();
    for (const QChar c : text) {
        *out++ = encodeOne(c.unicode());
    }
    return bytes;
#endif
}

bool canEncode(QStringView text) { return decode(encode(text)) == text; }

} // namespace SystemCodePage
