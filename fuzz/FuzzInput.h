// Turning a fuzzer's bytes into the texts the readers take. The first byte picks how the
// rest is decoded, so both well-formed UTF-8 and raw UTF-16 code units (lone surrogates
// included) reach the readers.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

inline QString textOf(const uint8_t *data, size_t size)
{
    if (size == 0)
        return QString();
    const char *rest = reinterpret_cast<const char *>(data + 1);
    const qsizetype length = qsizetype(size - 1);
    switch (data[0] % 3) {
    case 0:
        return QString::fromUtf8(rest, length);
    case 1:
        return QString::fromLatin1(rest, length);
    default:
        return QString(reinterpret_cast<const QChar *>(rest), length / 2);
    }
}

// Splits the input at the first byte 0xFF into two parts (the second may be empty).
inline void splitInput(const uint8_t *data, size_t size, QByteArray &first, QByteArray &second)
{
    const QByteArray all(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype cut = all.indexOf(char(0xFF));
    first = cut < 0 ? all : all.left(cut);
    second = cut < 0 ? QByteArray() : all.mid(cut + 1);
}

// A finding: the fuzzer reports the abort with the input that caused it.
inline void requireAt(bool condition, const char *what, int line)
{
    if (!condition) {
        std::fprintf(stderr, "requirement failed at line %d: %s\n", line, what);
        std::abort();
    }
}

} // namespace fuzz

#define KV_FUZZ_REQUIRE(condition) fuzz::requireAt((condition), #condition, __LINE__)
