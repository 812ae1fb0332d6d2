// CSV menus: lines into the menus they define, then the menus expanded under one root.
#include "tools/csv_import.h"

#include "platform/shell/shortcut.h"
#include "talvo/menu/menu_tree.h"

#include <map>

namespace {

// Turns CSV text into a flat list of menu entries in two phases that share one CsvImport for
// errors and notes. CsvMenuReader first sorts the lines into menus, where a checkout holds just
// the tag it opens; tags are looked up after all lines are read, so a checkout may stand before
// its tag. ExpandUnderRoot then walks the menus from index 0 and writes the entries, whose depth
// tells the nesting. It runs even after errors in the first phase, so one call can report the
// problems of both.
struct CsvItem {
    enum class Kind { Entry, Separator, Checkout };
    Kind kind = Kind::Entry;
    int line = 0;
    WideStr caption;
    WideStr path;
    WideStr parameter;
    WideStr tag; // for Checkout
};

// One menu as written, before expansion. Its items hold no depth, since the same menu may be
// copied in at several depths.
struct CsvMenu {
    int line = 0; // of its ^tag() line; 0 for the lines before the first
    WideStr tag;
    std::vector<CsvItem> items;
};

std::string Utf8(WideView text) {
    return WideToUtf8(text);
}

// The result points into text, which must stay alive while it is used.
WideView Trim(WideView text) {
    while (!text.empty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == u' ' || text.back() == u'\t'))
        text.remove_suffix(1);
    return text;
}

// The fields of a line split at commas; a field that starts with three quotes runs to the next
// three quotes and may hold commas. Nothing when such a field is not closed.
std::optional<std::vector<WideStr>> SplitFields(WideView line, std::string& problem) {
    constexpr WideView kTriple = u"\"\"\"";
    std::vector<WideStr> fields;
    std::size_t at = 0;
    // Each pass starts with at on a field's first character and leaves it on the comma after the
    // field or at the line's end. The line a,"""b,c""",d gives "a", "b,c" and "d".
    for (;;) {
        if (line.substr(at).starts_with(kTriple)) {
            // The search starts past the opening quotes, or it would find those again. For """a"""
            // close is 4, the field is the one character at 3, and at moves to 7.
            const std::size_t close = line.find(kTriple, at + 3);
            if (close == WideView::npos) {
                problem = "a field's triple quotes are not closed";
                return std::nullopt;
            }
            fields.emplace_back(line.substr(at + 3, close - at - 3));
            at = close + 3;
            if (at < line.size() && line[at] != u',') {
                problem = "a field's closing triple quotes are followed by more than a comma";
                return std::nullopt;
            }
        } else {
            const std::size_t comma = line.find(u',', at);
            fields.emplace_back(
                line.substr(at, comma == WideView::npos ? WideView::npos : comma - at));
            at = comma == WideView::npos ? line.size() : comma;
        }
        if (at >= line.size())
            return fields;
        // After a comma at the line's end, at equals the line's size; substr still allows that,
        // and the next pass adds an empty last field. So "a," gives two fields, and even an empty
        // line gives one.
        ++at; // the comma
    }
}

// "^name(argument)" as its name and argument; false for a field of another shape.
bool SplitMarkup(WideView field, WideStr& name, WideStr& argument) {
    field = Trim(field);
    if (!field.starts_with(u'^') || !field.ends_with(u')'))
        return false;
    // The name ends at the first "(" and the argument at the field's last ")", so "^tag(a(b))"
    // gives "a(b)". An open of 1 would mean an empty name, which is refused; an empty argument is
    // not.
    const std::size_t open = field.find(u'(');
    if (open == WideView::npos || open == 1)
        return false;
    name = field.substr(1, open - 1);
    argument = field.substr(open + 1, field.size() - open - 2);
    return true;
}

