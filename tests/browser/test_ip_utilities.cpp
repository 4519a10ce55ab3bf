/*
 * Checks the turning of dotted text into a 32-bit address, and the ping built on it. The ping
 * tests swap the global EchoTransport for a lambda that returns a prepared EchoReply, then compare
 * the status, match flag, size and round trip text that PingHost hands back. The fixture restores
 * SystemEcho after each test, so a replaced echo cannot reach the next one.
 */
#include "browser/modIPUtilities.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {
struct DottedCase {
    const char *text;
    quint32 address;
};

class DottedToAddressTest : public testing::TestWithParam<DottedCase> {};

TEST_P(DottedToAddressTest, FourPartsInMemoryOrder)
{
    EXPECT_EQ(DottedToAddress(GetParam().text), GetParam().address) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, DottedToAddressTest,
                         testing::Values(DottedCase{"127.0.0.1", 0x0100007Fu}, DottedCase{"1.2.3.4", 0x04030201u},
                                         DottedCase{"300.0.0.1", 0x0100002Cu}, // 300 acts as 44
                                         DottedCase{"1.2", 0u}, DottedCase{"1.2.3", 0u}, DottedCase{"1.2.3.4.5", 0u},
                                         DottedCase{"", 0u}, DottedCase{"0.0.0.0", 0u}));

TEST(DottedToAddress, APartThatIsNoNumberIsAnError)
{
    // Both texts have four parts, so they pass the count that would give 0 and fail on a part
    // instead.
    EXPECT_THROW(DottedToAddress("1.2.x.4"), std::invalid_argument);
    EXPECT_THROW(DottedToAddress("www.example.test.net"), std::invalid_argument);
}

// Replaces the echo for one test and puts the system's back afterwards.
class EchoCase : public testing::Test {
protected:
    void TearDown() override { EchoTransport = SystemEcho; }
    qint32 ping(const QString &host, bool &matched, qint32 &size)
    {
        QString roundTrip;
        const qint32 status = PingHost(host, roundTrip, matched, size, 200);
        lastRoundTrip = roundTrip;
        return status;
    }
    QString lastRoundTrip;
};

TEST_F(EchoCase, TheRealEchoOfThisMachineComesBackIntact)
{
    bool matched = false;
    qint32 size = 32;
    const qint32 status = ping("127.0.0.1", matched, size);
    if (status == IcmpGeneralFailure)
        GTEST_SKIP() << "this process may open no ICMP socket";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(matched);
    EXPECT_TRUE(lastRoundTrip.endsWith(" ms"));
}

TEST_F(EchoCase, SizeZeroOrLessBecomesTenAndTheDataNeverHoldsZero)
{
    QByteArray seen;
    // The lambda keeps the data sent so its length and bytes can be checked, and sends it back
    // unchanged so it matches. Its third value, 3, comes back as "3 ms".
    EchoTransport = [&](quint32, const QByteArray &data, int) {
        seen = data;
        return EchoReply{1, 0, 3, data};
    };
    for (qint32 asked : {0, -5}) {
        bool matched = false;
        qint32 size = asked;
        EXPECT_EQ(ping("127.0.0.1", matched, size), 0);
        EXPECT_EQ(size, 10);
        EXPECT_EQ(seen.size(), 10);
        EXPECT_FALSE(seen.contains('\0'));
        EXPECT_TRUE(matched);
        EXPECT_EQ(lastRoundTrip, QString("3 ms"));
    }
}

TEST_F(EchoCase, RepliesThatDoNotMatchOrDoNotComeLeaveTheFlagAsTheyShould)
{
    bool matched = false;
    qint32 size = 32;
    EchoTransport = [](quint32, const QByteArray &data, int) {
        QByteArray changed = data;
        // The new byte must differ from the old whatever it was, so 'x' becomes 'y' and everything
        // else becomes 'x'. The length stays the same.
        changed[0] = char(changed[0] == 'x' ? 'y' : 'x');
        return EchoReply{1, 0, 1, changed};
    };
    EXPECT_EQ(ping("127.0.0.1", matched, size), 0);
    EXPECT_FALSE(matched);

    matched = true; // no data back: the flag is left as it was
    EchoTransport = [](quint32, const QByteArray &, int) { return EchoReply{1, 0, 1, QByteArray()}; };
    EXPECT_EQ(ping("127.0.0.1", matched, size), 0);
    EXPECT_TRUE(matched);

    matched = false;
    EchoTransport = [](quint32, const QByteArray &, int) { return EchoReply{0, IcmpTimedOut, 200, {}}; };
    EXPECT_EQ(ping("127.0.0.1", matched, size), -IcmpTimedOut);
    EXPECT_FALSE(matched);
}

TEST_F(EchoCase, BadHostsNeverReachTheEcho)
{
    int sent = 0;
    EchoTransport = [&](quint32, const QByteArray &data, int) {
        ++sent;
        return EchoReply{1, 0, 1, data};
    };
    bool matched = false;
    qint32 size = 32;
    EXPECT_EQ(ping("1.2.x.4", matched, size), IcmpGeneralFailure);
    // A label too long for any name: the lookup fails here, without asking a server.
    EXPECT_EQ(ping(QString(70, 'a') + ".test", matched, size), -1);
    // Both hosts failed before the transport was called, one as an address and one as a name.
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(ResolveHostAddress("localhost"), QString("127.0.0.1"));
}
} // namespace
