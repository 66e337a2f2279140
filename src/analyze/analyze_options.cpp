#include "analyze/analyze_options.h"

#include <cmath>

#include "analysis/derived_channels.h"
#include "app/command_line.h"
#include "base/builtin_texts.h"
#include "model/record.h"

namespace {
QString Text(const char* name) {
    return LangConst(QLatin1String(name));
}

tAnalyzeParse Fail(const QString& error) {
    return {tAnalyzeParse::Error, error};
}

// An argument as an error line shows it: one line, with control characters as "?".
QString Shown(QString text) {
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u'?';
    return text;
}

// Seconds as a script writes them ("3.5", "1e2") or as the user's desktop does ("3,5"); never an
// infinity or NaN, which would make a span of nothing or of everything.
std::optional<double> Seconds(QString text) {
    text.replace(u',', u'.');
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

const QStringList kFlags = {
    QStringLiteral("--spectrum"), QStringLiteral("--integral"),      QStringLiteral("--statistics"),
    QStringLiteral("--json"),     QStringLiteral("--list-channels"),
};
const QStringList kValueOptions = {
    QStringLiteral("--from"),
    QStringLiteral("--to"),
    QStringLiteral("--channel"),
    QStringLiteral("--fit"),
};

void TakeFlag(const QString& name, tAnalyzeOptions& o) {
    if (name == QLatin1String("--spectrum"))
        o.spectrum = true;
    else if (name == QLatin1String("--integral"))
        o.integral = true;
    else if (name == QLatin1String("--statistics"))
        o.statistics = true;
    else if (name == QLatin1String("--json"))
        o.json = true;
    else
        o.listChannels = true;
}

// Takes one option with its value; an error text, or "".
QString Take(const QString& name, const QString& value, tAnalyzeOptions& o) {
    if (name == QLatin1String("--from") || name == QLatin1String("--to")) {
        const std::optional<double> seconds = Seconds(value);
        if (!seconds) return Text("LC_ANALYZE_BAD_SECONDS").arg(name, Shown(value));
        (name == QLatin1String("--from") ? o.from : o.to) = seconds;
    } else if (name == QLatin1String("--channel")) {
        if (FindAnalyzeChannel(value) < 0)
            return Text("LC_ANALYZE_UNKNOWN_CHANNEL").arg(Shown(value));
        o.channel = value;
    } else {
        const std::optional<tFitKind> kind = FitKindFromName(value);
        if (!kind) return Text("LC_ANALYZE_UNKNOWN_FIT").arg(Shown(value));
        o.fit = kind;
    }
    return QString();
}
}  // namespace

int FindAnalyzeChannel(const QString& name) {
    const tRecord empty;
    tDerivedChannels channels(empty);
    channels.SetDefinitions(tDerivedChannels::BuiltIns());
    return channels.FindChannel(name);
}

tAnalyzeParse ParseAnalyzeOptions(const QStringList& arguments, tAnalyzeOptions& o) {
    for (int i = 0; i < arguments.size(); ++i) {
        QString name = arguments[i];
        QString value;
        const bool hasValue = SplitLongOption(name, value);
        const bool help = name == QLatin1String("--help") || name == QLatin1String("-h");
        const bool version = name == QLatin1String("--version");
        if (help || version || kFlags.contains(name)) {
            if (hasValue) return Fail(Text("LC_ANALYZE_NO_VALUE").arg(Shown(name)));
            if (help) return {tAnalyzeParse::Help, QString()};
            if (version) return {tAnalyzeParse::Version, QString()};
            TakeFlag(name, o);
            continue;
        }
        // A file whose name starts with "-" is named as "./-name", as with other commands.
        if (!kValueOptions.contains(name)) {
            if (name.startsWith(u'-'))
                return Fail(Text("LC_ANALYZE_UNKNOWN_OPTION").arg(Shown(name)));
            if (!o.file.isEmpty()) return Fail(Text("LC_ANALYZE_UNEXPECTED").arg(Shown(name)));
            o.file = name;
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= arguments.size()) return Fail(Text("LC_ANALYZE_NEEDS_VALUE").arg(name));
            value = arguments[++i];
        }
        const QString error = Take(name, value, o);
        if (!error.isEmpty()) return Fail(error);
    }
    if (o.file.isEmpty()) return Fail(Text("LC_ANALYZE_NO_FILE"));
    return {};
}

QString AnalyzeVersion() {
    return QStringLiteral("mirelvane-analyze " MIRELVANE_FILE_VERSION "\n");
}

QString AnalyzeUsage() {
    return QStringLiteral(R"(Usage: mirelvane-analyze FILE [OPTION]...
Analyses one channel of a recording over a span, without a window: the numbers the window's
tools give, for scripts and batches. FILE is a journal (.mvrec) or an export (.csv, .tsv).

Span and channel:
  --from SECONDS     start of the span on the record's own time axis (default: its first
                     sample); a decimal point, or the desktop's decimal comma
  --to SECONDS       end of the span (default: the last sample); both ends included
  --channel NAME     the channel (default ax): ax ay az wx wy wz fx fy fz, or a derived one:
                     amag wmag alx aly alz vx vy vz vmag (velocities are 0 at the span's start)
  --list-channels    list the channels with their names and units
Tools:
  --fit KIND         fit line, quadratic, sine, damped-sine or exponential: each parameter
                     with its standard error and unit, R² and the RMS residual
  --spectrum         the amplitude spectrum's peak (Hann window, mean removed) and its
                     resolution
  --integral         the area under the channel (its unit times seconds)
  --statistics       mean, standard deviation, minimum, maximum, RMS, peak-to-peak, rate
                     (without any tool: the span and its number of samples only)
Output:
  --json             one JSON object with SI units, the same in every language
                     (default: a table in the desktop's language and number format)
  --help             show this text
  --version          show the version

Exit status: 0 done; 2 bad usage, an unknown channel or fit kind; 3 the file cannot be read
or is no recording; 4 the span ends before it starts, lies outside the record or has too few
samples; 5 the fit did not converge (no numbers are printed).
)");
}
