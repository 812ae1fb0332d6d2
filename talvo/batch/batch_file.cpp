// Batch files: paths, the line reader shared by the interpreter and the editor, the editor's
// reader and the writer.
#include "talvo/batch/batch_file.h"

#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "talvo/util/util.h"

#include <cstdio>

bool BatchStepKindOf(WCHAR letter, BatchStepKind& kind) {
    switch (letter) {
    case u'R':
    case u'r':
        kind = BatchStepKind::Run;
        return true;
    case u'S':
    case u's':
        kind = BatchStepKind::Sleep;
        return true;
    case u'K':
    case u'k':
        kind = BatchStepKind::PressKey;
        return true;
    case u'D':
    case u'd':
        kind = BatchStepKind::KeyDown;
        return true;
    case u'U':
    case u'u':
        kind = BatchStepKind::KeyUp;
        return true;
    case u'C':
    case u'c':
        kind = BatchStepKind::CopyFile;
        return true;
    case u'X':
    case u'x':
        kind = BatchStepKind::DeleteFile;
        return true;
    case u'B':
    case u'b':
        kind = BatchStepKind::Beep;
        return true;
    default:
        return false;
    }
}

CommaFields::CommaFields(const WCHAR* text) {
    WideCopy(buffer, kBatchTextSize, text ? text : u"");
    WCHAR* context = nullptr;
    first = WideTokenize(buffer, u",", &context);
    if (first)
        second = WideTokenize(nullptr, u",", &context);
}

bool IsBatchPath(const WCHAR* path) {
    if (!path)
        return false;
    const std::size_t length = WideLength(path);
    if (length < 5)
        return false;
    const WCHAR* end = path + length - 4;
    return WideToLower(end[0]) == u'.' && WideToLower(end[1]) == u'b' &&
           WideToLower(end[2]) == u't' && WideToLower(end[3]) == u'r';
}

bool BatchFilePath(const WCHAR* name, WCHAR* path) {
    WCHAR folder[kPathSize];
    GetProgramPath(folder, true);
    if (WideFormat(path, kPathSize, u"%stoolkit\\%s.btr", folder, name ? name : u"") < 0) {
        path[0] = 0;
        return false;
    }
    return true;
}

int BatchLineReader::NextUnit() {
    if (end_ - start_ < 2) {
        // A byte left over from the last read is the low half of the next unit.
        const std::size_t left = end_ - start_;
        if (left == 1)
            buffer_[0] = buffer_[start_];
        start_ = 0;
        end_ = left + fread(buffer_ + left, 1, sizeof buffer_ - left, file_);
        if (end_ < 2)
            return -1;
    }
    const int unit = buffer_[start_] | (buffer_[start_ + 1] << 8);
    start_ += 2;
    return unit;
}

bool BatchLineReader::Next(BatchLine& line) {
    int unit = NextUnit();
    if (unit < 0)
        return false;
    line.kind = static_cast<WCHAR>(unit);
    line.overLong = false;
    line.longText.clear();
    line.tooLongToKeep = false;
    int length = 0;
    bool cut = false;
    if (unit != u'\n') {
        // The line runs to its LF whatever its length, so that no part of a long line is ever
        // taken for a line of its own.
        while ((unit = NextUnit()) >= 0 && unit != u'\n') {
            if (cut)
                continue;
            if (unit == u'\r' || unit == 0) {
                cut = true;
            } else if (length < kBatchTextSize - 1) {
                line.text[length++] = static_cast<WCHAR>(unit);
            } else if (line.longText.size() < static_cast<std::size_t>(kBatchLineKeepLimit)) {
                if (!line.overLong)
                    line.longText.assign(line.text, static_cast<std::size_t>(length));
                line.overLong = true;
                line.longText.push_back(static_cast<WCHAR>(unit));
            } else {
                line.tooLongToKeep = true;
                cut = true;
            }
        }
    }
    line.text[length] = 0;
    return true;
}

bool IsOverLongStep(const BatchStep& step) {
    return step.text.Length() > kBatchTextSize - 1;
}

int LoadBatchSteps(const WCHAR* path, std::vector<std::unique_ptr<BatchStep>>& steps,
                   bool* lineLost) {
    if (lineLost)
        *lineLost = false;
    // Read-only access is enough, so that a read-only batch file loads as well.
    WFILE* file = _wfopen(path, u"rb");
    if (!file)
        return 0;
    fseek(file, 2, SEEK_SET);
    BatchLineReader reader(file);
    BatchLine line;
    int added = 0;
    while (reader.Next(line)) {
        BatchStepKind kind;
        if (!BatchStepKindOf(line.kind, kind))
            continue;
        const WCHAR letter = static_cast<WCHAR>(kind);
        if (line.tooLongToKeep) {
            if (lineLost)
                *lineLost = true;
            continue;
        }
        if (line.overLong) {
            // Kept as it stood, whatever its kind: a Beep cut to its letter or a number read
            // from it would make a line that never ran into one that runs.
            steps.push_back(std::make_unique<BatchStep>(letter, line.longText.c_str()));
            ++added;
            continue;
        }
        switch (kind) {
        case BatchStepKind::Beep:
            steps.push_back(std::make_unique<BatchStep>(letter, nullptr));
            break;
        case BatchStepKind::KeyDown:
        case BatchStepKind::PressKey:
        case BatchStepKind::Sleep:
        case BatchStepKind::KeyUp:
            if (WideToLong(line.text, nullptr, 10) == 0)
                continue;
            steps.push_back(std::make_unique<BatchStep>(letter, line.text));
            break;
        case BatchStepKind::Run:
        case BatchStepKind::CopyFile:
        case BatchStepKind::DeleteFile:
            steps.push_back(std::make_unique<BatchStep>(letter, line.text));
            break;
        }
        ++added;
    }
    fclose(file);
    return added;
}

namespace {

void PutUnit(std::string& bytes, WCHAR unit) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
}

} // namespace

std::string EncodeBatchFile(std::span<const BatchStep* const> steps) {
    std::string bytes;
    PutUnit(bytes, 0xFEFF);
    for (const BatchStep* step : steps) {
        BatchStepKind kind;
        // A letter outside the table could be a line end itself and split the file's lines.
        if (!step || !BatchStepKindOf(step->kind, kind))
            continue;
        PutUnit(bytes, step->kind);
        if (step->text.HasText() && (kind != BatchStepKind::Beep || IsOverLongStep(*step))) {
            // An over-long text is written whole: cut, it would read back as a step that runs.
            for (const WCHAR* c = step->text.Text(); *c && *c != u'\r' && *c != u'\n'; ++c)
                PutUnit(bytes, *c);
        }
        PutUnit(bytes, u'\r');
        PutUnit(bytes, u'\n');
    }
    return bytes;
}

bool WriteBatchFile(const WCHAR* path, std::span<const BatchStep* const> steps) {
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const std::string bytes = EncodeBatchFile(steps);
    return storage::WriteFileAtomically(path, bytes.data(), bytes.size());
}
