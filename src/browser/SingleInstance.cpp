/*
 * Passes a later start's command line to the copy already running, over a local socket whose path
 * both sides work out in the same way. The starting side sends one line of compact JSON, an array
 * of strings, and waits for the line "ok". The listening side gathers bytes up to the newline,
 * answers, hangs up and only then runs the callback. Try the hand-over before listening:
 * ListenForLaterStarts removes whatever socket stands at the path when its first attempt to listen
 * fails.
 */
#include "SingleInstance.h"

#include "core/AppPath.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Counted with the closing newline on both sides: 65536 bytes pass, 65537 do not.
constexpr qint64 MaxMessageBytes = 64 * 1024;
const QByteArray Acknowledged = "ok\n";

// Only our own user may hand us a command line.
bool peerIsThisUser(QLocalSocket *socket)
{
    // The kernel supplies the user id of the process at the other end, so it does not depend on
    // anything the sender wrote. A failed query counts as a stranger.
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
        && peer.uid == ::getuid();
}
}

QString InstanceSocketPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QFileInfo(runtime).isDir())
        return QString();
    // Named after the installation folder, as the settings are; a hash keeps it short.
    const QByteArray installation = QCryptographicHash::hash(QDir::cleanPath(AppPath()).toUtf8(), QCryptographicHash::Sha256);
    // Sixteen hex digits are the first 8 bytes of the hash; Linux allows a socket path only about
    // 108 bytes. cleanPath makes "/opt/app/" and "/opt/app" give the same name.
    return runtime + QStringLiteral("/kestrova-vantorell-") + QString::fromLatin1(installation.toHex().left(16));
}

bool HandOverToRunningProgram(const QStringList &arguments, int timeoutMs)
{
    const QString path = InstanceSocketPath();
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Paths are made absolute here: the running program has a working folder of its own.
    QJsonArray words;
    for (const QString &argument : arguments) {
        const QFileInfo file(argument);
        // With "page.html" present in /home/me, "/home/me/page.html" is sent. An option or a web
        // address normally names no existing file and goes unchanged.
        words.append(file.isRelative() && file.exists() ? file.absoluteFilePath() : argument);
    }
    // Compact JSON escapes line breaks inside strings, so the only raw newline is this last one
    // and the receiver can take it as the end.
    const QByteArray message = QJsonDocument(words).toJson(QJsonDocument::Compact) + '\n';
    if (message.size() > MaxMessageBytes)
        return false;
    socket.write(message);
    // Started after connecting, so the answer gets a fresh timeoutMs.
    QElapsedTimer clock;
    clock.start();
    QByteArray answer;
    while (!answer.endsWith('\n') && clock.elapsed() < timeoutMs) {
        // There is no event loop to rely on here; this wait also pushes out the message still
        // buffered by write().
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(timeoutMs - clock.elapsed())))
            break;
        answer += socket.read(16);
    }
    return answer == Acknowledged;
}

void ListenForLaterStarts(std::function<void(const QStringList &arguments)> open)
{
    const QString path = InstanceSocketPath();
    if (path.isEmpty())
        return;
    auto *server = new QLocalServer(qApp);
    // Has to be set before listen(), which creates the socket with these access rights.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        // Left behind by a program that did not end cleanly: nobody answered on it.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            delete server;
            return;
        }
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server, open] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (!peerIsThisUser(socket)) {
                socket->abort();
                continue;
            }
            // A start that says nothing in time, or too much, is dropped.
            QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, open] {
                // A message may arrive in pieces: '["a",' is kept in the property, and '"b"]' with
                // its newline completes it at a later signal.
                QByteArray message = socket->property("received").toByteArray() + socket->readAll();
                if (message.size() > MaxMessageBytes) {
                    socket->abort();
                    return;
                }
                if (!message.endsWith('\n')) {
                    socket->setProperty("received", message);
                    return;
                }
                const QJsonDocument document = QJsonDocument::fromJson(message);
                QStringList arguments;
                for (const QJsonValue &word : document.array())
                    arguments.append(word.toString());
                // Answered before open() runs, so the waiting start does not time out while the
                // window is being made. An empty array still reaches open(), as an empty list.
                socket->write(Acknowledged);
                socket->flush();
                socket->disconnectFromServer();
                if (document.isArray())
                    open(arguments);
            });
        }
    });
}
