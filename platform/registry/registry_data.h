// The registry's keys and values in memory, and their .reg text form.
#pragma once

#include "platform/text/wide.h"
#include "platform/types.h"

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace registry {

constexpr std::size_t kMaxValueBytes = 64 * 1024;
constexpr std::size_t kMaxKeyNameChars = 255;
constexpr std::size_t kMaxKeyPathChars = 512;
constexpr std::size_t kMaxValueNameChars = 16383;

enum class Root { CurrentUser, LocalMachine };

struct RegistryValue {
    WideStr name; // empty for the key's default value
    DWORD type = 0;
    std::vector<BYTE> data;
};

// One key: its name as first spelt, its values in the order they were first set, and its
// subkeys ordered by their lower-case names.
class RegistryKey {
public:
    using Children = std::map<WideStr, std::shared_ptr<RegistryKey>>;

    // pathChars: length of the key's path below its root, separators included.
    RegistryKey(WideStr name, std::size_t pathChars)
        : name_(std::move(name)), pathChars_(pathChars) {}

    const WideStr& Name() const { return name_; }
    std::size_t PathChars() const { return pathChars_; }
    // True once the key was removed from the tree; handles may still hold it.
    bool Deleted() const { return deleted_; }

    const RegistryValue* FindValue(WideView name) const;
    // Sets or replaces a value (a replaced one keeps its place and spelling). False when the
    // value already held exactly this.
    bool SetValue(WideView name, DWORD type, std::span<const BYTE> data);
    bool DeleteValue(WideView name);
    const std::list<RegistryValue>& Values() const { return values_; }

    std::shared_ptr<RegistryKey> FindChild(WideView name) const;
    // The subkey of that name, created with this spelling when missing.
    std::shared_ptr<RegistryKey> EnsureChild(WideView name, bool* created);
    // Removes the subkey and everything below it; false when there is none.
    bool DeleteChild(WideView name);
    const Children& SubKeys() const { return children_; }

private:
    void MarkDeleted();

    WideStr name_;
    std::size_t pathChars_;
    bool deleted_ = false;
    std::list<RegistryValue> values_;
    std::unordered_map<WideStr, std::list<RegistryValue>::iterator> valueIndex_;
    Children children_;
};

// Splits a key path below a key whose own path is baseChars long. Leading backslashes and one
// trailing backslash are ignored. Returns null and fills names, or says what is wrong with the
// path.
const char* SplitKeyPath(WideView path, std::size_t baseChars, std::vector<WideView>& names);
// Null when the name can be a value name, else why not.
const char* CheckValueName(WideView name);
WideStr FoldCase(WideView text);

// Both roots and everything below them.
class RegistryData {
public:
    RegistryData();

    const std::shared_ptr<RegistryKey>& RootKey(Root root) const {
        return roots_[root == Root::CurrentUser ? 0 : 1];
    }
    // The key at path below root, or null when it is missing or the path is not valid.
    std::shared_ptr<RegistryKey> FindKey(Root root, WideView path) const;
    const RegistryValue* FindValue(Root root, WideView path, WideView name) const;

private:
    std::shared_ptr<RegistryKey> roots_[2];
};

// Applies .reg text to out as an import does: sections add keys or merge into existing ones, a
// later value replaces an earlier one, "name"=- deletes a value and [-path] a key with
// everything below it. The text is UTF-8, with or without a byte-order mark, or UTF-16 with
// one. On failure out may hold part of the text and error (may be null) says which line is at
// fault and why.
bool ParseRegText(std::string_view text, RegistryData& out, std::string* error);
// The .reg text of data: keys ordered by name without regard to case, values in their order,
// CRLF line ends. Keys with neither values nor subkeys get a section of their own; keys that only
// lead to others are implied by their subkeys' sections.
std::string FormatRegText(const RegistryData& data);

} // namespace registry
