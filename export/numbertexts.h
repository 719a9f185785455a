#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>
#include <vector>

namespace orvandel::exporting {

// The texts of the numbers met lately, by the number's bits. A logger's
// readings are steps of a fixed size, so a long log holds a few hundred
// distinct values, and each text, once made, is copied from here after.
class NumberTexts final
{
public:
    struct Entry final
    {
        quint64 bits = 0;
        quint8 length = 0; // 0: empty
        // In UTF-16 code units, as QString counts them.
        quint8 characters = 0;
        // Holds none of the bytes a CSV or TSV line gives a meaning.
        bool plain = false;
        char text[29] = {};

        QByteArrayView bytes() const { return QByteArrayView(text, length); }
    };
    // The longest text kept; longer ones are made each time.
    static constexpr qsizetype maxText = sizeof(Entry::text);

    NumberTexts() : m_entries(kEntries) { }

    // The entry `value` has or would take; it holds the value's text when
    // has() says so.
    Entry &slot(double value)
    {
        const quint64 bits = bitsOf(value);
        // Multiplicative hashing: neighbouring steps land apart.
        return m_entries[size_t((bits * 0x9E3779B97F4A7C15ULL) >> (64 - kIndexBits))];
    }
    static bool has(const Entry &entry, double value)
    {
        return entry.length != 0 && entry.bits == bitsOf(value);
    }
    static void keep(Entry &entry, double value, QByteArrayView text, qsizetype characters, bool plain)
    {
        entry.bits = bitsOf(value);
        entry.length = quint8(text.size());
        entry.characters = quint8(characters);
        entry.plain = plain;
        std::memcpy(entry.text, text.data(), size_t(text.size()));
    }

private:
    static quint64 bitsOf(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    static constexpr int kIndexBits = 10;
    static constexpr qsizetype kEntries = qsizetype(1) << kIndexBits;
    std::vector<Entry> m_entries;
};

} // namespace orvandel::exporting
