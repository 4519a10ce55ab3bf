/*
 * Sends one ICMP echo request and reports how the host answered, accepting a dotted address, a
 * host name or an empty name for this machine. PingHost settles the address, builds a random
 * payload and passes both to SendEcho, which reaches the network through the replaceable
 * EchoTransport. Closing errors gather in one shared counter that StartSockets clears and
 * StopSockets logs, so those two calls bracket each piece of socket work.
 */
#include "modIPUtilities.h"

#include "core/SettingsValues.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

// SendEcho calls through this variable, so assigning another function changes the transport
// without touching the callers.
std::function<EchoReply(quint32, const QByteArray &, int)> EchoTransport = SystemEcho;

namespace {
std::atomic<int> cleanupFailures{0};

// Ones' complement sum over big-endian 16-bit words, as ICMP requires. An odd last byte counts as
// the high half of a word padded with zero.
quint16 checksum(const unsigned char *bytes, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += quint32(bytes[i] << 8 | bytes[i + 1]);
    if (length & 1)
        sum += quint32(bytes[length - 1] << 8);
    // Carries are folded back into the low 16 bits: 0xFFFF + 0x0800 = 0x107FF becomes 0x0800, and
    // the result is 0xF7FF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

void closeSocket(int fd)
{
    if (::close(fd) != 0)
        ++cleanupFailures;
}
}

// Sends a single request and waits for its answer. A general failure means no socket could be
// opened or the send failed; running out of time gives IcmpTimedOut. The address must already be
// in network byte order.
EchoReply SystemEcho(quint32 address, const QByteArray &data, int timeoutMs)
{
    EchoReply reply;
    bool raw = false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        // The datagram kind of ICMP socket may be refused, so a raw one is tried next; what it
        // receives is parsed differently below.
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    if (fd < 0) {
        reply.status = IcmpGeneralFailure;
        return reply;
    }
    const quint16 identifier = quint16(QRandomGenerator::global()->generate());
    const quint16 sequence = quint16(QRandomGenerator::global()->generate());
    QByteArray packet(8, '\0');
    packet[0] = char(ICMP_ECHO);
    packet[4] = char(identifier >> 8);
    packet[5] = char(identifier & 0xFF);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    packet += data;
    // The checksum is taken while its own two bytes are still zero, then stored high byte first.
    const quint16 sum = checksum(reinterpret_cast<const unsigned char *>(packet.constData()), size_t(packet.size()));
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xFF);

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    QElapsedTimer clock;
    clock.start();
    if (::sendto(fd, packet.constData(), size_t(packet.size()), 0, reinterpret_cast<sockaddr *>(&target),
                 sizeof target) < 0) {
        closeSocket(fd);
        reply.status = IcmpGeneralFailure;
        return reply;
    }
    char buffer[2048];
    for (;;) {
        // The remaining time is worked out afresh on every pass, so unrelated packets cannot
        // extend the wait beyond timeoutMs.
        const int left = timeoutMs - int(clock.elapsed());
        pollfd waiting{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&waiting, 1, left) <= 0) {
            reply.status = IcmpTimedOut;
            break;
        }
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (got <= 0)
            continue;
        const unsigned char *icmp = reinterpret_cast<const unsigned char *>(buffer);
        ssize_t length = got;
        if (raw) { // a raw socket hands over the IP header too
            // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 bytes to skip.
            const int header = (icmp[0] & 0x0F) * 4;
            if (length < header + 8)
                continue;
            icmp += header;
            length -= header;
        }
        if (length < 8 || icmp[0] != ICMP_ECHOREPLY || from.sin_addr.s_addr != address)
            continue;
        // A datagram socket's identifier is the kernel's; only the sequence is ours then.
        const quint16 gotId = quint16(icmp[4] << 8 | icmp[5]);
        const quint16 gotSequence = quint16(icmp[6] << 8 | icmp[7]);
        if (gotSequence != sequence || (raw && gotId != identifier))
            continue;
        reply.replies = 1;
        reply.status = 0;
        reply.data = QByteArray(reinterpret_cast<const char *>(icmp + 8), int(length - 8));
        break;
    }
    reply.roundTripMs = qint32(clock.elapsed());
    closeSocket(fd);
    return reply;
}

