#include "core/debug.h"
#include "core/file.h"
#include "core/json.h"
#include "core/strings.h"
#include "media/image/image.h"
#include "media/image/metadata_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

namespace image {

Matrix4<float> compute_matrix_for_frame(int n, const Vector2<int>& grid) {
    if (grid.x <= 0 || grid.y <= 0)
        return Matrix4<float>::identity();
    const int c = grid.x, r = grid.y;
    const Matrix4<float> s = Matrix4<float>::scale(1.0f / float(c), 1.0f / float(r), 1.0f);
    const Matrix4<float> t =
        Matrix4<float>::translation(float(n % c) / float(c), float(r - 1 - n / c) / float(r), 0.0f);
    return t * s;
}

namespace {

// Grid, frame size and frame matrices shared by both description forms. Columns and the frame count
// are at least 1 here, so nothing divides by zero. A description is file input: the frame count and
// the order are cut to what the sheet can hold before anything is allocated for them.
void computeFrames(Image& image, int columns, std::vector<int> order, const std::string& path) {
    ImageFormat& f = image.m_format;
    const std::int64_t pixels = std::int64_t(std::max(f.m_width, 1)) * std::int64_t(std::max(f.m_height, 1));
    const int capacity = int(std::min<std::int64_t>(pixels, kMaxAnimationFrames));
    if (f.m_frame_count > capacity) {
        dbg::print("Image metadata %s declares %d frames; the sheet holds %d\n", path.c_str(), f.m_frame_count,
                   capacity);
        f.m_frame_count = capacity;
    }
    if (order.size() > std::size_t(kMaxAnimationFrames)) {
        dbg::print("Image metadata %s gives %zu frame-order entries; the first %d are used\n", path.c_str(),
                   order.size(), kMaxAnimationFrames);
        order.resize(kMaxAnimationFrames);
    }
    const int count = std::max(f.m_frame_count, 1);
    if (columns <= 0)
        columns = count;
    const int rows = std::max(1, int(std::ceil(float(count) / float(columns))));
    const bool explicitSize = f.m_size.x != 0 || f.m_size.y != 0;
    const int sheetW = explicitSize ? f.m_size.x : f.m_width;
    const int sheetH = explicitSize ? f.m_size.y : f.m_height;
    f.m_frame_size = Vector2<int>(sheetW / columns, sheetH / rows);
    if (order.empty())
        for (int i = 0; i < count; ++i)
            order.push_back(i);
    image.m_frames.clear();
    image.m_frames.reserve(order.size());
    for (int entry : order)
        image.m_frames.push_back(compute_matrix_for_frame(std::clamp(entry, 0, count - 1), {columns, rows}));
}

// Numbers from a description may be anything a double holds; out-of-range values saturate.
int toInt(double v) {
    if (std::isnan(v))
        return 0;
    return int(std::clamp(v, -2147483648.0, 2147483647.0));
}

/// The whole of a description: a regular file of at most kMaxMetadataBytes (a FIFO would block the
/// game, a device never ends). Checked and read through one open, so that nothing put in its place by
/// name in between is read.
bool readMetadataFile(const std::string& path, std::string& text) {
    file::File f;
    f.setPath(path);
    const std::uint64_t size = f.openReadOnly() ? f.getSize() : kMaxMetadataBytes + 1;
    if (size <= kMaxMetadataBytes) {
        std::string bytes(std::size_t(size), '\0');
        if (f.read(reinterpret_cast<unsigned char*>(bytes.data()), int(size))) {
            text = std::move(bytes);
            return true;
        }
    }
    dbg::print("Image metadata %s is not a file of at most %llu bytes\n", path.c_str(),
               static_cast<unsigned long long>(kMaxMetadataBytes));
    return false;
}

bool scanInt(const std::string& word, int& out) {
    int v = 0;
    if (std::sscanf(word.c_str(), "%i", &v) != 1)
        return false;
    out = v;
    return true;
}

bool scanFloat(const std::string& word, float& out) {
    float v = 0;
    if (std::sscanf(word.c_str(), "%f", &v) != 1)
        return false;
    out = v;
    return true;
}

} // namespace

bool Image::loadMetadata(const std::string& path) {
    if (str::toLower(path).find(".json") != std::string::npos)
        return loadMetadataJson(path);
    return loadMetadataTxt(path);
}

bool Image::loadMetadataTxt(const std::string& path) {
    std::string text;
    if (!readMetadataFile(path, text))
        return false;
    // Cut into lines as the stream reader cuts a file, from the text read.
    FILE* file = ::fmemopen(text.data(), text.size(), "r");
    if (!file)
        return false;
    float speed = 1.0f, delay = 0.0f;
    int count = 1, columns = 0, loops = 0, smooth = 1;
    Vector2<int> size(0, 0);
    std::vector<int> order;
    char line[1000];
    while (std::fgets(line, sizeof line, file)) {
        std::istringstream words(line);
        std::string key, word;
        if (!(words >> key))
            continue;
        std::vector<std::string> values;
        while (words >> word)
            values.push_back(word);
        const std::string first = values.empty() ? std::string() : values[0];
        if (key == "anim_size_columns") {
            scanInt(first, columns);
            columns = std::max(columns, 1);
        } else if (key == "anim_framecount") {
            scanInt(first, count);
            count = std::max(count, 1);
        } else if (key == "anim_framespeed") {
            scanFloat(first, speed);
        } else if (key == "anim_loops") {
            scanInt(first, loops);
        } else if (key == "anim_smooth") {
            scanInt(first, smooth);
        } else if (key == "anim_order") {
            order.clear();
            for (const std::string& v : values) {
                int n = 0;
                if (scanInt(v, n))
                    order.push_back(n);
            }
        } else if (key == "anim_delay_between_loops") {
            scanFloat(first, delay);
        } else if (key == "size") {
            if (values.size() > 0)
                scanInt(values[0], size.x);
            if (values.size() > 1)
                scanInt(values[1], size.y);
            size = Vector2<int>(std::max(size.x, 0), std::max(size.y, 0));
        } else {
            dbg::print(
                "Error reading image metadata file. Unrecognised parameter name: %s. File name: '%s' \n",
                key.c_str(), path.c_str());
        }
    }
    std::fclose(file);
    m_format.m_frame_speed = speed;
    m_format.m_loops = loops != 0;
    m_format.m_delay_between_loops = delay;
    m_format.m_frame_count = count;
    m_format.m_smooth = smooth != 0;
    m_format.m_size = size;
    computeFrames(*this, columns, order, path);
    return true;
}

void MetadataParser::parseCallback(void* payload) {
    const auto* event = static_cast<const json::ParseEvent*>(payload);
    if (!event || !m_format)
        return;
    if (event->type == json::OBJECT_KEY) {
        m_key =
            event->value && event->value->text ? std::string(event->value->text, event->value->length) : "";
        m_size_index = 0;
        return;
    }
    const bool isNumber = event->type == json::INTEGER || event->type == json::FLOAT;
    const bool isBool = event->type == json::TRUE_VALUE || event->type == json::FALSE_VALUE;
    double number = 0.0;
    if (event->value)
        number = event->value->kind == json::Value::Kind::Integer ? double(event->value->integer)
                                                                  : event->value->number;
    const bool arrayToken = event->type == json::ARRAY_BEGIN || event->type == json::ARRAY_END;
    auto bad = [&] { dbg::print("Error parsing image metadata: Bad data for %s!", m_key.c_str()); };

    if (m_key == "anim_size_columns" || m_key == "anim_framecount" || m_key == "anim_framespeed") {
        if (event->type == json::OBJECT_END)
            return;
        if (!isNumber)
            return bad();
        if (m_key == "anim_size_columns")
            m_columns = toInt(number);
        else if (m_key == "anim_framecount")
            m_format->m_frame_count = toInt(number);
        else
            m_format->m_frame_speed = float(number);
    } else if (m_key == "anim_loops" || m_key == "anim_smooth") {
        if (event->type == json::OBJECT_END)
            return;
        if (!isBool)
            return bad();
        (m_key == "anim_loops" ? m_format->m_loops : m_format->m_smooth) = event->type == json::TRUE_VALUE;
    } else if (m_key == "anim_order") {
        if (event->type == json::OBJECT_END || arrayToken)
            return;
        if (!isNumber)
            return bad();
        // One more than the cap, so that computeFrames sees the description went past it.
        if (m_order.size() <= std::size_t(kMaxAnimationFrames))
            m_order.push_back(toInt(number));
    } else if (m_key == "anim_delay_between_loops") {
        if (event->type == json::OBJECT_END)
            return;
        // Seconds as a number, or true for one second as older descriptions wrote it.
        if (isNumber)
            m_format->m_delay_between_loops = float(number);
        else if (isBool)
            m_format->m_delay_between_loops = event->type == json::TRUE_VALUE ? 1.0f : 0.0f;
        else
            bad();
    } else if (m_key == "size") {
        if (event->type == json::ARRAY_BEGIN) {
            m_size_index = 0;
            return;
        }
        if (event->type == json::OBJECT_END || event->type == json::ARRAY_END)
            return;
        if (!isNumber)
            return bad();
        // Width and height by position in the array: [0, 32] is width 0, height 32.
        if (m_size_index == 0)
            m_format->m_size.x = toInt(number);
        else if (m_size_index == 1)
            m_format->m_size.y = toInt(number);
        ++m_size_index;
    }
}

bool Image::loadMetadataJson(const std::string& path) {
    std::string text;
    if (!readMetadataFile(path, text))
        return false;
    m_format.m_size = Vector2<int>(0, 0);
    MetadataParser parser;
    parser.m_format = &m_format;
    // A syntax error does not fail the load: the values before it have been applied.
    json::parse(text, evt::memberCallback(&parser, &MetadataParser::parseCallback));
    // A frame count below 1 would leave the sheet without cells.
    m_format.m_frame_count = std::max(m_format.m_frame_count, 1);
    computeFrames(*this, parser.m_columns, parser.m_order, path);
    return true;
}

} // namespace image
