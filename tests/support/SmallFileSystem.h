// Tests of a full disk run on a real one: the test program runs itself again inside a mount
// namespace of its own, with a small tmpfs mounted where it asks (root only).
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// The variable that tells the program it is the run on the small file system; it names the folder.
inline QString SmallFileSystemFolder()
{
    return QString::fromLocal8Bit(qgetenv("KV_FULL_DISK"));
}

// Runs this test program with arguments, a tmpfs of sizeKb mounted on mountPoint. Returns
// its exit code (-1 when it did not end in a minute); its output goes to output.
inline int RunOnSmallFileSystem(const QString &mountPoint, int sizeKb, const QStringList &arguments, QByteArray *output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KV_FULL_DISK", mountPoint);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("unshare", QStringList{"-m", "sh", "-c",
                                       QStringLiteral("mount -t tmpfs -o size=%1k none \"$1\" && shift && exec \"$@\"").arg(sizeKb),
                                       "sh", mountPoint, QFileInfo("/proc/self/exe").symLinkTarget()}
                               + arguments);
    const bool ended = child.waitForFinished(60000);
    *output = child.readAll();
    return ended ? child.exitCode() : -1;
}

// Fills the file system of folder to the last block.
inline bool FillFileSystem(const QString &folder)
{
    QFile filler(folder + "/filler");
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    while (filler.write(QByteArray(4096, 'f')) == 4096) {
    }
    return true;
}
