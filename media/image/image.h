#pragma once
// Decoded images and the loaders that make them. An image is found by name through a cache that
// `Image::registerPathForImages` fills ("img/RD_Torso" -> the best file for it, ".raw" before ".pvr"
// before ".jpg" before ".png"); `Image::load` decodes that file and applies the animation description
// (".metadata.txt" or ".metadata.json") that lies beside it. Main thread only: the cache and the string
// helpers it uses are shared.

#include "core/matrix4.h"
#include "media/image/font_format.h"
#include "media/image/image_format.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace image {

/// Magic of RAW files.
inline constexpr char raw_id[4] = {'V', 'T', 'R', 'I'};

/// The most animation frames (and frame-order entries) a description may give an image; fewer when
/// the image has fewer pixels, since a frame is at least one pixel of the sheet.
inline constexpr int kMaxAnimationFrames = 16384;
/// The largest animation description read, in bytes (they are a few lines).
inline constexpr std::uint64_t kMaxMetadataBytes = 1u << 20;

class Image {
public:
    /// File kinds, compared as ranks: the lowest is preferred.
    enum FileFormat { NONE = 0, RAW = 1, PVR = 2, JPG = 3, PNG = 4, METADATA = 5 };

    /// What is known of one image name.
    struct FileInfo {
        std::string m_name;          ///< chosen image file's name without folder and suffix
        std::string m_path;          ///< chosen image file's normalised path
        std::string m_metadata_path; ///< animation description's path; empty when none
        FileFormat m_file_format = NONE;
    };

    ImageFormat m_format;
    std::vector<unsigned char> m_data;    ///< pixel rows, bottom row first, each padded to the alignment;
                                          ///< for PVRTC the compressed top level
    std::vector<Matrix4<float>> m_frames; ///< one texture matrix per animation step; empty = one step

    /// Image name -> file, filled by registering folders; it only grows.
    static std::map<std::string, FileInfo> m_file_info_cache;

    /// Registers every image file and description of a folder (relative to every search path, or
    /// absolute) under keys that start with the folder name as given.
    static void registerPathForImages(const std::string& folder, bool recurse);
    /// The same for one absolute folder, keys starting with `prefix` (empty: bare file names).
    static void registerAbsPathForImages(const std::string& folder, const std::string& prefix, bool recurse);
    /// The cache entry for a key, a key with its suffix, or a bare file name; null when unknown.
    static FileInfo* findImageInCache(const std::string& name);

    /// Reads and decodes the file chosen for the name, then applies its description. With `report`,
    /// a name not in the cache is reported through dbg::print. A file that is there but cannot be
    /// read or decoded is logged with its path, once per run.
    bool load(const std::string& name, bool report);

    /// Decoders of one file kind held in memory; false (image unchanged) for data they refuse.
    bool loadRAW(const unsigned char* data, unsigned int size);
    bool loadPVR(const unsigned char* data, unsigned int size);
    bool loadPNG(const unsigned char* data, unsigned int size);
    bool loadJPG(const unsigned char* data, unsigned int size);

    /// Applies an animation description: the JSON form when the lower-cased path contains ".json".
    bool loadMetadata(const std::string& path);
    bool loadMetadataTxt(const std::string& path);
    bool loadMetadataJson(const std::string& path);

    /// Renders one line of text (see the lines form).
    bool loadText(const std::string& text, const FontFormat& style);
    /// Renders lines into this image as RGBA (premultiplied), bottom row first, line 0 on top. False
    /// when no font of that name exists or no bitmap could be made; the image is then unchanged.
    bool loadText(const std::vector<std::string>& lines, const FontFormat& style);

    /// Empties the pixels, copies the format and sizes the pixels (zero bytes) to its data size.
    void create(const ImageFormat& format);
    /// Empties the pixels and resets the format to its defaults (the PVR header words stay).
    void releaseData();
};

/// Splits a file name into base and kind by its suffix (case-insensitive); `NONE` leaves base alone.
Image::FileFormat parseImageName(const std::string& name, std::string& base);

/// Texture matrix showing cell n of a sheet of {columns, rows} cells, numbered left to right from the top.
Matrix4<float> compute_matrix_for_frame(int n, const Vector2<int>& grid);

} // namespace image
