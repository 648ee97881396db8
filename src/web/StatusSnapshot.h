#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// What the status page shows of each server, taken on the interface thread at the moment of a request.
struct TStatusPilot
{
    QString Name;
    QString State; // connected, joined, flying, racing, finished, landed, crashed, disconnected
};

struct TStatusServer
{
    QString Name;
    int StatusCode = 0; // 0 not running, 1 running without task, 2 join time, 3 waiting for the race, 4 race
    QString Status;     // the same in words
    QString Task;
    QString GameTime;
    QString TimeLeft;
    QString Leader;
    std::vector<TStatusPilot> Pilots;
    QStringList LastEvents; // oldest first
};

struct TStatusField
{
    QString Name;
    QString Meaning;
};
// The fields of one server in /status.json, documented with their meaning.
const std::array<TStatusField, 9>& StatusServerFields();

// The words for a status code.
QString StatusWords(int statusCode);
// {"program": "Pendrel", "time": ISO 8601 UTC, "servers": [...]}.
QJsonObject StatusJson(const std::vector<TStatusServer>& servers, qint64 utcMilliseconds);
