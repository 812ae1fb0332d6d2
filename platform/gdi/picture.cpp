// Picture decoding through the system's image libraries: libpng, libjpeg, giflib and stb_image's
// BMP reader, each behind a size check, and PNG encoding for screenshots.
#include "platform/gdi/picture.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

// stb_image is a header-only library: its BMP reader alone is compiled here, once, for this file.
// Pictures are kept in memory, and its own limit matches ours.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 4096
#include <stb_image.h>

namespace gdi {

namespace {

static_assert(STBI_MAX_DIMENSIONS == kMaxPictureSide, "stb_image's limit is the picture limit");
static_assert(std::endian::native == std::endian::little,
              "pixels are read and written as little-endian 32-bit words");

// A decoded frame before transparency is resolved: 0xAARRGGBB.
struct Rgba {
    PixelBuffer pixels;
    // Says whether the top byte of the pixels means anything. Where it is false, as for JPEG, that
    // byte may hold whatever the library left there, and DecodePictureWithMask clears it.
    bool hasAlpha = false;
};

std::optional<Rgba> Fail(std::string* error, std::string message) {
    if (error)
        *error = std::move(message);
    return std::nullopt;
}

// Takes 64-bit values so that unsigned PNG and JPEG sizes and signed BMP sizes are all compared
// without wrapping. At the limit of 4096 by 4096, a picture of four-byte pixels takes 64 MiB.
bool SizeAllowed(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

std::string TooLarge(long long width, long long height) {
    return "picture of " + std::to_string(width) + "x" + std::to_string(height) +
           " pixels is empty or larger than " + std::to_string(kMaxPictureSide) + "x" +
           std::to_string(kMaxPictureSide);
}

const unsigned char* Bytes(std::string_view bytes) {
    return reinterpret_cast<const unsigned char*>(bytes.data());
}

// PNG, through libpng's simplified interface, which keeps its error recovery to itself.
std::optional<Rgba> DecodePng(std::string_view bytes, std::string* error) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Fail(error, std::string("damaged PNG: ") + image.message);
    if (!SizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        return Fail(error, TooLarge(image.width, image.height));
    }
    // The file's format has to be read before it is overwritten with the one wanted. BGRA bytes
    // form 0xAARRGGBB when read as a little-endian word: 10 20 30 FF is 0xFF302010.
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_BGRA;
    Rgba result{PixelBuffer(static_cast<int>(image.width), static_cast<int>(image.height)),
                hasAlpha};
    // The zero row stride means tightly packed rows, and the null background goes with a format
    // that keeps alpha. libpng frees its own state here, on success and on failure, so only the
    // early return for a bad size calls png_image_free.
    if (!png_image_finish_read(&image, nullptr, result.pixels.Data(), 0, nullptr))
        return Fail(error, std::string("damaged PNG: ") + image.message);
    return result;
}

// JPEG, through libjpeg. Its errors leave by longjmp, so everything the decoder touches lives
// in one heap object made before setjmp, and nothing with a destructor is made after it.
struct JpegState {
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    // libjpeg fills in for missing data at the end of a file with only a warning, so the picture
    // would look finished; this flag turns that into a failure.
    bool truncated = false;
    Rgba result;
};

JpegState* StateOf(j_common_ptr info) {
    return static_cast<JpegState*>(info->client_data);
}

// The text is formatted while the decoder still exists, and into the state, so that it outlasts
// the jump and jpeg_destroy_decompress.
[[noreturn]] void OnJpegError(j_common_ptr info) {
    JpegState* state = StateOf(info);
    (*info->err->format_message)(info, state->message);
    std::longjmp(state->jump, 1);
}

// Levels below zero are warnings. This replaces libjpeg's own handler, so other warnings and trace
// messages are dropped and decoding goes on.
void OnJpegMessage(j_common_ptr info, int level) {
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        StateOf(info)->truncated = true;
}

// A progressive file can hold any number of scans, each costing a pass over the picture.
void OnJpegProgress(j_common_ptr info) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number <= 500)
        return;
    JpegState* state = StateOf(info);
    std::snprintf(state->message, sizeof state->message, "too many scans");
    std::longjmp(state->jump, 1);
}

