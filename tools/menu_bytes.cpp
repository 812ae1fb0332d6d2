// Menu files as bytes: the program's reader and writer over memory, and the damage walk.
#include "tools/menu_bytes.h"

#include "talvo/menu/memory_menu_nodes.h"
#include "talvo/menu/menu_file.h"
#include "talvo/menu/menu_tree.h"
#include "tools/quoted_text.h"

#include <memory>

namespace {

// ReadMenuBytes and BuildMenuBytes each start from a fresh tree of this kind, so nothing carries
// over from one file to the next.
std::unique_ptr<MenuTree> NewTree() {
    return std::make_unique<MenuTree>(nullptr, std::make_unique<MemoryMenuNodes>());
}

// The line is left as MenuTextEntry sets it, since an entry read from bytes comes from no line of
// text.
MenuTextEntry EntryOf(const MenuItem& item, int depth) {
    MenuTextEntry entry;
    entry.depth = depth;
    entry.kind = item.kind;
    entry.caption = item.caption.Text();
    entry.path = item.path.Text();
    entry.parameter = item.parameter.Text();
    return entry;
}

// The entries of root's subtree in pre-order, walked without recursion.
std::vector<MenuTextEntry> EntriesBelow(const MenuTree& tree, HTREEITEM root) {
    std::vector<MenuTextEntry> entries;
    const MenuNodes& nodes = *tree.nodes;
    HTREEITEM node = root;
    int depth = 0;
    while (node) {
        // A node without an item adds no entry, but its children are still walked and still count
        // it as a level.
        if (const MenuItem* item = tree.ItemOfNode(node))
            entries.push_back(EntryOf(*item, depth));
        if (HTREEITEM child = nodes.FirstChild(node)) {
            node = child;
            ++depth;
            continue;
        }
        // Climbs to the nearest node with a sibling, but never past root, whose own siblings are
        // not part of the subtree. With root > A > B and C after A, the walk leaves B at depth 2,
        // climbs to A at depth 1, and moves on to C with the depth still 1.
        while (node != root && !nodes.NextSibling(node)) {
            node = nodes.Parent(node);
            --depth;
        }
        node = node == root ? nullptr : nodes.NextSibling(node);
    }
    return entries;
}

// Reads four bytes, lowest first: 2C 01 00 00 gives 0x12C, which is 300. Nothing is checked here,
// so the caller must know that four bytes are left at offset. Each byte is widened before its
// shift, because a BYTE would otherwise shift as a signed int.
DWORD WordAt(const std::vector<BYTE>& bytes, std::size_t offset) {
    return static_cast<DWORD>(bytes[offset]) | (static_cast<DWORD>(bytes[offset + 1]) << 8) |
           (static_cast<DWORD>(bytes[offset + 2]) << 16) |
           (static_cast<DWORD>(bytes[offset + 3]) << 24);
}

TextError EntryError(const MenuTextEntry& entry, std::string message) {
    return TextError{entry.line, std::move(message)};
}

} // namespace

ReadMenu ReadMenuBytes(const std::vector<BYTE>& bytes) {
    ReadMenu result;
    auto tree = NewTree();
    MenuFileInput input(bytes.data(), static_cast<DWORD>(bytes.size()));
    HTREEITEM root = tree->ReadMenuLevel(input, nullptr, result.damaged);
    // Without a root the entries stay empty. The damaged flag is set apart from them, so a caller
    // has to look at both.
    if (root)
        result.entries = EntriesBelow(*tree, root);
    return result;
}

