#pragma once

#include <QString>

// Where a flight plan file is fetched from. The password is held in clear; in the stored form it is
// scrambled when the encode flag is set.
class TFTP
{
public:
    explicit TFTP(bool encodePasswords = false) : fEncodePasswords(encodePasswords) {}

    QString Server;
    QString Login;
    QString Password;
    bool Passive = false;

    bool encodePasswords() const { return fEncodePasswords; }
    void Assign(const TFTP& newFTP) { *this = newFTP; }

    // Server;Login;Password;Passive
    QString DelimitedText() const;
    bool SetDelimitedText(const QString& text, QString* error = nullptr);

    bool operator==(const TFTP&) const = default;

private:
    bool fEncodePasswords;
};
