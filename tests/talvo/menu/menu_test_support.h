// Helpers of the menu tests: a device with the program's folder, menu records built from the
// file format's description, and a text outline of a menu tree.
#pragma once

#include "platform/storage/storage.h"
#include "talvo/menu/memory_menu_nodes.h"
#include "talvo/menu/menu_tree.h"
#include "tests/talvo/app/talvo_fixture.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace menu_test {

inline std::string Word(std::uint32_t word) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((word >> shift) & 0xFF));
    return bytes;
}

inline std::string Units(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

inline const std::string kNul(2, '\0');

// A record as the format describes it: size, kind, caption and terminator, path ("%" and the
// parameter when there is one) and terminator, and the padding of an empty parameter.
inline std::string Record(std::int32_t kind, std::u16string_view caption, std::u16string_view path,
                          std::u16string_view parameter = u"") {
    std::string body = Word(static_cast<std::uint32_t>(kind)) + Units(caption) + kNul;
    if (parameter.empty())
        body += Units(path) + kNul + kNul;
    else
        body += Units(path) + Units(u"%") + Units(parameter) + kNul;
    return Word(static_cast<std::uint32_t>(body.size() + 4)) + body;
}

inline const std::string kZero = Word(0);

class MenuFixture : public TalvoFixture {
protected:
    static constexpr const char* kFolder = "fs/Program Files/Talvo";

    void SetUp() override {
        TalvoFixture::SetUp();
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files\\Talvo", nullptr));
    }

    std::unique_ptr<MenuTree> NewTree() const {
        return std::make_unique<MenuTree>(nullptr, std::make_unique<MemoryMenuNodes>());
    }
    std::filesystem::path HostPath(const std::string& name) const {
        return folder.Path() / kFolder / name;
    }
    std::string ReadMenu(const std::string& name) const {
        return folder.ReadFile(std::filesystem::path(kFolder) / name);
    }
    void WriteMenu(const std::string& name, const std::string& bytes) const {
        folder.WriteFile(std::filesystem::path(kFolder) / name, bytes);
    }
    bool MenuExists(const std::string& name) const {
        return std::filesystem::exists(HostPath(name));
    }
};

// One line per node in pre-order, indented by depth: kind, caption, path and parameter.
inline std::string Outline(const MenuTree& tree, HTREEITEM node, int depth = 0) {
    std::string text;
    for (; node; node = tree.nodes->NextSibling(node)) {
        const MenuItem* item = tree.ItemOfNode(node);
        text += std::string(static_cast<std::size_t>(depth) * 2, ' ');
        text += std::to_string(static_cast<int>(item->kind)) + " " +
                WideToUtf8(item->caption.Text()) + "|" + WideToUtf8(item->path.Text()) + "|" +
                WideToUtf8(item->parameter.Text()) + "\n";
        text += Outline(tree, tree.nodes->FirstChild(node), depth + 1);
    }
    return text;
}

inline std::string OutlineOf(const MenuTree& tree, HTREEITEM root) {
    if (!root)
        return {};
    const MenuItem* item = tree.ItemOfNode(root);
    std::string text = std::to_string(static_cast<int>(item->kind)) + " " +
                       WideToUtf8(item->caption.Text()) + "|" + WideToUtf8(item->path.Text()) +
                       "|" + WideToUtf8(item->parameter.Text()) + "\n";
    return text + Outline(tree, tree.nodes->FirstChild(root), 1);
}

} // namespace menu_test