// Goes through all entries instead of stopping at the first bad one, and one entry can bring
// several errors. Whether the depths form a tree is not looked at here; BuildMenuBytes does that
// while placing.
std::vector<TextError> CheckMenuEntries(const std::vector<MenuTextEntry>& entries) {
    std::vector<TextError> errors;
    for (const MenuTextEntry& entry : entries) {
        bool nul = false;
        for (const WideStr* text : {&entry.caption, &entry.path, &entry.parameter})
            nul = nul || text->find(u'\0') != WideStr::npos;
        // Comes before the other checks because the item below is made from C strings, which end
        // at the first U+0000: the size would be measured on a cut text.
        if (nul) {
            errors.push_back(EntryError(entry, "a text cannot hold U+0000"));
            continue;
        }
        if (entry.path.find(u'%') != WideStr::npos)
            errors.push_back(EntryError(
                entry, "a path cannot hold \"%\", which starts the parameter in a menu file; "
                       "put what follows it in the parameter"));
        // Made just as BuildMenuBytes makes its items, so the size measured here is that of the
        // item which is later written.
        const MenuItem item(entry.caption.c_str(), entry.path.c_str(), entry.parameter.c_str(),
                            entry.kind);
        if (MenuRecordSize(item) > kMenuRecordMaxSize) {
            const std::size_t units =
                entry.caption.size() + entry.path.size() + entry.parameter.size();
            errors.push_back(EntryError(
                entry, "the entry is too long: its caption, path and parameter hold " +
                           std::to_string(units) + " UTF-16 units together, and a menu file " +
                           "holds at most " + std::to_string(kMenuRecordTextLimit)));
        }
        // Only popups are held to the limit, so a plain entry may stand one level below the
        // deepest popup. InspectMenuBytes draws the same line.
        if (entry.kind == MenuItemKind::Popup && entry.depth > kMenuDepthLimit)
            errors.push_back(
                EntryError(entry, "the popup is nested too deep: " + std::to_string(entry.depth) +
                                      " levels below the root, and popups nest at most " +
                                      std::to_string(kMenuDepthLimit) + " deep"));
    }
    return errors;
}

BuiltMenu BuildMenuBytes(const std::vector<MenuTextEntry>& entries) {
    BuiltMenu result;
    if (entries.empty()) {
        result.errors.push_back(TextError{0, "no entry: a menu file holds one root entry"});
        return result;
    }
    result.errors = CheckMenuEntries(entries);
    if (!result.errors.empty())
        return result;
    auto tree = NewTree();
    // The node last placed at each depth, and the entry each node came from.
    std::vector<HTREEITEM> levels;
    for (const MenuTextEntry& entry : entries) {
        // An entry may go at most one level below the one before it, and depth 0 is taken only
        // once. After a root and a popup at depth 1, levels holds two nodes, so the next entry may
        // have depth 1 or 2, but not 0 or 3.
        const bool placeable = entry.depth >= 0 &&
                               static_cast<std::size_t>(entry.depth) <= levels.size() &&
                               (entry.depth > 0 || levels.empty());
        if (!placeable) {
            result.errors.push_back(
                EntryError(entry, "the entry does not follow a popup one level up"));
            return result;
        }
        if (entry.depth > 0) {
            const MenuItem* parent = tree->ItemOfNode(levels[entry.depth - 1]);
            if (!parent || parent->kind != MenuItemKind::Popup) {
                result.errors.push_back(EntryError(entry, "only a popup holds entries"));
                return result;
            }
        }
        auto item = std::make_unique<MenuItem>(entry.caption.c_str(), entry.path.c_str(),
                                               entry.parameter.c_str(), entry.kind);
        HTREEITEM parent = entry.depth == 0 ? nullptr : levels[entry.depth - 1];
        HTREEITEM node =
            tree->nodes->InsertNode(parent, TVI_LAST, entry.caption.c_str(), 0, item.get());
        if (!node) {
            result.errors.push_back(EntryError(entry, "the entry could not be placed"));
            return result;
        }
        // Until the insert succeeds the unique_ptr owns the item, so the return above frees it.
        // From here the node carries the pointer, and freeing it here too would leave the node
        // dangling.
        item.release();
        // Drops the nodes at this depth and deeper, so a later entry cannot be put under a branch
        // that has ended. The root at index 0 stays, as later entries have a depth of at least 1.
        levels.resize(static_cast<std::size_t>(entry.depth));
        levels.push_back(node);
    }

    // Every entry was checked above against what the writer refuses, so a refusal here is the
    // writer's own and is told as such.
    if (!tree->WriteMenuSubtree(result.bytes, levels.front(), nullptr)) {
        result.bytes.clear();
        result.errors.push_back(TextError{0, "the menu could not be written"});
        return result;
    }
    // Closes the top level, the word InspectMenuBytes waits for once no popup is open.
    AppendMenuWord(result.bytes, 0);
    return result;
}

