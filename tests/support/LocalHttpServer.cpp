/*
 * Answers HTTP requests on this machine with responses that tests register by path. Each
 * connection feeds serve(), which gathers the request up to its blank line, records it and looks
 * the path up among files, streams, raw responses and pages in that order, ending in a 404. Files
 * go on to serveFile(), which can resume, pace, drop or stall a download, depending on how often
 * the path was asked for. Everything runs on Qt's event loop, so a test must keep that turning
 * while it waits.
 */
#include "LocalHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent)
{
    // Port 0 lets the system pick a free port, so test programs can run side by side; url() reads
    // the number back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so take them all.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void LocalHttpServer::addPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    m_pages.insert(path, {contentType, body});
}

void LocalHttpServer::addRawResponse(const QString &path, const QByteArray &response)
{
    m_raw.insert(path, response);
}

void LocalHttpServer::addSilence(const QString &path)
{
    // serve() takes an empty raw response to mean silence: the request is counted but never
    // answered.
    m_raw.insert(path, QByteArray());
}

void LocalHttpServer::addStream(const QString &path, const QByteArray &header, const QByteArray &chunk, int intervalMs)
{
    m_streams.insert(path, {header, chunk, intervalMs});
}

void LocalHttpServer::addFile(const QString &path, const QByteArray &body, const FileBehaviour &behaviour)
{
    m_files.insert(path, {body, behaviour});
}

QUrl LocalHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void LocalHttpServer::serve(QTcpSocket *socket)
{
    // A request may arrive in pieces. The part so far is kept on the socket until the blank line
    // that ends the headers has come.
    QByteArray request = socket->property("buffer").toByteArray() + socket->readAll();
    if (!request.contains("\r\n\r\n")) {
        socket->setProperty("buffer", request);
        return;
    }
    socket->setProperty("buffer", QByteArray());
    // "GET /page HTTP/1.1" splits into three, and the second is the path. A query stays part of it
    // and must be registered with it.
    const QList<QByteArray> firstLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = firstLine.size() > 1 ? QString::fromLatin1(firstLine[1]) : QString();
    m_requests[path] += 1;
    m_methods[path] = firstLine.isEmpty() ? QString() : QString::fromLatin1(firstLine[0]);
    emit requested(path);
    if (m_files.contains(path)) {
        const int wait = m_files[path].second.answerAfterMs;
        // The socket is the timer's context, so the answer is dropped if the client has gone by
        // then.
        if (wait > 0)
            QTimer::singleShot(wait, socket, [this, socket, path, request] { serveFile(socket, path, request); });
        else
            serveFile(socket, path, request);
        return;
    }
    const auto stream = m_streams.constFind(path);
    if (stream != m_streams.constEnd()) {
        socket->write(stream->header);
        auto *timer = new QTimer(socket); // ends with the connection
        const QByteArray chunk = stream->chunk;
        connect(timer, &QTimer::timeout, socket, [socket, chunk] {
            if (socket->bytesToWrite() < (1 << 20)) // as fast as the client reads, no faster
                socket->write(chunk);
        });
        timer->start(stream->intervalMs);
        return;
    }
    const auto raw = m_raw.constFind(path);
    if (raw != m_raw.constEnd()) {
        if (raw->isEmpty())
            return; // say nothing, keep the connection open
        socket->write(*raw);
        socket->disconnectFromHost();
        return;
    }
    QByteArray response;
    const auto page = m_pages.constFind(path);
    if (page == m_pages.constEnd()) {
        const QByteArray body = "not found";
        response = "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    } else {
        response = "HTTP/1.1 200 OK\r\nContent-Type: " + page->first + "\r\nContent-Length: "
            + QByteArray::number(page->second.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"
            + page->second;
    }
    socket->write(response);
    socket->disconnectFromHost();
}

void LocalHttpServer::serveFile(QTcpSocket *socket, const QString &path, const QByteArray &request)
{
    const QByteArray &body = m_files[path].first;
    const FileBehaviour how = m_files[path].second;
    const int answer = m_requests.value(path); // 1 for the first
    QByteArray range;
    for (const QByteArray &line : request.split('\n'))
        if (line.toLower().startsWith("range:"))
            range = line.mid(6).trimmed();
    m_ranges[path] = range;
    qint64 from = 0;
    // Only the open form is understood: "bytes=500-" has 10 characters, and the 10 - 7 = 3 after
    // "bytes=" give 500. Other forms get the whole body.
    if (how.ranges && range.startsWith("bytes=") && range.endsWith('-'))
        from = range.mid(6, range.size() - 7).toLongLong();
    // A start outside the body is answered with the whole body and status 200.
    if (from < 0 || from >= body.size())
        from = 0;
    QByteArray header = from > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    // The length promises the whole remainder even if the answer is cut short below, so the client
    // can tell that bytes are missing. The ETag never changes, so a resumed part matches the
    // first.
    header += "Content-Type: " + how.contentType + "\r\nContent-Length: " + QByteArray::number(body.size() - from)
        + "\r\nETag: \"v1\"\r\nLast-Modified: Tue, 01 Dec 2026 10:00:00 GMT\r\n";
    if (how.ranges)
        header += "Accept-Ranges: bytes\r\n";
    if (from > 0)
        header += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(body.size() - 1) + '/'
            + QByteArray::number(body.size()) + "\r\n";
    header += how.extraHeaders + "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    socket->write(header);
    qint64 end = body.size();
    bool drop = false;
    // The limit counts from the resume point: with 1000 bytes, a start at 400 and dropAfter 300,
    // sending ends at 700. Later requests than dropTimes get everything.
    if (how.dropAfter >= 0 && answer <= how.dropTimes && from + how.dropAfter < end) {
        end = from + how.dropAfter;
        drop = true;
    }
    // A stall that applies replaces a drop.
    if (how.stallAfter >= 0 && answer <= how.stallTimes && from + how.stallAfter < end)
        end = from + how.stallAfter, drop = false;
    const bool stall = how.stallAfter >= 0 && answer <= how.stallTimes;
    // Sends [next, end) as the client reads, then ends as told.
    auto *timer = new QTimer(socket);
    auto next = std::make_shared<qint64>(from);
    // The copying capture gives the timer its own body and settings, while the shared `next` keeps
    // the position from one tick to the next.
    connect(timer, &QTimer::timeout, socket, [=] {
        while (*next < end && socket->bytesToWrite() < (1 << 20)) {
            const qint64 size = std::min<qint64>(end - *next, how.chunkBytes > 0 ? how.chunkBytes : (1 << 20));
            socket->write(body.constData() + *next, size);
            *next += size;
            // With a chunk size set, one chunk goes out per tick, which fixes the download's
            // speed.
            if (how.chunkBytes > 0)
                return;
        }
        // Wait until the queue is empty, because abort() throws away what has not been sent.
        if (*next < end || socket->bytesToWrite() > 0)
            return;
        timer->stop();
        // A drop cuts the connection off and a complete body closes it normally; a stalled one
        // stays open and silent.
        if (drop)
            socket->abort();
        else if (!stall || end == body.size())
            socket->disconnectFromHost();
    });
    timer->start(how.chunkBytes > 0 ? how.intervalMs : 1);
}
