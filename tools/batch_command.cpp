// talvo-menu's batch commands: their messages and exit statuses.
#include "tools/batch_command.h"

#include "tools/batch_text.h"
#include "tools/command_io.h"
#include "tools/menu_command.h"

#include <ostream>

namespace {

// The singular form is picked for exactly 1, so 0 takes the plural: Count(1, "line", "lines")
// gives "1 line" and Count(0, "line", "lines") gives "0 lines".
std::string Count(int count, const char* one, const char* many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

} // namespace

int ShowBatch(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string bytes;
    if (!ReadInput(path, bytes, err))
        return kMenuToolRefused;
    out << FormatBatchText(bytes);
    return kMenuToolDone;
}

int BuildBatch(const std::string& textPath, const std::string& outPath, bool verbose,
               std::ostream& err) {
    std::string text;
    if (!ReadInput(textPath, text, err))
        return kMenuToolRefused;
    const BuiltBatch built = BuildBatchBytes(text);
    // Errors end the command before WriteOutput is reached, so a text with one bad line leaves the
    // output alone instead of replacing it with a partial batch.
    if (!built.errors.empty()) {
        ReportTextErrors(err, InputName(textPath), built.errors);
        err << kToolName << ": " << OutputName(outPath) << " not written\n";
        return kMenuToolRefused;
    }
    if (!WriteOutput(outPath, built.bytes, err))
        return kMenuToolRefused;
    // The note goes to err because this command is handed no other stream.
    if (verbose)
        err << kToolName << ": wrote " << OutputName(outPath) << ": "
            << Count(built.lines, "line", "lines") << ", " << built.bytes.size() << " bytes\n";
    return kMenuToolDone;
}

int CheckBatch(const std::string& path, std::ostream& out, std::ostream& err) {
    std::string bytes;
    if (!ReadInput(path, bytes, err))
        return kMenuToolRefused;
    const BatchReport report = CheckBatchBytes(bytes);
    const std::string name = InputName(path);
    // The findings are this command's result, so they go to out, ahead of the summary that calls
    // them "above"; err is passed only to ReadInput.
    ReportTextErrors(out, name, report.findings);
    out << name << ": " << Count(report.steps, "step", "steps") << " in "
        << Count(report.lines, "line", "lines");
    if (report.findings.empty()) {
        out << ", each as the device writes it\n";
        return kMenuToolDone;
    }
    out << "; " << Count(static_cast<int>(report.findings.size()), "problem", "problems")
        << " above\n";
    // A file with findings shares its exit status with one that could not be read; only a file
    // without findings returns kMenuToolDone.
    return kMenuToolRefused;
}
