#include "whole_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The temporary file being written, as the signal handler reads it: a fixed buffer, published by
// an atomic flag (a handler may only read what is ready and call async-signal-safe functions).
char partPath[4096];
std::atomic<bool> partWritten{false};

void publishPart(const QString& part)
{
    const QByteArray name = QFile::encodeName(part);
    if (name.size() >= qsizetype(sizeof partPath))
        return;
    std::memcpy(partPath, name.constData(), size_t(name.size()) + 1);
    partWritten.store(true);
}

void forgetPart() { partWritten.store(false); }

extern "C" void removePartAndEnd(int signal)
{
    if (partWritten.load())
        ::unlink(partPath);
    _exit(128 + signal);
}

} // namespace

bool writeWhole(const QString& path, const std::function<bool(const QString& part)>& write)
{
    const QFileInfo target(path);
    // Hidden, unique to this writer, and short: a target name near the system's limit still works.
    const QString part = target.absolutePath() + QStringLiteral("/.~%1-%2.part")
                                                     .arg(QCoreApplication::applicationPid())
                                                     .arg(QRandomGenerator::global()->generate64() % 1000000000, 0, 36);
    publishPart(part);
    bool written = write(part) && QFileInfo(part).size() > 0;
    if (written && target.exists())
        written = QFile::setPermissions(part, target.permissions());
    written = written
              && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
                     == 0;
    if (!written)
        QFile::remove(part);
    forgetPart();
    return written;
}

void removePartialFilesOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, removePartAndEnd);
}
