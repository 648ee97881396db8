#pragma once

#include "core/Secret.h"

#include <QString>

// Where a flight plan or the magic file is fetched from.
struct TFtpAccess
{
    QString Server; // "host" or "host:port"
    QString Login;
    TSecret Password;
    bool Passive = false;
    // Certificates to trust besides the system's when the server offers TLS; empty for the system's alone.
    QString CaFile = {};
};
