// The edit box's measured text in runs: building, upkeep after a change, and look-ups.
#include "platform/controls/edit_layout.h"

#include <algorithm>
#include <cassert>

namespace controls {
namespace {

// A run grows to this many units, then ends at the next place where it may.
constexpr std::size_t kRunLength = 64;

// Characters the device's text measures one by one, each at its own advance, whatever stands
// beside it (there is no kerning and there are no ligatures): Latin, Greek, Cyrillic and the
// common CJK characters. Marks, joiners, surrogates and the scripts that join or reorder are
// not among them.
bool StandsAlone(WCHAR c) {
    return (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c < 0x0300) || (c >= 0x0370 && c < 0x0483) ||
           (c >= 0x048A && c < 0x0530) || (c >= 0x4E00 && c < 0xA000);
}

// Whether a run may end before unit index: then the text measures the same in two runs as in
// one, so the caret and the drawn glyphs agree however the text is split.
bool MayBreakBefore(WideView text, WCHAR mask, std::size_t index) {
    if (mask)
        return true;
    return StandsAlone(text[index - 1]) && StandsAlone(text[index]);
}

} // namespace

std::vector<EditLayout::Run> EditLayout::Lay(WideView text, WCHAR mask, std::size_t from,
                                             std::size_t to, int x, const Measurer& measure) const {
    std::vector<Run> laid;
    WideStr masked;
    while (from < to) {
        std::size_t end = std::min(to, from + kRunLength);
        while (end < to && !MayBreakBefore(text, mask, end))
            ++end;
        Run run;
        run.start = from;
        run.x = x;
        run.extents.assign(end - from, 0);
        WideView shown = text.substr(from, end - from);
        if (mask) {
            masked.assign(end - from, mask);
            shown = masked;
        }
        measure(shown, run.extents.data());
        x = run.Right();
        laid.push_back(std::move(run));
        from = end;
    }
    return laid;
}

void EditLayout::Build(WideView text, WCHAR mask, const Measurer& measure) {
    runs_ = Lay(text, mask, 0, text.size(), 0, measure);
    length_ = text.size();
}

void EditLayout::Replace(WideView text, WCHAR mask, std::size_t start, std::size_t removed,
                         std::size_t inserted, const Measurer& measure) {
    assert(length_ - removed + inserted == text.size() && "the change does not match the text");
    if (runs_.empty()) {
        Build(text, mask, measure);
        return;
    }
    // Measured again: from the run before the change (whether a run may end at the change's
    // start depends on the unit before it) to the run holding the first unit after it.
    const std::size_t first = start == 0 ? 0 : RunOf(start - 1);
    const std::size_t kept = start + removed;
    const std::size_t last = kept < length_ ? RunOf(kept) : runs_.size() - 1;
    const std::size_t from = runs_[first].start;
    const std::size_t to = runs_[last].End() - removed + inserted;
    const int oldRight = runs_[last].Right();
    std::vector<Run> laid = Lay(text, mask, from, to, runs_[first].x, measure);
    const int shift = (laid.empty() ? runs_[first].x : laid.back().Right()) - oldRight;
    const auto after = static_cast<std::ptrdiff_t>(first + laid.size());
    runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first),
                runs_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first),
                 std::make_move_iterator(laid.begin()), std::make_move_iterator(laid.end()));
    for (auto run = runs_.begin() + after; run != runs_.end(); ++run) {
        run->start = run->start + inserted - removed;
        run->x += shift;
    }
    length_ = text.size();
}

std::size_t EditLayout::RunOf(std::size_t index) const {
    assert(index < length_ && "no run holds a unit past the text");
    auto found = std::upper_bound(runs_.begin(), runs_.end(), index,
                                  [](std::size_t i, const Run& run) { return i < run.start; });
    return static_cast<std::size_t>(found - runs_.begin()) - 1;
}

int EditLayout::X(std::size_t index) const {
    if (index == 0 || runs_.empty())
        return 0;
    if (index >= length_)
        return runs_.back().Right();
    const Run& run = runs_[RunOf(index - 1)];
    return run.x + run.extents[index - 1 - run.start];
}

std::size_t EditLayout::FirstAtOrPast(int x) const {
    if (x <= 0)
        return 0;
    if (Width() < x)
        return length_ + 1;
    // The runs, then the units of one, in order of x.
    auto run = std::partition_point(runs_.begin(), runs_.end(),
                                    [x](const Run& r) { return r.Right() < x; });
    auto unit = std::partition_point(run->extents.begin(), run->extents.end(),
                                     [&](int extent) { return run->x + extent < x; });
    return run->start + static_cast<std::size_t>(unit - run->extents.begin()) + 1;
}

} // namespace controls
