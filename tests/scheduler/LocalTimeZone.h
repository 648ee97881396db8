#pragma once

#include <QByteArray>

#include <cstdlib>
#include <ctime>

// Sets the process's time zone for the lifetime of the object (the scheduler computes in local time).
class LocalTimeZone
{
public:
    explicit LocalTimeZone(const char* zone) : fHad(qEnvironmentVariableIsSet("TZ")), fOld(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone()
    {
        if (fHad) {
            qputenv("TZ", fOld);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

private:
    bool fHad;
    QByteArray fOld;
};
