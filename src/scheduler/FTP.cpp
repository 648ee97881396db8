/*
 * Writes the FTP settings as a four-field list and reads them back, scrambling the password on the
 * way out and undoing that on the way in when the encode flag is set.
 */
#include "FTP.h"

#include "DelimitedText.h"
#include "StoredFields.h"
#include "core/Scrambler.h"

QString TFTP::DelimitedText() const
{
    return JoinDelimitedText(
        {Server, Login, fEncodePasswords ? ScrambleText(Password) : Password, StoredBoolText(Passive)}, u';');
}

bool TFTP::SetDelimitedText(const QString& text, QString* error)
{
    const QStringList fields = SplitDelimitedText(text, u';');
    // Settled before a member is assigned, so a failed read leaves the object as it was. Fields
    // after the fourth are ignored.
    const auto passive = fields.size() >= 4 ? ReadStoredBool(fields.at(3)) : std::nullopt;
    if (!passive) {
        if (error) {
            *error = fields.size() < 4
                         ? QStringLiteral("the FTP field \"%1\" has fewer than four fields").arg(text)
                         : QStringLiteral("\"%1\" is not a Boolean").arg(fields.at(3));
        }
        return false;
    }
    Server = fields.at(0);
    Login = fields.at(1);
    // A password stored before passwords were scrambled reads as itself.
    Password = fEncodePasswords ? UnscrambleText(fields.at(2)) : fields.at(2);
    Passive = *passive;
    return true;
}
