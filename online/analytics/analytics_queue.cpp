#include "online/analytics/analytics_queue.h"

#include "online/net/json_value.h"
#include "platform/private_file.h"
#include "platform/log.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace online {

namespace {

/// "last <n>\n" at most.
constexpr std::size_t kHeaderBytes = 26;

std::size_t lineBytes(const AnalyticsQueue::Record& record) {
    return std::to_string(record.sequence).size() + 1 + record.json.size() + 1;
}

} // namespace

AnalyticsQueue::AnalyticsQueue(std::string path, std::size_t maxBytes)
    : m_path(std::move(path)), m_maxBytes(maxBytes) {}

std::vector<AnalyticsQueue::Record> AnalyticsQueue::records() const {
    std::uint64_t last = 0;
    return read(last);
}

std::vector<AnalyticsQueue::Record> AnalyticsQueue::read(std::uint64_t& lastSequence) const {
    std::vector<Record> out;
    lastSequence = 0;
    std::string text, error;
    // A file larger than the cap was not written by us: read at most twice the cap and trust nothing.
    if (platform::readPrivateFile(m_path, text, m_maxBytes * 2, &error) != platform::ReadStatus::Ok)
        return out;
    std::size_t start = 0;
    bool damaged = false;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            break; // a cut last line is no record
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        std::size_t space = line.find(' ');
        if (line.substr(0, space) == "last" && space != std::string_view::npos) {
            std::uint64_t n = 0;
            auto [p, e] = std::from_chars(line.data() + space + 1, line.data() + line.size(), n);
            if (e == std::errc() && p == line.data() + line.size())
                lastSequence = std::max(lastSequence, n);
            continue;
        }
        if (space == std::string_view::npos || space + 1 >= line.size() || line[space + 1] != '{')
            continue;
        Record record;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + space, record.sequence);
        if (ec != std::errc() || ptr != line.data() + space || record.sequence == 0)
            continue;
        record.json.assign(line.substr(space + 1));
        lastSequence = std::max(lastSequence, record.sequence);
        // A damaged record would make every batch it joins invalid: only a JSON object is a record.
        const auto parsed = net::JsonValue::parse(record.json);
        if (!parsed || !parsed->isObject()) {
            platform::log(platform::LogLevel::Warning, "analytics: record %llu of the queue is not a JSON object; "
                                                       "dropped", static_cast<unsigned long long>(record.sequence));
            damaged = true;
            continue;
        }
        out.push_back(std::move(record));
    }
    if (damaged)
        write(out, lastSequence); // dropped for good: logged once, never sent
    return out;
}

std::vector<AnalyticsQueue::Record> AnalyticsQueue::oldest(std::size_t count) const {
    std::vector<Record> all = records();
    if (all.size() > count)
        all.resize(count);
    return all;
}

std::uint64_t AnalyticsQueue::append(const std::string& json) {
    if (json.empty() || json.find('\n') != std::string::npos || json.find('\r') != std::string::npos)
        return 0;
    if (!m_lastKnown) {
        read(m_last);
        m_lastKnown = true;
    }
    Record record{m_last + 1, json};
    if (lineBytes(record) + kHeaderBytes > m_maxBytes)
        return 0;
    // The common case adds one line at the end; the whole file is written again only to start it or
    // to make room, or while the last whole version is still on its way to disk (it would replace the line).
    // The file is checked as opened, without waiting on what is there: a FIFO put at its name would hold
    // every event until something read it.
    if (!platform::isWritePending(m_path)) {
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0) {
            struct stat info {};
            const std::string line = std::to_string(record.sequence) + " " + record.json + "\n";
            const bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
                            std::size_t(info.st_size) + lineBytes(record) <= m_maxBytes &&
                            ::write(fd, line.data(), line.size()) == ssize_t(line.size());
            ::close(fd);
            if (ok) {
                m_last = record.sequence;
                return record.sequence;
            }
        }
    }
    std::uint64_t last = 0;
    std::vector<Record> all = read(last);
    record.sequence = std::max(last, m_last) + 1;
    std::size_t total = lineBytes(record) + kHeaderBytes;
    for (const Record& r : all)
        total += lineBytes(r);
    std::size_t drop = 0;
    while (total > m_maxBytes && drop < all.size())
        total -= lineBytes(all[drop++]);
    all.erase(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(drop));
    all.push_back(record);
    write(all, record.sequence);
    m_last = record.sequence;
    return record.sequence;
}

void AnalyticsQueue::removeThrough(std::uint64_t sequence) {
    std::uint64_t last = 0;
    std::vector<Record> all = read(last);
    std::vector<Record> kept;
    for (Record& r : all)
        if (r.sequence > sequence)
            kept.push_back(std::move(r));
    if (kept.size() == all.size())
        return;
    // The numbering goes on from the last number given (kept in the file), so a late answer for an
    // older batch can never remove records added since.
    write(kept, std::max(last, m_last));
}

void AnalyticsQueue::clear() {
    platform::removeFile(m_path);
    m_last = 0;
    m_lastKnown = false;
}

void AnalyticsQueue::write(const std::vector<Record>& records, std::uint64_t lastSequence) const {
    std::string text = "last " + std::to_string(lastSequence) + "\n";
    for (const Record& r : records) {
        text += std::to_string(r.sequence);
        text += ' ';
        text += r.json;
        text += '\n';
    }
    // Written on a worker: every event would otherwise wait for the disk twice; reading the queue
    // meanwhile gets these bytes, and a failure is logged there.
    platform::writePrivateFileSoon(m_path, std::move(text));
}

} // namespace online
