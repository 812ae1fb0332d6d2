// The batch interpreter: each line of a batch file carried out in turn on the calling thread.
#include "talvo/batch/batch_file.h"

#include "platform/kernel/kernel.h"
#include "platform/shell/shell.h"
#include "platform/storage/storage.h"
#include "platform/text/wide.h"
#include "platform/window/window.h"
#include "talvo/util/open_with_shell.h"

#include <cstdio>

namespace {

LONG NumberOf(const WCHAR* text) {
    return WideToLong(text, nullptr, 10);
}

// One key event for the low byte of number, used as virtual-key code and as scan code, without
// the key click.
void SendKey(LONG number, bool up) {
    const BYTE key = static_cast<BYTE>(number & 0xFF);
    keybd_event(key, key, up ? KEYEVENTF_KEYUP | KEYEVENTF_SILENT : KEYEVENTF_SILENT, 0);
}

void RunBatchLine(const BatchLine& line) {
    BatchStepKind kind;
    if (line.overLong || !BatchStepKindOf(line.kind, kind))
        return;
    switch (kind) {
    case BatchStepKind::Beep:
        MessageBeep(MB_OK);
        break;
    case BatchStepKind::CopyFile: {
        const CommaFields fields(line.text);
        if (fields.first && fields.second)
            CopyFileW(fields.first, fields.second, FALSE);
        break;
    }
    case BatchStepKind::KeyDown:
        if (const LONG number = NumberOf(line.text))
            SendKey(number, false);
        break;
    case BatchStepKind::KeyUp:
        if (const LONG number = NumberOf(line.text))
            SendKey(number, true);
        break;
    case BatchStepKind::PressKey:
        if (const LONG number = NumberOf(line.text)) {
            SendKey(number, false);
            SendKey(number, true);
        }
        break;
    case BatchStepKind::Run: {
        const CommaFields fields(line.text);
        if (fields.first)
            OpenWithShell(fields.first, fields.second);
        break;
    }
    case BatchStepKind::Sleep:
        if (const LONG milliseconds = NumberOf(line.text); milliseconds > 0)
            Sleep(static_cast<DWORD>(milliseconds));
        break;
    case BatchStepKind::DeleteFile:
        DeleteFileW(line.text);
        break;
    }
}

} // namespace

int RunBatchFile(const WCHAR* path) {
    // The interpreter never writes the file, so read-only access is enough: a read-only batch
    // file runs as well.
    WFILE* file = _wfopen(path, u"rb");
    if (!file)
        return 0;
    fseek(file, 2, SEEK_SET);
    BatchLineReader reader(file);
    BatchLine line;
    while (reader.Next(line))
        RunBatchLine(line);
    fclose(file);
    return 1;
}
