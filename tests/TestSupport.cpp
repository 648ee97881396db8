#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

QString testDataPath(const QString& relativePath)
{
    return QDir(QStringLiteral(PENDREL_TEST_DATA_DIR)).filePath(relativePath);
}

QString realDataPath(const QString& relativePath)
{
    const QDir folder(QStringLiteral(PENDREL_REALDATA_DIR));
    return folder.exists() ? folder.filePath(relativePath) : QString();
}

QByteArray readBytes(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fileName.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}
