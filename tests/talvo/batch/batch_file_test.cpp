// Batch files: every step kind's effect, damaged and odd lines, the editor's reader and the
// writer, and batch paths.
#include "talvo/batch/batch_file.h"

#include "platform/kernel/journal.h"
#include "platform/storage/storage.h"
#include "tests/support/journal_reader.h"
#include "tests/talvo/app/talvo_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Writes batch files as raw bytes into the device folder, then either runs them and reads the
// effects from the journal, or loads them as the editor does and writes them back. Both ways use
// the one file at kBatch, so each write replaces the batch before it. The journal has to be
// cleared before a run whose events are compared. The two readers treat long lines differently:
// the interpreter passes over a text above 519 units, while the editor keeps it so that saving
// does not lose it.
std::string Units(std::u16string_view text) {
    std::string bytes;
    for (char16_t unit : text) {
        // The low byte goes first, matching the FF FE mark: 'k' becomes 6B 00.
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

const std::string kMark("\xFF\xFE", 2);
// The same file as the host path in WriteBatch and ReadBatch; the device's root is the "fs" folder
// inside the temporary one.
constexpr const WCHAR* kBatch = u"\\Program Files\\Talvo\\toolkit\\Test.btr";

class BatchTest : public TalvoFixture {
protected:
    void SetUp() override {
        TalvoFixture::SetUp();
        // CreateDirectoryW makes one level at a time, so the parents come first.
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files\\Talvo", nullptr));
        ASSERT_TRUE(CreateDirectoryW(u"\\Program Files\\Talvo\\toolkit", nullptr));
    }
    std::filesystem::path HostPath(const std::string& devicePath) const {
        return folder.Path() / "fs" / devicePath;
    }
    void WriteBatch(std::u16string_view lines, bool withMark = true) const {
        folder.WriteFile("fs/Program Files/Talvo/toolkit/Test.btr",
                         (withMark ? kMark : std::string()) + Units(lines));
    }
    std::string ReadBatch() const {
        return folder.ReadFile("fs/Program Files/Talvo/toolkit/Test.btr");
    }
    // Runs the test batch and returns the journal's events of that run, each without its time.
    testing_support::JournalEvents Run(std::u16string_view lines, bool withMark = true) {
        WriteBatch(lines, withMark);
        // Cleared after the file is written and just before the run, so the journal holds nothing
        // but the effects of these lines.
        journal::ClearRecent();
        // Each batch run through here must give 1, even one without a usable step; odd lines are
        // not errors.
        EXPECT_EQ(RunBatchFile(kBatch), 1);
        return Events();
    }
    static testing_support::JournalEvents Events() {
        // The time differs from run to run, so it is removed to let events be compared exactly. A
        // test that needs the time parses the journal itself.
        testing_support::JournalEvents events = testing_support::ParseJournal(journal::Recent());
        for (testing_support::JournalEvent& event : events)
            event.erase("t");
        return events;
    }
};

// A key event as the journal shows it: the scan code repeats the key code, flag 4 makes the key
// silent, and a release adds 2, giving 6.
testing_support::JournalEvent Key(int vk, bool up) {
    return {{"event", "keybd"}, {"vk", vk}, {"scan", vk}, {"flags", up ? 6 : 4}};
}

// A 'k' line presses and releases, 'd' only presses and 'u' only releases, in either letter case.
// Of the number the low byte counts: 321 is 256 + 65, so "K321" is key 65. Reading stops at the
// first character that is no digit, so "65 (A)" is 65 too, and a number that comes out as 0 sends
// nothing.
TEST_F(BatchTest, KeyStepsSendSilentEventsForTheLowByte) {
    struct Case {
        const char16_t* line;
        testing_support::JournalEvents events;
    };
    const Case cases[] = {
        {u"k65", {Key(65, false), Key(65, true)}},
        {u"K321", {Key(65, false), Key(65, true)}},
        {u"k65 (A)", {Key(65, false), Key(65, true)}},
        {u"d13", {Key(13, false)}},
        {u"U13", {Key(13, true)}},
        {u"k0", {}},
        {u"kabc", {}},
        {u"d", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.line));
        EXPECT_EQ(Run(c.line), c.events);
    }
}

TEST_F(BatchTest, SleepStepsWaitOnTheDeviceClock) {
    struct Case {
        const char16_t* line;
        DWORD pause;
    };
    const Case cases[] = {{u"s1500", 1500}, {u"S20 ms", 20}, {u"s0", 0}, {u"s-5", 0}, {u"sabc", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.line));
        const DWORD before = GetTickCount();
        Run(c.line);
        // The pause is compared exactly and not as a minimum, because the device clock is expected
        // to move by the sleep alone. A negative or unreadable number gives no pause.
        EXPECT_EQ(GetTickCount() - before, c.pause);
    }
    // Steps follow one another in file order, the pause between them.
    const auto events = Run(u"k65\r\ns1500\r\nk66\r\n");
    // Run has removed the times from its result, so the journal is parsed again for them.
    const auto timed = testing_support::ParseJournal(journal::Recent());
    ASSERT_EQ(timed.size(), 4u);
    // Of the four events, 1 is the release of key 65 and 2 the press of key 66. The sleep lies
    // between them.
    EXPECT_EQ(testing_support::NumberField(timed[2], "t") -
                  testing_support::NumberField(timed[1], "t"),
              1500);
    EXPECT_EQ(events[2], Key(66, false));
}

