// The edit box's measured runs: after any change they give the positions the whole text would
// measure to, and a change measures only the text around it.
#include "platform/controls/edit_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using controls::EditLayout;

// Widths of the fake face: every unit its own, marks and low surrogates nothing.
int WidthOf(WCHAR c) {
    // Combining marks and low surrogates add no width, so the index on either side of one has the
    // same position, as happens with text that must be measured in one piece.
    if ((c >= 0x0300 && c < 0x0370) || (c >= 0xDC00 && c < 0xE000))
        return 0;
    // Widths run from 3 to 7: 'x' is 120, a multiple of 5, and gets 3, while 'm' is 109 and gets
    // 7. A position taken from the wrong unit is therefore likely to show.
    return 3 + c % 5;
}

// Counts the units it is asked to measure. The function from Get() keeps a pointer to this object,
// so the object must outlive each use of that function.
struct CountingMeasurer {
    std::size_t units = 0;
    EditLayout::Measurer Get() {
        return [this](WideView run, int* extents) {
            // Counts before measuring, so a unit measured twice counts twice.
            units += run.size();
            int x = 0;
            // Each extent is the running width from the start of the run, not the width of one
            // unit; the layout has to add where the run begins.
            for (std::size_t i = 0; i < run.size(); ++i)
                extents[i] = x += WidthOf(run[i]);
        };
    }
};

// The reference answer, summed from scratch: one entry per boundary, so n units give n + 1
// positions and an empty text gives just 0.
std::vector<int> WholeTextPositions(const WideStr& text) {
    std::vector<int> positions{0};
    for (WCHAR c : text)
        positions.push_back(positions.back() + WidthOf(c));
    return positions;
}

// Runs up to and including Length(), to match the n + 1 entries of WholeTextPositions.
std::vector<int> LayoutPositions(const EditLayout& layout) {
    std::vector<int> positions;
    for (std::size_t i = 0; i <= layout.Length(); ++i)
        positions.push_back(layout.X(i));
    return positions;
}

// Both phrases are 16 units long, so the text repeats every 48 units and can be cut at any length.
WideStr Prose(std::size_t length) {
    WideStr text;
    for (std::size_t i = 0; text.size() < length; ++i)
        text += i % 3 == 0 ? u"milk and bread, " : u"call the office ";
    text.resize(length);
    return text;
}

// The changes build on each other: each offset refers to the text the earlier steps left. The
// first three inserts start from 1002 units, which is why the letter at the end goes in at 1004.
TEST(EditLayoutTest, EveryChangeLeavesThePositionsOfTheWholeText) {
    struct Change {
        const char* what;
        std::size_t start, removed;
        WideStr inserted;
    } changes[] = {
        {"a letter typed in the middle", 500, 0, u"x"},
        {"a letter typed at the start", 0, 0, u"y"},
        {"a letter typed at the end", 1004, 0, u"z"},
        {"a deletion across several runs", 100, 300, u""},
        {"a run of marks and a surrogate pair, which runs may not split", 40, 0,
         WideStr(200, u'\u0301') + u"\U0001F600\u0301"},
        {"a letter between the marks", 140, 0, u"q"},
        {"the marks deleted with the letters around them", 39, 204, u""},
        {"a long paste in place of a word", 600, 5, Prose(900)},
        {"the first unit deleted", 0, 1, u""},
        {"the last unit deleted", 1597, 1, u""},
        {"everything replaced by one letter", 0, 1597, u"a"},
        {"the text deleted", 0, 1, u""},
        {"text typed into the empty box", 0, 0, u"new note"},
    };
    WideStr text = Prose(1002);
    CountingMeasurer measurer;
    EditLayout layout;
    layout.Build(text, 0, measurer.Get());
    for (const Change& change : changes) {
        // std::string's replace cuts a count that runs past the end, while the layout would still
        // be told the full count, so the step must fit the text.
        ASSERT_LE(change.start + change.removed, text.size()) << change.what;
        text.replace(change.start, change.removed, change.inserted);
        // The layout gets the text after the change, with the place and the two lengths that
        // describe how it came about.
        layout.Replace(text, 0, change.start, change.removed, change.inserted.size(),
                       measurer.Get());
        ASSERT_EQ(layout.Length(), text.size()) << change.what;
        EXPECT_EQ(LayoutPositions(layout), WholeTextPositions(text)) << change.what;
    }
}

// Every unit, the accent and both halves of the pair included, takes the mask's width of 5. Index
// 2 must be at 10; measuring the real text would leave it at 5, since the accent has no width.
TEST(EditLayoutTest, AMaskedTextMeasuresAsTheMaskAlone) {
    const WideStr text = u"p\u0301ss\U0001F600word";
    CountingMeasurer measurer;
    EditLayout layout;
    layout.Build(text, u'*', measurer.Get());
    EXPECT_EQ(LayoutPositions(layout), WholeTextPositions(WideStr(text.size(), u'*')));
}

TEST(EditLayoutTest, AChangeMeasuresOnlyTheTextAroundIt) {
    const WideStr original = Prose(16000);
    for (std::size_t at : {std::size_t{0}, std::size_t{8000}, std::size_t{16000}}) {
        WideStr text = original;
        CountingMeasurer measurer;
        EditLayout layout;
        layout.Build(text, 0, measurer.Get());
        EXPECT_EQ(measurer.units, text.size());
        // Cleared after building, so that the next bound covers the replacement alone.
        measurer.units = 0;
        text.insert(at, u"x");
        layout.Replace(text, 0, at, 0, 1, measurer.Get());
        EXPECT_LE(measurer.units, 300u) << "typed at " << at;
        measurer.units = 0;
        text.erase(at, 1);
        layout.Replace(text, 0, at, 1, 0, measurer.Get());
        EXPECT_LE(measurer.units, 300u) << "erased at " << at;
        // The insert and the erase cancel out, so this also shows that two local updates leave no
        // drift in the positions behind the change.
        EXPECT_EQ(LayoutPositions(layout), WholeTextPositions(text));
    }
}

TEST(EditLayoutTest, FindsTheFirstIndexAtOrPastAnX) {
    const WideStr text = Prose(3000);
    CountingMeasurer measurer;
    EditLayout layout;
    layout.Build(text, 0, measurer.Get());
    const std::vector<int> positions = WholeTextPositions(text);
    // With 'm' 7 wide, -5 and 0 give index 0 and 1 to 4 give index 1. One past the last position
    // gives 3001, the length plus one.
    for (int x : {-5, 0, 1, 2, 3, 4, 500, 4001, positions[1500], positions[1500] + 1,
                  positions.back() - 1, positions.back(), positions.back() + 1}) {
        const auto expected = static_cast<std::size_t>(
            std::lower_bound(positions.begin(), positions.end(), x) - positions.begin());
        EXPECT_EQ(layout.FirstAtOrPast(x), expected) << "x " << x;
    }
    // A layout never built acts as an empty text: its single position is 0, so 1 lies past it.
    EXPECT_EQ(EditLayout().FirstAtOrPast(1), 1u);
}

} // namespace
