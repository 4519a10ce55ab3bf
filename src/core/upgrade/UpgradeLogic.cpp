/*
 * Holds the rules of an upgrade download: how its address and rate are shown, how large and how
 * slow the transfer may be, whether the result is acceptable, and how it is put in place.
 * CheckRelease is the gate: it verifies the signature over the raw statement bytes, then parses
 * them and compares program, version, size and hash. ReplaceProgramFile checks nothing about the
 * bytes, so CheckRelease has to come first. The public key and the transfer limits are
 * process-wide values that can be changed at run time.
 */
#include "UpgradeLogic.h"

#include "BuildSettings.h"
#include "core/text/Text.h"
#include "VersionPage.h"
#include "core/desktop/WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <glib.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <vector>

std::string DisplayedAddress(const std::string &url)
{
    GUri *uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    // An address that does not parse may still carry a password, so it is stripped as plain text,
    // with itself as the address.
    if (!uri)
        return WithoutUserInfo(url, url);
    char *shown = g_uri_to_string_partial(uri, G_URI_HIDE_USERINFO);
    std::string result = shown;
    g_free(shown);
    g_uri_unref(uri);
    return result;
}

std::string WithoutUserInfo(std::string text, const std::string &url)
{
    // The user information is what lies between "//" and the last "@" before the path.
    const size_t start = url.find("//");
    if (start == std::string::npos)
        return text;
    const size_t end = url.find_first_of("/?#", start + 2);
    const std::string authority = url.substr(start + 2, end == std::string::npos ? std::string::npos : end - start - 2);
    // The last "@" counts because a password may hold one too: in "u:p@ss@host" the user
    // information is "u:p@ss".
    const size_t at = authority.rfind('@');
    if (at == std::string::npos || at == 0)
        return text;
    const std::string userInfo = authority.substr(0, at);
    std::vector<std::string> forms{userInfo + "@", userInfo};
    // Null comes back for a malformed escape; only the typed forms are used then.
    if (char *decoded = g_uri_unescape_string(userInfo.c_str(), nullptr)) {
        forms.push_back(std::string(decoded) + "@");
        forms.push_back(decoded);
        g_free(decoded);
    }
    // Each part on its own too, as typed and decoded: a library may quote only the password.
    for (const std::string &whole : std::vector<std::string>(forms.begin() + 1, forms.end()))
        for (const std::string &part : text::Split(whole, ':'))
            if (part.size() >= 3)
                forms.push_back(part);
    // Whole forms stand before their parts, since taking out a part first would stop the whole
    // from matching. Parts under three characters are not in the list: removing a lone "a" would
    // strip that letter from the entire message.
    for (const std::string &form : forms)
        if (!form.empty())
            text = text::ReplaceAll(std::move(text), form, "");
    return text;
}

namespace {
std::string grouped(double value)
{
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.2f", value);
    std::string whole = digits, fraction;
    const size_t point = whole.find('.');
    fraction = whole.substr(point);
    whole.resize(point);
    std::string out;
    const size_t lead = whole[0] == '-' ? 1 : 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before the
        // 2 and one before the 5. Starting after lead keeps "-100000" from becoming "-,100,000".
        if (i > lead && (whole.size() - i) % 3 == 0)
            out += ',';
        out += whole[i];
    }
    return out + fraction;
}
}

std::string RateLine(int64_t bytes, int16_t sizeKb, double kbPerSecond)
{
    return grouped(double(bytes) / 1024) + " KB/ " + std::to_string(sizeKb) + " KB @ " + grouped(kbPerSecond) + " KB/s";
}

double RateMeter::tick(int64_t bytes, int64_t msSinceMidnight)
{
    const int64_t elapsed = msSinceMidnight - m_lastMs;
    // 20480 more bytes in 500 ms give 20 / 0.5 = 40 KB/s. The first call measures from zero bytes
    // at midnight, so it mainly sets the baseline.
    const double rate = elapsed > 0 ? (double(bytes - m_lastBytes) / 1024) / (double(elapsed) / 1000) : 0.0;
    // The baseline moves even when the rate was reported as 0, so the tick after midnight measures
    // normally again.
    m_lastMs = msSinceMidnight;
    m_lastBytes = bytes;
    return rate;
}

