// The reachability check behind the banner: one ICMP echo with random data, answered
// intact or not. Runs on any thread; nothing here touches a window.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Statuses: 0 a reply came; negative no reply; 11050 the check itself failed.
constexpr qint32 IcmpGeneralFailure = 11050;
constexpr qint32 IcmpTimedOut = 11010;

struct EchoReply {
    int replies = 0;     // 0 when nothing came back
    qint32 status = 0;   // the reply's status when there was none (a time-out: 11010)
    qint32 roundTripMs = 0;
    QByteArray data;     // the echoed data as it came back
};

// How an echo is sent: the system's ICMP by default; tests put cases here that the
// loopback cannot produce. Address in network order as it lies in memory.
extern std::function<EchoReply(quint32 address, const QByteArray &data, int timeoutMs)> EchoTransport;

qint32 PingHost(const QString &host, QString &roundTrip, bool &echoMatched, qint32 &size, qint32 timeoutMs);
qint32 SendEcho(const QString &addressText, const QByteArray &data, EchoReply &reply, qint32 timeoutMs);
// 0 unless the text is four dot-separated parts; a part that is not a number throws.
quint32 DottedToAddress(const QString &text);
QString ResolveHostAddress(const QString &name);
bool StartSockets();
void StopSockets();

// The echo over a datagram ICMP socket where the system allows one, else a raw socket
// where the process may open one; status 11050 when neither can be had.
EchoReply SystemEcho(quint32 address, const QByteArray &data, int timeoutMs);
