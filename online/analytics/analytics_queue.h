#pragma once
// The analytics records waiting to be sent: one file in the writable folder, one record a line
// ("<sequence> <json>", after a line "last <n>" with the last number given), never larger than its cap. Records leave the file only when the server has
// taken them (a 2xx answer), so a failed or interrupted send loses nothing; when the cap is reached the
// oldest records make room for the new one. A record is added by appending its line; the file is written
// anew (atomically, 0600) only when it is started, trimmed or emptied. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace online {

class AnalyticsQueue {
public:
    static constexpr std::size_t kDefaultMaxBytes = 256 * 1024;

    struct Record {
        std::uint64_t sequence = 0; ///< rises by one per record, across runs
        std::string json;           ///< one JSON object on one line
    };

    /// The queue kept in the file `path` (its folder is made private when missing).
    explicit AnalyticsQueue(std::string path, std::size_t maxBytes = kDefaultMaxBytes);

    /// Adds a record (a JSON object without line breaks) after the others, dropping the oldest ones when
    /// the file would pass its cap. Returns the record's sequence number; 0 when it was not kept (a line
    /// break in it, larger than the cap alone, or the file could not be written).
    std::uint64_t append(const std::string& json);
    /// The records in the file, oldest first; lines that are not records are skipped.
    std::vector<Record> records() const;
    /// The oldest `count` records.
    std::vector<Record> oldest(std::size_t count) const;
    /// Removes every record up to and including `sequence` (the ones a server has taken).
    void removeThrough(std::uint64_t sequence);
    /// Removes the file.
    void clear();

    const std::string& path() const { return m_path; }
    std::size_t maxBytes() const { return m_maxBytes; }

private:
    std::vector<Record> read(std::uint64_t& lastSequence) const;
    void write(const std::vector<Record>& records, std::uint64_t lastSequence) const;

    std::string m_path;
    std::size_t m_maxBytes;
    std::uint64_t m_last = 0;  ///< the last number given, once known
    bool m_lastKnown = false;
};

} // namespace online
