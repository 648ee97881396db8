#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A plain mail with file attachments in standard MIME: the text and every attachment base64-encoded,
// subject and file names encoded when they hold more than plain ASCII. Texts that come from settings or
// file names cannot add a header: line breaks in them become spaces.
class TMailMessage
{
public:
    struct TAttachment
    {
        QString FileName;
        QByteArray Content;
    };

    QString From;
    QStringList Recipients;
    QString Subject;
    QStringList BodyLines;
    QList<TAttachment> Attachments;

    void Clear() { *this = TMailMessage(); }
    // The whole message as sent, lines ended by CR LF. The boundary is fixed per message text.
    QByteArray Encoded() const;

    // An address is usable when it holds no control character or angle bracket.
    static bool IsUsableAddress(const QString& address);
};
