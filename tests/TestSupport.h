#pragma once

#include <QByteArray>
#include <QString>

#include <ostream>

// Lets test failures show texts as texts.
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QByteArray& bytes, std::ostream* out);

// A fixture file below tests/data.
QString testDataPath(const QString& relativePath);
// The folder of real flight plans written by the simulator's planner, or empty when it is absent.
QString realDataPath(const QString& relativePath);

QByteArray readBytes(const QString& fileName);
void writeBytes(const QString& fileName, const QByteArray& bytes);

// Another process that holds an exclusive lock on a file, as a second program writing it would.
// The lock is held from construction until destruction.
class ForeignFileLock
{
public:
    explicit ForeignFileLock(const QString& fileName);
    ~ForeignFileLock();
    ForeignFileLock(const ForeignFileLock&) = delete;
    ForeignFileLock& operator=(const ForeignFileLock&) = delete;

private:
    int fChild = -1;
};
