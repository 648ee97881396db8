#pragma once

#include "core/IniDocument.h"

#include <QStringList>

#include <gtest/gtest.h>

// Every key of an INI file as "[section] key=value", sorted: two files with the same entries hold
// the same values whatever their order, and a key spelled otherwise shows as a difference.
inline QStringList iniEntries(const QString& fileName)
{
    TIniDocument ini;
    EXPECT_TRUE(ini.loadFromFile(fileName, TIniDocument::Encoding::Automatic)) << fileName.toStdString();
    QStringList entries;
    for (const QString& section : ini.sectionNames()) {
        for (const QString& key : ini.keyNames(section)) {
            entries << u'[' + section + QStringLiteral("] ") + key + u'=' +
                           ini.value(section, key).value_or(QString());
        }
    }
    entries.sort();
    return entries;
}