// Text without exactly four parts gives 0, which callers take as "not a dotted address"; a part
// that is not a number throws.
quint32 DottedToAddress(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return 0;
    quint32 address = 0;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const qlonglong value = parts[i].trimmed().toLongLong(&ok);
        if (!ok)
            throw std::invalid_argument("not a number");
        address |= quint32(value & 0xFF) << (8 * i);
    }
    return address;
}

bool StartSockets()
{
    cleanupFailures = 0;
    return true; // nothing to start on this system
}

void StopSockets()
{
    // Reading and clearing the count in one atomic step means a failure is logged once.
    if (cleanupFailures.exchange(0) > 0)
        syslog(LOG_ERR, "Socket error occurred in Cleanup.");
}

QString ResolveHostAddress(const QString &name)
{
    if (!StartSockets())
        return QString();
    QByteArray host = name.trimmed().toUtf8();
    if (host.isEmpty()) {
        char own[256] = {};
        // The last byte is held back, so the name stays terminated even if it is cut short.
        if (::gethostname(own, sizeof own - 1) != 0) {
            StopSockets();
            return QString();
        }
        host = own;
    }
    addrinfo hints{};
    // Asking for IPv4 only is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    QString dotted;
    if (::getaddrinfo(host.constData(), nullptr, &hints, &found) == 0 && found) {
        const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
        const auto *bytes = reinterpret_cast<const unsigned char *>(&address->sin_addr.s_addr);
        dotted = QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
        ::freeaddrinfo(found);
    }
    StopSockets();
    return dotted;
}

// Returns 0 once a reply arrived, IcmpGeneralFailure unchanged, and other statuses negated; -1
// means there was no address or no status to report.
qint32 SendEcho(const QString &addressText, const QByteArray &data, EchoReply &reply, qint32 timeoutMs)
{
    const quint32 address = DottedToAddress(addressText);
    if (address == 0) { // nothing resolved: there is nobody to ask
        reply = EchoReply{};
        return -1;
    }
    reply = EchoTransport(address, data, timeoutMs);
    if (reply.status == IcmpGeneralFailure && reply.replies == 0)
        return IcmpGeneralFailure;
    if (reply.replies >= 1)
        return 0;
    return reply.status != 0 ? -reply.status : -1;
}

qint32 PingHost(const QString &host, QString &roundTrip, bool &echoMatched, qint32 &size, qint32 timeoutMs)
{
    try {
        // Resolving comes before StartSockets because ResolveHostAddress runs its own start and
        // stop, which reset the shared counter.
        const QString addressText = DottedToAddress(host) != 0 ? host : ResolveHostAddress(host);
        if (!StartSockets())
            return IcmpGeneralFailure;
        // The caller sees the replaced size too, since it is passed by reference.
        if (size <= 0)
            size = 10;
        QByteArray data(size, '\0');
        // Values run from 1 to 255, never 0, so a zero byte can mark the end of the text when the
        // echo is compared.
        for (int i = 0; i < size; ++i)
            data[i] = char(int(RoundHalfEven(QRandomGenerator::global()->generateDouble() * 254 + 1)));
        EchoReply reply;
        const qint32 status = SendEcho(addressText, data, reply, timeoutMs);
        roundTrip = QString::number(reply.roundTripMs) + QStringLiteral(" ms");
        // With an empty reply, or one starting with zero, echoMatched keeps the value the caller
        // passed in.
        if (!reply.data.isEmpty() && reply.data.at(0) != '\0') {
            const int end = reply.data.indexOf('\0');
            echoMatched = (end < 0 ? reply.data : reply.data.left(end)) == data;
        }
        StopSockets();
        return status;
    } catch (...) {
        return IcmpGeneralFailure;
    }
}
