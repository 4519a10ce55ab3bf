// The reachability check behind the banner: one ICMP echo with random data, answered
// intact or not. Runs on any thread; nothing here touches a window.
#pragma once

#include <cstdint>
#include <string>
#include <functional>

// Statuses: 0 a reply came; negative no reply; 11050 the check itself failed.
constexpr int32_t IcmpGeneralFailure = 11050;
constexpr int32_t IcmpTimedOut = 11010;

struct EchoReply {
    int replies = 0;     // 0 when nothing came back
    int32_t status = 0;   // the reply's status when there was none (a time-out: 11010)
    int32_t roundTripMs = 0;
    std::string data;     // the echoed data as it came back
};

// How an echo is sent: the system's ICMP by default; tests put cases here that the
// loopback cannot produce. Address in network order as it lies in memory.
extern std::function<EchoReply(uint32_t address, const std::string &data, int timeoutMs)> EchoTransport;

int32_t PingHost(const std::string &host, std::string &roundTrip, bool &echoMatched, int32_t &size, int32_t timeoutMs);
int32_t SendEcho(const std::string &addressText, const std::string &data, EchoReply &reply, int32_t timeoutMs);
// 0 unless the text is four dot-separated parts; a part that is not a number throws.
uint32_t DottedToAddress(const std::string &text);
std::string ResolveHostAddress(const std::string &name);
bool StartSockets();
void StopSockets();

// The echo over a datagram ICMP socket where the system allows one, else a raw socket
// where the process may open one; status 11050 when neither can be had.
EchoReply SystemEcho(uint32_t address, const std::string &data, int timeoutMs);