MenuFileReport InspectMenuBytes(const std::vector<BYTE>& bytes) {
    using State = MenuFileReport::State;
    MenuFileReport report;
    // The captions of the open pop-ups; the top level, outside every record, is not among them.
    std::vector<WideStr> open;
    bool haveRoot = false;
    bool anyWord = false;
    bool closed = false;
    std::size_t offset = 0;
    // Takes the offset of the size word, because offset itself may already be past it, and copies
    // the open popups as they stand at the stop.
    auto stop = [&](std::size_t at, std::string reason) {
        report.state = State::Damaged;
        report.offset = at;
        report.reason = std::move(reason);
        report.openPopups = open;
    };

    // Each turn reads one word: zero closes a level, anything else starts a record. A popup root
    // with one plain entry reads as record, record, zero for the root, zero for the top level.
    while (!closed) {
        const std::size_t at = offset;
        if (bytes.size() - offset < 4) {
            if (!anyWord) {
                report.state = State::Empty;
                return report;
            }
            // The top level needs a closing word too: with a root and one popup open, three are
            // lacking.
            const std::size_t levels = open.size() + 1;
            stop(at, "the file ends before the menu is closed: " + std::to_string(levels) +
                         (levels == 1 ? " level lacks its" : " levels lack their") +
                         " closing zero word");
            return report;
        }
        const DWORD size = WordAt(bytes, offset);
        offset += 4;
        anyWord = true;
        if (size == 0) {
            if (open.empty())
                closed = true;
            else
                open.pop_back();
            continue;
        }
        const bool topLevel = open.empty() && !closed;
        if (topLevel && haveRoot) {
            stop(at, "a second entry at the top level, where a menu file holds one root");
            return report;
        }
        if (size < kMenuRecordMinSize || size > kMenuRecordMaxSize) {
            stop(at, "the record's size word says " + std::to_string(size) +
                         " bytes, and a record takes " + std::to_string(kMenuRecordMinSize) +
                         " to " + std::to_string(kMenuRecordMaxSize));
            return report;
        }
        // The size word counts its own four bytes. Comparing with what is left, instead of adding
        // size to offset, cannot overflow, since offset never passes the end.
        if (bytes.size() - offset < size - 4) {
            stop(at, "the file ends inside a record of " + std::to_string(size) + " bytes");
            return report;
        }
        std::unique_ptr<MenuItem> item = DecodeMenuRecord(bytes.data() + offset, size - 4);
        if (!item) {
            stop(at, "the record's caption or path has no terminator inside its " +
                         std::to_string(size) + " bytes, or its texts do not fit them");
            return report;
        }
        const int depth = topLevel ? 0 : static_cast<int>(open.size());
        if (item->kind == MenuItemKind::Popup && depth > kMenuDepthLimit) {
            stop(at, "a popup " + std::to_string(depth) + " levels below the root, and popups " +
                         "nest at most " + std::to_string(kMenuDepthLimit) + " deep");
            return report;
        }
        offset += size - 4;
        // Counted only after the record has passed every check, so DamagePlace can add one to name
        // the entry where reading stopped.
        ++report.entries;
        report.deepest = std::max(report.deepest, depth);
        if (topLevel) {
            haveRoot = true;
            if (item->kind != MenuItemKind::Popup) {
                // A root without entries: the top level's closing word comes next.
                continue;
            }
        }
        // An empty popup is opened as well, and needs its own zero word before its next sibling.
        if (item->kind == MenuItemKind::Popup)
            open.emplace_back(item->caption.Text());
    }
    // Reached when the first word was zero: the top level closed before any record.
    if (!haveRoot) {
        report.state = State::Empty;
        return report;
    }
    report.end = offset;
    report.trailing = bytes.size() - offset;
    report.state = report.trailing > 0 ? State::Trailing : State::Whole;
    return report;
}

// Means something only for a Damaged report. With three entries read, a stop at byte 120 gives "at
// byte 120, entry 4", then the open popups, if there are any.
std::string DamagePlace(const MenuFileReport& report) {
    std::string place = "at byte " + std::to_string(report.offset) + ", entry " +
                        std::to_string(report.entries + 1);
    if (!report.openPopups.empty()) {
        place += " (in ";
        for (std::size_t i = 0; i < report.openPopups.size(); ++i) {
            if (i > 0)
                place += " > ";
            place += QuoteText(report.openPopups[i]);
        }
        place += ")";
    }
    return place;
}