WideStr DecodeEntities(WideView text) {
    struct Entity {
        WideView name;
        char16_t unit;
    };
    constexpr Entity kEntities[] = {
        {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&amp;", u'&'}, {u"&quot;", u'"'}, {u"&apos;", u'\''},
    };
    WideStr out;
    // One pass, and at moves beyond what was replaced, so a result is not decoded again:
    // "&amp;lt;" becomes "&lt;" and not "<".
    for (std::size_t at = 0; at < text.size();) {
        bool replaced = false;
        for (const Entity& entity : kEntities) {
            if (text.substr(at).starts_with(entity.name)) {
                out += entity.unit;
                at += entity.name.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[at++];
    }
    return out;
}

} // namespace

namespace {

// The first phase: the lines read into the menus they define, each ^tag()'s menu apart and the
// lines before the first tag in the root's; errors and notes go to result as they are found.
class CsvMenuReader {
public:
    // Starts with one menu, the root's, so that index 0 exists even for an empty file. The reader
    // keeps a reference to result, which must outlive it.
    explicit CsvMenuReader(CsvImport& result) : result_(result), menus_(1) {}

    void Read(std::string_view csv) {
        int number = 0;
        TextLines lines(csv);
        std::string_view bytes;
        while (lines.Next(bytes, number))
            ReadLine(number, bytes);
    }

    const std::vector<CsvMenu>& Menus() const { return menus_; }
    const std::map<WideStr, std::size_t>& Tags() const { return tags_; }

private:
    void Fail(int line, std::string message) {
        result_.errors.push_back(TextError{line, std::move(message)});
    }
    void Note(int line, std::string message) {
        result_.notes.push_back(TextError{line, std::move(message)});
    }

    void ReadLine(int number, std::string_view bytes) {
        const std::optional<WideStr> decoded = WideOfUtf8(bytes);
        if (!decoded) {
            Fail(number, "not UTF-8 text");
            return;
        }
        const WideView line = Trim(*decoded);
        if (line.empty() || line.starts_with(u'#'))
            return;
        if (line.starts_with(u'@')) {
            Note(number, "a widget, left out");
            return;
        }
        if (line.starts_with(u". ")) {
            Note(number, "the file it sources is not read");
            return;
        }
        std::string problem;
        const std::optional<std::vector<WideStr>> fields = SplitFields(line, problem);
        if (!fields) {
            Fail(number, problem);
            return;
        }
        // SplitFields gives at least one field, so the first can be read without a test. Fields
        // past the second have no effect.
        const WideStr description = WideStr(Trim((*fields)[0]));
        const WideStr command = fields->size() > 1 ? WideStr(Trim((*fields)[1])) : WideStr();
        WideStr name;
        WideStr argument;
        // name and argument belong to the command only while this is true. With an empty command,
        // the tag test below may fill them from the description, and AddItem then leaves them
        // alone.
        const bool commandMarkup = SplitMarkup(command, name, argument);
        // The tag may stand in the description of a line without a command.
        const bool tagLine =
            (commandMarkup && name == u"tag") ||
            (command.empty() && SplitMarkup(description, name, argument) && name == u"tag");
        if (tagLine)
            StartTag(number, argument);
        else
            AddItem(number, description, command, commandMarkup, name, argument);
    }

    void StartTag(int number, const WideStr& tag) {
        const auto found = tags_.find(tag);
        if (found != tags_.end()) {
            // Its entries are read into a menu that nothing opens, so that they are not taken
            // for the menu above it.
            Fail(number, "^tag(" + Utf8(tag) + ") again; the first is on line " +
                             std::to_string(menus_[found->second].line));
            // This menu gets no place in tags_, so checkouts still open the first one, and
            // ExpandUnderRoot can tell it is a repeat.
            menus_.emplace_back();
            menus_.back().line = number;
            menus_.back().tag = tag;
            current_ = menus_.size() - 1;
            return;
        }
        // A file that starts with a tag gives the root that tag's entries.
        if (current_ == 0 && menus_[0].items.empty() && menus_[0].tag.empty() &&
            menus_.size() == 1) {
            menus_[0].line = number;
        } else {
            menus_.emplace_back();
            menus_.back().line = number;
        }
        // The last menu in both cases: the root's own, at index 0, when it took the tag, or else
        // the one just added.
        current_ = menus_.size() - 1;
        menus_[current_].tag = tag;
        tags_[tag] = current_;
    }

    void AddItem(int number, const WideStr& description, const WideStr& command, bool commandMarkup,
                 const WideStr& name, const WideStr& argument) {
        CsvItem item;
        item.line = number;
        // Only the caption is decoded. Tags are compared as written, so an entity in a ^tag() must
        // be spelled the same in its ^checkout().
        item.caption = DecodeEntities(description);
        WideStr separatorName;
        WideStr separatorText;
        // Tested before the command, so a "^sep()" description makes a separator whatever command
        // follows it.
        if (SplitMarkup(description, separatorName, separatorText) && separatorName == u"sep") {
            item.kind = CsvItem::Kind::Separator;
            item.caption = kSeparatorText;
            menus_[current_].items.push_back(std::move(item));
            return;
        }
        WideStr run = command;
        if (commandMarkup) {
            if (name == u"checkout" || name == u"root") {
                item.kind = CsvItem::Kind::Checkout;
                item.tag = argument;
                menus_[current_].items.push_back(std::move(item));
                return;
            }
            if (name != u"sub" && name != u"term") {
                Note(number, "^" + Utf8(name) + "() has no counterpart on the device; " +
                                 "the entry is left out");
                return;
            }
            run = argument;
        }
        shell::SplitCommandLine(run, item.path, item.parameter);
        menus_[current_].items.push_back(std::move(item));
    }

    CsvImport& result_;
    std::vector<CsvMenu> menus_;
    // Each tag with the index in menus_ of its first menu.
    std::map<WideStr, std::size_t> tags_;
    // The menu that takes the next items, kept as an index because menus_ may move its elements as
    // it grows.
    std::size_t current_ = 0;
};

// Makes the entry for the item alone. For a checkout that is just the popup; the walk adds its
// contents after it, one level deeper.
MenuTextEntry EntryOf(const CsvItem& item, int depth) {
    MenuTextEntry entry;
    entry.depth = depth;
    entry.line = item.line;
    entry.caption = item.caption;
    switch (item.kind) {
    case CsvItem::Kind::Entry:
        entry.kind = MenuItemKind::Command;
        entry.path = item.path;
        entry.parameter = item.parameter;
        break;
    case CsvItem::Kind::Separator:
        entry.kind = MenuItemKind::Separator;
        break;
    case CsvItem::Kind::Checkout:
        entry.kind = MenuItemKind::Popup;
        break;
    }
    return entry;
}

// The second phase: the menus expanded under the root, without recursion; a tag opened from
// several places is copied into each, and one that would hold its own opener is refused.
void ExpandUnderRoot(const CsvMenuReader& reader, WideView rootCaption, CsvImport& result) {
    const std::vector<CsvMenu>& menus = reader.Menus();
    const std::map<WideStr, std::size_t>& tags = reader.Tags();
    const auto fail = [&](int line, std::string message) {
        result.errors.push_back(TextError{line, std::move(message)});
    };
    struct Frame {
        std::size_t menu;
        std::size_t next;
        int depth;
    };
    // onPath marks the menus on the stack now and is cleared when a frame is popped, so a later
    // entry may open the same menu again. opened is never cleared and serves the notes at the end.
    std::vector<bool> onPath(menus.size(), false);
    std::vector<bool> opened(menus.size(), false);
    MenuTextEntry root;
    root.kind = MenuItemKind::Popup;
    root.caption = rootCaption;
    root.line = menus[0].line;
    result.entries.push_back(root);
    std::vector<Frame> frames{{0, 0, 1}};
    onPath[0] = opened[0] = true;
    while (!frames.empty()) {
        // A reference into frames, which a push or pop can leave dangling, so it is not used after
        // either.
        Frame& frame = frames.back();
        if (frame.next == menus[frame.menu].items.size()) {
            onPath[frame.menu] = false;
            frames.pop_back();
            continue;
        }
        // next moves on before any submenu is pushed, so the walk resumes at the following item
        // once that submenu is done.
        const CsvItem& item = menus[frame.menu].items[frame.next++];
        result.entries.push_back(EntryOf(item, frame.depth));
        // Refusing loops does not bound the size by itself: where each menu opens the next one
        // twice, 20 levels make over a million entries. Returning here also skips the notes below,
        // since menus not yet reached might still have been opened.
        if (result.entries.size() > kCsvEntryLimit) {
            fail(item.line, "the menu would hold more than " + std::to_string(kCsvEntryLimit) +
                                " entries (submenus are copied wherever they are opened)");
            return;
        }
        if (item.kind != CsvItem::Kind::Checkout)
            continue;
        const auto found = tags.find(item.tag);
        if (found == tags.end()) {
            fail(item.line,
                 "^checkout(" + Utf8(item.tag) + ") names no ^tag(" + Utf8(item.tag) + ")");
            continue;
        }
        // Only menus still on the stack are refused: if a opens b and b opens a, the second
        // opening of a fails. The popup already added stays in the entries without contents.
        if (onPath[found->second]) {
            fail(item.line,
                 "^checkout(" + Utf8(item.tag) + ") opens a menu that holds this entry itself");
            continue;
        }
        const int depth = frame.depth + 1;
        onPath[found->second] = opened[found->second] = true;
        frames.push_back({found->second, 0, depth});
    }
    // Index 0 is the root, which no checkout needs to open. Each later menu comes from StartTag
    // with a tag that is in tags, so at() finds it. Repeated tags already have an error and get no
    // note.
    for (std::size_t menu = 1; menu < menus.size(); ++menu) {
        const bool again = tags.at(menus[menu].tag) != menu;
        if (!opened[menu] && !again)
            result.notes.push_back(TextError{
                menus[menu].line, "^tag(" + Utf8(menus[menu].tag) +
                                      ") is opened by no entry; its entries are left out"});
    }
}

} // namespace

// The entries hold at least the root, even for empty input, and may be filled in part when there
// are errors.
CsvImport ImportCsvMenu(std::string_view csv, WideView rootCaption) {
    CsvImport result;
    CsvMenuReader reader(result);
    reader.Read(csv);
    ExpandUnderRoot(reader, rootCaption, result);
    return result;
}
