// A menu file of the device as text, for tests that check what the program wrote: one line an
// entry in file order, indented two blanks a level, "kind caption" and, where they are set,
// the path and the parameter: "P Talvo", "  C Notes \Windows\Start Menu\Notes.lnk",
// "  S [--]". A record that cannot be read ends the outline with "damaged".
#pragma once

#include "platform/text/wide.h"
#include "talvo/menu/menu_file.h"
#include "talvo/menu/menu_item.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::string> MenuOutline(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    int depth = 0;
    auto word = [&](std::uint32_t& value) {
        if (at + 4 > bytes.size())
            return false;
        value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
        at += 4;
        return true;
    };
    std::uint32_t size = 0;
    while (word(size)) {
        if (size == 0) {
            if (--depth < 0)
                break;
            continue;
        }
        if (size < kMenuRecordMinSize || at + size - 4 > bytes.size()) {
            lines.push_back("damaged");
            break;
        }
        auto item = DecodeMenuRecord(reinterpret_cast<const BYTE*>(bytes.data() + at), size - 4);
        at += size - 4;
        if (!item) {
            lines.push_back("damaged");
            break;
        }
        const char kind = item->kind == MenuItemKind::Popup       ? 'P'
                          : item->kind == MenuItemKind::Separator ? 'S'
                                                                  : 'C';
        std::string line(2 * static_cast<std::size_t>(depth), ' ');
        line += kind;
        line += " " + WideToUtf8(item->caption.Text());
        if (item->path.Text()[0])
            line += " " + WideToUtf8(item->path.Text());
        if (item->parameter.Text()[0])
            line += " %" + WideToUtf8(item->parameter.Text());
        lines.push_back(line);
        if (item->kind == MenuItemKind::Popup)
            ++depth;
    }
    return lines;
}
