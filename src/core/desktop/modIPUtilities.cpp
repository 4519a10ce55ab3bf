#include "modIPUtilities.h"

#include "core/settings/SettingsValues.h"
#include "core/text/Text.h"

#include <chrono>
#include <random>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

std::function<EchoReply(uint32_t, const std::string &, int)> EchoTransport = SystemEcho;

namespace {
std::atomic<int> cleanupFailures{0};

std::mt19937 &generator()
{
    thread_local std::mt19937 engine{std::random_device{}()};
    return engine;
}

class ElapsedClock {
public:
    ElapsedClock() : m_start(std::chrono::steady_clock::now()) {}
    int64_t elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    }

private:
    std::chrono::steady_clock::time_point m_start;
};

uint16_t checksum(const unsigned char *bytes, size_t length)
{
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += uint32_t(bytes[i] << 8 | bytes[i + 1]);
    if (length & 1)
        sum += uint32_t(bytes[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return uint16_t(~sum);
}

void closeSocket(int fd)
{
    if (::close(fd) != 0)
        ++cleanupFailures;
}
}

EchoReply SystemEcho(uint32_t address, const std::string &data, int timeoutMs)
{
    EchoReply reply;
    bool raw = false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    if (fd < 0) {
        reply.status = IcmpGeneralFailure;
        return reply;
    }
    const uint16_t identifier = uint16_t(generator()());
    const uint16_t sequence = uint16_t(generator()());
    std::string packet(8, '\0');
    packet[0] = char(ICMP_ECHO);
    packet[4] = char(identifier >> 8);
    packet[5] = char(identifier & 0xFF);
    packet[6] = char(sequence >> 8);
    packet[7] = char(sequence & 0xFF);
    packet += data;
    const uint16_t sum = checksum(reinterpret_cast<const unsigned char *>(packet.data()), size_t(packet.size()));
    packet[2] = char(sum >> 8);
    packet[3] = char(sum & 0xFF);

    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = address;
    ElapsedClock clock;
    if (::sendto(fd, packet.data(), size_t(packet.size()), 0, reinterpret_cast<sockaddr *>(&target),
                 sizeof target) < 0) {
        closeSocket(fd);
        reply.status = IcmpGeneralFailure;
        return reply;
    }
    char buffer[2048];
    for (;;) {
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
            const int header = (icmp[0] & 0x0F) * 4;
            if (length < header + 8)
                continue;
            icmp += header;
            length -= header;
        }
        if (length < 8 || icmp[0] != ICMP_ECHOREPLY || from.sin_addr.s_addr != address)
            continue;
        // A datagram socket's identifier is the kernel's; only the sequence is ours then.
        const uint16_t gotId = uint16_t(icmp[4] << 8 | icmp[5]);
        const uint16_t gotSequence = uint16_t(icmp[6] << 8 | icmp[7]);
        if (gotSequence != sequence || (raw && gotId != identifier))
            continue;
        reply.replies = 1;
        reply.status = 0;
        reply.data = std::string(reinterpret_cast<const char *>(icmp + 8), size_t(length - 8));
        break;
    }
    reply.roundTripMs = int32_t(clock.elapsed());
    closeSocket(fd);
    return reply;
}

uint32_t DottedToAddress(const std::string &textIn)
{
    const std::vector<std::string> parts = text::Split(textIn, '.');
    if (parts.size() != 4)
        return 0;
    uint32_t address = 0;
    for (size_t i = 0; i < 4; ++i) {
        const std::string part = text::Trimmed(parts[i]);
        char *end = nullptr;
        errno = 0;
        const long long value = part.empty() ? 0 : std::strtoll(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0' || errno == ERANGE)
            throw std::invalid_argument("not a number");
        address |= uint32_t(value & 0xFF) << (8 * i);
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
    if (cleanupFailures.exchange(0) > 0)
        syslog(LOG_ERR, "Socket error occurred in Cleanup.");
}

std::string ResolveHostAddress(const std::string &name)
{
    if (!StartSockets())
        return std::string();
    std::string host = text::Trimmed(name);
    if (host.empty()) {
        char own[256] = {};
        if (::gethostname(own, sizeof own - 1) != 0) {
            StopSockets();
            return std::string();
        }
        host = own;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo *found = nullptr;
    std::string dotted;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
        const auto *address = reinterpret_cast<const sockaddr_in *>(found->ai_addr);
        const auto *bytes = reinterpret_cast<const unsigned char *>(&address->sin_addr.s_addr);
        dotted = std::to_string(bytes[0]) + "." + std::to_string(bytes[1]) + "." + std::to_string(bytes[2]) + "." + std::to_string(bytes[3]);
        ::freeaddrinfo(found);
    }
    StopSockets();
    return dotted;
}

int32_t SendEcho(const std::string &addressText, const std::string &data, EchoReply &reply, int32_t timeoutMs)
{
    const uint32_t address = DottedToAddress(addressText);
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

int32_t PingHost(const std::string &host, std::string &roundTrip, bool &echoMatched, int32_t &size, int32_t timeoutMs)
{
    try {
        const std::string addressText = DottedToAddress(host) != 0 ? host : ResolveHostAddress(host);
        if (!StartSockets())
            return IcmpGeneralFailure;
        if (size <= 0)
            size = 10;
        std::string data(size_t(size), '\0');
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (auto &byte : data)
            byte = char(int(RoundHalfEven(unit(generator()) * 254 + 1)));
        EchoReply reply;
        const int32_t status = SendEcho(addressText, data, reply, timeoutMs);
        roundTrip = std::to_string(reply.roundTripMs) + " ms";
        if (!reply.data.empty() && reply.data[0] != '\0') {
            const size_t end = reply.data.find('\0');
            echoMatched = (end == std::string::npos ? reply.data : reply.data.substr(0, end)) == data;
        }
        StopSockets();
        return status;
    } catch (...) {
        return IcmpGeneralFailure;
    }
}
