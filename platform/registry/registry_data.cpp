// The registry tree in memory: keys, values, and the rules for their names.
#include "platform/registry/registry_data.h"

#include <algorithm>

namespace registry {

namespace {

bool IsHighSurrogate(WCHAR c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(WCHAR c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Names end up as text lines of the registry file, so they must survive UTF-8 and hold no line
// breaks.
const char* CheckNameText(WideView name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const WCHAR c = name[i];
        if (c < 0x20)
            return "a name holds a control character";
        // A high unit followed by a low one is a valid pair and both are skipped: 0xD83D 0xDE00
        // passes, while 0xDE00 0xD83D is refused at its first unit.
        if (IsHighSurrogate(c) && i + 1 < name.size() && IsLowSurrogate(name[i + 1])) {
            ++i;
            continue;
        }
        if (IsHighSurrogate(c) || IsLowSurrogate(c))
            return "a name holds a lone surrogate";
    }
    return nullptr;
}

} // namespace

// Lowers one unit at a time, so the length stays the same. valueIndex_ and children_ are keyed by
// this form, and a lookup with an unfolded name could miss.
WideStr FoldCase(WideView text) {
    WideStr folded(text);
    for (WCHAR& c : folded)
        c = WideToLower(c);
    return folded;
}

const char* SplitKeyPath(WideView path, std::size_t baseChars, std::vector<WideView>& names) {
    names.clear();
    while (!path.empty() && path.front() == u'\\')
        path.remove_prefix(1);
    if (!path.empty() && path.back() == u'\\')
        path.remove_suffix(1);
    if (path.empty())
        return nullptr;
    // Below a key whose own path has 8 characters, Osmik makes 8 + 1 + 5 = 14; below a root no
    // separator is counted.
    const std::size_t total = baseChars + (baseChars > 0 ? 1 : 0) + path.size();
    if (total > kMaxKeyPathChars)
        return "the key path is longer than 512 characters";
    while (true) {
        const std::size_t slash = path.find(u'\\');
        const WideView name = path.substr(0, slash);
        if (name.empty())
            return "the key path holds an empty name";
        if (name.size() > kMaxKeyNameChars)
            return "a key name is longer than 255 characters";
        if (const char* why = CheckNameText(name))
            return why;
        names.push_back(name);
        if (slash == WideView::npos)
            return nullptr;
        path.remove_prefix(slash + 1);
    }
}

const char* CheckValueName(WideView name) {
    if (name.size() > kMaxValueNameChars)
        return "a value name is longer than 16383 characters";
    return CheckNameText(name);
}

// The result points into the list and holds until that value is deleted or its key goes away.
const RegistryValue* RegistryKey::FindValue(WideView name) const {
    const auto found = valueIndex_.find(FoldCase(name));
    return found == valueIndex_.end() ? nullptr : &*found->second;
}

bool RegistryKey::SetValue(WideView name, DWORD type, std::span<const BYTE> data) {
    WideStr folded = FoldCase(name);
    const auto found = valueIndex_.find(folded);
    if (found != valueIndex_.end()) {
        RegistryValue& value = *found->second;
        if (value.type == type && std::ranges::equal(value.data, data))
            return false;
        value.type = type;
        value.data.assign(data.begin(), data.end());
        return true;
    }
    // List iterators stay valid while other values come and go, so the index can keep them.
    values_.push_back(RegistryValue{WideStr(name), type, {data.begin(), data.end()}});
    valueIndex_.emplace(std::move(folded), std::prev(values_.end()));
    return true;
}

bool RegistryKey::DeleteValue(WideView name) {
    const auto found = valueIndex_.find(FoldCase(name));
    if (found == valueIndex_.end())
        return false;
    // The list entry goes first, because erasing found would destroy the iterator that leads to
    // it.
    values_.erase(found->second);
    valueIndex_.erase(found);
    return true;
}

std::shared_ptr<RegistryKey> RegistryKey::FindChild(WideView name) const {
    const auto found = children_.find(FoldCase(name));
    return found == children_.end() ? nullptr : found->second;
}

std::shared_ptr<RegistryKey> RegistryKey::EnsureChild(WideView name, bool* created) {
    // try_emplace finds or adds in one lookup; a new entry starts as a null pointer and is filled
    // just below.
    auto [where, inserted] = children_.try_emplace(FoldCase(name));
    if (inserted) {
        const std::size_t chars = pathChars_ + (pathChars_ > 0 ? 1 : 0) + name.size();
        where->second = std::make_shared<RegistryKey>(WideStr(name), chars);
    }
    if (created)
        *created = inserted;
    return where->second;
}

bool RegistryKey::DeleteChild(WideView name) {
    const auto found = children_.find(FoldCase(name));
    if (found == children_.end())
        return false;
    // Marked before it is erased: open handles may keep this key or one below it alive, and only
    // the mark tells Resolve that it has left the tree.
    found->second->MarkDeleted();
    children_.erase(found);
    return true;
}

void RegistryKey::MarkDeleted() {
    deleted_ = true;
    // Paths are at most 512 characters, so the recursion is at most 256 deep.
    for (auto& [folded, child] : children_)
        child->MarkDeleted();
}

RegistryData::RegistryData()
    : roots_{std::make_shared<RegistryKey>(WideStr(), 0),
             std::make_shared<RegistryKey>(WideStr(), 0)} {}

std::shared_ptr<RegistryKey> RegistryData::FindKey(Root root, WideView path) const {
    std::vector<WideView> names;
    if (SplitKeyPath(path, 0, names))
        return nullptr;
    std::shared_ptr<RegistryKey> key = RootKey(root);
    for (WideView name : names) {
        key = key->FindChild(name);
        if (!key)
            return nullptr;
    }
    return key;
}

const RegistryValue* RegistryData::FindValue(Root root, WideView path, WideView name) const {
    const auto key = FindKey(root, path);
    // The tree still owns the key after the local pointer is gone, so the result stays valid until
    // the value or its key is removed.
    return key ? key->FindValue(name) : nullptr;
}

} // namespace registry