std::optional<Rgba> DecodeJpeg(std::string_view bytes, std::string* error) {
    const auto state = std::make_unique<JpegState>();
    JpegState* s = state.get();
    // The order of the set-up matters. The error handlers and client_data come before setjmp, as
    // later calls may fail, and jpeg_create_decompress keeps those two fields while clearing the
    // rest, so the progress monitor and the memory limit are set after it.
    s->info.err = jpeg_std_error(&s->errors);
    s->errors.error_exit = OnJpegError;
    s->errors.emit_message = OnJpegMessage;
    s->info.client_data = s;
    if (setjmp(s->jump)) {
        jpeg_destroy_decompress(&s->info);
        return Fail(error, std::string("damaged JPEG: ") + s->message);
    }
    jpeg_create_decompress(&s->info);
    s->progress.progress_monitor = OnJpegProgress;
    s->info.progress = &s->progress;
    s->info.mem->max_memory_to_use = 256L * 1024 * 1024;
    jpeg_mem_src(&s->info, Bytes(bytes), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&s->info, TRUE);
    if (!SizeAllowed(s->info.image_width, s->info.image_height)) {
        const std::string message = TooLarge(s->info.image_width, s->info.image_height);
        jpeg_destroy_decompress(&s->info);
        return Fail(error, message);
    }
    // libjpeg turns YCCK into CMYK but neither into RGB, so both are taken as CMYK and converted
    // below. Others are asked for as BGRX, whose fourth byte has no meaning. Both formats are four
    // bytes a pixel, so rows can be written straight into the buffer.
    const bool cmyk = s->info.jpeg_color_space == JCS_CMYK || s->info.jpeg_color_space == JCS_YCCK;
    s->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    jpeg_start_decompress(&s->info);
    s->result.pixels = PixelBuffer(static_cast<int>(s->info.output_width),
                                   static_cast<int>(s->info.output_height));
    while (s->info.output_scanline < s->info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            s->result.pixels.Row(static_cast<int>(s->info.output_scanline)));
        jpeg_read_scanlines(&s->info, &row, 1);
    }
    jpeg_finish_decompress(&s->info);
    jpeg_destroy_decompress(&s->info);
    // Checked only after the whole read, because the end-of-data warning can come at any point of
    // it.
    if (s->truncated)
        return Fail(error, "truncated JPEG");
    // CMYK files come as four bytes C, M, Y, K, stored inverted as the writers of such files do.
    PixelBuffer& pixels = s->result.pixels;
    for (int y = 0; cmyk && y < pixels.Height(); ++y) {
        std::uint32_t* row = pixels.Row(y);
        for (int x = 0; x < pixels.Width(); ++x) {
            const std::uint32_t v = row[x];
            // With inverted values 255 means no ink, so a colour channel is the product of its ink
            // value and K. C = 200 and K = 128 give red 200 * 128 / 255 = 100. The top byte ends
            // up zero.
            const std::uint32_t c = v & 0xFF, m = (v >> 8) & 0xFF, yy = (v >> 16) & 0xFF,
                                k = v >> 24;
            row[x] = ((c * k / 255) << 16) | ((m * k / 255) << 8) | (yy * k / 255);
        }
    }
    return std::move(s->result);
}

// GIF, through giflib, reading records up to the first image only.
struct GifInput {
    std::string_view bytes;
    std::size_t position = 0;
};

// Gives giflib at most what is left. At the end of the input it returns 0, fewer than asked for,
// which giflib reports as a read error. The position never passes the end, so the subtraction
// can't wrap.
int ReadGif(GifFileType* file, GifByteType* buffer, int length) {
    auto* input = static_cast<GifInput*>(file->UserData);
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(length, 0)),
                                       input->bytes.size() - input->position);
    std::memcpy(buffer, input->bytes.data() + input->position, count);
    input->position += count;
    return static_cast<int>(count);
}

struct GifCloser {
    void operator()(GifFileType* file) const {
        int ignored = 0;
        DGifCloseFile(file, &ignored);
    }
};