int TransferLimits::GraceMs = 30000;
int TransferLimits::FloorKbPerSecond = 10;

int64_t TransferLimits::maxBodyBytes(int16_t sizeKb)
{
    // An eighth of the size, but at least 64 KB: 2000 KB may grow to 2250 KB, and 100 KB to 164
    // KB.
    const int64_t margin = std::max<int64_t>(64, sizeKb / 8);
    return (int64_t(sizeKb) + margin) * 1024;
}

int64_t TransferLimits::deadlineMs(int16_t sizeKb)
{
    // 2000 KB at 10 KB/s gives 30000 + 200000 = 230000 ms. The lower bound of 1 prevents a
    // division by zero if the floor is set to 0.
    return GraceMs + int64_t(sizeKb) * 1000 / std::max(1, FloorKbPerSecond);
}

bool TransferLimits::looksIncomplete(int64_t bytes, int16_t sizeKb)
{
    // One kilobyte of slack allows for the rounded size: for 2000 KB, 2046976 bytes or more count
    // as complete.
    return bytes < (int64_t(sizeKb) - 1) * 1024;
}

namespace {
std::string fromHex(const std::string &hex)
{
    std::string raw;
    // Malformed text yields an empty result and not an error, so callers have to check the length.
    if (hex.size() % 2)
        return raw;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = g_ascii_xdigit_value(hex[i]), low = g_ascii_xdigit_value(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::string();
        raw += char(high * 16 + low);
    }
    return raw;
}

std::string &publicKey()
{
    // Decoded on the first call only. Returning a reference lets SetUpgradePublicKey overwrite the
    // same string that UpgradePublicKey reads.
    static std::string key = fromHex(KV_UPGRADE_PUBLIC_KEY);
    return key;
}
}

std::string UpgradePublicKey()
{
    return publicKey();
}

void SetUpgradePublicKey(const std::string &rawKey)
{
    publicKey() = rawKey;
}

bool VerifySignature(const std::string &data, const std::string &signature, const std::string &rawPublicKey)
{
    // The OpenSSL calls below are given fixed lengths of 32 and 64, so shorter strings would be
    // read past their end. This also refuses the empty key that fromHex leaves for malformed hex.
    if (rawPublicKey.size() != 32 || signature.size() != 64)
        return false;
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                                reinterpret_cast<const unsigned char *>(rawPublicKey.data()), 32);
    if (!key)
        return false;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    bool valid = false;
    // The digest type is null because Ed25519 does its own hashing, which also requires the data
    // in a single call. Results are compared with 1 because OpenSSL can report errors as negative
    // numbers, which would convert to true.
    if (context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1)
        valid = EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.data()), 64,
                                 reinterpret_cast<const unsigned char *>(data.data()), data.size())
            == 1;
    // Both free functions accept null, so a failed context allocation needs no path of its own.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return valid;
}

std::string Sha256(const std::string &bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The result is 32 raw bytes, not hex; HexText makes the readable form.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char *>(digest), length);
}

