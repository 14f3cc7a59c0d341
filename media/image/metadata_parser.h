#pragma once

#include <string>
#include <vector>

namespace image {

struct ImageFormat;

/// Parse state of one JSON animation description.
struct MetadataParser {
    std::vector<int> m_order;        ///< frame order as listed
    std::string m_key;               ///< last key seen
    ImageFormat* m_format = nullptr; ///< the format being described
    int m_columns = 0;               ///< 0 when not given
    int m_size_index = 0;            ///< position inside the current "size" array

    /// Applies one `json::ParseEvent` (passed as void*).
    void parseCallback(void* event);
};

} // namespace image
