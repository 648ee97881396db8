/*
 * Helps the tests with data files and with a file lock that a second process holds. Reading and
 * writing report their failures to GoogleTest themselves. ForeignFileLock forks a child in its
 * constructor, and the child keeps the lock until the destructor kills it.
 */
#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
void PrintTo(const QByteArray& bytes, std::ostream* out) { *out << '"' << bytes.toStdString() << '"'; }

QString testDataPath(const QString& relativePath)
{
    return QDir(QStringLiteral(PENDREL_TEST_DATA_DIR)).filePath(relativePath);
}

QString realDataPath(const QString& relativePath)
{
    const QDir folder(QStringLiteral(PENDREL_REALDATA_DIR));
    // An empty result tells the caller that the folder of real data is absent.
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

ForeignFileLock::ForeignFileLock(const QString& fileName)
{
    int ready[2];
    if (pipe(ready) != 0) {
        ADD_FAILURE() << "no pipe";
        return;
    }
    const QByteArray path = QFile::encodeName(fileName);
    fChild = fork();
    if (fChild == 0) {
        const int fd = open(path.constData(), O_RDWR | O_CREAT, 0644);
        flock(fd, LOCK_EX);
        const char done = 1;
        (void)write(ready[1], &done, 1);
        pause();
        _exit(0);
    }
    char done = 0;
    // Blocks until the child has written its byte, which it does after flock returns; without this
    // a test could run before the lock is taken.
    EXPECT_EQ(read(ready[0], &done, 1), 1) << "the locking process did not start";
    close(ready[0]);
    close(ready[1]);
}

ForeignFileLock::~ForeignFileLock()
{
    // After a failed fork the value is -1, and kill with -1 would signal every process it may
    // reach.
    if (fChild > 0) {
        kill(fChild, SIGKILL);
        waitpid(fChild, nullptr, 0);
    }
}
