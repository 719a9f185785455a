#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <cstring>
#include <vector>

namespace orvandel::exporting {

// The texts of the numbers met, by the number's bits. A logger's readings
// are steps of a fixed size, so a long log holds a few hundred distinct
// values, and each text, once made, is copied from here after.
class NumberTexts final
{
public:
    struct Entry final
    {
        // First, so that all of it may be read past a shorter text's end.
        char text[32] = {};
        quint64 bits = 0;
        quint8 length = 0; // 0: empty
        // In UTF-16 code units, as QString counts them.
        quint8 characters = 0;
        // Holds none of the bytes a CSV or TSV line gives a meaning.
        bool plain = false;

        QByteArrayView bytes() const { return QByteArrayView(text, length); }
    };
    // The longest text kept; longer ones are made each time.
    static constexpr qsizetype maxText = sizeof(Entry::text);

    NumberTexts() : m_entries(kEntries) { }

    // The entry holding the text of `value`, or the empty one it would take
    // (null once the table holds all it keeps: texts are then made anew).
    Entry *find(double value)
    {
        const quint64 bits = bitsOf(value);
        // Multiplicative hashing spreads values that differ in few bits;
        // colliding ones take the next free entries.
        for (size_t at = size_t((bits * 0x9E3779B97F4A7C15ULL) >> (64 - kIndexBits));; at = (at + 1) % kEntries) {
            Entry &entry = m_entries[at];
            if (entry.length == 0)
                return m_kept < kMostKept ? &entry : nullptr;
            if (entry.bits == bits)
                return &entry;
        }
    }
    static bool has(const Entry *entry) { return entry && entry->length != 0; }
    // Into the empty entry find() gave for `value`.
    void keep(Entry &entry, double value, QByteArrayView text, qsizetype characters, bool plain)
    {
        entry.bits = bitsOf(value);
        entry.length = quint8(text.size());
        entry.characters = quint8(characters);
        entry.plain = plain;
        std::memcpy(entry.text, text.data(), size_t(text.size()));
        ++m_kept;
    }

private:
    static quint64 bitsOf(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    static constexpr int kIndexBits = 12;
    static constexpr size_t kEntries = size_t(1) << kIndexBits;
    // At most half full, so a search ends after a few entries.
    static constexpr size_t kMostKept = kEntries / 2;
    std::vector<Entry> m_entries;
    size_t m_kept = 0;
};

} // namespace orvandel::exporting
