// The recorder's command line on arbitrary arguments (NUL separates them): it ends with a run,
// help, the version or one error line, and a run's options are within their stated bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "record/record_options.h"

namespace {
void Check(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QStringList arguments;
    for (const QByteArray& piece : bytes.split('\0')) arguments << QString::fromUtf8(piece);
    tRecordOptions options;
    const tRecordParse parsed = ParseRecordOptions(arguments, options);
    if (parsed.result == tRecordParse::Error) {
        Check(!parsed.error.isEmpty() && !parsed.error.contains(u'\n'));
        return 0;
    }
    Check(parsed.error.isEmpty());
    if (parsed.result != tRecordParse::Run) return 0;
    Check(std::isfinite(options.duration) && options.duration >= 0 && options.duration <= 2e6);
    Check(options.lines >= 0);
    Check(!(options.all && !options.ports.isEmpty()));
    Check(options.ports.removeDuplicates() == 0);
    Check(!options.name.contains(u'/') && options.name != QStringLiteral("..") && options.name.size() <= 200);
    Check(!options.subject.isEmpty() && !options.task.isEmpty());
    return 0;
}