std::string GifError(int code) {
    const char* text = GifErrorString(code);
    return std::string("damaged GIF: ") + (text ? text : "unknown error");
}

std::optional<Rgba> DecodeGif(std::string_view bytes, std::string* error) {
    GifInput input{bytes};
    int code = 0;
    std::unique_ptr<GifFileType, GifCloser> file(DGifOpen(&input, ReadGif, &code));
    if (!file)
        return Fail(error, GifError(code));
    auto failed = [&]() { return Fail(error, GifError(file->Error)); };

    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file.get(), &type) == GIF_ERROR)
            return failed();
        if (type == TERMINATE_RECORD_TYPE)
            return Fail(error, "GIF without an image");
        if (type == EXTENSION_RECORD_TYPE) {
            int function = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(file.get(), &function, &block) == GIF_ERROR)
                return failed();
            // block[0] is the length of the block, so a value of at least 4 makes block[4]
            // readable. Bytes 04 01 00 00 05 have the flag bit set and make index 5 transparent. A
            // later extension of this kind replaces the setting, or clears it.
            if (function == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
                transparent = (block[1] & 1) ? block[4] : -1;
            // The rest of the extension's blocks must be read until giflib gives null, or the next
            // record type would be read from the middle of the data.
            while (block) {
                if (DGifGetExtensionNext(file.get(), &block) == GIF_ERROR)
                    return failed();
            }
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
    }
    if (DGifGetImageDesc(file.get()) == GIF_ERROR)
        return failed();
    const GifImageDesc& frame = file->Image;
    if (!SizeAllowed(frame.Width, frame.Height))
        return Fail(error, TooLarge(frame.Width, frame.Height));
    // Without a screen size, the canvas reaches to the frame's far edges: Left 10 and Width 20
    // give 30. The canvas is checked apart from the frame, as either can be too large on its own.
    const int width = file->SWidth > 0 ? file->SWidth : frame.Left + frame.Width;
    const int height = file->SHeight > 0 ? file->SHeight : frame.Top + frame.Height;
    if (!SizeAllowed(width, height))
        return Fail(error, TooLarge(width, height));
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : file->SColorMap;
    if (!colours)
        return Fail(error, "damaged GIF: no colour table");

    // The canvas starts transparent: a first frame smaller than the screen leaves the rest clear.
    Rgba result{PixelBuffer(width, height, 0), true};
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    // Clips the frame to the canvas: at Left 90 on a canvas 100 wide, a 20-pixel line fills only x
    // 90 to 99. Transparent pixels leave the canvas clear, and an index beyond the palette is
    // drawn opaque black.
    auto drawRow = [&](int row) {
        const int y = frame.Top + row;
        if (y < 0 || y >= height)
            return;
        std::uint32_t* out = result.pixels.Row(y);
        for (int column = 0; column < frame.Width; ++column) {
            const int x = frame.Left + column;
            if (x < 0 || x >= width)
                continue;
            const int index = line[static_cast<std::size_t>(column)];
            if (index == transparent)
                continue;
            if (index >= colours->ColorCount) {
                out[x] = 0xFF000000u;
                continue;
            }
            const GifColorType& c = colours->Colors[index];
            out[x] =
                0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
        }
    };
    // Lines are read even when they fall outside the canvas, since the compressed data can be
    // decoded only in sequence.
    auto readRow = [&](int row) {
        if (DGifGetLine(file.get(), line.data(), frame.Width) == GIF_ERROR)
            return false;
        drawRow(row);
        return true;
    };
    if (frame.Interlace) {
        // The four passes of an interlaced image fill in each other's gaps. With 10 rows, the
        // lines arrive for rows 0 and 8, then 4, then 2 and 6, then 1, 3, 5, 7 and 9.
        static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) {
                if (!readRow(row))
                    return failed();
            }
        }
    } else {
        for (int row = 0; row < frame.Height; ++row) {
            if (!readRow(row))
                return failed();
        }
    }
    return result;
}

