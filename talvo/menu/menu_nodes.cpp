// MenuNodes: the subtree read node by node, for nodes that have no faster way.
#include "talvo/menu/menu_nodes.h"

void MenuNodes::Subtree(HTREEITEM top, std::vector<TVSUBTREEITEMW>& out) const {
    out.clear();
    if (!top)
        return;
    // The entries of the open levels, innermost last, whose sizes are known once they close.
    std::vector<std::size_t> open;
    HTREEITEM node = top;
    for (;;) {
        out.push_back(TVSUBTREEITEMW{node, Parent(node), reinterpret_cast<LPARAM>(ItemOf(node)),
                                     ImageOf(node), 1});
        if (HTREEITEM child = FirstChild(node)) {
            open.push_back(out.size() - 1);
            node = child;
            continue;
        }
        HTREEITEM next = nullptr;
        while (node != top && !(next = NextSibling(node))) {
            node = Parent(node);
            out[open.back()].size = static_cast<UINT>(out.size() - open.back());
            open.pop_back();
        }
        if (node == top)
            return;
        node = next;
    }
}
