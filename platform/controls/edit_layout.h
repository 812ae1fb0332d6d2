// The edit box's measured text, kept in runs of a few dozen units, so that a change measures
// only the runs it touches, and finding the x of a unit or the unit at an x costs the same in a
// long text as in a short one.
#pragma once

#include "platform/text/wide.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace controls {

class EditLayout {
public:
    // Measures a run of shown text: one extent per unit, each the width of the run up to and
    // including that unit (as GetTextExtentExPointW gives them).
    using Measurer = std::function<void(WideView run, int* extents)>;

    // Measures the whole text. With mask set, every unit shows as mask (a password box).
    void Build(WideView text, WCHAR mask, const Measurer& measure);
    // Measures again only around a change: text is the text after it, in which the units
    // [start, start + inserted) replaced `removed` units.
    void Replace(WideView text, WCHAR mask, std::size_t start, std::size_t removed,
                 std::size_t inserted, const Measurer& measure);

    std::size_t Length() const { return length_; }
    // The x of the boundary before unit index, from the start of the text; past the end, the
    // width of the text.
    int X(std::size_t index) const;
    int Width() const { return X(length_); }
    // The first index (0 to Length()) whose X is at least x, or Length() + 1 when none is.
    std::size_t FirstAtOrPast(int x) const;

private:
    struct Run {
        std::size_t start = 0;
        int x = 0;
        std::vector<int> extents;
        std::size_t End() const { return start + extents.size(); }
        int Right() const { return x + (extents.empty() ? 0 : extents.back()); }
    };

    // The run holding unit index; index must be below Length().
    std::size_t RunOf(std::size_t index) const;
    // Splits text[from, to) into runs starting at x and measures them.
    std::vector<Run> Lay(WideView text, WCHAR mask, std::size_t from, std::size_t to, int x,
                         const Measurer& measure) const;

    std::vector<Run> runs_;
    std::size_t length_ = 0;
};

} // namespace controls