// BMP, through stb_image's reader, which covers the uncompressed depths (1 to 32 bits, bit
// fields) and needs no other library. It reads past the end of a truncated file as zeros and
// takes the pixel memory before it reads any pixel, so the header is checked here first: the
// size, and that the palette and every row the header announces lie inside the file.
// Run-length compressed files, which it does not read, are refused by name.
std::optional<Rgba> DecodeBmp(std::string_view bytes, std::string* error) {
    // Builds a little-endian number from its highest byte down, so 28 00 00 00 gives 40. It checks
    // no bounds: callers must know that the bytes exist.
    auto le = [&](std::size_t offset, int size) {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = (value << 8) | Bytes(bytes)[offset + static_cast<std::size_t>(i)];
        return value;
    };
    if (bytes.size() < 26)
        return Fail(error, "truncated BMP");
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
        return Fail(error, "BMP file too large");
    const std::uint32_t headerSize = le(14, 4);
    const bool core = headerSize == 12;
    if (!core && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return Fail(error,
                    "damaged BMP: unknown header of " + std::to_string(headerSize) + " bytes");
    if (bytes.size() < 14 + headerSize)
        return Fail(error, "truncated BMP");
    long long width = 0, height = 0;
    std::uint32_t bitsPerPixel = 0, compression = 0;
    if (core) {
        width = le(18, 2);
        height = le(20, 2);
        bitsPerPixel = le(24, 2);
    } else {
        width = static_cast<std::int32_t>(le(18, 4));
        height = static_cast<std::int32_t>(le(22, 4));
        bitsPerPixel = le(28, 2);
        compression = le(30, 4);
    }
    // A negative height marks rows stored top down. It is negated in 64 bits, where even the
    // lowest 32-bit value has a positive counterpart. A negative width is refused by the size
    // check.
    const long long rows = height < 0 ? -height : height;
    if (!SizeAllowed(width, rows))
        return Fail(error, TooLarge(width, rows));
    if (compression == 1 || compression == 2)
        return Fail(error, "run-length compressed BMP is not supported");
    if (compression != 0 && compression != 3 && compression != 6)
        return Fail(error, "damaged BMP: unknown compression " + std::to_string(compression));
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 &&
        bitsPerPixel != 24 && bitsPerPixel != 32)
        return Fail(error, "damaged BMP: " + std::to_string(bitsPerPixel) + " bits a pixel");
    const std::uint64_t dataOffset = le(10, 4);
    // Rows are padded to four bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16. The offset
    // is compared with the file size before it is subtracted, so the difference can't wrap.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    if (dataOffset < 14 + headerSize || dataOffset > bytes.size() ||
        rowBytes * static_cast<std::uint64_t>(rows) > bytes.size() - dataOffset)
        return Fail(error, "truncated BMP");

    int decodedWidth = 0, decodedHeight = 0, channels = 0;
    // Four channels are asked for, so each pixel comes as R, G, B, A; channels still tells how
    // many the file had, which decides hasAlpha.
    stbi_uc* decoded = stbi_load_from_memory(Bytes(bytes), static_cast<int>(bytes.size()),
                                             &decodedWidth, &decodedHeight, &channels, 4);
    if (!decoded)
        return Fail(error, std::string("damaged BMP: ") + stbi_failure_reason());
    std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> owned(decoded, &stbi_image_free);
    if (decodedWidth != width || decodedHeight != rows)
        return Fail(error, "damaged BMP: its size does not match its header");
    Rgba result{PixelBuffer(decodedWidth, decodedHeight), channels == 4};
    const stbi_uc* in = decoded;
    for (int y = 0; y < decodedHeight; ++y) {
        std::uint32_t* row = result.pixels.Row(y);
        for (int x = 0; x < decodedWidth; ++x, in += 4)
            row[x] = (static_cast<std::uint32_t>(in[3]) << 24) |
                     (static_cast<std::uint32_t>(in[0]) << 16) |
                     (static_cast<std::uint32_t>(in[1]) << 8) | in[2];
    }
    return result;
}

