// A result file written whole or not at all, when the process is stopped in the middle of writing
// it: Ctrl+C, kill and a closed terminal leave the old file and no temporary one beside it.
#include "whole_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class WholeFileTest : public QObject {
    Q_OBJECT

    // A writer, in a child process, that has written half of its file and waits: the parent reads
    // one byte from `ready` once the temporary file holds something.
    [[noreturn]] static void writeHalfAndWait(const QString& target, int ready)
    {
        removePartialFilesOnSignals();
        writeWhole(target, [&](const QString& part) {
            const int fd = ::open(QFile::encodeName(part).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::write(fd, "half", 4) != 4)
                _exit(90);
            ::close(fd);
            if (::write(ready, "r", 1) != 1)
                _exit(91);
            for (;;)
                ::pause();
            return true;
        });
        _exit(92);
    }

private slots:
    void signalMidWriteLeavesTheOldFile_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalMidWriteLeavesTheOldFile()
    {
        QFETCH(int, signal);
        QTemporaryDir folder;
        const QString target = folder.filePath("march.xlsx");
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("before") == 6);
        old.close();

        int pipe[2];
        QCOMPARE(::pipe(pipe), 0);
        const pid_t writer = ::fork();
        QVERIFY(writer >= 0);
        if (writer == 0) {
            ::close(pipe[0]);
            writeHalfAndWait(target, pipe[1]);
        }
        ::close(pipe[1]);
        char byte = 0;
        QCOMPARE(::read(pipe[0], &byte, 1), ssize_t(1));
        ::close(pipe[0]);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

        QCOMPARE(::kill(writer, signal), 0);
        int status = 0;
        QCOMPARE(::waitpid(writer, &status, 0), writer);
        QVERIFY2(WIFEXITED(status), "the writer was killed instead of ending by itself");
        QCOMPARE(WEXITSTATUS(status), 128 + signal);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"march.xlsx"});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("before"));
    }
};

QTEST_GUILESS_MAIN(WholeFileTest)
#include "test_whole_file.moc"