// Empty fields are passed over when the text is split at commas, so "r,x" opens "x" and "r,,,"
// opens nothing. A third field is ignored.
TEST_F(BatchTest, RunStepsOpenTheFirstFieldWithTheSecondAsParameters) {
    auto shell = [](const char* file, const char* params) {
        return testing_support::JournalEvent{{"event", "shell.execute"},
                                             {"file", file},
                                             {"params", params},
                                             {"dir", "\\"},
                                             {"show", 5}};
    };
    struct Case {
        const char16_t* line;
        testing_support::JournalEvents events;
    };
    const Case cases[] = {
        {u"r\\Windows\\calc.exe", {shell("\\Windows\\calc.exe", "")}},
        {u"R\\Windows\\pword.exe,\\My Documents\\a.doc,ignored",
         {shell("\\Windows\\pword.exe", "\\My Documents\\a.doc")}},
        {u"r,x", {shell("x", "")}},
        {u"r", {}},
        {u"r,,,", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.line));
        EXPECT_EQ(Run(c.line), c.events);
    }
}

TEST_F(BatchTest, CopyOverwritesAndDeleteTakesTheWholeText) {
    folder.WriteFile("fs/tmp/a.txt", "new");
    folder.WriteFile("fs/tmp/b.txt", "old");
    // The comma is part of this file's name. A delete that split its text as Copy does would look
    // for "\tmp\a" and miss it.
    folder.WriteFile("fs/tmp/a,b.txt", "x");
    Run(u"c\\tmp\\a.txt\r\n");
    EXPECT_EQ(folder.ReadFile("fs/tmp/b.txt"), "old") << "one path copies nothing";
    Run(u"C\\tmp\\a.txt,\\tmp\\b.txt\r\nx\\tmp\\a,b.txt\r\nx\\tmp\\missing.txt\r\nk65\r\n");
    EXPECT_EQ(folder.ReadFile("fs/tmp/b.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(HostPath("tmp/a,b.txt")));
    EXPECT_TRUE(std::filesystem::exists(HostPath("tmp/a.txt")));
    // A failed deletion is passed over: the next step runs.
    EXPECT_EQ(Events().back(), Key(65, true));
}

TEST_F(BatchTest, BeepStepsIgnoreTheirText) {
    const testing_support::JournalEvent beep = {{"event", "beep"}, {"type", 0}};
    EXPECT_EQ(Run(u"B\r\nb whatever\r\n"), (testing_support::JournalEvents{beep, beep}));
}

TEST_F(BatchTest, LinesOutsideTheTableDoNothing) {
    // An unknown letter, empty lines and a line of spaces leave no event behind.
    EXPECT_EQ(Run(u"Q65\r\n\r\n   \r\n\n\r\n"), testing_support::JournalEvents{});
    // A file without the mark loses its first unit: "k65" is read as the line "65".
    EXPECT_EQ(Run(u"k65\r\nk66\r\n", false),
              (testing_support::JournalEvents{Key(66, false), Key(66, true)}));
    // Bare LFs end lines; text after a CR is not part of the step.
    EXPECT_EQ(Run(u"k65\nd66\rk67\n"),
              (testing_support::JournalEvents{Key(65, false), Key(65, true), Key(66, false)}));
    // A zero unit ends the text like a line end.
    EXPECT_EQ(Run(std::u16string(u"d65\0x\\tmp\r\n", 10)),
              testing_support::JournalEvents{Key(65, false)});
    EXPECT_EQ(Run(u""), testing_support::JournalEvents{});
    // One byte is less than a whole unit, so there is no text at all, yet the run still gives 1.
    // The 0 below is for a file that is not there.
    folder.WriteFile("fs/Program Files/Talvo/toolkit/Test.btr", "\xFF");
    EXPECT_EQ(RunBatchFile(kBatch), 1);
    EXPECT_EQ(RunBatchFile(u"\\Program Files\\Talvo\\toolkit\\Missing.btr"), 0);
}

TEST_F(BatchTest, LongLinesAreReadWholeAndNeverSplitIntoSteps) {
    folder.WriteFile("fs/victim.txt", "keep");
    // Read in pieces of 259 units, the tail of this Run line would be the line "x\victim.txt".
    const std::u16string path = u"\\" + std::u16string(257, u'a');
    const testing_support::JournalEvents events = Run(u"r" + path + u"x\\victim.txt\r\nk65\r\n");
    // One event opens the joined path and two come from "k65"; a split line would have left a
    // different trace.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(testing_support::TextField(events[0], "file"), WideToUtf8(path) + "x\\victim.txt")
        << events[0];
    EXPECT_TRUE(std::filesystem::exists(HostPath("victim.txt")));

    // A text over the editor's 519 units is no step at all: cut, it could name another file.
    const std::u16string tooLong = u"x\\victim.txt" + std::u16string(509, u' ');
    // The 12 units of the command and 509 spaces make 521. Without the kind letter the text has
    // 520 units, one more than the limit.
    EXPECT_EQ(tooLong.size(), 521u);
    EXPECT_EQ(Run(tooLong + u"\r\nk65\r\n"),
              (testing_support::JournalEvents{Key(65, false), Key(65, true)}));
    EXPECT_TRUE(std::filesystem::exists(HostPath("victim.txt")));
}

TEST_F(BatchTest, ReadOnlyBatchFileRunsAndLoads) {
    WriteBatch(u"k65\r\n");
    // With write access gone, running and loading work only if they open the file for reading
    // alone.
    std::filesystem::permissions(HostPath("Program Files/Talvo/toolkit/Test.btr"),
                                 std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    journal::ClearRecent();
    EXPECT_EQ(RunBatchFile(kBatch), 1);
    EXPECT_EQ(Events().size(), 2u);
    std::vector<std::unique_ptr<BatchStep>> steps;
    EXPECT_EQ(LoadBatchSteps(kBatch, steps), 1);
}

// "k:65" for a step of kind k with text 65, "b" for a step without text.
std::vector<std::string> Describe(const std::vector<std::unique_ptr<BatchStep>>& steps) {
    std::vector<std::string> text;
    for (const auto& step : steps) {
        std::string line(1, static_cast<char>(step->kind));
        if (step->text.HasText())
            line += ":" + WideToUtf8(step->text.Text());
        text.push_back(line);
    }
    return text;
}

TEST_F(BatchTest, EditorKeepsTheLinesTheInterpreterActsOn) {
    WriteBatch(u"s0\r\nsabc\r\ns-5\r\nB\r\nbxyz\r\nR\r\nC\\a\r\nX\\p,q\r\nK65 (A)\r\nQ1\r\n\r\n"
               u"d0\r\nU7\n" +
               std::u16string(600, u'r') + u"\r\n");
    std::vector<std::unique_ptr<BatchStep>> steps;
    // The list already holds a step. Loading appends to it and returns the number of steps added,
    // so 9 are reported and 10 are in the list.
    steps.push_back(std::make_unique<BatchStep>(u'k', u"1"));
    EXPECT_EQ(LoadBatchSteps(kBatch, steps), 9);
    // Dropped are "s0", "sabc", "Q1", the empty line and "d0". Kept are numbers other than zero,
    // "-5" included, and kinds without a text of their own. Kind letters become small, a Beep
    // loses its text, and the last line keeps all 599 units after its letter.
    EXPECT_EQ(Describe(steps),
              (std::vector<std::string>{"k:1", "s:-5", "b", "b", "r:", "c:\\a", "x:\\p,q",
                                        "k:65 (A)", "u:7", "r:" + std::string(599, 'r')}));
    EXPECT_EQ(LoadBatchSteps(u"\\Program Files\\Talvo\\toolkit\\Missing.btr", steps), 0);
    // A missing file adds nothing and leaves the steps already in the list alone.
    EXPECT_EQ(steps.size(), 10u);

    WriteBatch(u"");
    std::vector<std::unique_ptr<BatchStep>> none;
    EXPECT_EQ(LoadBatchSteps(kBatch, none), 0);
}

TEST_F(BatchTest, OverLongLinesSurviveTheEditorWholeAndStillNeverRun) {
    folder.WriteFile("fs/victim.txt", "keep");
    const std::u16string pad(600, u' ');
    // Each line's text is over 519 units; cut or read as its kind, each would act.
    const std::u16string lines[] = {
        u"x\\victim.txt" + pad,            // would delete the file
        u"b" + std::u16string(600, u'!'),  // would beep, cut to its letter
        u"s0" + std::u16string(600, u'0'), // a zero number, which short lines drop
        u"k65" + pad + u"  (A)",           // would press A
        u"c\\victim.txt,\\copy.txt" + pad, // would copy it
    };
    std::u16string file;
    for (const std::u16string& line : lines)
        file += line + u"\r\n";
    WriteBatch(file + u"K66\r\n");

    std::vector<std::unique_ptr<BatchStep>> steps;
    // Starts as true so that the check below shows the loader setting it to false itself.
    bool lineLost = true;
    EXPECT_EQ(LoadBatchSteps(kBatch, steps, &lineLost), 6);
    EXPECT_FALSE(lineLost);
    // The list borrows its pointers from steps, which must stay alive until the file has been
    // written.
    std::vector<const BatchStep*> list;
    for (const auto& step : steps) {
        list.push_back(step.get());
        // Only the last step, the short "K66", is within the limit.
        EXPECT_EQ(IsOverLongStep(*step), step.get() != steps.back().get());
    }
    ASSERT_TRUE(WriteBatchFile(kBatch, list));
    // The over-long lines return unit for unit. The short line shows the normal handling beside
    // them: "K66" is written back as "k66".
    EXPECT_EQ(ReadBatch(), kMark + Units(file + u"k66\r\n"));

    journal::ClearRecent();
    EXPECT_EQ(RunBatchFile(kBatch), 1);
    // Five of the six lines would act if they were cut or read by their letter, so two key events
    // and no others show that they were passed over.
    EXPECT_EQ(Events(), (testing_support::JournalEvents{Key(66, false), Key(66, true)}));
    EXPECT_TRUE(std::filesystem::exists(HostPath("victim.txt")));
    EXPECT_FALSE(std::filesystem::exists(HostPath("copy.txt")));
}

TEST_F(BatchTest, ALineTooLongToKeepIsToldAndNeverRun) {
    // The text is "\victim.txt" and as many spaces as the limit allows for the whole, so it is 11
    // units too long to keep.
    WriteBatch(u"x\\victim.txt" + std::u16string(kBatchLineKeepLimit, u' ') + u"\r\nk65\r\n");
    std::vector<std::unique_ptr<BatchStep>> steps;
    bool lineLost = false;
    EXPECT_EQ(LoadBatchSteps(kBatch, steps, &lineLost), 1);
    // The long line is missing from the steps, and this flag is how a caller learns of it. Saving
    // such a list would remove the line from the file.
    EXPECT_TRUE(lineLost);
    EXPECT_EQ(Describe(steps), std::vector<std::string>{"k:65"});
    journal::ClearRecent();
    // The file is put there before the run, since its survival is the proof that the delete line
    // did not act.
    folder.WriteFile("fs/victim.txt", "keep");
    EXPECT_EQ(RunBatchFile(kBatch), 1);
    EXPECT_EQ(Events().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(HostPath("victim.txt")));
}

TEST_F(BatchTest, WriterAndReaderAgreeByteForByte) {
    // The longest text that fits kBatchTextSize units together with its terminator.
    const std::u16string longest(kBatchTextSize - 1, u'p');
    const std::u16string longest258(258, u'q');
    BatchStep run(u'r', u"\\Windows\\calc.exe,-x");
    BatchStep beep(u'b', nullptr);
    BatchStep sleep(u's', u"1500");
    BatchStep full(u'x', longest.c_str());
    BatchStep full258(u'd', (u"1" + longest258).c_str());
    // A text with a line break inside would become two lines, the second one a delete step. The
    // writer stops at the break, so only "k65" reaches the file.
    BatchStep broken(u'k', u"65\r\nx\\victim.txt");
    // A line break as the kind is no step kind; the writer leaves the step out, as it does the
    // null entry in the list. Eight entries thus give six lines.
    BatchStep unknown(u'\n', u"k66");
    const BatchStep* list[] = {&run, &beep, nullptr, &sleep, &full, &full258, &broken, &unknown};
    ASSERT_TRUE(WriteBatchFile(kBatch, list));
    EXPECT_EQ(ReadBatch(), kMark + Units(u"r\\Windows\\calc.exe,-x\r\nb\r\ns1500\r\nx" + longest +
                                         u"\r\nd1" + longest258 + u"\r\nk65\r\n"));

    std::vector<std::unique_ptr<BatchStep>> steps;
    EXPECT_EQ(LoadBatchSteps(kBatch, steps), 6);
    EXPECT_EQ(Describe(steps), (std::vector<std::string>{"r:\\Windows\\calc.exe,-x", "b", "s:1500",
                                                         "x:" + WideToUtf8(longest),
                                                         "d:1" + WideToUtf8(longest258), "k:65"}));

    // An empty batch is the mark alone.
    ASSERT_TRUE(WriteBatchFile(kBatch, {}));
    EXPECT_EQ(ReadBatch(), kMark);
}

TEST_F(BatchTest, FailedWriteKeepsTheOldFile) {
    WriteBatch(u"k65\r\n");
    std::filesystem::permissions(HostPath("Program Files/Talvo/toolkit/Test.btr"),
                                 std::filesystem::perms::owner_read,
                                 std::filesystem::perm_options::replace);
    BatchStep step(u'b', nullptr);
    const BatchStep* list[] = {&step};
    EXPECT_FALSE(WriteBatchFile(kBatch, list));
    // The error code is read straight after the failed write, before another platform call can
    // replace it.
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadBatch(), kMark + Units(u"k65\r\n"));
    // A missing folder makes the write fail as well; the writer does not create it.
    EXPECT_FALSE(WriteBatchFile(u"\\Missing\\x.btr", list));
}

// A batch path needs a name before the extension, in any letter case, and nothing after it: ".btr"
// alone and "a.btr " with its space are refused.
TEST_F(BatchTest, BatchPathsAndBatchFileNames) {
    struct Case {
        const char16_t* path;
        bool batch;
    };
    const Case cases[] = {{u"a.btr", true},
                          {u"\\x\\Y.BTR", true},
                          {u"Foo.BtR", true},
                          {u".btr", false},
                          {u"x.btrx", false},
                          {u"a.btr ", false},
                          {u"\\My Documents\\Script.BTR", true},
                          {u"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        EXPECT_EQ(IsBatchPath(c.path), c.batch);
    }
    EXPECT_FALSE(IsBatchPath(nullptr));

    WCHAR path[kPathSize];
    ASSERT_TRUE(BatchFilePath(u"Sync", path));
    EXPECT_EQ(WideStr(path), u"\\Program Files\\Talvo\\toolkit\\Sync.btr");
    // An empty name still builds a path, the bare ".btr" that IsBatchPath refuses, so the caller
    // has to check for an empty name first.
    ASSERT_TRUE(BatchFilePath(u"", path));
    EXPECT_EQ(WideStr(path), u"\\Program Files\\Talvo\\toolkit\\.btr");
    // A name that would be cut is refused rather than naming some other file.
    const std::u16string longName(240, u'n');
    EXPECT_FALSE(BatchFilePath(longName.c_str(), path));
    // The refusal also empties the buffer, which held the previous path until then.
    EXPECT_EQ(WideStr(path), u"");
}

// Loading, writing and loading again must give the same steps, whatever bytes a sample holds.
// Steps are compared and not bytes, because the first load may drop lines or change the case of
// kind letters.
TEST_F(BatchTest, FuzzCorpusReadsBackAsItWasWritten) {
    const auto corpus = testing_support::TestDataPath("../fuzz/corpus/batch_file");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        folder.WriteFile("fs/Program Files/Talvo/toolkit/Test.btr", bytes.str());
        std::vector<std::unique_ptr<BatchStep>> steps;
        // The count is ignored: a sample may hold no step at all, and the list is then written as
        // an empty batch.
        LoadBatchSteps(kBatch, steps);
        std::vector<const BatchStep*> list;
        for (const auto& step : steps)
            list.push_back(step.get());
        ASSERT_TRUE(WriteBatchFile(kBatch, list));
        std::vector<std::unique_ptr<BatchStep>> again;
        LoadBatchSteps(kBatch, again);
        EXPECT_EQ(Describe(again), Describe(steps));
    }
    // Without this check an empty corpus folder would let the test pass with nothing tried.
    EXPECT_GT(files, 0);
}

} // namespace
