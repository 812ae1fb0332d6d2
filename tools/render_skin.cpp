// Reading a skin on the PC as the device will: its file, its section, and the pictures it tries.
#include "tools/render_skin.h"

#include "platform/gdi/picture.h"
#include "platform/shell/image_file.h"
#include "platform/text/wide.h"
#include "talvo/skin/skin_file.h"
#include "talvo/skin/skin_style.h"
#include "talvo/util/util.h"
#include "tools/host_files.h"
#include "tools/quoted_text.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace {

// The longest device path the program keeps for a skin, as its settings hold it.
constexpr std::size_t kLongestSkinPath = 259;
// The device reads a line of a skin up to this many characters and skips the rest of it.
constexpr std::size_t kSkinLineLength = 259;

constexpr std::array<std::u16string_view, 3> kPictureExtensions{u"gif", u"jpg", u"bmp"};

bool IsForbiddenInDeviceName(char16_t c) {
    return c < 0x20 || std::u16string_view(u"<>:\"|/\\*?").find(c) != std::u16string_view::npos;
}

// The lines of a skin file as the device reads them: split at line feeds, each cut to the length
// the device reads of it.
std::vector<std::string_view> SkinLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        lines.push_back(line.substr(0, kSkinLineLength));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

bool IsTalvoHeader(std::string_view line) {
    return line.starts_with("[Talvo]");
}

// The value of key in the first [Talvo] section, as the device finds it: the first line of the
// section whose text before its first "=" is the key exactly.
std::optional<std::string_view> SectionValue(const std::vector<std::string_view>& lines,
                                             std::string_view key) {
    auto line = std::find_if(lines.begin(), lines.end(), IsTalvoHeader);
    if (line == lines.end())
        return std::nullopt;
    for (++line; line != lines.end() && !line->starts_with('['); ++line) {
        const std::size_t equals = line->find('=');
        if (equals != std::string_view::npos && line->substr(0, equals) == key)
            return line->substr(equals + 1);
    }
    return std::nullopt;
}

// The number a skin value holds, read by the program's own reader. The file is one byte a
// character, as the device reads it.
LONG OptionOf(const std::vector<std::string_view>& lines) {
    const std::optional<std::string_view> value = SectionValue(lines, "Option");
    if (!value)
        return 0;
    std::u16string wide;
    for (const char c : *value)
        wide.push_back(static_cast<unsigned char>(c));
    return ParseSkinInteger(wide.c_str());
}

// The host file in folder that the device finds for name: the name as spelled when it is there,
// else the first name in byte order that differs from it only in case.
// An empty folder is the working folder, and its files are named without it.
std::optional<std::filesystem::path> FindInFolder(const std::filesystem::path& folder,
                                                  const std::u16string& name) {
    std::error_code failed;
    const std::filesystem::path exact = folder / WideToUtf8(name);
    if (std::filesystem::is_regular_file(exact, failed))
        return exact;
    std::optional<std::string> best;
    const std::filesystem::path listed = folder.empty() ? std::filesystem::path(".") : folder;
    for (const auto& entry : std::filesystem::directory_iterator(listed, failed)) {
        const std::string found = entry.path().filename().string();
        if ((!best || found < *best) && WideEqualNoCase(Utf8ToWide(found), name) &&
            entry.is_regular_file(failed))
            best = found;
    }
    if (!best)
        return std::nullopt;
    return folder / *best;
}

// Why a picture file does not load on the device, or nothing when it does.
std::optional<std::string> PictureProblem(const std::string& bytes, bool bmpOnly) {
    if (bytes.size() > shell::kImageFileLimit)
        return "it is larger than " + std::to_string(shell::kImageFileLimit >> 20) +
               " MiB, the most the device reads of a picture";
    if (bmpOnly && !bytes.starts_with("BM"))
        return std::string("it is not a BMP picture, and a .bmp name is read as BMP only");
    std::string why;
    if (!gdi::DecodePicture(bytes, &why))
        return why;
    return std::nullopt;
}

// Tries the names of one picture as the device does, in turn; the first that loads is copied.
// False, with the error set, when one of them is there but does not load.
bool AddPicture(const std::filesystem::path& folder, const std::u16string& stem, HostSkin& skin) {
    for (const std::u16string_view extension : kPictureExtensions) {
        const std::u16string name = stem + std::u16string(extension);
        skin.lookedUp.push_back(WideToUtf8(name));
        const std::optional<std::filesystem::path> file = FindInFolder(folder, name);
        if (!file)
            continue;
        HostFile read = ReadHostFile(file->string());
        if (!read.error.empty()) {
            skin.error = read.error;
            return false;
        }
        if (const auto problem = PictureProblem(read.bytes, extension == u"bmp")) {
            skin.error = file->string() + ": the device cannot load this picture: " + *problem;
            return false;
        }
        skin.files.push_back(SkinFileCopy{file->filename().string(), std::move(read.bytes)});
        // The names after the one that loads are never looked at.
        return true;
    }
    return true;
}

} // namespace

HostSkin ReadHostSkin(const std::string& path) {
    HostSkin skin;
    HostFile file = ReadHostFile(path);
    if (!file.error.empty()) {
        skin.error = file.error;
        return skin;
    }
    const std::filesystem::path host(path);
    const std::string hostName = host.filename().string();
    const std::optional<std::u16string> name = WideOfUtf8(hostName);
    if (!name || name->empty() ||
        std::any_of(name->begin(), name->end(), IsForbiddenInDeviceName)) {
        skin.error = path + ": the device cannot name this file (a name of UTF-8 text without " +
                     "control characters or any of < > : \" | / \\ * ?)";
        return skin;
    }
    const std::u16string devicePath = Utf8ToWide(kDeviceSkinFolder) + *name;
    if (devicePath.size() > kLongestSkinPath) {
        skin.error = path + ": the name is too long: on the device the skin's path would be " +
                     std::to_string(devicePath.size()) + " characters, and a skin's may be " +
                     std::to_string(kLongestSkinPath);
        return skin;
    }
    const std::string_view text = file.bytes;
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF") ||
        text.find('\0') != std::string_view::npos) {
        skin.error = path + ": the file is not one byte a character (UTF-16 text?); the device " +
                     "reads a skin's lines as single bytes and would find no [Talvo] section";
        return skin;
    }
    const std::vector<std::string_view> lines = SkinLines(text);
    if (std::none_of(lines.begin(), lines.end(), IsTalvoHeader)) {
        skin.error = path + ": no line starts with [Talvo], so the device reads none of its " +
                     "colours, margins, options or fonts";
        return skin;
    }
    const LONG option = OptionOf(lines);
    skin.lookedUp.push_back(hostName);
    skin.files.push_back(SkinFileCopy{hostName, std::move(file.bytes)});

    // The pictures' names are the skin's with its last three characters replaced, and for the
    // second picture a "2" before the fourth last, when the path has room for it.
    const std::filesystem::path folder = host.parent_path();
    if (name->size() >= 3 && !AddPicture(folder, name->substr(0, name->size() - 3), skin))
        return skin;
    const bool secondFits =
        name->size() >= 4 && devicePath.size() + 1 < static_cast<std::size_t>(kPathSize);
    if ((static_cast<DWORD>(option) & kSkinOptionSecondPicture) && secondFits) {
        const std::u16string stem =
            name->substr(0, name->size() - 4) + u"2" + name->substr(name->size() - 4, 1);
        AddPicture(folder, stem, skin);
    }
    return skin;
}
