// Batch files: where they live, their line format, the interpreter, and the reader and writer
// the batch editor uses. A batch file is UTF-16 little-endian text after the mark FF FE; each
// line is one kind letter, the step's text and CR LF.
#pragma once

#include "platform/text/wide.h"
#include "platform/types.h"
#include "talvo/util/wide_string.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class BatchStepKind : WCHAR {
    Run = u'r',
    Sleep = u's',
    PressKey = u'k',
    KeyDown = u'd',
    KeyUp = u'u',
    CopyFile = u'c',
    DeleteFile = u'x',
    Beep = u'b',
};

// The kind of a kind letter, taken in either case; false for a letter outside the table.
bool BatchStepKindOf(WCHAR letter, BatchStepKind& kind);

// A step's text holds at most this many units with its terminator, as the step dialog allows.
// A line whose text is longer is over-long: the interpreter never runs it.
constexpr int kBatchTextSize = 520;
// The editor keeps an over-long line's whole text up to this many units, so that a save
// writes it back as it was; a longer line cannot be kept.
constexpr int kBatchLineKeepLimit = 1 << 20;

// One line of a batch file: its kind letter and its text, or no text (a Beep step).
class BatchStep {
public:
    BatchStep(WCHAR stepKind, const WCHAR* stepText) : kind(stepKind), text(stepText) {}
    virtual ~BatchStep() = default;

    WCHAR kind;
    WideString text;
};

// The first two comma fields of a Run or Copy File text, empty fields skipped, as the
// interpreter reads them; first and second are null when missing.
struct CommaFields {
    explicit CommaFields(const WCHAR* text);
    WCHAR buffer[kBatchTextSize];
    const WCHAR* first = nullptr;
    const WCHAR* second = nullptr;
};

// True for a path of at least five units whose last four, lowered, are ".btr".
bool IsBatchPath(const WCHAR* path);

// The full path of the batch named name, "<program folder>toolkit\<name>.btr", into path
// (kPathSize units). False, with path empty, when it would not fit: a cut path would name
// another file.
bool BatchFilePath(const WCHAR* name, WCHAR* path);

// Carries out the batch file at path, one step after another, and returns when all have run:
// 1 when the file was opened and read to its end, 0 when it cannot be opened. A step that fails
// is passed over.
int RunBatchFile(const WCHAR* path);

// True for a step kept from an over-long line: its text is longer than a step dialog holds,
// and the interpreter never runs it.
bool IsOverLongStep(const BatchStep& step);

// The editor's reader: appends one step per kept line to steps, in file order, and returns how
// many it added; 0 when the file cannot be opened. Key and sleep lines whose number is 0 and
// lines with a letter outside the table are dropped; the kind letter is kept in lower case.
// An over-long line is kept whatever its kind, with its whole text, so that a save writes it
// back still over-long and still never run. A line longer than kBatchLineKeepLimit units
// cannot be kept: it is dropped and lineLost (when given) is set.
int LoadBatchSteps(const WCHAR* path, std::vector<std::unique_ptr<BatchStep>>& steps,
                   bool* lineLost = nullptr);

// The bytes of a batch file holding steps in order (null entries are skipped): the mark, then
// for each step its kind letter, its text and CR LF. A text is written up to its first CR or
// LF, so that every line reads back as written. A Beep's text is written only when the step is
// over-long: cut to the letter, that line would beep.
std::string EncodeBatchFile(std::span<const BatchStep* const> steps);

// Replaces the file at path with the encoded steps, atomically: a write that fails leaves the
// old file as it was. False, with the last error set, when the file cannot be written.
bool WriteBatchFile(const WCHAR* path, std::span<const BatchStep* const> steps);

// One line as the readers take it apart.
struct BatchLine {
    WCHAR kind = 0;
    // The units after the kind letter up to the first CR, LF or zero unit.
    WCHAR text[kBatchTextSize] = {0};
    // Set when that text is longer than kBatchTextSize - 1 units: such a line is no step.
    bool overLong = false;
    // The whole text of an over-long line, of which text holds only the start, up to
    // kBatchLineKeepLimit units; empty for every other line.
    WideStr longText;
    // Set when an over-long line ran past kBatchLineKeepLimit: longText holds only its start.
    bool tooLongToKeep = false;
};

struct WFILE;

// Reads the lines of a batch file opened for binary reading, from the stream's position on.
class BatchLineReader {
public:
    explicit BatchLineReader(WFILE* file) : file_(file) {}
    // The next line; false at the end of the file.
    bool Next(BatchLine& line);

private:
    // The next 16-bit unit, or -1 at the end (an odd last byte is no unit).
    int NextUnit();

    WFILE* file_;
    BYTE buffer_[4096];
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};
