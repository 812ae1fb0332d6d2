// Read-only inspection of the open menus, as data and as the text of the device's "dump menu".
#include "platform/menus/menu_tracker.h"

#include <cstdio>

namespace menus {
namespace {

// Reads the open menus of all trackers and turns them into plain data or text, without changing
// them. OpenMenus copies the levels out while it holds the trackers' lock. FormatOpenMenus works
// on that copy alone, writing one line per level and one indented line per entry, with the helpers
// here supplying the words, numbers and quoting.
std::string Number(ULONG_PTR value) {
    char buffer[32];
    // Small values such as command identifiers stay decimal, larger ones such as handles go to
    // hex: 100 prints as 100, 65536 as 0x10000.
    if (value <= 0xFFFF)
        std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(value));
    else
        std::snprintf(buffer, sizeof buffer, "0x%llx", static_cast<unsigned long long>(value));
    return buffer;
}

std::string Quoted(const WideStr& text) {
    std::string result = "\"";
    for (char c : WideToUtf8(text)) {
        // Escaping the line feed keeps each entry on one line of the dump, and escaping quotes and
        // backslashes keeps the end of the text unambiguous.
        switch (c) {
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        default:
            result += c;
            break;
        }
    }
    return result + "\"";
}

std::string Rect(const RECT& r) {
    return "x=" + std::to_string(r.left) + " y=" + std::to_string(r.top) +
           " w=" + std::to_string(r.right - r.left) + " h=" + std::to_string(r.bottom - r.top);
}

std::string KindWord(const OpenEntry& entry) {
    switch (entry.kind) {
    case EntryKind::String:
        return "string";
    case EntryKind::Popup:
        return "popup";
    case EntryKind::Separator:
        return "separator";
    case EntryKind::OwnerDraw:
        break;
    }
    // An owner-drawn entry can carry a second type bit, which the kind alone does not show. The
    // separator bit is tested first, so it wins when both are set.
    if (entry.type & MF_SEPARATOR)
        return "ownerdraw+separator";
    if (entry.type & MF_POPUP)
        return "ownerdraw+popup";
    return "ownerdraw";
}

} // namespace

std::vector<OpenLevel> OpenMenus() {
    std::vector<OpenLevel> levels;
    // Held for the whole walk, because each tracker adds and removes levels under this same lock.
    std::lock_guard guard(detail::TrackersLock());
    // A menu that has been ended is closed for the user, though its thread may still be busy
    // in the handler that ended it before it takes the windows down.
    for (const detail::Tracker* tracker : detail::Trackers())
        if (!tracker->Ended())
            tracker->Describe(levels);
    return levels;
}

std::string FormatOpenMenus() {
    std::string out;
    const auto levels = OpenMenus();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        out.append("level ")
            .append(std::to_string(i))
            .append(" ")
            .append(Rect(levels[i].rect))
            .append("\n");
        for (std::size_t p = 0; p < levels[i].entries.size(); ++p) {
            const OpenEntry& entry = levels[i].entries[p];
            std::string line = "  ";
            line.append(std::to_string(p)).append(" ").append(KindWord(entry));
            if (entry.kind == EntryKind::OwnerDraw)
                line.append(" data=").append(Number(entry.itemData));
            else if (entry.kind != EntryKind::Separator)
                line.append(" ").append(Quoted(entry.text));
            // The type is tested as well as the kind, since an owner-drawn separator has the kind
            // OwnerDraw and would otherwise print an id.
            if (entry.kind != EntryKind::Separator && !(entry.type & MF_SEPARATOR))
                line.append(" id=").append(Number(entry.id));
            line.append(" ").append(Rect(entry.rect));
            if (entry.highlighted)
                line += " highlighted";
            if (entry.grayed)
                line += " grayed";
            if (entry.checked)
                line += " checked";
            if (entry.open)
                line += " open";
            if (!entry.visible)
                line += " hidden";
            if (entry.kind == EntryKind::OwnerDraw)
                line.append(" drawn=").append(Quoted(entry.DrawnTextsJoined()));
            out += line + "\n";
        }
    }
    return out;
}

} // namespace menus