std::string HexText(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

namespace {
const char statementProgram[] = "kestrova-vantorell";

// The parsed form of a signed statement. The size of -1 can match no download, and sha256 holds
// raw bytes so it compares directly with Sha256.
struct Statement {
    std::string program;
    int16_t major = 0, minor = 0, revision = 0;
    int64_t size = -1;
    std::string sha256;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool readPlace(const std::string &digits, int16_t &place)
{
    // The length limit comes before std::stoi, which would throw on a number too large for int.
    // Leading zeros pass, so "007" reads as 7.
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return false;
    const int number = std::stoi(digits);
    if (number > 32767)
        return false;
    place = int16_t(number);
    return true;
}

std::optional<Statement> readStatement(const std::string &bytes)
{
    if (bytes.size() > size_t(MaxStatementBytes))
        return std::nullopt;
    Statement statement;
    std::vector<std::string> seen;
    for (const std::string &rawLine : text::Split(bytes, '\n')) {
        const std::string line = text::Trimmed(rawLine);
        if (line.empty())
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return std::nullopt;
        const std::string key = text::Trimmed(line.substr(0, colon)), value = text::Trimmed(line.substr(colon + 1));
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            return std::nullopt; // one value per key, or the statement is ambiguous
        seen.push_back(key);
        if (key == "program") {
            statement.program = value;
        } else if (key == "version") {
            const std::vector<std::string> places = text::Split(value, '.');
            // Split keeps empty parts, so "1..7" has three places and is refused by readPlace,
            // while "1.0" fails on the count.
            if (places.size() != 3 || !readPlace(places[0], statement.major) || !readPlace(places[1], statement.minor)
                || !readPlace(places[2], statement.revision))
                return std::nullopt;
        } else if (key == "size") {
            // Any number of 18 digits fits in 64 bits, so std::stoll cannot throw here.
            if (value.empty() || value.size() > 18 || !std::all_of(value.begin(), value.end(), isDigit))
                return std::nullopt;
            statement.size = std::stoll(value);
        } else if (key == "sha256") {
            statement.sha256 = fromHex(value);
            if (statement.sha256.size() != 32 || value.size() != 64)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Repeated and unknown keys have already been refused, so four keys seen means that each
    // required one is present, in whatever order.
    if (seen.size() != 4)
        return std::nullopt;
    return statement;
}
}

std::string ReleaseStatement(const std::string &version, int64_t size, const std::string &sha256)
{
    // The keys must stay in step with those readStatement accepts. The hash comes in as raw bytes
    // and is written as hex; the version is taken as given.
    return std::string("program: ") + statementProgram + "\nversion: " + version + "\nsize: " + std::to_string(size)
        + "\nsha256: " + HexText(sha256) + "\n";
}

std::optional<std::string> CheckRelease(const std::string &release, const std::string &statementBytes,
                                        const std::string &signature, const std::string &rawPublicKey)
{
    // This has to come first: until the signature holds, nothing in the statement is parsed or
    // quoted in a message.
    if (!VerifySignature(statementBytes, signature, rawPublicKey))
        return std::string("The download is not signed by Kestrova; the program was not changed.");
    const std::optional<Statement> statement = readStatement(statementBytes);
    if (!statement)
        return std::string("The download's signed description cannot be read; the program was not changed.");
    if (statement->program != statementProgram)
        return "The download is signed for another program (\"" + statement->program.substr(0, 64)
            + "\"), not for Kestrova Vantorell; the program was not changed.";
    // An equal version is refused as well as an older one, even when its signature is valid.
    if (!IsNewerThanRunning(statement->major, statement->minor, statement->revision))
        return "The download is version " + VersionText(statement->major, statement->minor, statement->revision)
            + ", not newer than this version " KV_VERSION_TEXT "; the program was not changed.";
    // The cheap comparisons run first, so the hash is computed only for a download of the right
    // size.
    if (release.empty() || statement->size != int64_t(release.size()) || statement->sha256 != Sha256(release))
        return std::string("The download does not match its signed description; the program was not changed.");
    return std::nullopt;
}

std::optional<std::string> ReplaceProgramFile(const std::string &target, const std::string &bytes)
{
    std::optional<mode_t> mode;
    struct stat existing {};
    // Only a target that cannot be examined gets a mode, 0755; otherwise the mode passed on stays
    // empty.
    if (::stat(target.c_str(), &existing) != 0)
        mode = 0755;
    if (const std::optional<std::string> failure = WriteWholeFile(target, bytes, mode))
        return "The program file could not be written: " + *failure;
    return std::nullopt;
}