// The first bytes alone choose the decoder. A file shorter than a signature compares unequal and
// falls through to the final message.
std::optional<Rgba> DecodeAny(std::string_view bytes, std::string* error) {
    auto startsWith = [&](std::string_view prefix) {
        return bytes.substr(0, prefix.size()) == prefix;
    };
    if (startsWith("\x89PNG\r\n\x1a\n"))
        return DecodePng(bytes, error);
    if (startsWith("\xFF\xD8\xFF"))
        return DecodeJpeg(bytes, error);
    if (startsWith("GIF87a") || startsWith("GIF89a"))
        return DecodeGif(bytes, error);
    if (startsWith("BM"))
        return DecodeBmp(bytes, error);
    return Fail(error,
                bytes.empty() ? "empty picture file" : "not a GIF, JPEG, BMP or PNG picture");
}

std::uint32_t OntoWhite(std::uint32_t argb) {
    const std::uint32_t alpha = argb >> 24;
    if (alpha == 0xFF)
        return argb & 0xFFFFFFu;
    // Weighs the colour against white, with 127 added to round to the nearest. Colour 100 at alpha
    // 128 gives (12800 + 32385 + 127) / 255 = 177; alpha 0 gives 255.
    auto blend = [&](int shift) {
        const std::uint32_t c = (argb >> shift) & 0xFF;
        return ((c * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
    };
    return blend(16) | blend(8) | blend(0);
}

} // namespace

std::optional<DecodedPicture> DecodePictureWithMask(std::string_view bytes, std::string* error) {
    std::optional<Rgba> decoded = DecodeAny(bytes, error);
    if (!decoded)
        return std::nullopt;
    DecodedPicture picture{std::move(decoded->pixels), std::nullopt};
    PixelBuffer& pixels = picture.pixels;
    if (!decoded->hasAlpha) {
        for (int y = 0; y < pixels.Height(); ++y) {
            std::uint32_t* row = pixels.Row(y);
            for (int x = 0; x < pixels.Width(); ++x)
                row[x] &= 0xFFFFFFu;
        }
        return picture;
    }
    bool transparent = false;
    PixelBuffer mask(pixels.Width(), pixels.Height(), 0);
    for (int y = 0; y < pixels.Height(); ++y) {
        std::uint32_t* row = pixels.Row(y);
        for (int x = 0; x < pixels.Width(); ++x) {
            // Alpha under 0x80 makes a pixel transparent in the mask; from 0x80 up it counts as
            // solid, with its colour blended onto white. The test comes first because OntoWhite
            // drops the alpha.
            if ((row[x] >> 24) < 0x80) {
                mask.Set(x, y, 0xFFFFFFu);
                transparent = true;
            }
            row[x] = OntoWhite(row[x]);
        }
    }
    if (transparent)
        picture.mask = std::move(mask);
    return picture;
}

// Drops the mask, so transparent parts show as white or as blended with it.
std::optional<PixelBuffer> DecodePicture(std::string_view bytes, std::string* error) {
    std::optional<DecodedPicture> picture = DecodePictureWithMask(bytes, error);
    if (!picture)
        return std::nullopt;
    return std::move(picture->pixels);
}

// The string out is left as it was when the picture is empty or the first pass fails, and emptied
// when the second pass fails.
bool EncodePng(const PixelBuffer& pixels, std::string& out) {
    if (pixels.Width() <= 0 || pixels.Height() <= 0)
        return false;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(pixels.Width()) * pixels.Height() * 3);
    std::size_t at = 0;
    for (int y = 0; y < pixels.Height(); ++y) {
        const std::uint32_t* row = pixels.Row(y);
        for (int x = 0; x < pixels.Width(); ++x) {
            rgb[at++] = static_cast<unsigned char>(row[x] >> 16);
            rgb[at++] = static_cast<unsigned char>(row[x] >> 8);
            rgb[at++] = static_cast<unsigned char>(row[x]);
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(pixels.Width());
    image.height = static_cast<png_uint_32>(pixels.Height());
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With no buffer, libpng only works out how many bytes the file takes; the second call writes
    // them and sets size to the number used, to which the string is then cut.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        return false;
    out.resize(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr)) {
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

} // namespace gdi
